// Streamed images: band sizes and order, placement, the layouts of each colour system, and
// sources that fail.
#include <functional>

#include "drawing_fixture.h"
#include "driver/device/draw_actions.h"
#include "driver/job/job_state.h"

namespace {

using testenv::same_picture;
using testenv::stored;

// An image source that serves rows from a function of (column, source row) in the layout
// each request asks for, and keeps a copy of every request.
struct ScriptedSource {
  HT_Image_Source source;
  // The pixel of a column and source row: a 32-bit word (bytes red, green, blue, alpha), an
  // index, a 2-bit value or a bit, as the request's layout wants.
  std::function<uint32_t(int k, int y, int bits)> pixel = [](int, int, int) { return 0u; };
  std::vector<HT_Image_Request> requests;
  std::vector<std::vector<int32_t>> region_points;
  int releases = 0;
  int fail_at_band = 0;  // this band's block carries an error word
  int null_at_band = 0;  // this band gets no block
  int short_rows = 0;    // blocks hold this many rows fewer than asked
  int extra_bytes = 0;   // rows are this much longer than needed
  bool busy_seen = false;
  HT_Image_Block block;
  std::vector<uint8_t> data;

  ScriptedSource(int width, int height, int x0 = 0, int y0 = 0) {
    source.x0 = x0;
    source.y0 = y0;
    source.x1 = x0 + width - 1;
    source.y1 = y0 + height - 1;
    source.pixel_format = 17;
    source.source_id = 23;
    source.transform[0][2] = 4.5;
    source.request = &on_request;
    source.release = &on_release;
    source.user_data = this;
  }

  static HT_Image_Block* on_request(const HT_Image_Request* r, void* user, void*) {
    auto* self = static_cast<ScriptedSource*>(user);
    self->busy_seen = self->source.busy;
    self->requests.push_back(*r);
    self->region_points.emplace_back(r->region_points, r->region_points + 2 * r->region_point_count);
    int band = r->band_number;
    if (band == self->null_at_band) return nullptr;
    int W = r->x1 - r->x0 + 1;
    int bits = r->bits_per_pixel;
    int row_bytes = (bits == 32 ? W * 4 : bits == 1 ? (W + 7) / 8 : W) + self->extra_bytes;
    int rows = r->last_row - r->first_row + 1 - self->short_rows;
    self->data.assign(size_t(row_bytes) * size_t(rows), 0);
    for (int i = 0; i < rows; ++i) {
      int y = r->last_row - i;  // top row first
      uint8_t* row = self->data.data() + size_t(i) * size_t(row_bytes);
      for (int k = 0; k < W; ++k) {
        uint32_t v = self->pixel(k, y, bits);
        if (bits == 32) {
          for (int b = 0; b < 4; ++b) row[4 * k + b] = uint8_t(v >> (8 * b));
        } else if (bits == 1) {
          if (v) row[k >> 3] |= uint8_t(0x80u >> (k & 7));
        } else {
          row[k] = uint8_t(v);
        }
      }
    }
    self->block = HT_Image_Block();
    self->block.error[1] = band == self->fail_at_band ? 5 : 0;
    self->block.row_bytes = row_bytes;
    self->block.rows = rows;
    self->block.data = self->data.data();
    return &self->block;
  }
  static void on_release(HT_Image_Block*, void* user, void*) { ++static_cast<ScriptedSource*>(user)->releases; }
};

class Streams : public DrawingTest {
 protected:
  // Draws the source's image with its top-left pixel at host (x, y), through the image action.
  void draw(ScriptedSource& s, int x, int y, bool float_point = false) {
    HT_Shared_Image image;
    image.kind = HT_IMAGE_STREAMED;
    image.width = s.source.x1 - s.source.x0 + 1;
    image.height = s.source.y1 - s.source.y0 + 1;
    image.source = &s.source;
    if (float_point)
      ASSERT_TRUE(ht_actions::draw_image_float(d(), rendition, HT_Point{x + 0.75f, y + 0.5f, 0}, &image));
    else ASSERT_TRUE(ht_actions::draw_dci_image(d(), rendition, HT_DCI_Point{x, y, 0}, &image));
  }
};

TEST_F(Streams, TallImageComesInBandsOfHalfAMegabyteTopBandFirst) {
  page(1);
  ScriptedSource s(1000, 3000, 0, 100);
  draw(s, 0, 2999);
  ASSERT_EQ(s.requests.size(), 23u);
  for (size_t i = 0; i < s.requests.size(); ++i) {
    const HT_Image_Request& r = s.requests[i];
    EXPECT_EQ(r.band_rows, 131);
    EXPECT_EQ(r.band_count, 23);
    EXPECT_EQ(r.band_number, int(i) + 1);
    EXPECT_EQ(r.bits_per_pixel, 32);
  }
  EXPECT_EQ(s.requests[0].first_row, 100 + 3000 - 131);
  EXPECT_EQ(s.requests[0].last_row, 100 + 2999);
  EXPECT_EQ(s.requests[22].first_row, 100);
  EXPECT_EQ(s.requests[22].last_row, 100 + 117);  // the last band has 118 rows
  EXPECT_EQ(s.releases, 23);
  EXPECT_TRUE(s.busy_seen);
  EXPECT_FALSE(s.source.busy);
}

TEST_F(Streams, UnevenBandsLandRowForRowInBothRgbModes) {
  // 43690 pixels wide: three rows per band, so eight rows come as 3, 3 and 2.
  for (uint8_t transparent : {0, 1}) {
    page(1);
    ScriptedSource s(43690, 8, 0, 50);
    s.source.transparent = transparent;
    s.pixel = [](int k, int y, int) { return stored(uint8_t(k), uint8_t(y), 7, 255); };
    draw(s, 2, 7, transparent == 1);
    ASSERT_EQ(s.requests.size(), 3u);
    EXPECT_EQ(s.requests[0].first_row, 55);
    EXPECT_EQ(s.requests[1].first_row, 52);
    EXPECT_EQ(s.requests[2].first_row, 50);
    EXPECT_EQ(s.requests[2].last_row, 51);
    testenv::RasterPicture expected = blank();
    for (int y = 50; y < 58; ++y)  // source row y lands on buffer row 8 - (y - 50)
      for (int x = 2; x <= 20; ++x) expected.at(x, 8 - (y - 50)) = stored(uint8_t(x - 2), uint8_t(y), 7, 255);
    EXPECT_TRUE(same_picture(expected, picture())) << "transparent flag " << int(transparent);
    EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
  }
}

TEST_F(Streams, RgbRequestCarriesTheSourceAndTheColourSlots) {
  page(1, 0xFF332211u);
  ScriptedSource s(4, 2);
  s.source.color[0] = 9, s.source.color[1] = 8, s.source.color[2] = 7;
  d()->m_picture.m_image_serial = 41;
  draw(s, 0, 8);
  ASSERT_EQ(s.requests.size(), 1u);
  const HT_Image_Request& r = s.requests[0];
  EXPECT_EQ(r.x1, 3);
  EXPECT_EQ(r.y1, 1);
  EXPECT_EQ(r.pixel_format, 17);
  EXPECT_EQ(r.source_id, 23);
  EXPECT_EQ(r.transform[0][2], 4.5);
  EXPECT_EQ(r.scale, 1.0);
  EXPECT_EQ(r.serial, 42);
  EXPECT_EQ(d()->m_picture.m_image_serial, 42);
  EXPECT_EQ(r.background, 0x332211u);
  EXPECT_EQ(r.transparent, 42u | 78u << 8 | 87u << 16);
  EXPECT_EQ(r.foreground, 9u | 8u << 8 | 7u << 16);
  EXPECT_EQ(r.region_points, nullptr);

  d()->m_picture.m_image_serial = -1;  // the serial skips 0
  draw(s, 0, 8);
  EXPECT_EQ(s.requests[1].serial, 1);
}

TEST_F(Streams, DirectRgbSkipsTheKeyColourAndClearAlpha) {
  page(1);
  rendition.set_color(0xFF0000FFu);
  dot(1, 8);
  dot(2, 8);
  ScriptedSource s(4, 1);
  s.source.transparent = 1;
  const uint32_t row[] = {stored(10, 20, 30, 255), stored(42, 78, 87, 255), stored(50, 60, 70, 0),
                          stored(255, 255, 255, 9)};
  s.pixel = [&](int k, int, int) { return row[k]; };
  draw(s, 0, 8);
  testenv::RasterPicture p = picture();
  EXPECT_EQ(p.at(0, 0), stored(10, 20, 30, 255));
  EXPECT_EQ(p.at(1, 0), stored(0, 0, 255, 255)) << "key colour: the dot stays";
  EXPECT_EQ(p.at(2, 0), stored(0, 0, 255, 255)) << "alpha 0: the dot stays";
  EXPECT_EQ(p.at(3, 0), stored(0, 0, 0, 9)) << "white is stored exchanged";
}

// A row of 25 pixels of each kind, the kinds taken in turn (so each falls both among the pixels
// converted four at a time and among the last ones), drawn from column -2 over a row of blue
// dots: pasted, every pixel lands as stored (white and black exchanged, the key colour and
// clear pixels too); drawn directly, key-coloured and clear pixels leave the dot under them.
// Both are cut to the page's 21 columns.
TEST_F(Streams, RgbRowsLandPixelForPixelInBothModes) {
  const uint32_t blue = stored(0, 0, 255, 255);
  const struct {
    uint32_t given, stored;
    bool drawn;  // by the direct mode
  } kinds[] = {
      {stored(255, 255, 255, 255), stored(0, 0, 0, 255), true},        // white
      {stored(0, 0, 0, 255), stored(255, 255, 255, 255), true},        // black
      {stored(10, 20, 30, 255), stored(10, 20, 30, 255), true},        // another colour
      {stored(42, 78, 87, 255), stored(42, 78, 87, 255), false},       // the key colour
      {stored(255, 255, 255, 7), stored(0, 0, 0, 7), true},            // white keeps its alpha
      {stored(0, 0, 0, 0), stored(255, 255, 255, 0), false},           // clear black
      {stored(255, 255, 254, 255), stored(255, 255, 254, 255), true},  // near white
      {stored(1, 0, 0, 255), stored(1, 0, 0, 255), true},              // near black
      {stored(0, 0, 0, 200), stored(255, 255, 255, 200), true},        // black keeps its alpha
  };
  const int n = int(std::size(kinds));
  for (uint8_t transparent : {0, 1}) {
    SCOPED_TRACE(transparent ? "direct" : "pasted");
    page(1);
    rendition.set_color(0xFF0000FFu);
    for (int x = 0; x <= 20; ++x) dot(x, 8);
    testenv::RasterPicture expected = picture();
    for (int x = 0; x <= 20; ++x) {
      ASSERT_EQ(expected.at(x, 0), blue);
      const auto& kind = kinds[(x + 2) % n];
      expected.at(x, 0) = transparent && !kind.drawn ? blue : kind.stored;
    }
    ScriptedSource s(25, 1);
    s.source.transparent = transparent;
    s.pixel = [&](int k, int, int) { return kinds[k % n].given; };
    draw(s, -2, 8);
    ASSERT_EQ(s.requests.size(), 1u);
    ASSERT_EQ(s.requests[0].bits_per_pixel, 32);
    EXPECT_TRUE(same_picture(expected, picture()));
    EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
  }
}

TEST_F(Streams, PaletteImagesPasteAllButTheTransparentIndex) {
  page(0);
  rendition.set_color_index(77);
  d()->m_picture.m_image_serial = 5;
  uint32_t under = 200;
  dot(1, 8, &under);
  ScriptedSource s(3, 2);
  s.pixel = [](int k, int y, int) { return k == 1 && y == 1 ? 254u : uint32_t(10 * y + k + 1); };
  draw(s, 0, 8);
  ASSERT_EQ(s.requests.size(), 1u);
  const HT_Image_Request& r = s.requests[0];
  EXPECT_EQ(r.bits_per_pixel, 8);
  EXPECT_EQ(r.background, 0u);
  EXPECT_EQ(r.transparent, 254u);
  EXPECT_EQ(r.foreground, 77u);
  EXPECT_EQ(r.palette_size, 256);
  EXPECT_EQ(r.serial, 6);
  EXPECT_EQ(d()->m_picture.m_image_serial, 7) << "palette requests advance the serial twice";
  uint32_t e = d()->m_page.m_palette.entry(37);
  EXPECT_EQ(r.palette[37][0], uint8_t(e >> 16));
  EXPECT_EQ(r.palette[37][2], uint8_t(e));
  testenv::RasterPicture p = picture();
  EXPECT_EQ(p.at(0, 0), 11u);
  EXPECT_EQ(p.at(1, 0), 200u) << "index 254 is not pasted";
  EXPECT_EQ(p.at(2, 0), 13u);
  EXPECT_EQ(p.at(1, 1), 2u);
}

TEST_F(Streams, BitonalDirectValuesSetClearOrLeaveBits) {
  for (uint32_t back : {0xFFFFFFFFu, 0xFF000000u}) {
    page(2, back);
    const uint32_t ink = back == 0xFFFFFFFFu ? 0xFF000000u : 0xFFFFFFFFu;
    for (int x = 0; x < 4; ++x) dot(x, 8, &ink);
    ScriptedSource s(5, 1);
    s.pixel = [](int k, int, int) { return uint32_t(k % 4); };  // 0, 1, 2, 3, 0
    draw(s, 0, 8);
    ASSERT_EQ(s.requests.size(), 1u);
    const HT_Image_Request& r = s.requests[0];
    bool black = back == 0xFF000000u;
    EXPECT_EQ(r.bits_per_pixel, 2);
    EXPECT_EQ(r.background, black ? 1u : 2u);
    EXPECT_EQ(r.foreground, black ? 2u : 1u);
    EXPECT_EQ(r.palette_size, 4);
    EXPECT_EQ(r.palette[2][0], 255);
    testenv::RasterPicture p = picture();
    EXPECT_EQ(p.at(0, 0), 1u) << "0 leaves the bit";
    EXPECT_EQ(p.at(1, 0), 1u);
    EXPECT_EQ(p.at(2, 0), 0u);
    EXPECT_EQ(p.at(3, 0), 0u);
    EXPECT_EQ(p.at(4, 0), 0u);
  }
}

TEST_F(Streams, BitonalWithARegionPastesOneBitBandsAndCarriesTheRegion) {
  page(2);
  auto* region = new HT_Contour_Set_Data();
  const HT_Contour_Set_Data::Point area[] = {{-0.6f, 0}, {20.4f, 0.5f}, {20, 8}};
  region->add_contour(area, 3);
  rendition.set_visible_region(region);
  ScriptedSource s(10, 2);
  s.pixel = [](int k, int y, int) { return uint32_t((k + y) % 2); };
  draw(s, 3, 8);
  ASSERT_EQ(s.requests.size(), 1u);
  EXPECT_EQ(s.requests[0].bits_per_pixel, 1);
  EXPECT_EQ(s.requests[0].region_point_count, 3);
  EXPECT_EQ(s.requests[0].region_contour_count, 1);
  EXPECT_EQ(s.region_points[0], (std::vector<int32_t>{-1, 0, 20, 1, 20, 8}));
  testenv::RasterPicture p = picture();
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(p.at(3 + k, 0), uint32_t((k + 1) % 2)) << k;
    EXPECT_EQ(p.at(3 + k, 1), uint32_t(k % 2)) << k;
  }
}

TEST_F(Streams, FailingSourcesEndTheImageAndKeepWhatWasDrawn) {
  page(1);
  auto run = [&](ScriptedSource& s) {
    s.pixel = [](int, int, int) { return stored(1, 2, 3, 255); };
    raster_plotter_clear_drawing_buffer(d());
    draw(s, 2, 7);
  };
  ScriptedSource error(43690, 8);
  error.fail_at_band = 2;
  run(error);
  EXPECT_EQ(error.requests.size(), 2u);
  EXPECT_EQ(error.releases, 1);
  EXPECT_FALSE(error.source.busy);
  EXPECT_EQ(picture().at(2, 1), stored(1, 2, 3, 255)) << "the first band stays";
  EXPECT_EQ(picture().at(2, 4), 0u);

  ScriptedSource none(43690, 8);
  none.null_at_band = 1;
  run(none);
  EXPECT_EQ(none.requests.size(), 1u);
  EXPECT_TRUE(same_picture(blank(), picture()));

  ScriptedSource silent(4, 4);
  silent.source.request = nullptr;
  run(silent);
  EXPECT_TRUE(same_picture(blank(), picture()));

  d()->job().monitor = &monitor;
  monitor.cancel_from = 2;
  ScriptedSource cancelled(43690, 8);
  run(cancelled);
  EXPECT_EQ(cancelled.requests.size(), 1u) << "the cancel is noticed before the second band";
  EXPECT_TRUE(d()->m_raster_buffer.is_valid());
}

TEST_F(Streams, ShortOrLongBlocksAndPartlyOffPageImagesStayInside) {
  for (uint8_t transparent : {0, 1}) {
    page(1);
    ScriptedSource s(30, 40);
    s.source.transparent = transparent;
    s.short_rows = 1;
    s.extra_bytes = 64;  // longer than the device's row buffer
    s.pixel = [](int, int, int) { return stored(9, 9, 9, 255); };
    draw(s, -5, 30);
    EXPECT_EQ(s.requests.size(), 1u);
    EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
    testenv::RasterPicture p = picture();
    EXPECT_EQ(p.at(0, 0), stored(9, 9, 9, 255));
    EXPECT_EQ(p.at(20, 8), stored(9, 9, 9, 255));
  }
}

TEST_F(Streams, EmptyOrVeryWideSourcesNeverDivideByZero) {
  page(1);
  ScriptedSource inverted(4, 4);
  inverted.source.x1 = inverted.source.x0 - 1;
  draw(inverted, 0, 8);
  EXPECT_TRUE(inverted.requests.empty());
  EXPECT_EQ(d()->m_picture.m_image_serial, 1);

  ScriptedSource wide(200000, 3);  // half a megabyte holds no 32-bit row of it
  wide.source.transparent = 1;
  draw(wide, 0, 8);
  ASSERT_EQ(wide.requests.size(), 3u);
  EXPECT_EQ(wide.requests[0].band_rows, 1);
  EXPECT_EQ(wide.requests[0].band_count, 3);
}

TEST_F(Streams, AllocationFailures) {
  page(1);
  auto* region = new HT_Contour_Set_Data();
  const HT_Contour_Set_Data::Point area[] = {{0, 0}, {20, 0}, {20, 8}};
  region->add_contour(area, 3);
  HT_Rendition clipped;
  clipped.set_visible_region(region);
  ScriptedSource s(4, 4);
  HT_DCI_Point start{0, 0, 0};
  hoststub::fail_allocation(1);
  HT_Exception e = thrown_by([&] { raster_plotter_draw_dci_ism_image(d(), clipped, start, &s.source); });
  EXPECT_EQ(e.severity(), HT_Exception::kError);
  EXPECT_EQ(e.code(), 100);
  EXPECT_EQ(e.text_a(), L"raster_plotter_draw_dci_ism_image");
  EXPECT_EQ(e.text_b(), L"INTERNAL ERROR - Memory allocation");

  hoststub::fail_allocation(1);  // the 32-bit row buffer: the image ends unrequested and the plot fails
  e = thrown_by([&] { raster_plotter_draw_dci_ism_image(d(), rendition, start, &s.source); });
  EXPECT_EQ(e.severity(), HT_Exception::kError);
  EXPECT_EQ(e.code(), 100);
  EXPECT_EQ(e.text_a(), L"raster_plotter_draw_dci_ism_image");
  EXPECT_TRUE(s.requests.empty());
}

}  // namespace
