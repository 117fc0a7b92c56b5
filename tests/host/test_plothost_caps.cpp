// plothost caps: the built plug-in's class factory, definition and capabilities loader, as the
// host drives them through the loaded module.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_program.h"
#include "test_env.h"
#include "tools/qxfgen/qxfgen.h"

namespace {

namespace fs = std::filesystem;

// The plothost executable, found under the build directory in host/plothost.
std::string plothost() { return (testenv::build_dir() / "host" / "plothost").string(); }

// True when `text` occurs anywhere in `output`; a line is matched in part unless the expected text
// includes its trailing newline.
bool has(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

TEST(PlothostCaps, PrintsTheDefinitionAndTheLoadedCapabilities) {
  testenv::TempDir dir;
  // The driver databases must be written before the run; the next test, run with --no-driver-dir
  // instead, ends with status 1.
  ASSERT_TRUE(qxfgen::write_driver_dir((dir.path() / "drivers").string()));
  auto r = testenv::run_program(
      plothost(), {"caps", testenv::module_path('e').string(), "--driver-dir", (dir.path() / "drivers").string()});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has(r.output, "driver version: 1.40 - QUIX DB Version 1.2 20091130 (E01)\n")) << r.output;
  EXPECT_TRUE(has(r.output, "driver path: " + testenv::module_path('e').string() + "\n"));
  EXPECT_TRUE(has(r.output, "maker: by Orlenza Inc.\n"));
  // Only the start of the model line is checked, up to its " | " separator.
  EXPECT_TRUE(has(r.output, "model: LPR300 | "));
  EXPECT_TRUE(has(r.output, "locales: 4E40409\n"));
  EXPECT_TRUE(has(r.output, "media sizes (55)\n"));
  EXPECT_TRUE(has(r.output, "  ANSI_B_(11.00_x_17.00_Inches): LEDGER 279.40 x 431.80 mm"));
  EXPECT_TRUE(has(r.output, "  ISO_A3_(420.00_x_297.00_MM): ISO_A3_LANDSCAPE 420.00 x 297.00 mm"));
  // The header and the first colour setting must follow each other directly, so this checks the
  // count line and the entry together.
  EXPECT_TRUE(
      has(r.output,
          "colour settings (5)\n  0 Color (32 bit): depth 4, colour system 1, resolutions 300x300, 600x600 dpi\n"));
  EXPECT_TRUE(has(r.output, "custom settings (32)\n"));
  EXPECT_TRUE(has(r.output, "  RASTER_RGB_Back_Color = 16777215 (long)\n"));
  EXPECT_TRUE(has(r.output, "  RASTER_IE_File_Type = \"ZEMO\" (string)\n"));
  // An empty string value is still printed, in quotes.
  EXPECT_TRUE(has(r.output, "  RASTER_IE_Module_Name = \"\" (string)\n"));
  EXPECT_TRUE(has(r.output, "plotter output values: 5, 4\n"));
  EXPECT_FALSE(has(r.output, "Printing failed."));
}

TEST(PlothostCaps, MissingDatabaseShowsTheNotInstalledMessage) {
  auto r = testenv::run_program(plothost(), {"caps", testenv::module_path('g').string(), "--no-driver-dir"});
  // Status 1, yet the definition lines checked below are printed as well.
  ASSERT_EQ(r.status, 1) << r.output;
  // The German build says it in German.
  EXPECT_TRUE(has(r.output,
                  "[Drucken fehlgeschlagen.] Der largoPRINT-Druckertreiber für LPR300 ist nicht richtig "
                  "oder gar nicht installiert. Bitte installieren Sie ihn.\n"))
      << r.output;
  // Here the version line ends right after 1.40, while the English run with databases goes on with
  // the database text.
  EXPECT_TRUE(has(r.output, "driver version: 1.40\n"));
  EXPECT_TRUE(has(r.output, "locales: 4E40407\n"));
}

TEST(PlothostCaps, DriverErrorsAreShownWithTheirTexts) {
  testenv::TempDir dir;
  // Only the module and its resource library are copied, with no .DRC file beside them; the run is
  // expected to fail with error 103, whose text names the DRC file.
  fs::copy_file(testenv::module_path('e'), dir.path() / "orlw10e10_10.hdi");
  fs::copy_file(testenv::resource_library_path('e'), dir.path() / "orlw10e10_10Res.dll");
  auto r = testenv::run_program(plothost(), {"caps", (dir.path() / "orlw10e10_10.hdi").string(), "--no-driver-dir"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.output, "Error 103: INTERNAL ERROR - Driver initialization failure")) << r.output;
  EXPECT_TRUE(has(
      r.output, "HT_RASTER_Plotter_Definition::initMetaCaps\n  DRC File\n  $Workfile: rasterpldef $ $Revision: 24 $"));

  // Command-line mistakes (an extra option, or --driver-dir with no value) give status 2, apart
  // from the 1 of a failed run.
  r = testenv::run_program(plothost(), {"caps", testenv::module_path('e').string(), "--no-driver-dir", "--extra"});
  EXPECT_EQ(r.status, 2);
  r = testenv::run_program(plothost(), {"caps", testenv::module_path('e').string(), "--driver-dir"});
  EXPECT_EQ(r.status, 2);
}

}  // namespace
