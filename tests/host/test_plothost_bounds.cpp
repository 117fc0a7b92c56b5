// plothost's bounds on a drawing at the job's resolution (its work budget, a visible region's
// crossings), on the pictures of a drawing together, and its warning for a drawing larger than
// the printable area.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "floor_plan.h"
#include "host/png_image.h"
#include "host/renderer.h"
#include "run_program.h"
#include "test_env.h"

namespace {

std::string plothost() { return (testenv::build_dir() / "host" / "plothost").string(); }
std::string module() { return testenv::module_path('e').string(); }

// plothost printing a drawing on A3 (420 x 297 mm, printable 414 x 291).
class Bounds : public ::testing::Test {
 protected:
  void SetUp() override {
    drivers = dir.path() / "drivers";
    auto qxfgen = testenv::build_dir() / "tools" / "qxfgen" / "qxfgen";
    ASSERT_EQ(testenv::run_program(qxfgen.string(), {"--driver-dir", drivers.string()}).status, 0);
  }
  // At the plug-in's first resolution (300 dpi) unless another is given (1: 600 dpi).
  testenv::ProgramResult print(const std::string& body, const std::string& resolution = "0") {
    auto drawing = dir.path() / "d.drw";
    std::ofstream(drawing) << "drawing 1\n" << body;
    return testenv::run_program(plothost(), {"print", module(), "--driver-dir", drivers.string(), "--set",
                                             "QuixID=0x0100", "--size", "ISO_A3_(420.00_x_297.00_MM)", "--resolution",
                                             resolution, "--drawing", drawing.string(), "--out", job().string()});
  }
  std::filesystem::path job() const { return dir.path() / "job.prn"; }
  testenv::TempDir dir;
  std::filesystem::path drivers;
};

// A boundary of `teeth` upright teeth 0.2 mm wide across the sheet's height: every device row
// crosses two edges of each tooth.
std::string comb(int teeth) {
  std::ostringstream s;
  for (int i = 0; i < teeth; ++i) {
    double x = 10 + i * 0.4;
    s << ' ' << x << " 10 " << x << " 280 " << x + 0.2 << " 280 " << x + 0.2 << " 10";
  }
  return s.str();
}

TEST_F(Bounds, StatementsBeyondTheirBoundAreRefusedWithTheirLineBeforeAnythingIsDrawn) {
  std::ostringstream zigzag;  // 2000 segments across the sheet
  for (int i = 0; i < 2000; ++i) zigzag << ' ' << (i % 2 ? 400 : 10) << ' ' << 10 + i * 0.1;
  std::string fills;  // 500 sheet-filling rects
  for (int i = 0; i < 500; ++i) fills += "colour " + std::to_string(i % 256) + " 0 0\nrect 0 0 420 297\n";
  std::string texts;  // 300 texts of characters as high as the sheet, drawn with lines 100 mm wide
  for (int i = 0; i < 300; ++i) texts += "text 0 0 290 \"MM\"\n";
  // What follows "line N: " in the message.
  const std::string past_budget = "with this statement the drawing's work would be ";
  const std::string budget_figures = " million up to it), more than the " +
                                     std::to_string(int(plothost::work::kBudget / 1e6)) +
                                     " million a drawing may have (work counts the device pixels and rows its "
                                     "statements draw at the job's resolution); draw fewer or smaller fills";
  const struct {
    const char* what;
    std::string body;
    int line;  // of the statement refused; 0: any
    std::string message;
  } cases[] = {
      {"sheet-filling rects", fills, 0, past_budget},
      {"a wide whole-sheet hatch a pixel apart", "weight 20\nhatch 0.0847 0 0 0 420 0 420 297 0 297\n", 3, past_budget},
      {"a wide line of many segments", "weight 50\nline" + zigzag.str() + "\n", 3, past_budget},
      {"wide texts", "weight 100\n" + texts, 0, past_budget},
      // A visible region's table of rows must fit in memory.
      {"a hatch over a boundary crossing every row many times", "hatch 1 0" + comb(1000) + "\n", 2,
       "the hatch's boundary crosses the device's rows "},
      {"a clip of as many crossings", "clip" + comb(1000) + "\nrect 0 0 5 5\n", 2,
       "the clip crosses the device's rows "},
      {"a concave polygon filled through its region", "polygon" + comb(1000) + "\n", 2,
       "the polygon crosses the device's rows "},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(job());
    auto r = print(c.body);
    EXPECT_EQ(r.status, 1) << c.what;
    const size_t at = r.output.find("d.drw: line ");
    ASSERT_NE(at, std::string::npos) << c.what << "\n" << r.output;
    char* after = nullptr;
    const long line = std::strtol(r.output.c_str() + at + 12, &after, 10);
    if (c.line) {
      EXPECT_EQ(line, c.line) << c.what;
    }
    EXPECT_EQ(std::string(after).rfind(": " + c.message, 0), 0u) << c.what << "\n" << r.output;
    if (c.message == past_budget) {
      EXPECT_NE(r.output.find(budget_figures), std::string::npos) << c.what << "\n" << r.output;
    }
    EXPECT_NE(r.output.find("; "), std::string::npos) << c.what << ": says what to do\n" << r.output;
    EXPECT_FALSE(std::filesystem::exists(job())) << c.what;
  }
}

// A floor of 32 column islands hatched 1.0 mm apart with a 0.18 mm pen, printed on A3 at
// 600 dpi: the boundary's edges cost the hatch little beside its lines.
TEST_F(Bounds, AHatchedFloorPrintsAt600Dpi) {
  auto r = print(testenv::floor_plan(420, 297, 1.0, 0.18), "1");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("plothost:"), std::string::npos) << r.output;
  // A job was written, and it is not a page with one dot.
  std::ifstream in(job(), std::ios::binary);
  const std::string hatched((std::istreambuf_iterator<char>(in)), {});
  in.close();
  r = print("dot 1 1\n", "1");
  ASSERT_EQ(r.status, 0) << r.output;
  std::ifstream dot(job(), std::ios::binary);
  EXPECT_FALSE(hatched.empty());
  EXPECT_NE(hatched, std::string((std::istreambuf_iterator<char>(dot)), {}));
}

// A picture whose pixels fit a drawing once but not four times, under three spellings and a hard
// link: it is read once.
TEST_F(Bounds, OnePictureUnderSeveralNamesIsReadOnce) {
  plothost::RgbaImage big{8192, 6144, {}};  // 48 Mi pixels
  big.rgba.assign(size_t(big.width) * size_t(big.height) * 4, 200);
  std::string error;
  ASSERT_TRUE(plothost::save_png((dir.path() / "a.png").string(), big, error)) << error;
  big = {};
  std::filesystem::create_hard_link(dir.path() / "a.png", dir.path() / "b.png");
  auto r =
      print("image 0 0 10 10 a.png\nimage 20 0 10 10 ./a.png\nimage 40 0 10 10 .//a.png\nimage 60 0 10 10 b.png\n");
  EXPECT_EQ(r.status, 0) << r.output;
  // Other files count together: three copies pass the drawing's bound at the third.
  std::filesystem::copy_file(dir.path() / "a.png", dir.path() / "c.png");
  std::filesystem::copy_file(dir.path() / "a.png", dir.path() / "d.png");
  std::filesystem::remove(job());
  r = print("image 0 0 10 10 a.png\nimage 20 0 10 10 c.png\nimage 40 0 10 10 d.png\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("line 4: " + (dir.path() / "d.png").string() + ": the picture is 8192 x 6144 pixels;"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("more than the 134217728 (128 Mi) they may together"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(job()));
}

TEST_F(Bounds, APictureTooLargeForTheDeviceNamesTheLimitAndTheWaysOut) {
  plothost::RgbaImage small{2, 2, std::vector<uint8_t>(16, 90)};
  std::string error;
  ASSERT_TRUE(plothost::save_png((dir.path() / "p.png").string(), small, error)) << error;
  // 900 x 600 mm at 300 dpi: 75 million pixels.
  auto r = print("image 0 0 900 600 p.png rgb\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("line 2: the picture would be 10630 x 7087 pixels on the device, more than the 67108864 "
                          "(64 Mi) a picture may have in this mode; draw it in the streamed mode"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("or print at a lower resolution"), std::string::npos) << r.output;
  // Streamed, it prints (the device draws what falls on the page).
  r = print("image 0 0 900 600 p.png streamed\n");
  EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(Bounds, ADrawingLargerThanThePrintableAreaIsPrintedWithAWarning) {
  const struct {
    std::string size, named;
    bool warned;
  } cases[] = {{"size 500 200\n", "500 x 200", true},
               {"size 400 300\n", "400 x 300", true},
               {"size 414 291\n", "", false},
               {"", "", false}};
  for (const auto& c : cases) {
    auto r = print(c.size + "rect 1 1 5 5\n");
    EXPECT_EQ(r.status, 0) << c.size << r.output;
    const bool warned = r.output.find("plothost: warning: ") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << c.size << r.output;
    if (c.warned) {
      EXPECT_NE(r.output.find("larger than the printable area of 414 x 291 mm"), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("the drawing's size is " + c.named + " mm"), std::string::npos) << r.output;
    }
  }
}

}  // namespace
