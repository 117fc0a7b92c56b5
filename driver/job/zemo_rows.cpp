/*
 * Converts one row of a page into output planes. A row of 4-byte pixels or of 8-bit palette
 * indices becomes three planes with one byte per pixel each. A row of 1-bit pixels becomes one
 * plane in which every pixel bit is repeated `repeat` times. convert_row_to_planes checks the
 * sizes of the row and the planes against plane_bytes_needed before dispatching. Each converter
 * reports the row as inked when any pixel before the ink limit is not white, and collects those
 * positions when given inked.
 */
#include "driver/job/zemo_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "driver/job/row_scan.h"

namespace {

// Pixels are counted in groups of 32 bits, so 33 pixels take 2 groups, which is 8 plane bytes per
// repeat.
size_t bit_groups(int pixel_count) { return (size_t(pixel_count) + 31) / 32; }

// Every bit of a byte widened to `d` bits (d = 2, 4 or 8), most significant first.
template <int d>
constexpr std::array<uint64_t, 256> spread_table() {
  std::array<uint64_t, 256> t{};
  for (int v = 0; v < 256; ++v) {
    uint64_t w = 0;
    // Each source bit becomes d copies of itself; for d = 2, v = 0x80 gives 0xC000.
    for (int bit = 7; bit >= 0; --bit) w = (w << d) | (((v >> bit) & 1) ? (uint64_t(1) << d) - 1 : 0);
    t[size_t(v)] = w;
  }
  return t;
}
constexpr auto kSpread2 = spread_table<2>();
constexpr auto kSpread4 = spread_table<4>();
constexpr auto kSpread8 = spread_table<8>();

// Writes the d bytes of a widened source byte, most significant first.
inline void put_spread(uint8_t* out, uint64_t w, int d) {
  for (int i = 0; i < d; ++i) out[i] = uint8_t(w >> (8 * (d - 1 - i)));
}

// Source byte v (8 pixels) as d output bytes.
inline void expand_byte(uint8_t v, int d, uint8_t* out) {
  switch (d) {
    case 1: out[0] = v; return;
    case 2: put_spread(out, kSpread2[v], 2); return;
    case 4: put_spread(out, kSpread4[v], 4); return;
    case 8: put_spread(out, kSpread8[v], 8); return;
    default: break;
  }
  // For any other width, output bit k takes source bit k / d; for d = 3, v = 0xA0 sets output bits
  // 0 to 2 and 6 to 8.
  std::memset(out, 0, size_t(d));
  for (int k = 0; k < 8 * d; ++k)
    if ((v >> (7 - k / d)) & 1) out[k / 8] |= uint8_t(0x80 >> (k % 8));
}

int bits_row(const uint8_t* row, int n, int d, int ink_limit, uint8_t* plane) {
  // The whole padded width is cleared first, so the bits past n stay 0.
  const size_t out_bytes = bit_groups(n) * 4 * size_t(d);
  std::memset(plane, 0, out_bytes);
  // A repeat of 0 makes need 0, so nothing is written and the row is always blank.
  if (d == 0) return kRowBlank;
  const size_t whole = size_t(n) / 8;
  uint8_t any = 0;
  for (size_t j = 0; j < whole; ++j) {
    any |= row[j];
    expand_byte(row[j], d, plane + j * size_t(d));
  }
  if (const int rest = n % 8) {
    // Only the top `rest` bits of the last byte are pixels: n = 10 leaves rest 2 and mask 0xC0.
    const uint8_t v = uint8_t(row[whole] & (0xFF00 >> rest));
    any |= v;
    expand_byte(v, d, plane + whole * size_t(d));
  }
  // Here ink_limit only gates the whole row; no positions are collected.
  return any && ink_limit > 0 ? kRowInked : kRowBlank;
}

inline uint32_t load_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

int rgb32_row(const uint8_t* row, int n, bool grey, int ink_limit, const RowPlanes& planes, InkedPixels* inked) {
  uint8_t* p0 = planes.plane[0];
  uint8_t* p1 = planes.plane[1];
  uint8_t* p2 = planes.plane[2];
  const int limit = std::min(n, ink_limit);
  int result = kRowBlank;
  int k = 0;
  while (k < n) {
    // A run of untouched pixels (stored red, green and blue 0) is white; most of a CAD page is.
    const int run = k;
    // The fourth byte of each pixel is masked off. The vector scan starts only at an untouched
    // pixel, and what it returns is the run's length counted from k.
    if ((load_u32(row + 4 * size_t(k)) & 0x00FFFFFFu) == 0)
      k += int(first_touched_pixel(row + 4 * size_t(k), size_t(n - k)));
    if (k > run) {
      const size_t count = size_t(k - run);
      // An untouched run is written as 255 in all three planes, which is white, so it never marks
      // the row as inked.
      std::memset(p0 + run, 255, count);
      std::memset(p1 + run, 255, count);
      std::memset(p2 + run, 255, count);
    }
    if (k >= n) break;
    uint8_t r, g, b;
    rgb32_pixel(row + 4 * size_t(k), grey, &r, &g, &b);
    p0[k] = r;
    p1[k] = g;
    p2[k] = b;
    // Pixels at or past ink_limit are converted but never recorded, so positions needs room for
    // min(n, ink_limit) entries.
    if (k < limit && (r & g & b) != 255) {
      result = kRowInked;
      if (inked) inked->positions[inked->count++] = uint32_t(k);
    }
    ++k;
  }
  return result;
}

int index8_row(const uint8_t* row, int n, int ink_limit, const RowPlanes& planes, const int (*table)[3],
               InkedPixels* inked) {
  const int limit = std::min(n, ink_limit);
  int result = kRowBlank;
  for (int k = 0; k < n; ++k) {
    const int* rgb = table[row[k]];
    // Each row byte indexes the table, so the table needs an entry for every byte value that
    // appears; the entries are cut to 8 bits.
    const uint8_t r = uint8_t(rgb[0]), g = uint8_t(rgb[1]), b = uint8_t(rgb[2]);
    planes.plane[0][k] = r;
    planes.plane[1][k] = g;
    planes.plane[2][k] = b;
    if (k < limit && (r & g & b) != 255) {
      result = kRowInked;
      if (inked) inked->positions[inked->count++] = uint32_t(k);
    }
  }
  return result;
}

}  // namespace

size_t plane_bytes_needed(int pixel_kind, int pixel_count, int repeat) {
  if (pixel_count <= 0) return 0;
  // For bit rows, repeat is clamped at 0: 100 pixels with repeat 2 need 4 groups × 4 × 2 = 32
  // bytes.
  if (pixel_kind == kPixelBits) return bit_groups(pixel_count) * 4 * size_t(std::max(repeat, 0));
  return size_t(pixel_count);
}

int convert_row_to_planes(const uint8_t* row, size_t row_size, int pixel_kind, bool grey, int pixel_count,
                          const RowPlanes& planes, int ink_limit, int repeat, const int (*colour_table)[3],
                          InkedPixels* inked) {
  // The count is reset before any check, so a refused row reports no positions.
  if (inked) inked->count = 0;
  // A null row means no row is left.
  if (!row) return kNoRowLeft;
  const int n = std::max(pixel_count, 0);
  const size_t need = plane_bytes_needed(pixel_kind, n, repeat);
  switch (pixel_kind) {
    case kPixelRgb32:
    case kPixelIndex8: {
      const size_t row_need = pixel_kind == kPixelRgb32 ? 4 * size_t(n) : size_t(n);
      // A row too short for n pixels, or an index row without a table, is refused instead of being
      // read past its end.
      if (row_size < row_need || (pixel_kind == kPixelIndex8 && !colour_table)) return kRowDoesNotFit;
      for (int p = 0; p < 3; ++p)
        if (planes.size[p] < need || (n > 0 && !planes.plane[p])) return kRowDoesNotFit;
      return pixel_kind == kPixelRgb32 ? rgb32_row(row, n, grey, ink_limit, planes, inked)
                                       : index8_row(row, n, ink_limit, planes, colour_table, inked);
    }
    case kPixelBits:
      // A bit row needs (n + 7) / 8 bytes. A null plane passes only when need is 0 and nothing is
      // written.
      if (row_size < (size_t(n) + 7) / 8 || planes.size[0] < need || (need > 0 && !planes.plane[0]))
        return kRowDoesNotFit;
      return bits_row(row, n, std::max(repeat, 0), ink_limit, planes.plane[0]);
    default: return kRowDoesNotFit;
  }
}
