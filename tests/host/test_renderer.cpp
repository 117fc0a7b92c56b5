// The host's renderer drawing into a device: what the drawing says is what the page raster
// holds. At 25.4 dots per inch a millimetre is one pixel, so pictures can be given exactly.
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "drawing_fixture.h"
#include "host/drawing.h"
#include "host/png_image.h"
#include "host/png_source.h"
#include "host/renderer.h"

namespace {

using testenv::picture_from_text;
using testenv::same_picture;
using testenv::stored;

class Rendering : public DrawingTest {
 protected:
  // Renders a drawing (without its "drawing 1" line) at one pixel per millimetre.
  void render(const std::string& body, const plothost::Renderer::Progress& progress = nullptr) {
    plothost::Drawing drawing;
    std::string error;
    ASSERT_TRUE(plothost::parse_drawing("drawing 1\n" + body, drawing, error)) << error;
    drawing.folder = folder.path();
    plothost::Renderer renderer(d(), 25.4);
    ASSERT_TRUE(renderer.prepare(drawing, error)) << error;
    renderer.render(drawing, progress);
  }
  // A 3 x 2 picture: red, green, blue over white, black, and a transparent pixel.
  void write_picture() {
    plothost::RgbaImage image{
        3, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255, 9, 9, 9, 0}};
    std::string error;
    ASSERT_TRUE(plothost::save_png((folder.path() / "pic.png").string(), image, error)) << error;
  }
  testenv::TempDir folder;
};

TEST_F(Rendering, RectanglesLinesOfAWeightAndDots) {
  page(1);
  render(
      "colour 255 0 0\n"
      "rect 1 1 5 2\n"
      "colour 0 0 255\n"
      "line 8 2 14 2\n"
      "weight 3\n"
      "line 17 2 17 5\n"
      "colour 0 255 0\n"
      "dot 10 7\n");
  testenv::RasterPicture expected =
      picture_from_text(32,
                        {
                            ".....................",
                            "..........G..........",
                            "................BBB..",
                            "................BBB..",
                            "................BBB..",
                            ".RRRRRR.........BBB..",
                            ".RRRRRR.BBBBBBB.BBB..",
                            ".RRRRRR.........BBB..",
                            ".....................",
                        },
                        {{'R', stored(255, 0, 0, 255)}, {'G', stored(0, 255, 0, 255)}, {'B', stored(0, 0, 255, 255)}});
  EXPECT_TRUE(same_picture(expected, picture()));
}

TEST_F(Rendering, ConcavePolygonsAndStrokedText) {
  page(0);
  render("colour 0 0 0\npolygon 0 0 6 0 6 2 2 2 2 5 0 5\ntext 9 1 6 \"HI\"\n");
  testenv::RasterPicture expected = picture_from_text(8,
                                                      {
                                                          ".....................",
                                                          ".........1...1..111..",
                                                          ".........1...1...1...",
                                                          "111......1...1...1...",
                                                          "111......11111...1...",
                                                          "111......1...1...1...",
                                                          "1111111..1...1...1...",
                                                          "1111111..1...1..111..",
                                                          "1111111..............",
                                                      },
                                                      {{'1', 1}});
  EXPECT_TRUE(same_picture(expected, picture()));
}

TEST_F(Rendering, ConcavePolygonsOfManyCornersFillTheSameShape) {
  // A U of 8 corners, and the same U with every edge cut into 40 pieces (320 corners).
  const double u[][2] = {{0, 0}, {12, 0}, {12, 6}, {8, 6}, {8, 2}, {4, 2}, {4, 6}, {0, 6}};
  std::string few = "polygon", many = "polygon";
  for (int i = 0; i < 8; ++i) {
    few += " " + std::to_string(u[i][0] + 2) + " " + std::to_string(u[i][1] + 1);
    for (int k = 0; k < 40; ++k) {
      double x = u[i][0] + (u[(i + 1) % 8][0] - u[i][0]) * k / 40, y = u[i][1] + (u[(i + 1) % 8][1] - u[i][1]) * k / 40;
      many += " " + std::to_string(x + 2) + " " + std::to_string(y + 1);
    }
  }
  page(0);
  render(few + "\n");
  testenv::RasterPicture ear_clipped = picture();
  testenv::RasterPicture expected = picture_from_text(8,
                                                      {
                                                          ".....................",
                                                          "..11111...11111......",
                                                          "..11111...11111......",
                                                          "..11111...11111......",
                                                          "..11111...11111......",
                                                          "..1111111111111......",
                                                          "..1111111111111......",
                                                          "..1111111111111......",
                                                          ".....................",
                                                      },
                                                      {{'1', 1}});
  EXPECT_TRUE(same_picture(expected, ear_clipped));
  page(0);
  render(many + "\n");
  EXPECT_TRUE(same_picture(ear_clipped, picture()));
}

TEST_F(Rendering, HatchesAndClipsStayInsideTheirBoundary) {
  page(2);
  render("colour 0 0 0\nhatch 2 0 2 1 12 1 12 7 2 7\n");
  testenv::RasterPicture expected = picture_from_text(1, {
                                                             ".....................",
                                                             ".....................",
                                                             "..11111111111........",
                                                             ".....................",
                                                             "..11111111111........",
                                                             ".....................",
                                                             "..11111111111........",
                                                             ".....................",
                                                             ".....................",
                                                         });
  EXPECT_TRUE(same_picture(expected, picture()));

  page(2);
  render("colour 0 0 0\nweight 2\nhatch 1.5 30 3 1 15 1 15 7 3 7\nclip 0 0 5 0 5 8 0 8\nrect 0 0 20 1\n");
  testenv::RasterPicture p = picture();
  int inked = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (!p.at(x, y)) continue;
      ++inked;
      int host_y = 8 - y;
      bool in_hatch = x >= 3 && x <= 15 && host_y >= 1 && host_y <= 7;
      bool in_clipped_rect = x <= 5 && host_y <= 1;
      EXPECT_TRUE(in_hatch || in_clipped_rect) << x << "," << host_y;
    }
  EXPECT_GT(inked, 40);
}

// A toothed wheel of 100 000 corners 2000 pixels across: filled through the visible region,
// each of its 3 million pixels once. Asking every edge for every pixel took an hour.
TEST_F(Rendering, AConcavePolygonOfManyCornersFillsInTimeOfItsEdgesAndPixels) {
  std::string star = "polygon";
  for (int i = 0; i < 100000; ++i) {
    double angle = 2 * 3.14159265358979 * i / 100000, r = i % 2 == 0 ? 990 : 980;
    star += " " + std::to_string(1000 + r * std::cos(angle)) + " " + std::to_string(1000 + r * std::sin(angle));
  }
  page(2, 0xFFFFFFFFu, 2000, 2000);
  render("colour 0 0 0\n" + star + "\n");
  testenv::RasterPicture p = picture();
  long inked = std::count_if(p.pixels.begin(), p.pixels.end(), [](uint32_t v) { return v != 0; });
  EXPECT_GT(inked, long(3.1416 * 980 * 980));
  EXPECT_LT(inked, long(3.1416 * 990 * 990));
  const int top = d()->m_page.m_buffer_height;
  EXPECT_NE(p.at(1000, top - 1000), 0u);
  EXPECT_NE(p.at(1000 + 975, top - 1000), 0u);  // inside the inner circle
  EXPECT_EQ(p.at(1000 + 995, top - 1000), 0u);
  EXPECT_EQ(p.at(5, top - 5), 0u);
  EXPECT_EQ(p.at(1995, top - 1995), 0u);
}

// 20 000 small rectangles under a clip of 100 000 corners: the clip's edges are filed once and
// each rectangle asks only its own rows. Asking every edge for every pixel took minutes.
TEST_F(Rendering, ManyRectanglesUnderAClipOfManyCorners) {
  std::string drawing = "colour 0 0 0\nclip";
  for (int i = 0; i < 100000; ++i) {
    double angle = 2 * 3.14159265358979 * i / 100000, r = i % 2 == 0 ? 900 : 898;
    drawing += " " + std::to_string(1000 + r * std::cos(angle)) + " " + std::to_string(1000 + r * std::sin(angle));
  }
  drawing += "\n";
  for (int k = 0; k < 20000; ++k)
    drawing += "rect " + std::to_string(k % 200 * 10) + " " + std::to_string(k / 200 * 20) + " 7 7\n";
  page(2, 0xFFFFFFFFu, 2000, 2000);
  render(drawing);
  testenv::RasterPicture p = picture();
  const int top = d()->m_page.m_buffer_height;
  EXPECT_NE(p.at(1003, top - 1003), 0u);  // the rectangle at 1000, 1000: inside the clip
  EXPECT_NE(p.at(400, top - 1003), 0u);
  EXPECT_EQ(p.at(1008, top - 1003), 0u);  // between rectangles
  EXPECT_EQ(p.at(3, top - 3), 0u);        // the rectangle at 0, 0: outside the clip
  EXPECT_EQ(p.at(1993, top - 1983), 0u);
}

// Hatch lines closer than a device pixel are refused with the hatch's line before anything is
// drawn; a pixel apart they are drawn.
TEST_F(Rendering, HatchesFinerThanAPixelAreRefused) {
  const std::string refused = "line 3: the hatch lines are closer than one device pixel (1 mm)";
  const struct {
    const char* body;
    bool prepared;
  } cases[] = {
      {"rect 1 1 5 5\nhatch 0.000001 45 0 0 5 0 5 5\n", false},
      {"rect 1 1 5 5\nhatch 0.999 45 0 0 5 0 5 5\n", false},
      {"hatch 1 45 0 0 5 0 5 5\nhatch 1e-300 0 0 0 5 0 5 5\n", false},
      {"hatch 1 45 0 0 5 0 5 5\n", true},
  };
  for (const auto& c : cases) {
    plothost::Drawing drawing;
    std::string error;
    ASSERT_TRUE(plothost::parse_drawing(std::string("drawing 1\n") + c.body, drawing, error)) << error;
    plothost::Renderer renderer(d(), 25.4);
    EXPECT_EQ(renderer.prepare(drawing, error), c.prepared) << c.body;
    if (!c.prepared) {
      EXPECT_EQ(error, refused) << c.body;
    }
  }
}

TEST_F(Rendering, PicturesThroughTheImageActionsInEachColourSystem) {
  write_picture();
  page(1);
  render("image 2 3 3 2 pic.png rgb\n");
  testenv::RasterPicture p = picture();
  EXPECT_EQ(p.at(2, 4), stored(255, 0, 0, 255));
  EXPECT_EQ(p.at(3, 4), stored(0, 255, 0, 255));
  EXPECT_EQ(p.at(4, 4), stored(0, 0, 255, 255));
  EXPECT_EQ(p.at(2, 5), stored(0, 0, 0, 255)) << "white, stored exchanged";
  EXPECT_EQ(p.at(3, 5), stored(255, 255, 255, 255));
  EXPECT_EQ(p.at(4, 5), stored(0, 0, 0, 255)) << "transparent over white";

  page(0);
  render("image 2 3 3 2 pic.png indexed\n");
  p = picture();
  EXPECT_EQ(p.crop(2, 4, 3, 2).pixels, (std::vector<uint32_t>{181, 31, 6, 0, 1, 0}));

  page(2);
  render("image 2 3 3 2 pic.png bitonal\n");
  EXPECT_EQ(picture().crop(2, 4, 3, 2).pixels, (std::vector<uint32_t>{1, 0, 1, 0, 1, 0}));
}

TEST_F(Rendering, PicturesShowTheNearestPixelAtAnySizeOneAfterAnother) {
  // A large picture, then a smaller one and one a pixel high: each shows its own pixels.
  write_picture();
  page(1);
  render("image 0 3 6 4 pic.png rgb\nimage 8 3 3 2 pic.png rgb\nimage 12 3 2 1 pic.png rgb\n");
  const testenv::RasterPicture p = picture();
  const uint32_t red = stored(255, 0, 0, 255), green = stored(0, 255, 0, 255), blue = stored(0, 0, 255, 255);
  const uint32_t white = stored(0, 0, 0, 255), black = stored(255, 255, 255, 255);
  EXPECT_EQ(p.crop(0, 2, 6, 4).pixels, (std::vector<uint32_t>{red,   red,   green, green, blue,  blue,  //
                                                              red,   red,   green, green, blue,  blue,  //
                                                              white, white, black, black, white, white,
                                                              white, white, black, black, white, white}));
  EXPECT_EQ(p.crop(8, 4, 3, 2).pixels, (std::vector<uint32_t>{red, green, blue, white, black, white}));
  EXPECT_EQ(p.crop(12, 5, 2, 1).pixels, (std::vector<uint32_t>{red, green})) << "source columns 0 and 1 of row 0";
}

// A picture across the page's edges prints the part of the whole picture that lies on the page
// (columns 0..20, rows 0..8), in each mode and colour system: against the pixels the whole
// picture prints inside a larger page.
TEST_F(Rendering, PicturesAreCutAtThePageEdges) {
  // 11 x 5 distinct colours of the 6 x 6 x 6 cube, dark and light in no regular order; 11 columns
  // so that a part's bitonal rows cross a byte's end from any first column.
  plothost::RgbaImage grid{11, 5, {}};
  for (int k = 0; k < 55; ++k) {
    const int m = k * 97 % 216;
    grid.rgba.insert(grid.rgba.end(), {uint8_t(m / 36 * 51), uint8_t(m / 6 % 6 * 51), uint8_t(m % 6 * 51), 255});
  }
  std::string error;
  ASSERT_TRUE(plothost::save_png((folder.path() / "grid.png").string(), grid, error)) << error;
  const struct {
    const char* where;
    int x, y, w, h;  // the picture's bottom-left corner and size, in mm = pixels
  } cases[] = {
      {"inside", 5, 2, 11, 5},
      {"across the top", 5, 6, 11, 5},
      {"across the bottom", 5, -2, 11, 5},
      {"across the left", -3, 2, 11, 5},
      {"across the right", 14, 2, 11, 5},
      {"across the top-left corner", -3, 6, 11, 5},
      {"across the top-right corner", 14, 6, 11, 5},
      {"across the bottom-left corner", -3, -2, 11, 5},
      {"across the bottom-right corner", 14, -2, 11, 5},
      {"stretched over the whole page", -4, -3, 30, 15},
      {"its last column on the left edge", -10, 2, 11, 5},
      {"its first column on the right edge", 20, 2, 11, 5},
      {"its bottom row on the top edge", 5, 8, 11, 5},
      {"its top row on the bottom edge", 5, -4, 11, 5},
      {"its top-right pixel on the bottom-left corner", -10, -4, 11, 5},
      {"wholly left", -11, 2, 11, 5},
      {"wholly right", 21, 2, 11, 5},
      {"wholly above", 5, 9, 11, 5},
      {"wholly below", 5, -5, 11, 5},
      {"far off at the bottom left", -1000000, -1000000, 11, 5},
      {"far off at the top right", 1000000, 1000000, 11, 5},
  };
  auto image = [](const std::string& mode, int x, int y, int w, int h) {
    return "image " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) +
           " grid.png " + mode + "\n";
  };
  for (const std::string mode : {"rgb", "indexed", "bitonal"})
    for (int system : {0, 1, 2}) {
      // The whole picture at each size, top row first, from a page of columns 0..50, rows 0..22.
      std::map<std::pair<int, int>, testenv::RasterPicture> whole;
      for (const auto& c : cases) {
        if (whole.count({c.w, c.h})) continue;
        page(system, 0xFFFFFFFFu, 40, 20);
        render(image(mode, 1, 1, c.w, c.h));
        whole[{c.w, c.h}] = picture().crop(1, 22 - c.h, c.w, c.h);
      }
      for (const auto& c : cases) {
        page(system);
        testenv::RasterPicture expected = picture();
        const testenv::RasterPicture& shown = whole[{c.w, c.h}];
        for (int j = 0; j < c.h; ++j)
          for (int i = 0; i < c.w; ++i) {
            const long long column = (long long)c.x + i, row = 8 - ((long long)c.y + c.h - 1 - j);
            if (column >= 0 && column <= 20 && row >= 0 && row <= 8)
              expected.at(int(column), int(row)) = shown.at(i, j);
          }
        render(image(mode, c.x, c.y, c.w, c.h));
        EXPECT_TRUE(same_picture(expected, picture())) << mode << " on colour system " << system << ", " << c.where;
      }
    }
}

TEST_F(Rendering, ProgressIsToldAfterEachStatementByItsWork) {
  // A short line, a picture of 6000 pixels, a line far across the page and one along it, a dot
  // and the picture again half off the page; the work of a statement is its share of the total.
  write_picture();
  page(1, 0xFFFFFFFFu, 200, 100);
  std::vector<std::pair<double, double>> told;
  render(
      "colour 0 0 0\nline 1 1 3 1\nimage 0 0 100 60 pic.png\nline -1000000 2 1000000 2\nline 0 2 200 2\ndot 5 5\n"
      "image 150 0 100 60 pic.png\n",
      [&](double done, double total) {
        told.push_back({done, total});
      });
  ASSERT_EQ(told.size(), 7u) << "once per statement";
  std::vector<double> work;
  for (size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(told[i].second, told.back().first) << "the same total, reached by the last statement";
    work.push_back(told[i].first - (i ? told[i - 1].first : 0));
    EXPECT_GE(work[i], 1) << "statement " << i << " counts";
  }
  EXPECT_GT(work[2], 2 * work[1]) << "the picture counts for more than the short line";
  EXPECT_NEAR(work[3], work[4], work[4] / 20) << "a line far across the page counts what it draws on the page";
  EXPECT_LT(work[6], work[2]) << "a picture half off the page counts the part on it";
}

TEST(ScaledPicture, IsTransparentOnlyWhereItShowsATransparentPixel) {
  // 3 x 2, the pixel at (2, 1) transparent.
  const plothost::RgbaImage image{
      3, 2, {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255, 5, 5, 5, 255, 6, 6, 6, 0}};
  struct Case {
    int width, height;
    bool transparent;
  } cases[] = {{3, 2, true}, {7, 5, true}, {1, 1, false}, {2, 2, false}, {3, 1, false}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const plothost::ScaledPicture shown(image, c.width, c.height);
    EXPECT_EQ(shown.any_transparent(), c.transparent);
  }
  const plothost::ScaledPicture big(image, 7, 5);
  EXPECT_EQ(big.pixel(6, 4)[0], 6);
  EXPECT_EQ(big.pixel(3, 3)[0], 5) << "source column 3 * 3 / 7 = 1, row 3 * 2 / 5 = 1";
  EXPECT_EQ(big.pixel(2, 1)[0], 1) << "source column 0, row 0";
}

// The picture source's blocks, band after band, against the nearest source pixel of each pixel
// in every layout: a picture shown taller than it is, so rows repeat within a band and across
// the end of one, with the layout or a slot changed between bands of repeated rows, without and
// with a visible region.
TEST(PictureSource, ServesTheNearestPixelInEveryLayoutBandAfterBand) {
  // 3 x 2: red, white, black over blue, a transparent pixel and a dark grey.
  const plothost::RgbaImage image{
      3, 2, {255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 255, 9, 9, 9, 0, 20, 20, 20, 255}};
  // Per source pixel: its palette index (palette below), whether it is dark, and whether it is
  // transparent.
  const struct {
    uint8_t index;
    bool dark, clear;
  } kinds[2][3] = {{{0, true, false}, {1, false, false}, {2, true, false}},
                   {{3, true, false}, {0, false, true}, {2, true, false}}};
  // Shown at 7 x 5: column x shows source column x * 3 / 7; picture row p (source row 4 - p)
  // shows source row p * 2 / 5, so source rows 4..2 show row 0 and 1..0 show row 1.
  const plothost::ScaledPicture shown(image, 7, 5);
  const HT_DCI_Point start{10, 20, 0};
  struct Layout {
    int bits;
    uint32_t transparent;
  };
  const Layout rgb{32, 42u | 78u << 8 | 87u << 16}, rgb_other_key{32, 7u}, index{8, 4}, two{2, 0}, bit{1, 0};
  // Bands of source rows (first, last) top first, and the layout each is asked in.
  const struct {
    int first, last;
    Layout layout;
  } bands[] = {{3, 4, rgb}, {1, 2, rgb}, {0, 0, index},         {3, 4, index}, {1, 2, two},
               {0, 0, bit}, {3, 4, bit}, {2, 2, bit},           {1, 1, rgb},   {0, 0, rgb_other_key},
               {2, 4, two}, {0, 1, two}, {0, 4, rgb_other_key}, {0, 4, index}};
  HT_Rendition clip;  // holds the region: column x of source row y where x + y <= 6
  auto* region = new HT_Contour_Set_Data();
  const HT_Contour_Set_Data::Point corners[] = {{9.5f, 19.5f}, {17, 19.5f}, {9.5f, 27}};
  region->add_contour(corners, 3);
  clip.set_visible_region(region);
  for (const HT_Contour_Set_Data* visible : {static_cast<const HT_Contour_Set_Data*>(nullptr), clip.visible_region()}) {
    SCOPED_TRACE(visible ? "with a region" : "without a region");
    plothost::PictureSource source(shown, start, visible, 0);
    HT_Image_Source* s = source.source();
    EXPECT_EQ(s->x1, 6);
    EXPECT_EQ(s->y1, 4);
    for (const auto& band : bands) {
      SCOPED_TRACE(testing::Message() << "rows " << band.first << ".." << band.last << ", " << band.layout.bits
                                      << " bits");
      HT_Image_Request r;
      r.x1 = 6, r.y1 = 4;
      r.serial = 1;
      r.bits_per_pixel = band.layout.bits;
      r.first_row = band.first, r.last_row = band.last;
      r.transparent = band.layout.transparent;
      r.background = band.layout.bits == 2 ? 2 : 0;
      r.foreground = 1;
      const uint8_t palette[5][3] = {{255, 0, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 255}, {9, 9, 9}};
      r.palette_size = band.layout.bits == 8 ? 5 : 0;
      if (band.layout.bits == 8) std::memcpy(r.palette, palette, sizeof palette);
      HT_Image_Block* block = s->request(&r, s->user_data, s->context);
      ASSERT_NE(block, nullptr);
      ASSERT_EQ(block->rows, band.last - band.first + 1);
      const int row_bytes = band.layout.bits == 32 ? 28 : band.layout.bits == 1 ? 1 : 7;
      ASSERT_EQ(block->row_bytes, row_bytes);
      for (int i = 0; i < block->rows; ++i) {
        const int source_row = band.last - i;
        const int picture_row = 4 - source_row;
        std::vector<uint8_t> expected(size_t(row_bytes), 0);
        for (int x = 0; x < 7; ++x) {
          const auto& kind = kinds[picture_row * 2 / 5][x * 3 / 7];
          const uint8_t* rgba = shown.pixel(x, picture_row);
          const bool clear = kind.clear || (visible && x + source_row > 6);
          const uint32_t t = band.layout.transparent;
          switch (band.layout.bits) {
            case 32:
              for (int b = 0; b < 4; ++b)
                expected[size_t(4 * x + b)] = clear ? uint8_t(t >> (8 * b)) : b < 3 ? rgba[b] : 255;
              break;
            case 8: expected[size_t(x)] = clear ? uint8_t(t) : kind.index; break;
            case 2: expected[size_t(x)] = clear ? uint8_t(t) : kind.dark ? 1 : 2; break;
            case 1:
              if (!clear && kind.dark) expected[0] |= uint8_t(0x80u >> x);
              break;
          }
        }
        const uint8_t* got = block->data + size_t(i) * size_t(row_bytes);
        EXPECT_EQ(std::vector<uint8_t>(got, got + row_bytes), expected) << "source row " << source_row;
      }
      s->release(block, s->user_data, s->context);
    }
  }
}

TEST_F(Rendering, StreamedPicturesLeaveTransparentAndClippedPixelsAlone) {
  write_picture();
  page(1);
  render("colour 0 0 255\nrect 0 0 20 8\nclip 0 0 3 0 3 8 0 8\nimage 2 3 3 2 pic.png streamed\n");
  testenv::RasterPicture p = picture();
  const uint32_t blue = stored(0, 0, 255, 255);
  EXPECT_EQ(p.at(2, 4), stored(255, 0, 0, 255));
  EXPECT_EQ(p.at(3, 4), stored(0, 255, 0, 255));
  EXPECT_EQ(p.at(4, 4), blue) << "outside the clip";
  EXPECT_EQ(p.at(3, 5), stored(255, 255, 255, 255));

  page(0, 0xFFFFFFFFu);
  render("colour 0 0 255\nrect 0 0 20 8\nimage 2 3 3 2 pic.png streamed\n");
  p = picture();
  EXPECT_EQ(p.crop(2, 4, 3, 2).pixels, (std::vector<uint32_t>{181, 31, 6, 0, 1, 6}))
      << "white is the (white) background; the transparent pixel keeps the blue under it";

  page(2);
  render("colour 0 0 0\nrect 0 0 20 8\nimage 2 3 3 2 pic.png streamed\n");
  EXPECT_EQ(picture().crop(2, 4, 3, 2).pixels, (std::vector<uint32_t>{1, 0, 1, 0, 1, 1}));
}

TEST_F(Rendering, ExtremeGeometryStaysOnThePage) {
  std::string comb = "polygon";  // a concave comb of 400 corners reaching far outside the page
  for (int i = 0; i < 100; ++i)
    comb += " " + std::to_string(i * 1000 - 50000) + " -900000 " + std::to_string(i * 1000 - 49500) + " 900000 " +
            std::to_string(i * 1000 - 49000) + " 900000 " + std::to_string(i * 1000 - 48500) + " -900000";
  const std::string drawing =
      "weight 999999\nline -999999 -999999 999999 999999\n"
      "weight 0\nhatch 1 17 -999999 -999999 999999 -999999 0 999999\n"
      "clip -5 -5 999999 0 0 999999\nhatch 1 90 -999999 -999999 999999 -999999 0 999999\nnoclip\n"
      "text -999999 -3 999999 \"W\"\ntext 2 2 0.000001 \"TINY\"\n"
      "dot 999999 999999\ndot -999999 -999999\nrect -999999 -999999 999999 999999\n" +
      comb + "\n";
  for (int system : {0, 1, 2}) {
    page(system);
    render(drawing);
    EXPECT_EQ(hoststub::refused_pixel_writes(), 0) << system;
    testenv::RasterPicture p = picture();
    EXPECT_GT(std::count_if(p.pixels.begin(), p.pixels.end(), [](uint32_t v) { return v != 0; }), 0) << system;
  }
}

TEST_F(Rendering, ClearEmptiesThePageAndMissingPicturesStopBeforeDrawing) {
  page(1);
  render("rect 1 1 5 5\nclear\n");
  EXPECT_TRUE(same_picture(blank(), picture()));

  plothost::Drawing drawing;
  std::string error;
  ASSERT_TRUE(plothost::parse_drawing("drawing 1\nrect 1 1 5 5\n\nimage 0 0 2 2 none.png\n", drawing, error));
  drawing.folder = folder.path();
  plothost::Renderer renderer(d(), 25.4);
  EXPECT_FALSE(renderer.prepare(drawing, error));
  EXPECT_EQ(error.rfind("line 4: ", 0), 0u) << error;
  EXPECT_NE(error.find("none.png"), std::string::npos) << error;
}

}  // namespace

namespace {

// The sample drawings of examples/ print in every colour system without a write outside the
// page, and ink lands where the drawing puts it.
TEST_F(Rendering, SampleDrawingsInEveryColourSystem) {
  const struct {
    const char* file;
    float width_mm, height_mm;
    double x_mm, y_mm;  // a point the drawing inks: the frame's bottom line, the photo's middle
  } samples[] = {{"floor_plan.drw", 420, 297, 200, 10}, {"poster.drw", 297, 420, 148, 245}};
  for (const auto& sample : samples)
    for (int system : {0, 1, 2}) {
      hoststub::reset();
      d()->m_config.m_back_color = 0xFFFFFFFFu;
      d()->set_up_colour_system(system);
      const float area[4] = {0, sample.width_mm, 0, sample.height_mm};
      d()->set_up_page(true, area, 75, 75);
      int w = d()->m_page.m_buffer_width + 1, h = d()->m_page.m_buffer_height + 1;
      if (system == 0) {
        Atil::RgbColor colours[256];
        for (int i = 0; i < 256; ++i) {
          uint32_t e = d()->m_page.m_palette.entry(i);
          colours[i] = Atil::RgbColor(uint8_t(e >> 16), uint8_t(e >> 8), uint8_t(e), 255);
        }
        d()->m_raster_buffer.create_paletted(w, h, colours);
      } else {
        d()->m_raster_buffer.create(w, h, system == 1 ? Raster_Buffer::kBits32 : Raster_Buffer::kBits1, 3);
      }
      plothost::Drawing drawing;
      std::string error;
      ASSERT_TRUE(plothost::load_drawing(testenv::source_dir() / "examples" / sample.file, drawing, error)) << error;
      plothost::Renderer renderer(d(), 75);
      ASSERT_TRUE(renderer.prepare(drawing, error)) << error;
      renderer.render(drawing);
      EXPECT_EQ(hoststub::refused_pixel_writes(), 0) << sample.file << " " << system;
      testenv::RasterPicture p = picture();
      long inked = std::count_if(p.pixels.begin(), p.pixels.end(), [](uint32_t v) { return v != 0; });
      EXPECT_GT(inked, long(p.pixels.size() / 50)) << sample.file << " " << system;
      int x = int(std::lround(sample.x_mm * 75 / 25.4)),
          y = d()->m_page.m_buffer_height - int(std::lround(sample.y_mm * 75 / 25.4));
      EXPECT_NE(p.at(x, y), 0u) << sample.file << " " << system;
    }
}

}  // namespace
