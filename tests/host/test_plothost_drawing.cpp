// plothost printing drawing files: the plot set-up options, and the mistakes it reports
// before the device draws anything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "run_program.h"
#include "test_env.h"

namespace {

std::string plothost() { return (testenv::build_dir() / "host" / "plothost").string(); }
std::string module() { return testenv::module_path('e').string(); }
std::string example(const char* name) { return (testenv::source_dir() / "examples" / name).string(); }

TEST(PlothostDrawing, SamplesPrintOnTheirMediaInColourAndMonochrome) {
  // An installation with the models' databases; the job's files go to a folder of the test.
  testenv::TempDir dir;
  auto drivers = dir.path() / "drivers";
  auto qxfgen = testenv::build_dir() / "tools" / "qxfgen" / "qxfgen";
  ASSERT_EQ(testenv::run_program(qxfgen.string(), {"--driver-dir", drivers.string()}).status, 0);
  setenv("TMPDIR", dir.path().c_str(), 1);
  const struct {
    const char* drawing;
    const char* size;
    const char* colour;
  } prints[] = {{"floor_plan.drw", "ISO_A2_(420.00_x_594.00_MM)", "4"},
                {"poster.drw", "ISO_A3_(297.00_x_420.00_MM)", "0"},
                {"poster.drw", "ISO_A3_(297.00_x_420.00_MM)", "1"}};
  for (const auto& p : prints) {
    auto r = testenv::run_program(
        plothost(), {"print", module(), "--driver-dir", drivers.string(), "--set", "QuixID=0x0100", "--drawing",
                     example(p.drawing), "--size", p.size, "--colour", p.colour, "--resolution", "1"});
    EXPECT_EQ(r.status, 0) << p.drawing << "\n" << r.output;
    // The samples fill their sheet, which is larger than its printable area: a warning, no error
    // (and the line that says the job, with no --out, was not written).
    const std::string not_written = "plothost: the job was made and not written";
    for (size_t at = r.output.find("plothost:"); at != std::string::npos; at = r.output.find("plothost:", at + 1))
      EXPECT_TRUE(r.output.compare(at, 19, "plothost: warning: ") == 0 ||
                  r.output.compare(at, not_written.size(), not_written) == 0)
          << r.output;
  }
}

TEST(PlothostDrawing, MistakesStopThePrintWithTheirLine) {
  testenv::TempDir dir;
  auto bad = dir.path() / "bad.drw";
  std::ofstream(bad) << "drawing 1\nsquare 1 2\n";
  auto r = testenv::run_program(plothost(), {"print", module(), "--no-driver-dir", "--drawing", bad.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("bad.drw: line 2: unknown statement \"square\""), std::string::npos) << r.output;

  auto no_picture = dir.path() / "no_picture.drw";
  std::ofstream(no_picture) << "drawing 1\nrect 1 1 5 5\nimage 0 0 10 10 missing.png\n";
  r = testenv::run_program(plothost(), {"print", module(), "--no-driver-dir", "--drawing", no_picture.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("line 3: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("missing.png"), std::string::npos) << r.output;

  auto fine_hatch = dir.path() / "fine_hatch.drw";
  std::ofstream(fine_hatch) << "drawing 1\nrect 1 1 5 5\nhatch 0.000001 45 0 0 5 0 5 5\n";
  r = testenv::run_program(plothost(), {"print", module(), "--no-driver-dir", "--drawing", fine_hatch.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("fine_hatch.drw: line 3: the hatch lines are closer than one device pixel"),
            std::string::npos)
      << r.output;

  r = testenv::run_program(plothost(),
                           {"print", module(), "--no-driver-dir", "--drawing", (dir.path() / "none.drw").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("cannot read"), std::string::npos) << r.output;
  // A folder is no empty drawing.
  r = testenv::run_program(plothost(), {"print", module(), "--no-driver-dir", "--drawing", dir.path().string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("cannot read " + dir.path().string() + ": Is a directory"), std::string::npos) << r.output;

  r = testenv::run_program(plothost(), {"print", module(), "--no-driver-dir", "--colour", "x"});
  EXPECT_EQ(r.status, 2);
  r = testenv::run_program(plothost(), {"print", module(), "--no-driver-dir", "--size", "ISO_Z9"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("no media size \"ISO_Z9\""), std::string::npos) << r.output;
}

}  // namespace
