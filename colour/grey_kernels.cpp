// The greyscale line kernels: grey from the weighted sum, the tone tables only when the grey
// value changes, and the store in the output's width (and inversion for grey output).
#include "colour/grey_kernels.h"

#include <cstddef>

#include "colour/hbc_common.h"
#include "common/byte_reader.h"

namespace grey {
namespace {

// Reads pixel i of a packed line of layout L and reduces it to a grey value. The shift is 8 larger
// for 16-bit samples than for 8-bit ones, so both widths give grey values of the same range, and
// Hi keeps 4 more bits than the low-precision path. That grey value indexes the tables directly,
// so every table must have an entry for each value this shift can leave.
template <uint8_t L, bool In16, bool Hi>
struct Fetch {
  static constexpr hbc::LayoutInfo kInfo = hbc::kLayouts[L];
  // Byte stride of one pixel, which is every sample of the layout times the sample width.
  static constexpr size_t kBytes = size_t(kInfo.samples) * (In16 ? 2 : 1);
  static constexpr unsigned kShift = In16 ? (Hi ? 16 : 20) : (Hi ? 8 : 12);
  static uint32_t get(const uint8_t* p, int s) {
    // A 16-bit sample is read as little-endian at sample index s, which is byte offset 2 * s.
    if constexpr (In16) return orlw::load_u16le(p + 2 * s);
    else return p[s];
  }
  static uint32_t grey(const uint8_t* line, size_t i) {
    const uint8_t* p = line + i * kBytes;
    return hbc::grey_weighted(get(p, kInfo.r), get(p, kInfo.g), get(p, kInfo.b)) >> kShift;
  }
};

// 8-bit samples in three planes (R, G, B).
template <bool Hi>
struct FetchPlanes {
  static constexpr unsigned kShift = Hi ? 8 : 12;
  static uint32_t grey(const uint8_t* const* in, size_t i) {
    return hbc::grey_weighted(in[0][i], in[1][i], in[2][i]) >> kShift;
  }
};

// Converts a value that came out of the tables to the output width: Hi uses the w14 converters and
// low precision uses the w10 ones, matching the grey precision chosen in Fetch.
template <bool Out16, bool Hi>
inline uint16_t widen(uint32_t v) {
  if constexpr (Out16) return uint16_t(Hi ? hbc::w14_to_16(v) : hbc::w10_to_16(v));
  else return uint16_t(Hi ? hbc::w14_to_8(v) : hbc::w10_to_8(v));
}

template <bool Out16>
inline void put(uint8_t* p, int s, uint16_t v) {
  if constexpr (Out16) orlw::store_u16le(p + 2 * s, v);
  else p[s] = uint8_t(v);
}

// Three samples in the layout of the input; the pad sample is left as it is.
template <uint8_t L, bool Out16, bool Hi>
struct StoreRgb {
  static constexpr bool kThree = true;
  static constexpr hbc::LayoutInfo kInfo = hbc::kLayouts[L];
  static constexpr size_t kBytes = size_t(kInfo.samples) * (Out16 ? 2 : 1);
  static void store(uint8_t* line, size_t i, const uint16_t* rgb) {
    uint8_t* p = line + i * kBytes;
    put<Out16>(p, kInfo.r, widen<Out16, Hi>(rgb[0]));
    put<Out16>(p, kInfo.g, widen<Out16, Hi>(rgb[1]));
    put<Out16>(p, kInfo.b, widen<Out16, Hi>(rgb[2]));
  }
};

// Inv flips the value after widening, so inversion happens at the output width. For example, 8-bit
// 0x30 is stored as 0xFF - 0x30 = 0xCF.
template <bool Out16, bool Hi, bool Inv>
struct StoreGrey {
  static constexpr bool kThree = false;
  static constexpr size_t kBytes = Out16 ? 2 : 1;
  static void store(uint8_t* line, size_t i, uint16_t v) {
    uint16_t w = widen<Out16, Hi>(v);
    if constexpr (Inv) w = uint16_t((Out16 ? 0xFFFF : 0xFF) - w);
    put<Out16>(line + i * kBytes, 0, w);
  }
};

// F reads the grey of pixel i of `in`: a line of a layout, or planes.
template <class F, class S, class In>
void line(hbc_gray_preproc* o, In in, uint32_t count, uint8_t* out) {
  // Only the tables that are present among 0..4 join the chain, in index order, so an absent table
  // is skipped rather than applied. Each table's output indexes the next table, so each one must
  // map into the index range of the one after it.
  const uint16_t* chain[5];
  int links = 0;
  for (int k = 0; k < 5; ++k)
    if (o->tables[k].data) chain[links++] = o->tables[k].data;
  const uint16_t* const tone_r = o->tables[5].data;
  const uint16_t* const tone_g = o->tables[6].data;
  const uint16_t* const tone_b = o->tables[7].data;
  const bool toned = tone_r && tone_g && tone_b;  // toning builds all three or none

  // The cache is loaded from the object and written back at the end. A run of equal grey values
  // that crosses a line boundary, or a call to grey_planes, therefore still skips the table work.
  bool valid = o->cache_valid != 0;
  uint32_t cached = o->cached_grey;
  uint16_t result = o->result;
  uint16_t rgb[3] = {o->result_rgb[0], o->result_rgb[1], o->result_rgb[2]};
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t grey = F::grey(in, i);
    // Tables are walked only for the first pixel or when the grey value changes. A line of 100
    // identical pixels walks the chain once.
    if (!valid || grey != cached) {
      cached = grey;
      uint32_t v = grey;
      for (int k = 0; k < links; ++k) v = chain[k][v];
      if constexpr (S::kThree) {
        if (toned) {
          rgb[0] = tone_r[v];
          rgb[1] = tone_g[v];
          rgb[2] = tone_b[v];
        } else {
          // Without toning, all three channels carry the same chained value.
          rgb[0] = rgb[1] = rgb[2] = uint16_t(v);
        }
      } else {
        result = uint16_t(v);
      }
      valid = true;
    }
    if constexpr (S::kThree) S::store(out, i, rgb);
    else S::store(out, i, result);
  }
  o->cache_valid = valid;
  o->cached_grey = uint16_t(cached);
  o->result = result;
  for (int c = 0; c < 3; ++c) o->result_rgb[c] = rgb[c];
}

// Turns the output choice into template arguments. Three-channel output returns before `inv` is
// read, so inversion affects only grey output.
template <uint8_t L, bool In16, bool Hi>
hbc_gray_line_fn by_output(uint8_t channels, bool out16, bool inv) {
  using F = Fetch<L, In16, Hi>;
  using In = const uint8_t*;
  if (channels == 3) return out16 ? line<F, StoreRgb<L, true, Hi>, In> : line<F, StoreRgb<L, false, Hi>, In>;
  if (out16) return inv ? line<F, StoreGrey<true, Hi, true>, In> : line<F, StoreGrey<true, Hi, false>, In>;
  return inv ? line<F, StoreGrey<false, Hi, true>, In> : line<F, StoreGrey<false, Hi, false>, In>;
}

// Turns the four flag bits into the template arguments of Fetch and the store types, one kernel
// per combination.
template <uint8_t L>
hbc_gray_line_fn by_input(uint32_t flags, uint8_t channels) {
  const bool in16 = flags & hbc::kFlagIn16, hi = flags & hbc::kFlagHighPrec;
  const bool out16 = flags & hbc::kFlagOut16, inv = flags & hbc::kFlagInvert;
  if (in16)
    return hi ? by_output<L, true, true>(channels, out16, inv) : by_output<L, true, false>(channels, out16, inv);
  return hi ? by_output<L, false, true>(channels, out16, inv) : by_output<L, false, false>(channels, out16, inv);
}

}  // namespace

// Types 1..3 keep their number as the layout and give RGB output, and types 10..13 give layouts
// 0..3 with grey output. For example, type 12 gives layout 2 with one channel. Any other type
// falls back to three-channel RGB.
Format format_of_type(uint32_t type) {
  if (type >= 1 && type <= 3) return {uint8_t(type), 3};
  if (type >= 10 && type <= 13) return {uint8_t(type - 10), 1};
  return {hbc::kLayoutRGB, 3};
}

// Accepts only grey output with 8-bit input and output. It uses the same line template as the
// packed kernels, so it shares the object's cache and results with them.
bool grey_planes(hbc_gray_preproc* obj, const uint8_t* const* in, uint32_t count, uint8_t* out) {
  const uint32_t flags = obj->flags;
  // Returns before anything is written or the cache is touched.
  if (obj->channels != 1 || (flags & (hbc::kFlagIn16 | hbc::kFlagOut16))) return false;
  const bool hi = flags & hbc::kFlagHighPrec, inv = flags & hbc::kFlagInvert;
  if (hi) {
    if (inv) line<FetchPlanes<true>, StoreGrey<false, true, true>>(obj, in, count, out);
    else line<FetchPlanes<true>, StoreGrey<false, true, false>>(obj, in, count, out);
  } else {
    if (inv) line<FetchPlanes<false>, StoreGrey<false, false, true>>(obj, in, count, out);
    else line<FetchPlanes<false>, StoreGrey<false, false, false>>(obj, in, count, out);
  }
  return true;
}

// Any layout that is not RGB, BGR or BGRx takes the xRGB kernels.
hbc_gray_line_fn select_line(uint32_t type, uint32_t flags) {
  const Format f = format_of_type(type);
  switch (f.layout) {
    case hbc::kLayoutRGB: return by_input<hbc::kLayoutRGB>(flags, f.channels);
    case hbc::kLayoutBGR: return by_input<hbc::kLayoutBGR>(flags, f.channels);
    case hbc::kLayoutBGRx: return by_input<hbc::kLayoutBGRx>(flags, f.channels);
    default: return by_input<hbc::kLayoutxRGB>(flags, f.channels);
  }
}

}  // namespace grey
