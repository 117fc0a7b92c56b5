// Rows of 8- and 24-bit pages into the printed planes in one pass. A row is a series of white
// stretches, filled with the white answer, and stretches of ink (gaps of white shorter than a
// block included), which are decoded into planes and converted a chunk at a time; chunks that
// hold white alone are filled too.
//
// The decoding of 24-bit rows is built once for each instruction set Highway targets here, and
// the best one the processor has is picked on the first call.
#include "driver/job/page_rows.h"

#include <algorithm>
#include <cstring>

#include "colour/row_transform.h"
#include "driver/job/row_scan.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "driver/job/page_rows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace orlw_page_rows {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DU = hn::ScalableTag<uint32_t>;
using VU = decltype(hn::Zero(DU()));

// A stored pixel as one little-endian word: R in the low byte, the pad sample in the high one.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

HWY_INLINE VU load_pixels(const uint8_t* p) { return hn::LoadU(DU(), reinterpret_cast<const uint32_t*>(p)); }

// A row's stretches of ink end before a block of this many white pixels: the white between the
// lines of a drawing is filled, not converted; shorter gaps go with the ink.
constexpr size_t kWhiteBlock = 16;

// Just past the last pixel with a stored R, G or B other than 0 before the first block of
// kWhiteBlock such pixels counted from `from` (or before n) in a 24-bit row, where pixel
// `from` is such a pixel.
size_t InkEnd(const uint8_t* row, size_t from, size_t n) {
  const DU du;
  const size_t lanes = hn::Lanes(du);
  auto touched = [&](size_t k) { return (row[4 * k] | row[4 * k + 1] | row[4 * k + 2]) != 0; };
  const VU colour = hn::Set(du, 0x00FFFFFFu), zero = hn::Zero(du);
  // Whether the kWhiteBlock pixels from k have no colour: a vector at a time where the lanes
  // hold the pixels' bytes in order.
  auto white_block = [&](size_t k) {
    size_t j = 0;
    if constexpr (kLittleEndian)
      for (; j + lanes <= kWhiteBlock; j += lanes)
        if (!hn::AllTrue(du, hn::And(load_pixels(row + 4 * (k + j)), colour) == zero)) return false;
    for (; j < kWhiteBlock; ++j)
      if (touched(k + j)) return false;
    return true;
  };
  size_t end = n;
  for (size_t k = from; k + kWhiteBlock <= n; k += kWhiteBlock)
    if (white_block(k)) {
      end = k;
      break;
    }
  if constexpr (kLittleEndian) {
    // Back over the white before the block, a vector at a time.
    while (end >= from + lanes) {
      const auto inked = hn::And(load_pixels(row + 4 * (end - lanes)), colour) != zero;
      if (!hn::AllFalse(du, inked)) {
        uint8_t bits[(HWY_LANES(uint32_t) + 63) / 64 * 8] = {};
        hn::StoreMaskBits(du, inked, bits);
        size_t last = 0;
        if (lanes <= 64) {
          uint64_t word;
          std::memcpy(&word, bits, 8);
          last = size_t(63 - __builtin_clzll(word));
        } else {
          for (size_t k = 0; k < lanes; ++k)
            if (bits[k / 8] & (1u << (k % 8))) last = k;
        }
        return end - lanes + last + 1;
      }
      end -= lanes;
    }
  }
  while (!touched(end - 1)) --end;
  return end;
}

// Pixels [0, n) of a 24-bit row into the planes R, G, B as rgb32_pixel gives them. Answers
// whether any of them is not white.
bool DecodeRgb32(const uint8_t* row, size_t n, bool grey, uint8_t* const* planes) {
  const DU du;
  const hn::RebindToSigned<DU> di;
  const hn::Rebind<uint8_t, decltype(di)> d8;
  const size_t lanes = hn::Lanes(du);
  size_t k = 0;
  bool inked = false;
  if constexpr (kLittleEndian) {
    const VU byte = hn::Set(du, 0xFF), colour = hn::Set(du, 0x00FFFFFFu), zero = hn::Zero(du);
    auto any = zero != zero;
    for (; k + lanes <= n; k += lanes) {
      const VU w = load_pixels(row + 4 * k), stored = hn::And(w, colour);
      const auto untouched = stored == zero, full = stored == colour;
      any = hn::Or(any, hn::Not(untouched));
      // Untouched becomes white and full black; the others keep their samples.
      VU v[3] = {hn::And(w, byte), hn::And(hn::ShiftRight<8>(w), byte), hn::And(hn::ShiftRight<16>(w), byte)};
      for (VU& c : v) c = hn::IfThenElse(untouched, byte, hn::IfThenZeroElse(full, c));
      if (grey) {
        // (30 R + 59 G + 11 B) / 100: the sum is at most 25500, for which x * 5243 >> 19 is x / 100.
        const VU sum = hn::Add(hn::Add(hn::Mul(v[0], hn::Set(du, 30)), hn::Mul(v[1], hn::Set(du, 59))),
                               hn::Mul(v[2], hn::Set(du, 11)));
        const VU level = hn::ShiftRight<19>(hn::Mul(sum, hn::Set(du, 5243)));
        const auto equal = hn::And(v[0] == v[1], v[1] == v[2]);
        for (VU& c : v) c = hn::IfThenElse(equal, c, level);
      }
      for (int c = 0; c < 3; ++c) hn::StoreU(hn::DemoteTo(d8, hn::BitCast(di, v[c])), d8, planes[c] + k);
    }
    inked = !hn::AllFalse(du, any);
  }
  for (; k < n; ++k) {
    rgb32_pixel(row + 4 * k, grey, planes[0] + k, planes[1] + k, planes[2] + k);
    inked |= (planes[0][k] & planes[1][k] & planes[2][k]) != 255;
  }
  return inked;
}

}  // namespace HWY_NAMESPACE
}  // namespace orlw_page_rows
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace orlw_page_rows {
HWY_EXPORT(InkEnd);
HWY_EXPORT(DecodeRgb32);

namespace {

// Pixels are white when untouched (24 bits) or when their colour is (8 bits).
bool white_colour(const int* rgb) { return (uint8_t(rgb[0]) & uint8_t(rgb[1]) & uint8_t(rgb[2])) == 255; }

// The first of pixels [0, n) of an 8-bit row whose colour is not white; n when there is none.
size_t first_coloured(const uint8_t* row, size_t n, const int (*table)[3]) {
  for (size_t k = 0; k < n; ++k)
    if (!white_colour(table[row[k]])) return k;
  return n;
}

// Pixels [0, n) of an 8-bit row into the planes R, G, B of their colours; whether any is not white.
bool decode_index8(const uint8_t* row, size_t n, const int (*table)[3], uint8_t* const* planes) {
  uint8_t all = 255;
  for (size_t k = 0; k < n; ++k) {
    const int* rgb = table[row[k]];
    const uint8_t r = uint8_t(rgb[0]), g = uint8_t(rgb[1]), b = uint8_t(rgb[2]);
    planes[0][k] = r, planes[1][k] = g, planes[2][k] = b;
    all &= r & g & b;
  }
  return all != 255;
}

using HWY_NAMESPACE::kWhiteBlock;  // the same on every target

// Just past the last pixel of an 8-bit row whose colour is not white before the first block of
// kWhiteBlock white ones counted from `from` (or before n), where pixel `from` is not white.
size_t index8_ink_end(const uint8_t* row, size_t from, size_t n, const int (*table)[3]) {
  size_t end = n;
  for (size_t k = from; k + kWhiteBlock <= n && end == n; k += kWhiteBlock) {
    size_t j = 0;
    while (j < kWhiteBlock && white_colour(table[row[k + j]])) ++j;
    if (j == kWhiteBlock) end = k;
  }
  while (white_colour(table[row[end - 1]])) --end;
  return end;
}

}  // namespace
}  // namespace orlw_page_rows

int colour_row_to_planes(const uint8_t* row, size_t row_size, int pixel_kind, bool grey, int pixel_count,
                         const RowPlanes& planes, int ink_limit, const int (*colour_table)[3], RowTransform& transform,
                         const uint8_t white[3]) {
  using namespace orlw_page_rows;
  if (!row) return kNoRowLeft;
  const bool rgb = pixel_kind == kPixelRgb32;
  if (!rgb && pixel_kind != kPixelIndex8) return kRowDoesNotFit;
  const int count = std::max(pixel_count, 0);
  const size_t need = plane_bytes_needed(pixel_kind, count, 1);
  if (row_size < (rgb ? 4 : 1) * size_t(count) || (!rgb && !colour_table)) return kRowDoesNotFit;
  for (int p = 0; p < 3; ++p)
    if (planes.size[p] < need || (count > 0 && !planes.plane[p])) return kRowDoesNotFit;

  const size_t n = size_t(std::clamp(ink_limit, 0, count));
  // The first pixel from `from` on that is not white, and the end of the stretch of ink there.
  auto next_ink = [&](size_t from) {
    return from +
           (rgb ? first_touched_pixel(row + 4 * from, n - from) : first_coloured(row + from, n - from, colour_table));
  };
  // Just past the last pixel of ink before the next white block (or the end of the row).
  auto ink_end = [&](size_t from) {
    return rgb ? HWY_DYNAMIC_DISPATCH(InkEnd)(row, from, n) : index8_ink_end(row, from, n, colour_table);
  };
  size_t at = next_ink(0);
  if (at == n) return kRowBlank;

  const int used = transform.grey() ? 1 : 3;
  auto fill_white = [&](size_t from, size_t to) {
    for (int p = 0; p < used; ++p) std::memset(planes.plane[p] + from, white[p], to - from);
  };
  fill_white(0, at);
  uint8_t decoded[3][RowTransform::kChunk];
  uint8_t* const in[3] = {decoded[0], decoded[1], decoded[2]};
  while (at < n) {
    const size_t end = ink_end(at);
    for (; at < end; at += RowTransform::kChunk) {
      const uint32_t m = uint32_t(std::min<size_t>(RowTransform::kChunk, end - at));
      const bool inked = rgb ? HWY_DYNAMIC_DISPATCH(DecodeRgb32)(row + 4 * at, m, grey, in)
                             : decode_index8(row + at, m, colour_table, in);
      uint8_t* const out[3] = {planes.plane[0] + at, planes.plane[1] + at, planes.plane[2] + at};
      if (inked) transform.convert(in, m, out);
      else fill_white(at, at + m);
    }
    at = next_ink(end);
    fill_white(end, at);
  }
  return kRowInked;
}
#endif  // HWY_ONCE
