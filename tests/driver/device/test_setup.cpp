// Renderer set-up: colour system, palette and image action; page geometry and dot action.
#include <cmath>
#include <limits>

#include "drawing_fixture.h"
#include "driver/device/draw_actions.h"
#include "driver/device/output_colours.h"

namespace {

// Casts any function pointer to HT_Action_Function, so a test can compare an action table entry
// with a plotter function whatever that function's own signature is.
template <class F>
HT_Action_Function fn(F f) {
  return reinterpret_cast<HT_Action_Function>(f);
}

class Setup : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // Fills every output colour table row with -1 before each test, so a row that the colour
    // set-up never writes still reads -1 and shows the table was left alone, as the RGB and
    // bitonal tests check.
    for (auto& row : output_colour_table) row[0] = row[1] = row[2] = -1;
  }
};

TEST_F(Setup, PaletteSystemHasBackgroundCubeAndGreyRamp) {
  d()->m_config.m_back_color = 0xFF112233u;  // red 0x33, green 0x22, blue 0x11
  d()->set_up_colour_system(0);
  const HT_Palette& p = d()->m_page.m_palette;
  // Entry 0 is the background with its red and blue bytes swapped: 0xFF112233 is stored as
  // 0xFF332211.
  EXPECT_EQ(p.entry(0), 0xFF332211u);
  EXPECT_EQ(p.entry(1), 0xFF000000u);
  EXPECT_EQ(p.entry(216), 0xFFFFFFFFu);
  // The grey ramp starts at entry 217 and climbs 7 per step, capped at 255: k = 36 gives 252, and
  // k = 37 would give 259, so it is held at 255 and entry 254 is white.
  for (int k = 0; k <= 38; ++k) {
    uint32_t level = uint32_t(std::min(7 * k, 255));
    EXPECT_EQ(p.entry(217 + k), 0xFF000000u | level << 16 | level << 8 | level) << k;
  }
  EXPECT_EQ(p.entry(254), 0xFFFFFFFFu);
  // Each output colour table row holds the red, green and blue bytes of the palette entry with the
  // same index, taken from bits 16..23, 8..15 and 0..7.
  for (int i = 0; i < 256; ++i) {
    uint32_t e = p.entry(i);
    EXPECT_EQ(output_colour_table[i][0], int((e >> 16) & 0xFF)) << i;
    EXPECT_EQ(output_colour_table[i][1], int((e >> 8) & 0xFF)) << i;
    EXPECT_EQ(output_colour_table[i][2], int(e & 0xFF)) << i;
  }
  EXPECT_EQ(output_colour_table[0][0], 0x33);
  EXPECT_TRUE(d()->requested_options().has_palette());
  EXPECT_EQ(d()->requested_options().palette().entry(100), p.entry(100));
  EXPECT_EQ(d()->current_options().color_system(), 0);
  // The palette system enables the 8-bit index image action and binds it to this device as its
  // renderer data.
  const HT_Action_Record& a = d()->action(HT_ACTION_DRAW_INDEX8_IMAGE);
  EXPECT_TRUE(a.enabled);
  EXPECT_EQ(a.function, fn(&raster_plotter_draw_index8_image));
  EXPECT_EQ(a.renderer, static_cast<HT_Renderer_Data*>(d()));
}

// Under the RGB system the palette stays all zero, the colour table keeps its -1 rows, no palette
// is requested and the index image action stays off.
TEST_F(Setup, RgbSystemLeavesThePaletteAlone) {
  d()->m_config.m_back_color = 0xFF112233u;
  d()->set_up_colour_system(1);
  EXPECT_EQ(d()->m_page.m_palette.entry(0), 0u);
  EXPECT_EQ(d()->m_page.m_palette.entry(230), 0u);
  EXPECT_EQ(output_colour_table[0][0], -1);
  EXPECT_FALSE(d()->requested_options().has_palette());
  EXPECT_EQ(d()->action(HT_ACTION_DRAW_RGB32_IMAGE).function, fn(&raster_plotter_draw_rgb32_image));
  EXPECT_FALSE(d()->action(HT_ACTION_DRAW_INDEX8_IMAGE).enabled);
  EXPECT_EQ(d()->current_options().color_system(), 1);
}

// Under the bitonal system the background and the grey ramp are present but the cube is not: entry
// 1 stays zero, and entry 218 is ramp step k = 1, level 7.
TEST_F(Setup, BitonalSystemHasBackgroundAndGreyRampOnly) {
  d()->m_config.m_back_color = 0xFF112233u;
  d()->set_up_colour_system(2);
  EXPECT_EQ(d()->m_page.m_palette.entry(0), 0xFF332211u);
  EXPECT_EQ(d()->m_page.m_palette.entry(1), 0u);
  EXPECT_EQ(d()->m_page.m_palette.entry(218), 0xFF070707u);
  EXPECT_EQ(output_colour_table[0][0], -1);
  EXPECT_TRUE(d()->requested_options().has_palette());
  EXPECT_EQ(d()->action(HT_ACTION_DRAW_DCI_BITONAL_IMAGE).function, fn(&raster_plotter_draw_bitonal_image));
}

// Colour system 3 is outside the known systems and raises a severe code 102 exception.
TEST_F(Setup, UnknownSystemAndFailedInstallAreDeviceFailures) {
  HT_Exception e = thrown_by([&] { d()->set_up_colour_system(3); });
  EXPECT_EQ(e.severity(), HT_Exception::kSevere);
  EXPECT_EQ(e.code(), 102);
  EXPECT_EQ(e.text_a(), L"raster_plotter_draw_dci_dot");
  EXPECT_EQ(e.text_b(), L"Invalid color system or palette depth");
  EXPECT_EQ(e.workfile(), L"$Workfile: raster $ $Revision: 37 $");

  // A failed palette install also raises code 102 and leaves the index image action disabled.
  hoststub::fail_palette_install(true);
  e = thrown_by([&] { d()->set_up_colour_system(0); });
  EXPECT_EQ(e.code(), 102);
  EXPECT_EQ(e.text_a(), L"RASTER_Driver::spd_initialize_palette");
  EXPECT_EQ(e.text_b(), L"Heidi palette install failure");
  EXPECT_FALSE(d()->action(HT_ACTION_DRAW_INDEX8_IMAGE).enabled);
}

// A width of 100 mm at 300 dpi is 1181.1 pixels, kept as 1181, and the buffer is 9 pixels wider
// than the page.
TEST_F(Setup, PageOfAScaledAreaInMillimetres) {
  d()->set_up_colour_system(1);
  const float area[4] = {0, 100, 0, 50};
  d()->set_up_page(true, area, 300, 300);
  EXPECT_EQ(d()->m_page.m_resolution, 300);
  EXPECT_EQ(d()->m_page.m_page_width, 1181);
  EXPECT_EQ(d()->m_page.m_page_height, 592);
  EXPECT_EQ(d()->m_page.m_buffer_width, 1190);
  EXPECT_EQ(d()->m_page.m_buffer_height, 592);
  EXPECT_EQ(d()->m_page.m_origin_x, 0);
  EXPECT_EQ(d()->m_page.m_origin_y, 0);
  const HT_Renderer_Options& o = d()->current_options();
  EXPECT_EQ(o.window_width(), 1190);
  EXPECT_EQ(o.window_height(), 592);
  EXPECT_EQ(o.pattern_scale(), 150.0);
  EXPECT_EQ(o.color_system(), 1);
  EXPECT_FALSE(d()->plotter_options().fat_dots_as_squares());
  EXPECT_EQ(d()->action(HT_ACTION_DRAW_DCI_DOT).function, fn(&raster_plotter_draw_dci_dot));
}

TEST_F(Setup, DotActionFollowsTheResolution) {
  const float area[4] = {0, 10, 0, 10};
  const struct {
    float dpi;
    bool big;
  } cases[] = {{400, false}, {400.9f, false}, {401, true}, {600, true}, {100, false}};
  // The plain dot action is kept up to at least 400.9 dpi and 100 dpi; the over-400 dot action is
  // used from 401 dpi.
  for (const auto& c : cases) {
    d()->set_up_page(true, area, c.dpi, c.dpi);
    EXPECT_EQ(d()->action(HT_ACTION_DRAW_DCI_DOT).function,
              c.big ? fn(&raster_plotter_draw_over400dpi_dci_dot) : fn(&raster_plotter_draw_dci_dot))
        << c.dpi;
  }
}

TEST_F(Setup, UnscaledAreaIsTakenAsItIsAndRoundedHalvesUp) {
  const struct {
    float x0, x1, y0, y1;
    int page_width, page_height;
  } cases[] = {
      {0, 10.5f, 0, 10.49f, 12, 12},  // 11 wide, 10 high
      {-0.5f, 10, 0, 4, 11, 6},       // -0.5 rounds to 0
      {-1.5f, 10, 3, 3, 12, 2},       // -1.5 rounds to -1; an area of no height
  };
  // With an unscaled area the resolution is always 100, whatever dpi is passed, and the buffer is
  // always 9 pixels wider than the page.
  for (const auto& c : cases) {
    const float area[4] = {c.x0, c.x1, c.y0, c.y1};
    d()->set_up_page(false, area, 1200, 1200);
    EXPECT_EQ(d()->m_page.m_resolution, 100);
    EXPECT_EQ(d()->m_page.m_page_width, c.page_width) << c.x0 << ".." << c.x1;
    EXPECT_EQ(d()->m_page.m_page_height, c.page_height) << c.y0 << ".." << c.y1;
    EXPECT_EQ(d()->m_page.m_buffer_width, c.page_width + 9);
  }
}

TEST_F(Setup, BitonalFormatFollowsTheBackground) {
  const float area[4] = {0, 10, 0, 10};
  // Only the colour bytes of the background choose the bitonal kind; alpha is ignored. So
  // 0x00000000 and 0xFF000000 both give kind 1, while 0xFF000001 and 0xFF010000 give kind 3.
  for (uint32_t back : {0xFF000000u, 0x00000000u, 0xFFFFFFFFu, 0xFF000001u, 0xFF010000u}) {
    d()->m_config.m_back_color = back;
    d()->set_up_colour_system(2);
    d()->set_up_page(true, area, 300, 300);
    EXPECT_EQ(d()->current_options().bitonal_format().kind, (back & 0xFFFFFF) ? 3 : 1) << std::hex << back;
  }
}

TEST_F(Setup, AreaWithoutAPageOrBeyondAnImageIsRefused) {
  const float good[4] = {0, 100, 0, 50};
  // A good page is set first, so that after every refused area the check below can show its
  // geometry survived.
  d()->set_up_page(true, good, 300, 300);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    float area[4];
    float dpi;
  } cases[] = {
      {{100, 0, 0, 50}, 300},    // x max below x min
      {{0, 100, 50, 0}, 300},    // y max below y min
      {{0, 0.01f, 0, 50}, 300},  // no pixel wide once scaled
      {{0, nan, 0, 50}, 300},   {{0, 100, 0, inf}, 300}, {{0, 100, 0, 50}, nan},
      {{0, 100, 0, 50}, 3e38f}, {{0, 1e9f, 0, 50}, 300},  // wider than an image can be
      {{0, 100, 0, 3e9f}, 300},
  };
  // Reversed or NaN ranges, infinite sizes, an area less than one pixel wide and sizes beyond an
  // image's limit are all refused with the same code 102 text.
  for (const auto& c : cases) {
    HT_Exception e = thrown_by([&] { d()->set_up_page(true, c.area, c.dpi, c.dpi); });
    EXPECT_EQ(e.code(), 102);
    EXPECT_EQ(e.text_a(), L"RASTER_Driver::establish_configuration");
    EXPECT_EQ(e.text_b(), L"Image Engine main image creation failure");
  }
  EXPECT_EQ(d()->m_page.m_buffer_width, 1190) << "a refused area changes nothing";
  EXPECT_EQ(d()->m_page.m_resolution, 300);
}

TEST(RasterBuffer, EmptyCreatedReleasedAndRecreated) {
  hoststub::reset();
  Raster_Buffer b;
  EXPECT_FALSE(b.is_valid());
  EXPECT_EQ(b.make_row_provider(0, 0), nullptr);
  // The bits code maps to 1, 8 or 32 bits per pixel, and a new raster starts all zero: 7 × 3 gives
  // 21 zero pixels.
  for (int code : {Raster_Buffer::kBits1, Raster_Buffer::kBits8, Raster_Buffer::kBits32}) {
    b.create(7, 3, code, 3);
    ASSERT_TRUE(b.is_valid()) << code;
    ASSERT_NE(b.context(), nullptr);
    testenv::RasterPicture p = testenv::read_raster(b);
    EXPECT_EQ(p.bits, code == 0 ? 1 : code == 1 ? 8 : 32);
    EXPECT_EQ(p.width, 7);
    EXPECT_EQ(p.height, 3);
    EXPECT_EQ(std::count(p.pixels.begin(), p.pixels.end(), 0u), 21);
  }
  Atil::RgbColor colours[256];
  colours[3] = Atil::RgbColor(1, 2, 3);
  b.create_paletted(4, 4, colours);
  ASSERT_TRUE(b.is_valid());
  EXPECT_EQ(b.image()->dataModel().colors()[3].blue, 3);
  // Releasing twice is allowed; afterwards the buffer is invalid and its context is null.
  b.release_image();
  b.release_image();
  EXPECT_FALSE(b.is_valid());
  EXPECT_EQ(b.context(), nullptr);

  // A zero width, a negative height, or one side past kMaxImageSide each leave no image.
  for (auto size : {std::pair{0, 5}, std::pair{5, -1}, std::pair{Atil::kMaxImageSide + 1, 2}}) {
    b.create(size.first, size.second, Raster_Buffer::kBits32, 3);
    EXPECT_EQ(b.image(), nullptr);
  }
  b.create(4, 4, 2, 3);  // no such bits code
  EXPECT_EQ(b.image(), nullptr);
  hoststub::fail_image_allocation(1);
  b.create(4, 4, Raster_Buffer::kBits32, 3);
  EXPECT_EQ(b.image(), nullptr);
  // When only the context fails, the image is still made and counts as valid, with a null context.
  hoststub::fail_image_context(true);
  b.create(4, 4, Raster_Buffer::kBits32, 3);
  EXPECT_TRUE(b.is_valid());
  EXPECT_EQ(b.context(), nullptr);
  // Clears the stub failures so they do not carry into later tests.
  hoststub::reset();
}

}  // namespace
