// The host's standard image routines: an image in a layout the device does not draw itself is
// converted to the layout of the image action the device has enabled.
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "heidi/ht_draw_routines.h"
#include "testing/failure_injection.h"

namespace {

// Upper bound on an image's width and height, and on the rows of a bitonal draw; 1 << 20 is
// 1,048,576, so an RGB32 row of 4 bytes per pixel stays within int range.
constexpr int kMaxSide = 1 << 20;

// Reads four bytes little-endian, so bytes 01 02 03 04 give 0x04030201 and the first byte lands in
// the low eight bits, which is_dark reads as blue.
uint32_t load_word(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Weighs red, green and blue by 30, 59 and 11, whose sum is 100, against 128 times 100, and
// ignores alpha. Pure red gives 7650 and counts as dark; pure green gives 15045 and counts as
// light.
bool is_dark(uint32_t bgra) {
  int b = bgra & 0xFF, g = (bgra >> 8) & 0xFF, r = (bgra >> 16) & 0xFF;
  return r * 30 + g * 59 + b * 11 < 128 * 100;
}

// The colour word of pixel (x, y) of an image in memory.
uint32_t pixel_of(const HT_Shared_Image& image, int x, int y) {
  // Rows start row_length bytes apart, which may exceed what the pixels need. Bitonal pixels are
  // packed eight to a byte with the leftmost pixel in the high bit, so x = 10 reads byte 1 shifted
  // right by 5. The set-is-light format flips the bit before choosing opaque black or white, and
  // an unknown kind gives 0.
  const uint8_t* row = image.pixels.data() + size_t(y) * size_t(image.row_length);
  switch (image.kind) {
    case HT_IMAGE_RGB32: return load_word(row + size_t(x) * 4);
    case HT_IMAGE_INDEX8: return image.palette.entry(row[x]);
    case HT_IMAGE_BITONAL: {
      bool bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
      bool dark = image.bitonal_format.kind == HT_BITONAL_SET_IS_LIGHT ? !bit : bit;
      return dark ? 0xFF000000u : 0xFFFFFFFFu;
    }
    default: return 0;
  }
}

// Unpadded bytes per row, with bitonal rows rounded up to whole bytes (width 10 gives 2). The
// value 0 marks a kind that the caller rejects.
int bytes_per_row(int kind, int width) {
  switch (kind) {
    case HT_IMAGE_RGB32: return width * 4;
    case HT_IMAGE_INDEX8: return width;
    case HT_IMAGE_BITONAL: return (width + 7) / 8;
    default: return 0;
  }
}

// The palette index nearest to a colour.
class Nearest {
 public:
  explicit Nearest(const HT_Palette& palette) : m_palette(palette) {}
  // Drops the top byte, so colours that differ only in alpha share one cache entry. It then sums
  // squared differences over the three low bytes against every palette entry, and the strict <
  // keeps the lowest index on a tie. The palette is held by reference, so it must outlive this
  // object.
  uint8_t operator()(uint32_t bgra) {
    bgra &= 0xFFFFFFu;
    auto it = m_cache.find(bgra);
    if (it != m_cache.end()) return it->second;
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < HT_Palette::kSize; ++i) {
      uint32_t e = m_palette.entry(i);
      long d = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        long c = long((bgra >> shift) & 0xFF) - long((e >> shift) & 0xFF);
        d += c * c;
      }
      if (best_distance < 0 || d < best_distance) {
        best = i;
        best_distance = d;
      }
    }
    return m_cache[bgra] = uint8_t(best);
  }

 private:
  const HT_Palette& m_palette;
  std::unordered_map<uint32_t, uint8_t> m_cache;
};

}  // namespace

void HD_Standard_Draw_DCI_Image(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point* start,
                                const HT_Shared_Image* image) {
  // The call is recorded before any check, so rejected calls are recorded too.
  hoststub::internal::record_standard_draw("HD_Standard_Draw_DCI_Image", start, 1, image ? image->kind : 0);
  if (!renderer || !start || !image) return;
  int w = image->width, h = image->height;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return;
  int needed = bytes_per_row(image->kind, w);
  // Dividing, rather than multiplying row_length by h, checks that the buffer holds h full rows.
  if (needed == 0 || image->row_length < needed || image->pixels.size() / size_t(image->row_length) < size_t(h)) return;
  HT_DCI_Point first = *start;
  // start is the top-left corner and y grows upward, so start (10, 100) with a 4 by 3 image gives
  // a bottom-right corner of (13, 98). A corner outside the 32-bit range abandons the draw.
  long long bottom = (long long)start->y - h + 1, right = (long long)start->x + w - 1;
  if (bottom < INT32_MIN || right > INT32_MAX) return;
  HT_DCI_Point second{int32_t(right), int32_t(bottom), start->z};

  // The image action of the renderer's colour system, else any the renderer has enabled.
  const int by_system[3] = {HT_ACTION_DRAW_INDEX8_IMAGE, HT_ACTION_DRAW_RGB32_IMAGE, HT_ACTION_DRAW_DCI_BITONAL_IMAGE};
  int system = renderer->current_options().color_system();
  // A colour system of 0, 1 or 2 picks index8, RGB32 or bitonal. If it is out of range or that
  // action is disabled, the loop takes the first enabled action in the order RGB32, index8,
  // bitonal; with none enabled, nothing is drawn.
  int target = system >= 0 && system <= 2 && ht_actions::enabled(renderer, by_system[system]) ? by_system[system] : 0;
  for (int candidate : {HT_ACTION_DRAW_RGB32_IMAGE, HT_ACTION_DRAW_INDEX8_IMAGE, HT_ACTION_DRAW_DCI_BITONAL_IMAGE})
    if (!target && ht_actions::enabled(renderer, candidate)) target = candidate;

  if (target == HT_ACTION_DRAW_RGB32_IMAGE) {
    if (image->kind == HT_IMAGE_RGB32) {
      ht_actions::draw_rgb32_image(renderer, rendition, first, second, image->row_length, image->pixels.data());
      return;
    }
    // Other kinds become tightly packed rows of w * 4 bytes, written in the byte order that
    // load_word reads.
    std::vector<uint8_t> rows(size_t(w) * 4 * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t v = pixel_of(*image, x, y);
        uint8_t* p = rows.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
        p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
      }
    ht_actions::draw_rgb32_image(renderer, rendition, first, second, w * 4, rows.data());
  } else if (target == HT_ACTION_DRAW_INDEX8_IMAGE) {
    // Even an index8 source is remapped, through the requested options' palette, to one byte per
    // pixel with no row padding.
    Nearest nearest(renderer->requested_options().palette());
    std::vector<uint8_t> rows(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) rows[size_t(y) * size_t(w) + size_t(x)] = nearest(pixel_of(*image, x, y));
    ht_actions::draw_index8_image(renderer, rendition, first, second, w, rows.data());
  } else if (target == HT_ACTION_DRAW_DCI_BITONAL_IMAGE) {
    if (image->kind == HT_IMAGE_BITONAL) {
      ht_actions::draw_dci_bitonal_image(renderer, rendition, first, second, image->row_length, image->pixels.data(),
                                         image->bitonal_format);
      return;
    }
    HT_Bitonal_Format format = renderer->current_options().bitonal_format();
    int row_length = (w + 7) / 8;
    // The vector starts zeroed, so only set bits are written, packed high bit first as pixel_of
    // reads them.
    std::vector<uint8_t> rows(size_t(row_length) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool dark = is_dark(pixel_of(*image, x, y));
        bool bit = format.kind == HT_BITONAL_SET_IS_LIGHT ? !dark : dark;
        if (bit) rows[size_t(y) * size_t(row_length) + size_t(x >> 3)] |= uint8_t(0x80u >> (x & 7));
      }
    ht_actions::draw_dci_bitonal_image(renderer, rendition, first, second, row_length, rows.data(), format);
  }
}

void HD_Standard_Draw_DCI_Bitonal_Image(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                        const HT_DCI_Point* first, const HT_DCI_Point* second, int row_length,
                                        const uint8_t* data, const HT_Bitonal_Format* format) {
  HT_DCI_Point corners[2];
  int corner_count = 0;
  // Only non-null corners are recorded, so the count is 0, 1 or 2.
  for (const HT_DCI_Point* p : {first, second})
    if (p) corners[corner_count++] = *p;
  hoststub::internal::record_standard_draw("HD_Standard_Draw_DCI_Bitonal_Image", corners, corner_count, row_length, 0,
                                           false, false, format ? format->kind : 0);
  if (!renderer || !first || !second || !data || !format || row_length <= 0) return;
  HT_Bitonal_Format wanted = renderer->current_options().bitonal_format();
  auto known = [](int kind) { return kind == HT_BITONAL_SET_IS_LIGHT || kind == HT_BITONAL_SET_IS_DARK; };
  // Only a switch between the two known formats is drawn. Matching formats, or an unknown one on
  // either side, draw nothing.
  if (wanted.kind == format->kind || !known(wanted.kind) || !known(format->kind)) return;
  // Rows span both corners inclusive, so y values of 100 and 98 give 3 rows.
  long long rows = std::llabs((long long)second->y - first->y) + 1;
  if (rows > kMaxSide) return;
  std::vector<uint8_t> inverted(size_t(row_length) * size_t(rows));
  // Inverting every byte, padding bits included, turns one format's bitmap into the same picture
  // in the other format.
  for (size_t i = 0; i < inverted.size(); ++i) inverted[i] = uint8_t(~data[i]);
  ht_actions::draw_dci_bitonal_image(renderer, rendition, *first, *second, row_length, inverted.data(), wanted);
}
