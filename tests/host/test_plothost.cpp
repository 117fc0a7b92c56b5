#include <gtest/gtest.h>

#include <filesystem>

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

TEST(Plothost, RunsAPictureThroughTheDevice) {
  testenv::TempDir dir;
  auto job = dir.path() / "job.prn";
  auto r = testenv::run_program(plothost(), {"print", testenv::module_path('e').string(), "--out", job.string()});
  EXPECT_EQ(r.status, 0) << r.output;
  auto bad = testenv::run_program(plothost(), {"print"});
  EXPECT_EQ(bad.status, 2);
}

}  // namespace
