/*
 * Tests for parse_drawing, which turns a drawing's text into a Drawing holding its format version,
 * its page size and a list of statements in file order. Each statement keeps its kind, numbers,
 * quoted text, image mode and source line. On any mistake parse_drawing returns false and sets an
 * error starting "line N:". One test reads a valid drawing, one checks each refusal message, and
 * one checks which number spellings are taken.
 */
#include <gtest/gtest.h>

#include "host/drawing.h"

namespace {

using plothost::Drawing;
using plothost::ImageMode;
using plothost::Statement;

// The comment line and the "drawing" and "size" lines produce no statement, so 17 lines give 14
// statements. "color" is taken like "colour", a trailing "# ..." is dropped, and the final "\r\n"
// is accepted.
TEST(DrawingFile, StatementsInFileOrder) {
  const char* text =
      "# a test drawing\n"
      "drawing 1\n"
      "size 420 297   # A3 landscape\n"
      "colour 10 20 30\n"
      "color 0 0 0\n"
      "weight 0.35\n"
      "line 0 0 10 0 10 10\n"
      "polygon 0 0 1 0 1 1\n"
      "rect 1 2 3 4\n"
      "dot -1.5 2e1\n"
      "hatch 2 45 0 0 5 0 5 5\n"
      "text 1 1 3.5 \"ROOM \\\"A\\\" #1\"\n"
      "clip 0 0 9 0 9 9\n"
      "noclip\n"
      "image 5 5 40 30 \"photo 1.png\" streamed\n"
      "image 5 5 40 30 photo.png\n"
      "clear\r\n";
  Drawing d;
  std::string error;
  ASSERT_TRUE(plothost::parse_drawing(text, d, error)) << error;
  EXPECT_EQ(d.version, 1);
  EXPECT_EQ(d.width_mm, 420);
  EXPECT_EQ(d.height_mm, 297);
  // One kind per statement, in the order the lines appear.
  const Statement::Kind kinds[] = {Statement::kColour,  Statement::kColour, Statement::kWeight, Statement::kLine,
                                   Statement::kPolygon, Statement::kRect,   Statement::kDot,    Statement::kHatch,
                                   Statement::kText,    Statement::kClip,   Statement::kNoClip, Statement::kImage,
                                   Statement::kImage,   Statement::kClear};
  ASSERT_EQ(d.statements.size(), std::size(kinds));
  for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(d.statements[i].kind, kinds[i]) << i;
  EXPECT_EQ(d.statements[3].numbers, (std::vector<double>{0, 0, 10, 0, 10, 10}));
  EXPECT_EQ(d.statements[3].line, 7);
  // "2e1" is read as 20.
  EXPECT_EQ(d.statements[6].numbers, (std::vector<double>{-1.5, 20}));
  // Escaped quotes become plain quotes, and a '#' inside the quotes stays part of the text.
  EXPECT_EQ(d.statements[8].text, "ROOM \"A\" #1");
  EXPECT_EQ(d.statements[11].text, "photo 1.png");
  EXPECT_EQ(d.statements[11].mode, ImageMode::kStreamed);
  // With no mode word after the file, the mode is kRgb.
  EXPECT_EQ(d.statements[12].mode, ImageMode::kRgb);
}

TEST(DrawingFile, MistakesAreNamedWithTheirLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1: a drawing starts with \"drawing 1\""},
      {"line 0 0 1 1\n", "line 1: a drawing starts with \"drawing 1\""},
      {"drawing 2\n", "line 1: drawing format 2 is not supported (plothost reads format 1)"},
      {"drawing two\n", "line 1: a drawing starts with \"drawing 1\""},
      {"drawing 1\nsquare 1 2\n", "line 2: unknown statement \"square\""},
      {"drawing 1\n\nline 0 0 1\n", "line 3: takes at least 2 points (x y pairs)"},
      {"drawing 1\npolygon 0 0 1 1\n", "line 2: takes at least 3 points (x y pairs)"},
      {"drawing 1\nhatch 2 0 0 0 1 1\n", "line 2: takes 2 numbers and at least 3 points (x y pairs)"},
      {"drawing 1\nhatch 0 0 0 0 1 0 1 1\n", "line 2: needs a value above 0"},
      {"drawing 1\ncolour 1 2 256\n", "line 2: colour levels are whole numbers 0..255"},
      {"drawing 1\ncolour 1 2 2.5\n", "line 2: colour levels are whole numbers 0..255"},
      {"drawing 1\nweight -1\n", "line 2: needs a value of 0 or more"},
      {"drawing 1\ndot 1 x\n", "line 2: \"x\" is not a number"},
      {"drawing 1\ndot 1 nan\n", "line 2: \"nan\" is not a number"},
      {"drawing 1\ndot 1 1e300\n", "line 2: \"1e300\" is out of range"},
      {"drawing 1\ndot 1 2 3\n", "line 2: takes 2 numbers"},
      {"drawing 1\nrect 0 0 0 5\n", "line 2: needs a value above 0"},
      {"drawing 1\ntext 0 0 5 NAME\n", "line 2: takes x, y, height and a quoted text"},
      {"drawing 1\ntext 0 0 5 \"NAME\n", "line 2: a quoted text has no closing quote"},
      {"drawing 1\nimage 0 0 5 5\n", "line 2: takes x, y, width, height, a file and a mode"},
      {"drawing 1\nimage 0 0 5 5 a.png sepia\n", "line 2: image modes are rgb, indexed, bitonal and streamed"},
      {"drawing 1\n\"dot\" 1 2\n", "line 2: a statement starts with a keyword"},
  };
  for (const auto& c : cases) {
    Drawing d;
    std::string error;
    // A fresh Drawing and error for each case, so no case sees another's result.
    EXPECT_FALSE(plothost::parse_drawing(c.text, d, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Only decimal forms are taken: an optional sign, digits with an optional point, and an optional
// exponent. "007" is read as 7, not as octal.
TEST(DrawingFile, NumbersAreDecimalOnly) {
  const struct {
    const char* text;
    double value;
  } taken[] = {{"12", 12}, {"-0.5", -0.5}, {"+3", 3},       {"2e1", 20}, {"2E-1", 0.2},
               {"1.", 1},  {".5", 0.5},    {"-.5e+2", -50}, {"007", 7}};
  for (const auto& t : taken) {
    Drawing d;
    std::string error;
    ASSERT_TRUE(plothost::parse_drawing(std::string("drawing 1\ndot 1 ") + t.text + "\n", d, error)) << error;
    EXPECT_EQ(d.statements[0].numbers[1], t.value) << t.text;
  }
  // Below the smallest normal double (2.2250738585072014e-308), too small for a double: 0.
  for (const char* text : {"5e-324", "1e-400", "-1e-400", "1e-310", "2.225073858507201e-308"}) {
    // Unlike "1e300", which is refused as out of range, these values are taken and stored as
    // exactly 0.
    Drawing d;
    std::string error;
    ASSERT_TRUE(plothost::parse_drawing(std::string("drawing 1\ndot 1 ") + text + "\n", d, error)) << error;
    EXPECT_EQ(d.statements[0].numbers[1], 0) << text;
  }
  for (const char* text : {"0x10", "0X1A", "-0x8", "0x1p3", "inf", "-infinity", "nan", "1e", "1e+", ".", "-", "+",
                           "1.2.3", "1e1.5", "12abc", "1_000", "--1", "1e5e5"}) {
    Drawing d;
    std::string error;
    EXPECT_FALSE(plothost::parse_drawing(std::string("drawing 1\n\ndot 1 ") + text + "\n", d, error)) << text;
    EXPECT_EQ(error, std::string("line 3: \"") + text + "\" is not a number");
  }
}

}  // namespace
