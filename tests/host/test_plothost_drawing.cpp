// plothost printing drawing files: the plot set-up options, and the mistakes it reports
// before the device draws anything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    // Each sample's size fits the printable area of its sheet: not even a warning, only the line
    // that says the job, with no --out, was not written.
    EXPECT_EQ(r.output.find("plothost: warning"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("plothost:"), r.output.find("plothost: the job was made and not written")) << r.output;
    EXPECT_EQ(r.output.find("plothost:", r.output.find("plothost:") + 1), std::string::npos) << r.output;
  }
}

// The README's commands, the example of host/DRAWING.md and `make demo` (demo.sh), run as they
// stand in a folder of their own with the build and the examples where they expect them: every
// print succeeds, each drawing on the sheet it was drawn for, without a word of plothost's.
TEST(PlothostDrawing, TheExamplesPrintOnTheirSheetsWithoutAWarning) {
  testenv::TempDir dir;
  std::filesystem::create_directories(dir.path() / "build");
  std::filesystem::create_directory_symlink(testenv::build_dir(), dir.path() / "build" / "default");
  std::filesystem::create_directory_symlink(testenv::source_dir() / "examples", dir.path() / "examples");
  ASSERT_EQ(testenv::run_program((testenv::build_dir() / "tools" / "qxfgen" / "qxfgen").string(),
                                 {"--driver-dir", (dir.path() / "sample-drivers").string()})
                .status,
            0);
  setenv("TMPDIR", dir.path().c_str(), 1);
  setenv("SOURCE_DATE_EPOCH", "1714608000", 1);

  // The README's blocks of commands that print or open the Custom Properties, and the drawing of
  // DRAWING.md's example printed as plothost prints by default.
  const auto blocks_of = [](const std::filesystem::path& file, const std::string& holding) {
    std::ifstream in(file);
    std::vector<std::string> blocks;
    std::string line, block;
    bool in_block = false;
    while (std::getline(in, line)) {
      if (line.starts_with("```")) {
        if (in_block && block.find(holding) != std::string::npos) blocks.push_back(block);
        in_block = !in_block;
        block.clear();
      } else if (in_block) {
        block += line + "\n";
      }
    }
    return blocks;
  };
  std::vector<std::string> blocks = blocks_of(testenv::source_dir() / "README.md", "plothost print");
  ASSERT_EQ(blocks.size(), 2u) << "the floor plan's print and the Custom Properties";
  const std::vector<std::string> drawings = blocks_of(testenv::source_dir() / "host" / "DRAWING.md", "drawing 1");
  ASSERT_EQ(drawings.size(), 1u);
  std::ofstream(dir.path() / "example.drw") << drawings[0];
  std::filesystem::create_symlink(testenv::source_dir() / "examples" / "lake.png", dir.path() / "lake.png");
  blocks.push_back(
      "build/default/host/plothost print build/default/modules/orlw10e10_10.hdi --set QuixID=0x0100 --drawing "
      "example.drw --out example.prn\n");
  for (const std::string& commands : blocks) {
    SCOPED_TRACE(commands);
    const auto r = testenv::run_program("/bin/sh", {"-c", "cd \"$0\" && set -e && " + commands, dir.path().string()});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("plothost:"), std::string::npos) << r.output;
  }
  const auto demo = testenv::run_program("/bin/sh", {"-c", "cd \"$0\" && exec bash \"$1\"", dir.path().string(),
                                                     (testenv::source_dir() / "demo.sh").string()});
  EXPECT_EQ(demo.status, 0) << demo.output;
  EXPECT_EQ(demo.output.find("plothost:"), std::string::npos) << demo.output;
  for (const char* job : {"floor_plan.prn", "poster.prn"})
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "out" / job));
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
