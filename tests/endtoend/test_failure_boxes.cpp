// The boxes a failing print shows come in the build's language: a page whose colour table the
// colour engine refuses shows each build's Debug box, with its caption and its text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "colour_tables.h"
#include "host/drawing.h"
#include "host/plot_setup.h"
#include "host/print_job.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "tools/qxfgen/qxfgen.h"
#include "win32/text.h"

namespace {

namespace fs = std::filesystem;

TEST(FailureBoxes, APageOutputFailureShowsTheBuildsDebugBox) {
  // Colour tables the colour engine refuses; the job's preparation takes them out of their
  // blocks as they stand.
  testenv::TempDir dir;
  const fs::path drivers = dir.path() / "drivers";
  fs::create_directories(drivers / "3");
  qxfgen::write_file((drivers / "3" / qxfgen::file_name(qxfgen::kLPR300)).string(),
                     qxfgen::build_file(testenv::with_colour_tables(qxfgen::kLPR300, qxfgen::Bytes(300, 0x5A))));
  plothost::PlotSetup setup;
  setup.size_name = L"ISO_A4_(210.00_x_297.00_MM)";
  setup.printable_area = HT_Printable_Area{5.0f, 30.0f, 5.0f, 17.0f};
  setup.long_values = {{L"QuixID", 0x0100}};

  const struct {
    char build;
    const char* caption;
    const char* text;
  } builds[] = {
      {'e', "Debug", "hbc2_create_csc1 error"},
      {'f', "Débogage", "Erreur de hbc2_create_csc1"},
      {'g', "Fehlerdiagnose", "Fehler in hbc2_create_csc1"},
  };
  for (const auto& b : builds) {
    SCOPED_TRACE(b.build);
    hoststub::reset();
    hoststub::set_printer_driver_directory(wintext::from_utf8(drivers.string()));
    hoststub::set_temp_root(dir.path().string());
    plothost::JobOutput output;
    ASSERT_TRUE(plothost::plan_job_output((dir.path() / "job.prn").string(), output, stderr));
    EXPECT_EQ(plothost::print_drawing(testenv::module_path(b.build).string(), setup, plothost::Drawing(), "drawing",
                                      output, stderr),
              1);
    const auto& boxes = hoststub::message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(wintext::to_utf8(boxes[0].caption), b.caption);
    EXPECT_EQ(wintext::to_utf8(boxes[0].text), b.text);
    EXPECT_EQ(boxes[0].type, MB_ICONERROR);
    EXPECT_FALSE(fs::exists(dir.path() / "job.prn"));
  }
  hoststub::reset();
}

}  // namespace
