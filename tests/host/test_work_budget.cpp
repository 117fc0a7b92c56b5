// The drawing's work budget, checked by the renderer before anything is drawn: drawings of real
// plans are admitted at 600 dpi, and a drawing past the budget is refused at the statement that
// takes it there, whatever kind its statements are and however small each one is.
#include <cstdio>
#include <sstream>
#include <string>

#include "drawing_fixture.h"
#include "floor_plan.h"
#include "host/drawing.h"
#include "host/png_image.h"
#include "host/renderer.h"

namespace {

// Printable areas of the plug-in's sheets (3 mm margins).
const plothost::PlotArea kA4{204, 291}, kA3{414, 291}, kA1{588, 835}, kA0{835, 1183};

std::string repeated(const std::string& statement, int times) {
  std::string body;
  for (int i = 0; i < times; ++i) body += statement;
  return body;
}

class WorkBudget : public DrawingTest {
 protected:
  // Prepares a drawing (without its "drawing 1" line) for a sheet at a resolution; the device
  // has no page yet, so the sheet is the printable area, as when plothost prepares a print.
  bool prepare(const std::string& body, plothost::PlotArea sheet, double dpi, std::string& error) {
    plothost::Drawing drawing;
    EXPECT_TRUE(plothost::parse_drawing("drawing 1\n" + body, drawing, error)) << error;
    drawing.folder = folder.path();
    plothost::Renderer renderer(d(), dpi, sheet);
    return renderer.prepare(drawing, error);
  }
  testenv::TempDir folder;
};

TEST_F(WorkBudget, HatchesOfRealPlansAreAdmittedAt600Dpi) {
  const struct {
    const char* what;
    plothost::PlotArea sheet;
    std::string body;
  } cases[] = {
      {"a floor of 32 columns on A3, 1.0 mm apart, 0.18 mm pen", kA3, testenv::floor_plan(420, 297, 1.0, 0.18)},
      {"the floor on A1, 1.5 mm apart", kA1, testenv::floor_plan(594, 841, 1.5, 0.18)},
      {"a whole A0 sheet at 1.2 mm with a 0.32 mm pen", kA0, "weight 0.32\nhatch 1.2 45 0 0 835 0 835 1183 0 1183\n"},
      {"a whole A0 sheet at 2.0 mm with a 0.5 mm pen", kA0, "weight 0.5\nhatch 2.0 45 0 0 835 0 835 1183 0 1183\n"},
      {"three whole A0 sheets at 1.0 mm with a 0.25 mm pen", kA0,
       "weight 0.25\n" + repeated("hatch 1 45 0 0 835 0 835 1183 0 1183\n", 3)},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_TRUE(prepare(c.body, c.sheet, 600, error)) << c.what << ": " << error;
  }
}

// Drawings of one kind of statement repeated past the budget: each is refused with the line of
// the statement that passes it, naming the work up to it and with it and the budget, and the
// same drawing without that statement and those after it is admitted.
TEST_F(WorkBudget, ADrawingPastTheBudgetIsRefusedAtTheStatementThatPassesIt) {
  plothost::RgbaImage small{2, 2, std::vector<uint8_t>(16, 90)};
  std::string error;
  ASSERT_TRUE(plothost::save_png((folder.path() / "p.png").string(), small, error)) << error;
  std::string tiny_texts = "weight 0.5\n";  // lines of 15 000 characters 0.05 mm high
  for (int i = 0; i < 100; ++i)
    tiny_texts += "text 10 " + std::to_string(10 + i * 11) + " 0.05 \"" + std::string(15000, 'M') + "\"\n";
  std::string star;  // a concave polygon of 300 corners over the sheet: filled through its region
  for (int i = 0; i < 300; ++i) {
    const double angle = 2 * 3.14159265358979 * i / 300, r = i % 2 ? 400 : 380;
    star += " " + std::to_string(417 + r * std::cos(angle)) + " " + std::to_string(591 + r * std::sin(angle));
  }
  const struct {
    const char* what;
    plothost::PlotArea sheet;
    double dpi;
    std::string body;
  } cases[] = {
      {"sheet-filling rects on A4", kA4, 300, repeated("colour 200 0 0\nrect 0 0 204 291\ncolour 0 0 200\n", 800)},
      {"sheet-filling rects on A0", kA0, 600, repeated("rect 0 0 835 1183\n", 20)},
      {"many small rects on A0, each a fraction of the budget", kA0, 600, repeated("rect 100 100 40 40\n", 8000)},
      {"texts of many tiny characters", kA0, 600, tiny_texts},
      {"upright hairlines up an A0 sheet", kA0, 600, repeated("line 400 0 400 1183\n", 4000)},
      {"whole-sheet hatches", kA0, 600, "weight 0.32\n" + repeated("hatch 1.2 45 0 0 835 0 835 1183 0 1183\n", 5)},
      {"fills under a clip", kA0, 600, "clip 0 0 835 0 835 1183\n" + repeated("rect 0 0 835 1183\n", 10)},
      {"concave polygons of many corners", kA0, 600, repeated("polygon" + star + "\n", 20)},
      {"pictures over the sheet, streamed", kA0, 600, repeated("image 0 0 835 1183 p.png streamed\n", 20)},
      {"pictures through the image action", kA0, 600, repeated("image 0 0 340 340 p.png bitonal\n", 80)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (prepare(c.body, c.sheet, c.dpi, error)) {
      ADD_FAILURE() << "admitted";
      continue;
    }
    int line = 0;
    double with = 0, before = 0, budget = 0;
    if (std::sscanf(error.c_str(),
                    "line %d: with this statement the drawing's work would be %lf million (%lf million up to it), "
                    "more than the %lf million a drawing may have",
                    &line, &with, &before, &budget) != 4) {
      ADD_FAILURE() << error;
      continue;
    }
    EXPECT_EQ(budget, plothost::work::kBudget / 1e6);
    EXPECT_LE(before, budget);
    EXPECT_GT(with, budget);
    EXPECT_GT(before, 0) << "the statements before it count";
    EXPECT_NE(error.find("; draw fewer or smaller fills, space hatch lines wider, print at a lower resolution or "
                         "split the drawing"),
              std::string::npos)
        << error;
    // Without the statement that passes the budget and those after it, the drawing is admitted.
    std::string admitted;
    std::istringstream lines("drawing 1\n" + c.body);
    std::string text;
    for (int n = 1; n < line && std::getline(lines, text); ++n)
      if (n > 1) admitted += text + "\n";
    EXPECT_TRUE(prepare(admitted, c.sheet, c.dpi, error)) << error;
  }
}

// The budget counts what a statement draws within the printable area: shapes off the sheet or
// under a small clip cost their statements and shapes, not the pixels they would cover.
TEST_F(WorkBudget, WorkOffThePageOrOutsideTheClipIsNotCounted) {
  const struct {
    const char* what;
    std::string body;
    bool admitted;
  } cases[] = {
      {"sheet-sized rects beside the sheet", repeated("rect 900 0 835 1183\n", 100), true},
      {"sheet-sized rects under a small clip", "clip 0 0 10 0 10 10\n" + repeated("rect 0 0 835 1183\n", 100), true},
      {"the same rects on the sheet", repeated("rect 0 0 835 1183\n", 100), false},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(prepare(c.body, kA0, 600, error), c.admitted) << c.what << ": " << error;
  }
}

}  // namespace
