// The streamed image: the image source delivers the picture in horizontal bands on request;
// each band is drawn straight into the page raster or pasted through a band buffer.
#include <bit>
#include <cmath>
#include <cstring>

#include "driver/device/draw_actions.h"
#include "driver/device/draw_internal.h"
#include "driver/device/raster_pixels.h"

using namespace orlw::draw;

namespace {

constexpr long long kBandBytes = 0x80000;
constexpr int kTransparentIndex = 254;
constexpr uint32_t kKeyColour = 42u | 78u << 8 | 87u << 16;

enum class Mode { kIndex8Paste, kRgb32Paste, kRgb32Direct, kBit1Paste, kBit2Direct };

// Adds one to the device's image serial and skips 0 on wraparound, so the serial is never 0. It
// runs once per image, and once more after the request's serial is taken in the 8-bit and 2-bit
// modes.
void advance_serial(RASTER_Driver* d) {
  if (++d->m_picture.m_image_serial == 0) ++d->m_picture.m_image_serial;
}

// Copies count 32-bit pixels (bytes red, green, blue, alpha) from `from` to `to` with pure white
// and pure black exchanged: whole words, in little-endian order (a plain load and store on such a
// machine, so that the compiler may take several at a time).
void exchange_white_black_row(const uint8_t* from, uint8_t* to, long long count) {
  // Only plain little- or big-endian machines compile. On either, the word is handled with red in
  // its low byte.
  static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
  for (long long k = 0; k < count; ++k) {
    uint32_t word;
    std::memcpy(&word, from + 4 * k, 4);
    // On a big-endian machine the bytes are swapped so red sits in the low byte, as
    // exchange_white_black gets it on a little-endian one; they are swapped back before the store.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
    word = orlw::exchange_white_black(word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
    std::memcpy(to + 4 * k, &word, 4);
  }
}

// Whether a converted pixel is drawn in the direct mode: not clear and not the key colour.
bool drawn(const uint8_t* pixel) {
  // The pixel is drawn when its alpha byte is nonzero and its red, green and blue differ from
  // kKeyColour, which is also sent as the request's transparent colour in the 32-bit mode.
  return pixel[3] != 0 && (uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16) != kKeyColour;
}

void set_palette_entry(HT_Image_Request& request, int i, uint8_t r, uint8_t g, uint8_t b) {
  request.palette[i][0] = r;
  request.palette[i][1] = g;
  request.palette[i][2] = b;
}

}  // namespace

void raster_plotter_draw_dci_ism_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                       const HT_DCI_Point& start, HT_Image_Source* source) {
  RASTER_Driver* d = static_cast<RASTER_Driver*>(renderer);
  if (!source) return;
  // W and H are worked out in long long so that x1 - x0 + 1 cannot overflow. For example, x0 0 and
  // x1 99 give W 100.
  long long W = (long long)source->x1 - source->x0 + 1, H = (long long)source->y1 - source->y0 + 1;
  // An empty or inverted source rectangle has no rows to ask for.
  if (W <= 0 || H <= 0 || W > INT_MAX || H > INT_MAX) return;
  // This is the page position of `start`: the point shifted by the page origin.
  long long px = (long long)start.x + d->m_page.m_origin_x, py = (long long)start.y + d->m_page.m_origin_y;
  advance_serial(d);

  HT_Image_Request request;
  request.x0 = source->x0, request.y0 = source->y0, request.x1 = source->x1, request.y1 = source->y1;
  request.pixel_format = source->pixel_format;
  request.source_id = source->source_id;
  std::memcpy(request.transform, source->transform, sizeof request.transform);
  request.scale = 1.0;
  request.serial = d->m_picture.m_image_serial;

  // A visible region is sent to the source as rounded points. It also picks the direct mode for
  // 32-bit pages and the 1-bit paste for monochrome ones.
  const HT_Contour_Set_Data* region = rendition.visible_region();
  bool black_background = orlw::is_black_background(d->m_config.m_back_color);
  Mode mode;
  long long band_rows;
  Atil::RgbColor band_palette[256];
  // Colour system 0 pastes through a paletted 8-bit band, 1 takes 32-bit pixels and 2 is
  // monochrome. Any other value throws.
  switch (d->m_page.m_color_system) {
    case 0:
      mode = Mode::kIndex8Paste;
      request.bits_per_pixel = 8;
      // Each band row is padded to a multiple of 4 bytes. For example, W 1000 gives 524288 / 1000
      // = 524 rows per band.
      band_rows = kBandBytes / ((W + 3) & ~3LL);
      request.background = 0;
      request.transparent = kTransparentIndex;
      request.foreground = uint32_t(rendition.color_index());
      request.palette_size = 256;
      for (int i = 0; i < 256; ++i) {
        uint32_t e = d->m_page.m_palette.entry(i);
        // A palette entry holds red in bits 16..23, green in 8..15 and blue in 0..7.
        uint8_t r = uint8_t(e >> 16), g = uint8_t(e >> 8), b = uint8_t(e);
        set_palette_entry(request, i, r, g, b);
        // The band's palette makes kTransparentIndex fully clear and every other index opaque.
        band_palette[i] = Atil::RgbColor(r, g, b, i == kTransparentIndex ? 0 : 255);
      }
      advance_serial(d);
      break;
    case 1:
      // The source's transparent flag 1, or a visible region, draws pixel by pixel onto the page.
      // Otherwise the band is pasted.
      mode = source->transparent == 1 || region ? Mode::kRgb32Direct : Mode::kRgb32Paste;
      request.bits_per_pixel = 32;
      // With 4 bytes a pixel, W 1000 gives 131 rows per band.
      band_rows = kBandBytes / (W * 4);
      request.background = d->m_config.m_back_color & 0x00FFFFFFu;
      request.transparent = kKeyColour;
      request.foreground =
          uint32_t(source->color[0]) | uint32_t(source->color[1]) << 8 | uint32_t(source->color[2]) << 16;
      break;
    case 2:
      // The 1-bit paste is used only on a non-black background, with an opaque source and a
      // visible region. Every other case takes 2-bit values written straight to the page.
      if (!black_background && source->transparent == 0 && region) {
        mode = Mode::kBit1Paste;
        request.bits_per_pixel = 1;
        // Rows are padded to 32-bit words. For example, W 1000 gives 32 words of 4 bytes, which is
        // 128 bytes and so 4096 rows.
        band_rows = kBandBytes / ((W + 31) / 32 * 4);
        request.background = 0;
        request.transparent = 0;
        request.foreground = 1;
        request.palette_size = 2;
        set_palette_entry(request, 0, 255, 255, 255);
        set_palette_entry(request, 1, 0, 0, 0);
      } else {
        mode = Mode::kBit2Direct;
        request.bits_per_pixel = 2;
        band_rows = kBandBytes / ((W + 3) & ~3LL);
        // The loop below sets the page bit for value 1, clears it for 2 and 3, and leaves 0
        // untouched. On a black background the background is therefore set and the foreground
        // cleared.
        request.background = black_background ? 1 : 2;
        request.transparent = 0;
        request.foreground = black_background ? 2 : 1;
        request.palette_size = 4;
        set_palette_entry(request, 0, 255, 255, 255);
        set_palette_entry(request, 1, 0, 0, 0);
        set_palette_entry(request, 2, 255, 255, 255);
        set_palette_entry(request, 3, 255, 255, 255);
        advance_serial(d);
      }
      break;
    default: throw_colour_system(L"raster_plotter_draw_dci_ism_image");
  }
  // Very wide images get one row per band rather than none.
  long long B = std::max(std::min(band_rows, H), 1LL);
  // band_count is H / B rounded up. For example, H 1000 and B 524 give 2 bands.
  request.band_rows = int(B);
  request.band_count = int((H + B - 1) / B);

  Host_Block points;
  if (region) {
    // The region's points go to the source as pairs of int32. A failed allocation throws a memory
    // error.
    if (!points.allocate(size_t(region->point_count()) * 2 * sizeof(int32_t)))
      throw HT_Error(get_resource_instance(), orlw::kErrMemory, L"raster_plotter_draw_dci_ism_image",
                     orlw::load_error_text(orlw::kErrMemory).c_str(), orlw::kWorkfileRasterDraw);
    int32_t* xy = points.as<int32_t>();
    for (int i = 0; i < region->point_count(); ++i) {
      // Each coordinate is rounded to the nearest integer, and values beyond int32 saturate.
      xy[2 * i] = saturate(std::llround(double(region->points()[i].x)));
      xy[2 * i + 1] = saturate(std::llround(double(region->points()[i].y)));
    }
    request.region_points = xy;
    request.region_point_count = region->point_count();
    request.region_contour_count = region->contour_count();
  }
  bool rgb32 = mode == Mode::kRgb32Paste || mode == Mode::kRgb32Direct;
  // The row buffer is used only by the 32-bit modes, which convert each row into it before
  // drawing.
  size_t row_buffer_bytes = rgb32 ? size_t(W) * 4 + 4 : 0;
  Host_Block row_buffer;
  // Without its row buffer the image ends before anything is drawn, and the plot fails.
  if (rgb32 && !row_buffer.allocate(row_buffer_bytes))
    throw HT_Error(get_resource_instance(), orlw::kErrMemory, L"raster_plotter_draw_dci_ism_image",
                   orlw::load_error_text(orlw::kErrMemory).c_str(), orlw::kWorkfileRasterDraw);

  // Paste modes draw each band into `band` and paste it onto the page. The other modes write
  // straight to the page.
  bool paste = mode == Mode::kIndex8Paste || mode == Mode::kRgb32Paste || mode == Mode::kBit1Paste;
  Raster_Buffer band;
  Page_Writer page(*d);
  // R is the count of source rows still to draw, and each band takes the top F of them. For
  // example, with H 1000 and B 524 the bands are rows 476..999 and then 0..475 above y0.
  for (long long R = H; R > 0;) {
    long long F = std::min(R, B);
    request.band_number += 1;
    request.first_row = saturate((long long)source->y0 + R - F);
    request.last_row = saturate((long long)source->y0 + R - 1);
    // A band is made on the first pass and remade when this band is shorter than B, so its height
    // always equals F.
    if (paste && (!band.image() || F != B)) {
      if (mode == Mode::kIndex8Paste) band.create_paletted(int(W), int(F), band_palette);
      else band.create(int(W), int(F), mode == Mode::kRgb32Paste ? Raster_Buffer::kBits32 : Raster_Buffer::kBits1, 3);
    }
    // When the band cannot be made, or has no context, the image ends there.
    if (paste && (!band.is_valid() || !band.context())) break;
    if (d->is_cancelled()) break;
    // busy is true only while a band is requested and drawn. A failed request clears it and ends
    // the image.
    source->busy = true;
    // A source without a request function is treated as a failed request.
    HT_Image_Block* block = source->request ? source->request(&request, source->user_data, source->context) : nullptr;
    if (!block || block->error[0] || block->error[1]) {
      source->busy = false;
      break;
    }

    // T is the page row of the band's first row. The page counts rows downward, while `start` and
    // the source rows count upward. For example, buffer height 2000, py 100 and H 1000 give T 901
    // for the first band, then 1425 for the second, whose last row 475 lands at 1900 = 2000 - 100.
    long long T = (long long)d->m_page.m_buffer_height - R - py + 1;
    // The rows drawn are limited to what the block holds and to F. There are none when the block
    // has no data or no positive row length.
    long long rows = block->data && block->row_bytes > 0 ? std::min<long long>(block->rows, F) : 0;
    Atil::ImageContext* band_context = band.context();
    for (long long r = 0; r < rows; ++r) {
      const uint8_t* row = block->data + size_t(r) * size_t(block->row_bytes);
      long long row_bytes = block->row_bytes;
      switch (mode) {
        case Mode::kBit1Paste: band_context->putRow(int(r), 0, int(std::min(W, row_bytes * 8)), row); break;
        case Mode::kBit2Direct:
          // Each byte of the row holds one pixel's 2-bit value.
          for (long long k = 0; k < std::min(W, row_bytes); ++k) {
            if (row[k] == 1) page.put1(px + k, T + r, 1);
            else if (row[k] == 2 || row[k] == 3) page.put1(px + k, T + r, 0);
          }
          break;
        case Mode::kIndex8Paste:
          if (std::min(W, row_bytes) > 0) band_context->putRow(int(r), 0, int(std::min(W, row_bytes)), row);
          break;
        case Mode::kRgb32Paste:
        case Mode::kRgb32Direct: {
          // The row's whole pixels (as far as the row buffer holds them), white and black exchanged.
          long long count = std::min<long long>(W, std::min<long long>(row_bytes, (long long)row_buffer_bytes) / 4);
          uint8_t* pixels = row_buffer.as<uint8_t>();
          exchange_white_black_row(row, pixels, count);
          if (mode == Mode::kRgb32Paste) {
            if (count > 0) band_context->putRow(int(r), 0, int(count), pixels);
            break;
          }
          // Runs of pixels that are neither clear nor the key colour, cut to the page.
          if (T + r < 0 || T + r > page.max_y()) break;
          for (long long k = 0; k < count;) {
            while (k < count && !drawn(pixels + 4 * k)) ++k;
            long long end = k;
            while (end < count && drawn(pixels + 4 * end)) ++end;
            // Each run is cut to the page's columns, and the pixel pointer skips the columns cut
            // on the left. For example, px -3 and a run of k 0 to end 10 write columns 0..6 from
            // pixels + 12.
            const long long first = std::max(px + k, 0LL), last = std::min(px + end - 1, page.max_x());
            if (first <= last) page.put_pixels(32, T + r, first, last - first + 1, pixels + 4 * (first - px));
            k = end;
          }
          break;
        }
      }
    }
    Atil::Image* page_image = d->m_raster_buffer.image();
    // The band is pasted only when the page has an image and both offsets fit an int.
    if (paste && page_image && T >= INT_MIN && T <= INT_MAX && px >= INT_MIN && px <= INT_MAX) {
      Atil::RowProvider* provider = band.make_row_provider(0, 0);
      // The provider is deleted right after the paste, while the band's image still exists. The
      // last argument is true only for the paletted 8-bit band.
      page_image->paste(provider, Atil::Offset(int(px), int(T)), mode == Mode::kIndex8Paste);
      delete provider;
    }
    source->busy = false;
    // The block goes back to the source only after its rows are drawn. A failed request never
    // reaches this line.
    if (source->release) source->release(block, source->user_data, source->context);
    R -= F;
  }
  // The band's image and context are deleted once all bands are drawn or the loop stopped.
  band.release_image();
}
