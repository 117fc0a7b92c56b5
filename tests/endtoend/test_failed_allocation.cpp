// A print during which the host allocator refuses one allocation, every allocation of the
// print in turn: the print either fails cleanly (status 1, the failure told, no job file) or
// writes the very job of the print that had all its memory - never a job with a part of the
// drawing missing or drawn unclipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/drawing.h"
#include "host/plot_setup.h"
#include "host/png_image.h"
#include "host/print_job.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "tools/qxfgen/qxfgen.h"
#include "win32/text.h"

namespace {

namespace fs = std::filesystem;

// Lines, a hatch, a clip around every kind of picture and a concave polygon of more corners
// than are cut into triangles (filled through a visible region), on a 25 x 12 mm page. The
// hatch's lines, the clipped rectangle and the polygon's bounding box reach beyond their
// boundaries, so any of them drawn unclipped changes the job.
std::string drawing_text() {
  std::string comb = "polygon";
  for (int i = 0; i < 130; ++i) {
    const double x = 1 + i * 0.16;
    comb += " " + std::to_string(x) + " 9 " + std::to_string(x + 0.08) + " 11";
  }
  comb += " 22 9 22 8 1 8";
  return "drawing 1\n"
         "weight 0.3\n"
         "line 1 1 24 1 24 7\n"
         "colour 200 30 30\n"
         "hatch 0.8 45 1 2 6 2 6 7 1 7\n"
         "clip 7 2 23 2 23 7 7 7\n"
         "colour 20 160 40\n"
         "rect 6 1.5 18 1\n"
         "image 8 3 3 2 pic.png rgb\n"
         "image 12 3 3 2 pic.png indexed\n"
         "image 16 3 3 2 pic.png bitonal\n"
         "image 20 3 4 3 pic.png streamed\n"
         "noclip\n"
         "colour 0 0 120\n" +
         comb + "\n";
}

// A 3 x 2 picture: red, green, blue over white, black and a transparent pixel.
void write_picture(const fs::path& path) {
  plothost::RgbaImage image{
      3, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 9, 9, 9, 0}};
  std::string error;
  ASSERT_TRUE(plothost::save_png(path.string(), image, error)) << error;
}

std::vector<char> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FailedAllocation : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qxfgen::write_driver_dir(drivers().string()));
    write_picture(dir.path() / "pic.png");
    std::string error;
    ASSERT_TRUE(plothost::parse_drawing(drawing_text(), drawing, error)) << error;
    drawing.folder = dir.path();
    setup.size_name = L"ISO_A4_(210.00_x_297.00_MM)";
    setup.printable_area = HT_Printable_Area{5.0f, 30.0f, 5.0f, 17.0f};
    setup.rcm_index = GetParam();
    setup.long_values = {{L"QuixID", 0x0100}};
  }
  void TearDown() override { hoststub::reset(); }

  fs::path drivers() const { return dir.path() / "drivers"; }
  fs::path job() const { return dir.path() / "job.prn"; }
  // Whether a file made for the job stands beside the job file.
  bool left_beside_job() const {
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().starts_with("job.prn.")) return true;
    return false;
  }

  struct Run {
    int status = -1;
    long allocations = 0;    // the host allocations the print asked for
    std::string messages;    // what the print wrote about its failure
    bool error_box = false;  // the plug-in showed an error box
  };
  // The print with the host allocator refusing its n-th allocation (none for 0).
  Run print(long n) {
    hoststub::reset();
    hoststub::set_printer_driver_directory(wintext::from_utf8(drivers().string()));
    hoststub::set_temp_root(dir.path().string());
    hoststub::set_system_time(951782400);
    hoststub::set_computer_name(L"PLOTROOM");
    const long before = hoststub::allocation_count();
    if (n > 0) hoststub::fail_allocation(int(n));
    char* text = nullptr;
    size_t length = 0;
    std::FILE* messages = open_memstream(&text, &length);
    Run run;
    plothost::JobOutput output;
    EXPECT_TRUE(plothost::plan_job_output(job().string(), output, messages));
    run.status =
        plothost::print_drawing(testenv::module_path('e').string(), setup, drawing, "drawing", output, messages);
    std::fclose(messages);
    run.messages.assign(text, length);
    std::free(text);
    run.allocations = hoststub::allocation_count() - before;
    for (const auto& box : hoststub::message_boxes()) run.error_box |= (box.type & MB_ICONERROR) != 0;
    return run;
  }

  testenv::TempDir dir;
  plothost::Drawing drawing;
  plothost::PlotSetup setup;
};

TEST_P(FailedAllocation, FailsThePrintOrChangesNothing) {
  const Run full = print(0);
  ASSERT_EQ(full.status, 0) << full.messages;
  const std::vector<char> expected = file_bytes(job());
  ASSERT_FALSE(expected.empty());
  fs::remove(job());
  ASSERT_GT(full.allocations, 0);

  std::string faults;
  int fault_count = 0, failed = 0;
  for (long n = 1; n <= full.allocations; ++n) {
    const Run run = print(n);
    const bool job_written = fs::exists(job());
    std::string fault;
    if (run.allocations < n) {
      fault = "the print asked for " + std::to_string(run.allocations) + " allocations only";
    } else if (run.status == 0) {
      if (!job_written) fault = "printed without a job file";
      else if (file_bytes(job()) != expected) fault = "printed a job that differs from the full one";
    } else {
      ++failed;
      if (run.status != 1) fault = "status " + std::to_string(run.status);
      else if (job_written || left_beside_job()) fault = "failed but left a job file";
      else if (run.messages.empty() && !run.error_box) fault = "failed without telling why";
    }
    fs::remove(job());
    if (fault.empty()) continue;
    if (++fault_count <= 10) faults += "\n  allocation " + std::to_string(n) + ": " + fault + "  " + run.messages;
  }
  EXPECT_EQ(fault_count, 0) << "of " << full.allocations << " allocations:" << faults;
  // Most allocations are needed; a loop that never failed a print would show nothing.
  EXPECT_GT(failed, 0);
}

// The colour settings of the property file: 32-bit colour, palette and monochrome.
INSTANTIATE_TEST_SUITE_P(Prints, FailedAllocation, ::testing::Values(0, 1, 4), [](const auto& info) {
  return info.param == 0   ? std::string("colour32")
         : info.param == 1 ? std::string("palette")
                           : std::string("monochrome");
});

}  // namespace
