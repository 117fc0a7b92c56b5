/*
 * Exercises the raster plotter's drawing actions on the small page that the DrawingTest fixture
 * builds: dots at normal and above-400-dpi resolutions, how colours are stored in each colour
 * system, how polytriangles are routed to the host's fill routines, bitonal, 8-bit index and
 * 32-bit RGB images, and the page's lifecycle. Each test first calls page() with colour system 0
 * (palette index), 1 (RGB) or 2 (bitonal), draws, then compares picture() with blank() or a
 * picture built from text. Host y grows upward while buffer rows grow downward, so on the 21 × 9
 * page a dot at host (x, y) lands at row 8 − y. Stub counters of refused pixel writes and recorded
 * host draw calls show whether a write strayed outside the buffer or went to the host.
 */
#include "drawing_fixture.h"
#include "driver/device/draw_actions.h"
#include "driver/job/job_state.h"

#include <algorithm>
#include <functional>

namespace {

using testenv::picture_from_text;
using testenv::same_picture;
using testenv::stored;

using Dots = DrawingTest;

TEST_F(Dots, SmallDotLandsFlippedAndOnlyInsideTheBuffer) {
  page(0);
  rendition.set_color_index(5);
  dot(20, 8);  // the buffer's right column, top row
  dot(0, 0);   // bottom-left
  // These four dots sit one step past each edge (y −1, x 21, x −1, y 9), so they must leave
  // neither a pixel nor a refused write.
  dot(0, -1);
  dot(21, 0);
  dot(-1, 3);
  dot(3, 9);
  uint32_t colour = 0x12345607u;  // a palette device takes the low byte as the index
  dot(4, 4, &colour);
  testenv::RasterPicture expected = blank();
  expected.at(20, 0) = 5;
  expected.at(0, 8) = 5;
  // The colour's low byte 7 overrides the rendition's index 5 for this dot only.
  expected.at(4, 4) = 7;
  EXPECT_TRUE(same_picture(expected, picture()));
  EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
}

TEST_F(Dots, VisibleRegionGatesDotsAtTheirHostPosition) {
  page(0);
  rendition.set_color_index(3);
  // The region covers host x 0 to 5, so dot(3, 2) lands at row 6 and dot(7, 2) is gated out.
  auto* region = new HT_Contour_Set_Data();
  const HT_Contour_Set_Data::Point left[] = {{0, 0}, {5, 0}, {5, 8}, {0, 8}};
  region->add_contour(left, 4);
  rendition.set_visible_region(region);
  dot(3, 2);
  dot(7, 2);
  testenv::RasterPicture expected = blank();
  expected.at(3, 6) = 3;
  EXPECT_TRUE(same_picture(expected, picture()));

  // Above 400 dpi each pixel of the block is tested at its own host position.
  d()->m_page.m_resolution = 600;
  // At 600 dpi the dot at host (5, 5), buffer row 3, covers a 2 × 2 block of columns 5–6 and rows
  // 2–3.
  HT_DCI_Point big{5, 5, 0};
  raster_plotter_draw_over400dpi_dci_dot(d(), rendition, &big, nullptr);
  expected.at(5, 2) = expected.at(5, 3) = 3;  // column 6 lies outside the region
  EXPECT_TRUE(same_picture(expected, picture()));
}

TEST_F(Dots, BigDotBlocksAreClampedThenCutToTheBuffer) {
  struct Case {
    int dpi, x, y;
    // c0 and r0 are the block's left column and top row in the buffer. For {720, 5, 4} the dot's
    // row is 8 − 4 = 4, and the 4 × 4 block starts one column left and two rows up, at column 4,
    // row 2.
    int c0, r0, side;  // side 0: nothing lands
  } cases[] = {
      {600, 3, 0, 3, 7, 2},  {600, 20, 8, 19, 0, 2}, {600, 2, 20, 2, 0, 2},    {600, -3, 2, 0, 0, 0},
      {600, 2, -5, 0, 0, 0}, {720, 0, 4, 0, 2, 4},   {720, 5, 4, 4, 2, 4},     {720, 20, 8, 17, 0, 4},
      {720, 3, 0, 2, 5, 4},  {720, -10, 4, 0, 0, 0}, {1200, 19, -1, 17, 5, 4},
  };
  page(0);
  rendition.set_color_index(9);
  // Clamping keeps a block whole near the far edges: {720, 20, 8} would start at column 19 and row
  // −2, and is pulled back to column 17 and row 0. A negative x, or y −5 at 600 dpi, leaves
  // nothing.
  for (const Case& c : cases) {
    d()->m_page.m_resolution = c.dpi;
    // Clearing between cases leaves each picture holding only its own case's block.
    raster_plotter_clear_drawing_buffer(d());
    HT_DCI_Point p{c.x, c.y, 0};
    raster_plotter_draw_over400dpi_dci_dot(d(), rendition, &p, nullptr);
    testenv::RasterPicture expected = blank();
    for (int i = 0; i < c.side; ++i)
      for (int j = 0; j < c.side; ++j) expected.at(c.c0 + i, c.r0 + j) = 9;
    EXPECT_TRUE(same_picture(expected, picture())) << c.dpi << " dpi, dot at " << c.x << "," << c.y;
  }
  EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
}

// The big dot writes the pixels of a block row that lie side by side as one run; a block must
// land as the small dot, drawn at each of its pixels' host positions in turn, lands: at the
// page's edges, across the bytes of a bitonal row, and cut by a visible region's edges.
TEST_F(Dots, BigDotBlocksLandAsTheirPixelsDrawnOneByOne) {
  const HT_Contour_Set_Data::Point rectangle[] = {{2, 1}, {13, 1}, {13, 6}, {2, 6}};
  // The slanted triangle's fractional corners cut through blocks, so some pixels of one block are
  // visible and others are not.
  const HT_Contour_Set_Data::Point slant[] = {{-1, -1}, {21.5f, 3.5f}, {6.5f, 9.5f}};
  const struct {
    const HT_Contour_Set_Data::Point* corners;
    int count;
  } regions[] = {{nullptr, 0}, {rectangle, 4}, {slant, 3}};
  // The sweep dots every host position from two outside each edge, for each colour system, both
  // big-dot resolutions and all three regions.
  for (int system : {0, 1, 2})
    for (int dpi : {600, 720})
      for (const auto& shape : regions) {
        page(system);
        d()->m_page.m_resolution = dpi;
        rendition.set_color_index(9);
        // On the bitonal page black is the colour that sets bits, so the blocks show up as ink.
        rendition.set_color(system == 2 ? 0xFF000000u : 0xFF336699u);
        HT_Contour_Set_Data* region = nullptr;
        if (shape.corners) {
          region = new HT_Contour_Set_Data();
          region->add_contour(shape.corners, shape.count);
        }
        rendition.set_visible_region(region);
        const long long bw = d()->m_page.m_buffer_width, bh = d()->m_page.m_buffer_height;
        for (int y = -2; y <= bh + 2; ++y)
          for (int x = -2; x <= bw + 2; ++x) {
            // The block is drawn on an empty buffer and read before the same pixels are dotted one
            // by one on another empty buffer.
            raster_plotter_clear_drawing_buffer(d());
            HT_DCI_Point p{x, y, 0};
            raster_plotter_draw_over400dpi_dci_dot(d(), rendition, &p, nullptr);
            const testenv::RasterPicture block = picture();
            raster_plotter_clear_drawing_buffer(d());
            const long long side = dpi <= 600 ? 2 : 4;
            // The block's corner is rebuilt from the dot's position for each resolution. Each of
            // its side × side pixels is then handed to the small dot, so the region and colour
            // system decide every pixel on its own.
            const long long c0 = dpi <= 600 ? std::min<long long>(x, bw - 1) : x > bw - 3 ? bw - 3 : x > 0 ? x - 1 : x;
            const long long r0 =
                dpi <= 600 ? std::max<long long>(bh - y - 1, 0) : std::clamp<long long>(bh - y - 2, 0, bh - 3);
            for (long long j = 0; j < side; ++j)
              for (long long i = 0; i < side; ++i) {
                // Host y = bh − (r0 + j) turns the block's row index back into a host coordinate
                // for the small dot.
                HT_DCI_Point pixel{int(c0 + i), int(bh - (r0 + j)), 0};
                raster_plotter_draw_dci_dot(d(), rendition, &pixel, nullptr);
              }
            // ASSERT stops at the first mismatch, since each combination covers several hundred
            // positions.
            ASSERT_TRUE(same_picture(picture(), block))
                << "colour system " << system << ", " << dpi << " dpi, region " << (shape.corners ? shape.count : 0)
                << ", dot at " << x << "," << y;
          }
      }
  EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
}

TEST_F(Dots, RgbPixelsAreStoredRedFirstWithWhiteAndBlackExchanged) {
  page(1);
  const struct {
    uint32_t host;
    uint32_t stored;
  } cases[] = {
      {0xFFFFFFFFu, stored(0, 0, 0, 255)},            // white
      {0xFF000000u, stored(255, 255, 255, 255)},      // black
      {0x00FFFFFFu, stored(0, 0, 0, 0)},              // white, alpha 0: an untouched pixel
      {0x80112233u, stored(0x11, 0x22, 0x33, 0x80)},  // blue 0x33, green 0x22, red 0x11
      {0xFFFEFFFFu, stored(0xFE, 0xFF, 0xFF, 0xFF)},  // near-white stays
  };
  // Each case takes its own column of row 4; host y 4 is row 4 on this 9-row page.
  int x = 0;
  for (const auto& c : cases) dot(x++, 4, &c.host);
  rendition.set_color(0xFF0000FFu);  // blue, from the rendition
  dot(x, 4);
  testenv::RasterPicture p = picture();
  for (int i = 0; i < x; ++i) EXPECT_EQ(p.at(i, 4), cases[i].stored) << i;
  EXPECT_EQ(p.at(x, 4), stored(0, 0, 255, 255));
}

TEST_F(Dots, BitonalBitsMarkInkAgainstTheBackground) {
  const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu, red = 0xFFFF0000u;
  // The three backgrounds are white, black and mid grey.
  for (uint32_t back : {0xFFFFFFFFu, 0xFF000000u, 0xFF808080u}) {
    page(2, back);
    // Host y 8 is buffer row 0.
    dot(0, 8, &black);
    dot(1, 8, &white);
    dot(2, 8, &red);
    bool black_background = back == 0xFF000000u;
    testenv::RasterPicture p = picture();
    // On a white or grey background only black sets a bit. On a black background the meaning
    // flips: black clears it, and white and red set it.
    EXPECT_EQ(p.at(0, 0), black_background ? 0u : 1u) << std::hex << back;
    EXPECT_EQ(p.at(1, 0), black_background ? 1u : 0u) << std::hex << back;
    EXPECT_EQ(p.at(2, 0), black_background ? 1u : 0u) << std::hex << back;
  }
}

TEST_F(Dots, EveryActionRefusesAColourSystemItDoesNotKnow) {
  page(1);
  // The unknown system is set after the page is built, so each action meets a page it cannot draw
  // on.
  d()->m_page.m_color_system = 3;
  HT_DCI_Point p{1, 1, 0};
  HT_Image_Source source;
  source.x1 = source.y1 = 3;
  HT_Shared_Image streamed;
  streamed.kind = HT_IMAGE_STREAMED;
  streamed.height = 4;
  streamed.source = &source;
  const struct {
    const wchar_t* name;
    std::function<void()> call;
  } cases[] = {
      {L"raster_plotter_draw_dci_dot", [&] { raster_plotter_draw_dci_dot(d(), rendition, &p, nullptr); }},
      {L"raster_plotter_draw_over400dpi_dci_dot",
       [&] { raster_plotter_draw_over400dpi_dci_dot(d(), rendition, &p, nullptr); }},
      {L"raster_plotter_draw_dci_ism_image", [&] { raster_plotter_draw_dci_image(d(), rendition, &p, &streamed); }},
      {L"raster_plotter_clear_drawing_buffer", [&] { raster_plotter_clear_drawing_buffer(d()); }},
  };
  for (const auto& c : cases) {
    HT_Exception e = thrown_by(c.call);
    EXPECT_EQ(e.severity(), HT_Exception::kSevere);
    EXPECT_EQ(e.code(), 102);
    // Each action names itself in the exception's first text.
    EXPECT_EQ(e.text_a(), c.name);
    EXPECT_EQ(e.text_b(), L"Invalid color system or palette depth");
    EXPECT_EQ(e.workfile(), L"$Workfile: rasterdraw $ $Revision: 33 $");
  }
}

using Polytriangles = DrawingTest;

TEST_F(Polytriangles, StripTrianglesGoToThePolygonFillWithTheirWeight) {
  page(1);
  // Four points make two triangles, (0,0),(6,0),(0,4) and (6,0),(0,4),(1,9).
  const HT_DCI_Point strip[] = {{0, 0, 0}, {6, 0, 0}, {0, 4, 0}, {1, 9, 0}};
  const struct {
    int dpi;
    float weight;
    int expected;
  } cases[] = {{300, 0, 30}, {300, 0.5f, 15}, {300, 2, 60}, {300, -1, 30}, {1, 0, 1}, {720, 0.25f, 18}, {0, 3, 1}};
  for (const auto& c : cases) {
    hoststub::clear_standard_draw_calls();
    d()->m_page.m_resolution = c.dpi;
    rendition.set_line_weight(c.weight);
    ASSERT_TRUE(ht_actions::draw_dci_polytriangle(d(), rendition, 4, strip));
    const auto& calls = hoststub::standard_draw_calls();
    ASSERT_EQ(calls.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(calls[i].routine, "HD_Fill_2DI_Polygon");
      ASSERT_EQ(calls[i].points.size(), 3u);
      // Triangle i runs from strip[i] to strip[i + 2].
      EXPECT_EQ(calls[i].points[0].x, strip[i].x);
      EXPECT_EQ(calls[i].points[2].y, strip[i + 2].y);
      EXPECT_EQ(calls[i].mode, 1);
      EXPECT_EQ(calls[i].weight, c.expected) << c.dpi << " dpi, weight " << c.weight;
      EXPECT_FALSE(calls[i].flag_b);
    }
    // flag_a follows the triangle's shape, as the messages give it: set when wider than high,
    // clear otherwise.
    EXPECT_TRUE(calls[0].flag_a) << "6 wide, 4 high";
    EXPECT_FALSE(calls[1].flag_a) << "6 wide, 9 high";
  }
  // Fewer than three points make no triangle, so no call is recorded.
  for (int count : {2, 0, -5}) {
    hoststub::clear_standard_draw_calls();
    ht_actions::draw_dci_polytriangle(d(), rendition, count, strip);
    EXPECT_TRUE(hoststub::standard_draw_calls().empty()) << count;
  }
}

TEST_F(Polytriangles, RegionOrPatternFillGoesToTheStandardRoutine) {
  page(1);
  const HT_DCI_Point strip[] = {{0, 0, 0}, {6, 0, 0}, {0, 4, 0}, {1, 9, 0}};
  HT_Rendition pattern;
  pattern.set_fill_mode(64);
  HT_Rendition clipped;
  auto* region = new HT_Contour_Set_Data();
  const HT_Contour_Set_Data::Point all[] = {{0, 0}, {20, 0}, {20, 8}};
  region->add_contour(all, 3);
  clipped.set_visible_region(region);
  // Either a pattern fill or a visible region sends the whole strip as one standard call, in place
  // of per-triangle polygon fills.
  for (const HT_Rendition* r : {&pattern, &clipped}) {
    hoststub::clear_standard_draw_calls();
    ht_actions::draw_dci_polytriangle(d(), *r, 4, strip);
    const auto& calls = hoststub::standard_draw_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].routine, "HD_Standard_Draw_DCI_Polytriangle");
    EXPECT_EQ(calls[0].mode, 4);
  }
}

using Images = DrawingTest;

TEST_F(Images, BitonalImageOfTheRenderersFormatIsCopiedRowByRowTopDown) {
  page(2);
  // The page's renderer uses bitonal format 3; an image in that same format is copied straight
  // into the buffer.
  ASSERT_EQ(d()->current_options().bitonal_format().kind, 3);
  const uint8_t rows[] = {0xF0, 0x0F, 0xA5};
  HT_Bitonal_Format format{3};
  // Corners (2, 6) and (9, 4) give columns 2–9 and rows 2–4, one byte per row with the high bit
  // leftmost. So 0xF0 inks columns 2–5 of row 2, 0x0F inks columns 6–9 of row 3, and 0xA5 inks
  // columns 2, 4, 7 and 9 of row 4.
  ASSERT_TRUE(ht_actions::draw_dci_bitonal_image(d(), rendition, {2, 6, 0}, {9, 4, 0}, 1, rows, format));
  testenv::RasterPicture expected = picture_from_text(1, {
                                                             ".....................",
                                                             ".....................",
                                                             "..1111...............",
                                                             "......1111...........",
                                                             "..1.1..1.1...........",
                                                             ".....................",
                                                             ".....................",
                                                             ".....................",
                                                             ".....................",
                                                         });
  EXPECT_TRUE(same_picture(expected, picture()));
  EXPECT_TRUE(hoststub::standard_draw_calls().empty());

  // Another format goes to the host, which hands it back inverted.
  raster_plotter_clear_drawing_buffer(d());
  HT_Bitonal_Format other{1};
  ht_actions::draw_dci_bitonal_image(d(), rendition, {2, 6, 0}, {9, 4, 0}, 1, rows, other);
  ASSERT_EQ(hoststub::standard_draw_calls().size(), 1u);
  EXPECT_EQ(hoststub::standard_draw_calls()[0].routine, "HD_Standard_Draw_DCI_Bitonal_Image");
  EXPECT_EQ(hoststub::standard_draw_calls()[0].format, 1);
  EXPECT_EQ(picture().at(2, 2), 0u);
  // These two pixels are the first row 0xF0 read back inverted as 0x0F.
  EXPECT_EQ(picture().at(6, 2), 1u);
}

TEST_F(Images, BitonalImageIsCutToTheBufferOnEverySide) {
  page(2);
  HT_Bitonal_Format format{3};
  const uint8_t ink[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, half = 0x0F;
  // The second corner alone would fit in row 0, yet host y 9 puts the first corner at row −1, so
  // nothing at all is drawn.
  ht_actions::draw_dci_bitonal_image(d(), rendition, {2, 9, 0}, {5, 8, 0}, 1, ink, format);  // first corner outside
  EXPECT_TRUE(same_picture(blank(), picture()));
  // Two bytes per row give columns 15–30 and host rows 2 down to −3, buffer rows 6–11. This is cut
  // to columns 15–20 and rows 6–8.
  ht_actions::draw_dci_bitonal_image(d(), rendition, {15, 2, 0}, {30, -3, 0}, 2, ink, format);
  // With the second corner left of the first, the row spans columns −4 to 3. The byte 0x0F's low
  // four bits land on columns 0–3, and the rest is cut.
  ht_actions::draw_dci_bitonal_image(d(), rendition, {3, 6, 0}, {-4, 6, 0}, 1, &half, format);
  testenv::RasterPicture expected = picture_from_text(1, {
                                                             ".....................",
                                                             ".....................",
                                                             "1111.................",
                                                             ".....................",
                                                             ".....................",
                                                             ".....................",
                                                             "...............111111",
                                                             "...............111111",
                                                             "...............111111",
                                                         });
  EXPECT_TRUE(same_picture(expected, picture()));
  EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
}

TEST_F(Images, Index8ImageWritesIndexesAndNeedsBothTopLeftCornersInside) {
  page(0);
  const uint8_t data[] = {1, 2, 3, 99, 4, 5, 6, 99};
  // Rows hold four bytes, but only three pixels fit between columns 1 and 3, so each 99 is
  // skipped. Host rows 7 and 6 are buffer rows 1 and 2.
  ASSERT_TRUE(ht_actions::draw_index8_image(d(), rendition, {1, 7, 0}, {3, 6, 0}, 4, data));
  ht_actions::draw_index8_image(d(), rendition, {3, 9, 0}, {1, 6, 0}, 4, data);   // first corner outside
  ht_actions::draw_index8_image(d(), rendition, {3, 6, 0}, {-1, 7, 0}, 4, data);  // top-left outside
  // Columns 18–25 and buffer rows 7–10 are cut to columns 18–20 and rows 7–8, still starting from
  // the data's first byte.
  ht_actions::draw_index8_image(d(), rendition, {18, 1, 0}, {25, -2, 0}, 4, data);
  testenv::RasterPicture expected = picture_from_text(8, {
                                                             ".....................",
                                                             ".123.................",
                                                             ".456.................",
                                                             ".....................",
                                                             ".....................",
                                                             ".....................",
                                                             ".....................",
                                                             "..................123",
                                                             "..................456",
                                                         });
  EXPECT_TRUE(same_picture(expected, picture()));
  EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
}

TEST_F(Images, Rgb32ImageTakesItsRowWidthFromTheRowLength) {
  page(1);
  const uint32_t red = 0xFFFF0000u, white = 0xFFFFFFFFu, black = 0xFF000000u, blue = 0xFF0000FFu;
  const uint32_t two_by_two[] = {red, white, black, blue};
  // Eight bytes per row make two pixels. White and black are stored exchanged, so 'W' holds
  // black's bytes and 'K' holds white's.
  ASSERT_TRUE(ht_actions::draw_rgb32_image(d(), rendition, {0, 8, 0}, {1, 7, 0}, 8,
                                           reinterpret_cast<const uint8_t*>(two_by_two)));
  // Row length 0: the rectangle's width; rows of 16 bytes: four pixels, past the rectangle and the buffer.
  const uint32_t one_row[] = {blue, blue, red, red};
  ht_actions::draw_rgb32_image(d(), rendition, {5, 8, 0}, {6, 8, 0}, 0, reinterpret_cast<const uint8_t*>(one_row));
  ht_actions::draw_rgb32_image(d(), rendition, {17, 4, 0}, {18, 4, 0}, 16, reinterpret_cast<const uint8_t*>(one_row));
  testenv::RasterPicture expected = picture_from_text(32,
                                                      {
                                                          "RW...BB..............",
                                                          "KU...................",
                                                          ".....................",
                                                          ".....................",
                                                          ".................BBRR",
                                                          ".....................",
                                                          ".....................",
                                                          ".....................",
                                                          ".....................",
                                                      },
                                                      {{'R', stored(255, 0, 0, 255)},
                                                       {'W', stored(0, 0, 0, 255)},
                                                       {'K', stored(255, 255, 255, 255)},
                                                       {'U', stored(0, 0, 255, 255)},
                                                       {'B', stored(0, 0, 255, 255)}});
  EXPECT_TRUE(same_picture(expected, picture()));

  // Four pixels from column 19 reach column 22; columns 21 and 22 lie past the edge.
  ht_actions::draw_rgb32_image(d(), rendition, {19, 4, 0}, {20, 4, 0}, 16, reinterpret_cast<const uint8_t*>(one_row));
  EXPECT_EQ(hoststub::refused_pixel_writes(), 0) << "the two pixels past the right edge are cut";

  // The next allocation fails, so the RGB image action reports the failure as an exception rather
  // than drawing.
  hoststub::fail_allocation(1);
  HT_DCI_Point a{0, 0, 0}, b{1, 0, 0};
  HT_Exception e = thrown_by(
      [&] { raster_plotter_draw_rgb32_image(d(), rendition, &a, &b, 8, reinterpret_cast<const uint8_t*>(one_row)); });
  EXPECT_EQ(e.code(), 102);
  EXPECT_EQ(e.text_a(), L"raster_plotter_draw_rgb32_image");
  EXPECT_EQ(e.text_b(), L"INTERNAL ERROR - Memory allocation");
}

using Lifecycle = DrawingTest;

TEST_F(Lifecycle, CancelReleasesThePageOnceAndLaterActionsReturn) {
  page(1);
  d()->job().monitor = &monitor;
  // The monitor reports a cancel from its second query on.
  monitor.cancel_from = 2;
  dot(1, 1);
  EXPECT_TRUE(d()->m_raster_buffer.is_valid());
  dot(2, 2);
  // The second dot's query sees the cancel and releases the raster image.
  EXPECT_EQ(d()->m_raster_buffer.image(), nullptr);
  const HT_DCI_Point strip[] = {{0, 0, 0}, {6, 0, 0}, {0, 4, 0}};
  ht_actions::draw_dci_polytriangle(d(), rendition, 3, strip);
  EXPECT_TRUE(hoststub::standard_draw_calls().empty());
  EXPECT_TRUE(ht_actions::clear_drawing_buffer(d()));  // no image to clear: nothing happens
  EXPECT_EQ(monitor.cancel_queries, 3);
}

TEST_F(Lifecycle, ClearEmptiesTheWholePageInEveryColourSystem) {
  for (int system : {0, 1, 2}) {
    page(system);
    rendition.set_color(0xFF000000u);
    rendition.set_color_index(4);
    // The dots fall at (0,0), (4,4), (8,8), (12,3), (16,7) and (20,2), spread across the page in
    // every system.
    for (int x = 0; x <= 20; x += 4) dot(x, x % 9);
    EXPECT_FALSE(same_picture(blank(), picture())) << system;
    EXPECT_TRUE(ht_actions::clear_drawing_buffer(d()));
    EXPECT_TRUE(same_picture(blank(), picture())) << system;
  }
}

TEST_F(Lifecycle, ActionsBeforeThePageExistsDrawNothing) {
  // No page() call has been made, so there is no raster image for any of these actions to draw
  // into.
  rendition.set_color_index(1);
  dot(0, 0);
  raster_plotter_clear_drawing_buffer(d());
  const uint8_t data[] = {1, 2, 3, 4};
  HT_DCI_Point a{0, 0, 0}, b{1, 0, 0};
  raster_plotter_draw_index8_image(d(), rendition, &a, &b, 2, data);
  EXPECT_EQ(d()->m_raster_buffer.image(), nullptr);
  EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
}

}  // namespace
