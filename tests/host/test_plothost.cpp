#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_env.h"

namespace {

std::string plothost() { return (testenv::build_dir() / "host" / "plothost").string(); }

TEST(Plothost, HostErrorIsShownWithItsTextsAndFailsTheRun) {
  auto r = testenv::run_program(plothost(), {"print", testenv::module_path('e').string(), "--fail-creator",
                                             "HD_Create_Plotter_IO"});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Error 100: INTERNAL ERROR - Memory allocation"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("m_plotter_io"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("$Workfile: raster $ $Revision: 37 $"), std::string::npos) << r.output;
}

TEST(Plothost, ModuleWithoutItsResourceLibraryIsNotLoaded) {
  testenv::TempDir dir;
  std::filesystem::copy_file(testenv::module_path('e'), dir.path() / "orlw10e10_10.hdi");
  auto r = testenv::run_program(plothost(), {"print", (dir.path() / "orlw10e10_10.hdi").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("DLL not found: orlw10e10Res.dll"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("start-up failed"), std::string::npos) << r.output;
}

// An installation with the models' databases; the plots' temporary files go to a folder of
// the test.
class PlothostPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    auto qxfgen = testenv::build_dir() / "tools" / "qxfgen" / "qxfgen";
    ASSERT_EQ(testenv::run_program(qxfgen.string(), {"--driver-dir", drivers().string()}).status, 0);
    setenv("TMPDIR", dir.path().c_str(), 1);
  }
  std::filesystem::path drivers() const { return dir.path() / "drivers"; }
  std::filesystem::path temp_folder() const { return dir.path() / ("orlw-" + std::to_string(geteuid())); }
  testenv::ProgramResult print(std::vector<std::string> options) const {
    std::vector<std::string> args = {"print", testenv::module_path('e').string(), "--driver-dir", drivers().string(),
                                     "--out", job().string()};
    args.insert(args.end(), options.begin(), options.end());
    return testenv::run_program(plothost(), args);
  }
  std::filesystem::path job() const { return dir.path() / "job.prn"; }

  testenv::TempDir dir;
};

TEST_F(PlothostPrint, RunsAPictureThroughTheDevice) {
  auto r = print({"--set", "QuixID=0x0100"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find('['), std::string::npos) << "no message box: " << r.output;
  EXPECT_TRUE(std::filesystem::exists(temp_folder() / "csc1.tbl")) << "the job's tables were prepared";
  EXPECT_FALSE(std::filesystem::exists(job().string() + ".partial"));
  auto bad = testenv::run_program(plothost(), {"print"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(print({"--set", "QuixID"}).status, 2);
  EXPECT_EQ(print({"--set", "QuixID=1x"}).status, 2);
}

TEST_F(PlothostPrint, RefusedPlotsShowTheBoxFailAndWriteNoJob) {
  const struct {
    std::vector<std::string> options;
    const char* box;
  } refusals[] = {
      {{"--set", "QuixID=0x0100", "--set", "ColorMatch=7"},
       "[Illegal print setting] The print setting ColorMatch holds a value that is none of its choices."},
      {{"--set", "QuixID=0x0100", "--set", "Device_ID=3"}, "[Illegal print setting] The print setting Device_ID"},
      {{"--set", "QuixID=0x7777"},
       "[Illegal print setting] Media Type is not specified. Open Custom Properties and specify the Media type."},
      // The Image mode of the LPR300 prints method 4 at 600 dpi only; the plot is at 300.
      {{"--set", "QuixID=0x0100", "--set", "QuixOptMode=4", "--set", "QuixPrintMethod=4"},
       "[Illegal print setting] Printing cannot be performed on the specified media with the current selections for "
       "resolution and the number of colors."},
  };
  for (const auto& refusal : refusals) {
    auto r = print(refusal.options);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(refusal.box), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(job()));
    EXPECT_FALSE(std::filesystem::exists(job().string() + ".partial"));
  }

  std::filesystem::remove(drivers() / "3" / "ORLP300M.QXF");
  auto r = print({"--set", "QuixID=0x0100"});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("[Printing failed.] The largoPRINT Printer Driver for LPR300 is either not installed "
                          "correctly or not installed at all. Please install."),
            std::string::npos)
      << r.output;
  EXPECT_FALSE(std::filesystem::exists(job()));
}

}  // namespace
