// The hbc2 line transform: fetch and store kernels of every layout and width, the previous-pixel
// cache of 8-bit input, the mask, and the call into the object's adjust kernel. The loop of
// unmasked folded lines is compiled for each instruction set Highway knows (this file is included
// once per target) and the best one the processor has is picked at run time.
#include <cstddef>
#include <cstring>

#include "colour/hbc2_kernels.h"
#include "colour/hbc2_preproc.h"
#include "colour/hbc_common.h"
#include "common/byte_reader.h"

#ifndef COLOUR_HBC2_XFORM_ONCE_
#define COLOUR_HBC2_XFORM_ONCE_
namespace {

// Fetch and store of one pixel of a layout and sample width; byte loads only, so a line may
// start at any address.
template <uint8_t L, bool Wide>
struct Pixel {
  static constexpr hbc::LayoutInfo kInfo = hbc::kLayouts[L];
  static constexpr size_t kBytes = size_t(kInfo.samples) * (Wide ? 2 : 1);

  static uint16_t get(const uint8_t* p, int s) {
    if constexpr (Wide) return orlw::load_u16le(p + 2 * s);
    else return p[s];
  }
  static void put(uint8_t* p, int s, uint16_t v) {
    if constexpr (Wide) orlw::store_u16le(p + 2 * s, v);
    else p[s] = uint8_t(v);
  }
  static void fetch(const uint8_t* line, size_t i, uint16_t* v) {
    const uint8_t* p = line + i * kBytes;
    v[0] = get(p, kInfo.r);
    v[1] = get(p, kInfo.g);
    v[2] = get(p, kInfo.b);
  }
  // The three samples of an 8-bit pixel in the low 24 bits, straight from the line: equal keys
  // mean equal pixels, and no pixel has the key 0xFF000000. `room`: the line goes on after this
  // pixel, so a 4-byte load stays inside it.
  static uint32_t key(const uint8_t* line, size_t i, bool room) {
    const uint8_t* p = line + i * kBytes;
    if constexpr (kInfo.samples == 4) {
      const uint32_t w = orlw::load_u32le(p);
      return kInfo.pad == 0 ? w >> 8 : w & 0xFFFFFFu;
    } else {
      if (room) return orlw::load_u32le(p) & 0xFFFFFFu;
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
  }
  static void store(uint8_t* line, size_t i, const uint16_t* v) {
    uint8_t* p = line + i * kBytes;
    put(p, kInfo.r, v[0]);
    put(p, kInfo.g, v[1]);
    put(p, kInfo.b, v[2]);
    if constexpr (kInfo.pad >= 0) put(p, kInfo.pad, 0);
  }
};

// 8-bit samples in three planes (R, G, B), for the print job's rows.
struct Planes8 {
  static void fetch(const uint8_t* const* in, size_t i, uint16_t* v) {
    v[0] = in[0][i];
    v[1] = in[1][i];
    v[2] = in[2][i];
  }
  static void store(uint8_t* const* out, size_t i, const uint16_t* v) {
    out[0][i] = uint8_t(v[0]);
    out[1][i] = uint8_t(v[1]);
    out[2][i] = uint8_t(v[2]);
  }
};

using LineFn = void (*)(const hbc2_preproc*, const uint8_t*, const uint8_t*, uint32_t, uint8_t*);

}  // namespace
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "colour/hbc2_xform.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace hbc2 {
namespace HWY_NAMESPACE {
namespace {

// Unmasked lines of folded objects and of objects with saturation alone (no tables): each pixel
// is the saturation arithmetic (when on) and one lookup per channel, cheaper than testing it
// against its predecessor, so there is no previous-pixel cache. Without saturation the lookups
// go straight from line to line. With it, batches go planar so the arithmetic runs on whole
// vectors, and a batch of one colour (the paper and flat fills of drawings) is worked out once.
// Fetch and Store read and write pixels by index in `in` and `out`: a line of a layout, or planes.
template <class Fetch, class Store, bool Tables, class In, class Out>
void folded_run(const hbc2_preproc* obj, In in, uint32_t count, Out out) {
  const uint16_t* __restrict tr = obj->final_tables[0];
  const uint16_t* __restrict tg = obj->final_tables[1];
  const uint16_t* __restrict tb = obj->final_tables[2];
  const int32_t limit = hbc2::saturation_limit(obj);
  if (!limit) {
    for (size_t i = 0; i < count; ++i) {
      uint16_t v[3];
      Fetch::fetch(in, i, v);
      const uint16_t w[3] = {tr[v[0]], tg[v[1]], tb[v[2]]};
      Store::store(out, i, w);
    }
    return;
  }

  constexpr uint32_t kBatch = 64;
  int32_t r[kBatch], g[kBatch], b[kBatch];
  for (uint32_t base = 0; base < count; base += kBatch) {
    const uint32_t n = count - base < kBatch ? count - base : kBatch;
    int32_t differ = 0;
    for (uint32_t i = 0; i < n; ++i) {
      uint16_t v[3];
      Fetch::fetch(in, size_t(base) + i, v);
      r[i] = v[0];
      g[i] = v[1];
      b[i] = v[2];
    }
    for (uint32_t i = 1; i < n; ++i) differ |= (r[i] ^ r[0]) | (g[i] ^ g[0]) | (b[i] ^ b[0]);
    const uint32_t work = differ ? n : 1;
    hbc2::saturate_planar(obj->sat_coeffs, limit, r, g, b, work);
    if constexpr (!Tables) {
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t k = differ ? i : 0;
        const uint16_t v[3] = {uint16_t(r[k]), uint16_t(g[k]), uint16_t(b[k])};
        Store::store(out, size_t(base) + i, v);
      }
      continue;
    }
    if (!differ) {
      const uint16_t v[3] = {tr[r[0]], tg[g[0]], tb[b[0]]};
      for (uint32_t i = 0; i < n; ++i) Store::store(out, size_t(base) + i, v);
      continue;
    }
    for (uint32_t i = 0; i < n; ++i) {
      const uint16_t v[3] = {tr[r[i]], tg[g[i]], tb[b[i]]};
      Store::store(out, size_t(base) + i, v);
    }
  }
}

template <uint8_t L, bool In16, bool Out16, bool Tables>
void folded_line(const hbc2_preproc* obj, const uint8_t* in, const uint8_t*, uint32_t count, uint8_t* out) {
  folded_run<Pixel<L, In16>, Pixel<L, Out16>, Tables>(obj, in, count, out);
}

template <uint8_t L, bool Tables>
constexpr LineFn folded_for(bool in16, bool out16) {
  if (in16) return out16 ? folded_line<L, true, true, Tables> : folded_line<L, true, false, Tables>;
  return out16 ? folded_line<L, false, true, Tables> : folded_line<L, false, false, Tables>;
}

template <bool Tables>
LineFn choose_folded(uint8_t layout, bool in16, bool out16) {
  switch (layout) {
    case hbc::kLayoutRGB: return folded_for<hbc::kLayoutRGB, Tables>(in16, out16);
    case hbc::kLayoutBGR: return folded_for<hbc::kLayoutBGR, Tables>(in16, out16);
    case hbc::kLayoutBGRx: return folded_for<hbc::kLayoutBGRx, Tables>(in16, out16);
    default: return folded_for<hbc::kLayoutxRGB, Tables>(in16, out16);
  }
}

}  // namespace

#if HWY_TARGET != HWY_SCALAR
namespace hn = hwy::HWY_NAMESPACE;

// Each lane's entry of a 256-entry byte table: the sixteen entries of the lane's high nibble,
// picked by its low nibble (a byte lookup within each 128-bit block).
template <class D>
HWY_INLINE hn::Vec<D> lookup256(D d, const uint8_t* table, hn::Vec<D> v) {
  const auto low = hn::And(v, hn::Set(d, 0x0F));
  const auto high = hn::ShiftRight<4>(v);
  auto r = hn::TableLookupBytes(hn::LoadDup128(d, table), low);
  for (int c = 1; c < 16; ++c)
    r = hn::IfThenElse(high == hn::Set(d, uint8_t(c)), hn::TableLookupBytes(hn::LoadDup128(d, table + 16 * c), low), r);
  return r;
}

// The three final tables of a folded object with 8-bit input and output and no saturation, as
// bytes (the low byte, as 8-bit samples are stored), for lookups a vector of pixels at a time.
struct ByteTables {
  HWY_ALIGN uint8_t t[3][256];

  explicit ByteTables(const hbc2_preproc* obj) {
    const hn::ScalableTag<int16_t> d16;
    const hn::Rebind<uint8_t, decltype(d16)> d8;
    for (int c = 0; c < 3; ++c) {
      const int16_t* from = reinterpret_cast<const int16_t*>(obj->final_tables[c]);
      for (size_t i = 0; i < 256; i += hn::Lanes(d16))
        hn::Store(hn::DemoteTo(d8, hn::And(hn::LoadU(d16, from + i), hn::Set(d16, 0xFF))), d8, t[c] + i);
    }
  }
  static bool take(const hbc2_preproc* obj) {
    return obj->compose && !(obj->flags & (hbc::kFlagIn16 | hbc::kFlagOut16)) && !hbc2::saturation_limit(obj);
  }
};

void lookup_planes(const hbc2_preproc* obj, const uint8_t* const* in, uint32_t count, uint8_t* const* out) {
  const hn::ScalableTag<uint8_t> d8;
  const ByteTables bytes(obj);
  const size_t lanes = hn::Lanes(d8);
  size_t i = 0;
  for (; i + lanes <= count; i += lanes)
    for (int c = 0; c < 3; ++c) hn::StoreU(lookup256(d8, bytes.t[c], hn::LoadU(d8, in[c] + i)), d8, out[c] + i);
  for (; i < count; ++i)
    for (int c = 0; c < 3; ++c) out[c][i] = bytes.t[c][in[c][i]];
}

// A line of a layout: a vector of pixels split into its samples, each channel looked up, the
// padding sample written as 0.
template <uint8_t L>
void lookup_line(const hbc2_preproc* obj, const uint8_t* in, const uint8_t*, uint32_t count, uint8_t* out) {
  constexpr hbc::LayoutInfo kInfo = hbc::kLayouts[L];
  using P = Pixel<L, false>;
  const hn::ScalableTag<uint8_t> d8;
  const ByteTables bytes(obj);
  const size_t lanes = hn::Lanes(d8);
  size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    hn::Vec<decltype(d8)> v[4];
    if constexpr (kInfo.samples == 3) hn::LoadInterleaved3(d8, in + 3 * i, v[0], v[1], v[2]);
    else hn::LoadInterleaved4(d8, in + 4 * i, v[0], v[1], v[2], v[3]);
    v[kInfo.r] = lookup256(d8, bytes.t[0], v[kInfo.r]);
    v[kInfo.g] = lookup256(d8, bytes.t[1], v[kInfo.g]);
    v[kInfo.b] = lookup256(d8, bytes.t[2], v[kInfo.b]);
    if constexpr (kInfo.samples == 3) {
      hn::StoreInterleaved3(v[0], v[1], v[2], d8, out + 3 * i);
    } else {
      v[kInfo.pad] = hn::Zero(d8);
      hn::StoreInterleaved4(v[0], v[1], v[2], v[3], d8, out + 4 * i);
    }
  }
  for (; i < count; ++i) {
    uint16_t v[3];
    P::fetch(in, i, v);
    for (int c = 0; c < 3; ++c) v[c] = bytes.t[c][v[c]];
    P::store(out, i, v);
  }
}

LineFn choose_lookup(uint8_t layout) {
  switch (layout) {
    case hbc::kLayoutRGB: return lookup_line<hbc::kLayoutRGB>;
    case hbc::kLayoutBGR: return lookup_line<hbc::kLayoutBGR>;
    case hbc::kLayoutBGRx: return lookup_line<hbc::kLayoutBGRx>;
    default: return lookup_line<hbc::kLayoutxRGB>;
  }
}
#endif

// One unmasked line of a folded object or of one with saturation alone, in the object's layout
// and widths. Without saturation, 8-bit samples are looked up in byte tables a vector at a time.
void FoldedLine(const hbc2_preproc* obj, const uint8_t* in, uint32_t count, uint8_t* out) {
#if HWY_TARGET != HWY_SCALAR
  if (ByteTables::take(obj)) return choose_lookup(obj->layout)(obj, in, nullptr, count, out);
#endif
  const bool in16 = obj->flags & hbc::kFlagIn16, out16 = obj->flags & hbc::kFlagOut16;
  const LineFn line =
      obj->compose ? choose_folded<true>(obj->layout, in16, out16) : choose_folded<false>(obj->layout, in16, out16);
  line(obj, in, nullptr, count, out);
}

// The same on 8-bit planes.
void FoldedPlanes(const hbc2_preproc* obj, const uint8_t* const* in, uint32_t count, uint8_t* const* out) {
#if HWY_TARGET != HWY_SCALAR
  if (ByteTables::take(obj)) return lookup_planes(obj, in, count, out);
#endif
  if (obj->compose) folded_run<Planes8, Planes8, true>(obj, in, count, out);
  else folded_run<Planes8, Planes8, false>(obj, in, count, out);
}

}  // namespace HWY_NAMESPACE
}  // namespace hbc2
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace hbc2 {
HWY_EXPORT(FoldedLine);
HWY_EXPORT(FoldedPlanes);
}  // namespace hbc2

namespace {

// Pixels are handled in runs: fetch a run (skipping masked pixels and, for 8-bit input, pixels
// equal to their predecessor), adjust the distinct ones in one call, then store the run.
template <uint8_t L, bool In16, bool Out16, bool Masked>
void xform_line(const hbc2_preproc* obj, const uint8_t* in, const uint8_t* mask, uint32_t count, uint8_t* out) {
  using Fetch = Pixel<L, In16>;
  using Store = Pixel<L, Out16>;
  constexpr bool kCache = !In16;
  constexpr uint32_t kRun = 256;
  constexpr uint16_t kZero = 0, kCarried = 1, kFresh = 2;
  // work: [0] the zero pixel of masked pixels, [1] the result carried over from the last run,
  // [2..] the pixels fetched for adjustment.
  uint16_t work[3 * (kRun + kFresh)] = {};
  uint16_t source[kRun];
  uint16_t* const fresh = work + 3 * kFresh;
  const hbc2_adjust_fn adjust = obj->adjust;
  uint32_t key = 0xFF000000u;  // no 8-bit pixel has this key, so each line starts afresh

  for (uint32_t base = 0; base < count; base += kRun) {
    const uint32_t n = count - base < kRun ? count - base : kRun;
    uint32_t m = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const size_t at = size_t(base) + i;
      if (Masked && (mask[at >> 3] & (0x80u >> (at & 7)))) {
        source[i] = kZero;
        continue;
      }
      if constexpr (kCache) {
        const uint32_t k = Fetch::key(in, at, i + 1 < n);
        if (k == key) {
          source[i] = uint16_t(m == 0 ? kCarried : kFresh + m - 1);
          continue;
        }
        key = k;
      }
      Fetch::fetch(in, at, fresh + 3 * m);
      source[i] = uint16_t(kFresh + m);
      ++m;
    }
    if (m) adjust(obj, fresh, m);
    if (m == n) {
      for (uint32_t i = 0; i < n; ++i) Store::store(out, size_t(base) + i, fresh + 3 * i);
    } else {
      // Runs of one source (repeats, masked stretches) store the same values again and again.
      uint16_t last = 0xFFFF, cur[3] = {0, 0, 0};
      for (uint32_t i = 0; i < n; ++i) {
        if (source[i] != last) {
          last = source[i];
          cur[0] = work[3 * last];
          cur[1] = work[3 * last + 1];
          cur[2] = work[3 * last + 2];
        }
        Store::store(out, size_t(base) + i, cur);
      }
    }
    if (m) std::memcpy(work + 3 * kCarried, fresh + 3 * (m - 1), 3 * sizeof(uint16_t));
  }
}

template <uint8_t L, bool Masked>
constexpr LineFn line_for(bool in16, bool out16) {
  if (in16) return out16 ? xform_line<L, true, true, Masked> : xform_line<L, true, false, Masked>;
  return out16 ? xform_line<L, false, true, Masked> : xform_line<L, false, false, Masked>;
}

template <bool Masked>
LineFn choose_line(uint8_t layout, bool in16, bool out16) {
  switch (layout) {
    case hbc::kLayoutRGB: return line_for<hbc::kLayoutRGB, Masked>(in16, out16);
    case hbc::kLayoutBGR: return line_for<hbc::kLayoutBGR, Masked>(in16, out16);
    case hbc::kLayoutBGRx: return line_for<hbc::kLayoutBGRx, Masked>(in16, out16);
    default: return line_for<hbc::kLayoutxRGB, Masked>(in16, out16);
  }
}

}  // namespace

void hbc2_set_preproc_format(hbc2_preproc* obj, uint8_t layout) { obj->layout = layout; }

namespace {

// Objects whose unmasked lines go through the folded loop: the saturation arithmetic (when on)
// and one lookup per channel.
bool folded(const hbc2_preproc* obj) {
  const bool saturation_alone = obj->saturate && obj->first_stage == 1 && obj->last_stage == 1;
  return obj->compose || saturation_alone;
}

}  // namespace

bool hbc2::adjust_planes(const hbc2_preproc* obj, const uint8_t* const* in, uint32_t count, uint8_t* const* out) {
  if (obj->flags & (hbc::kFlagIn16 | hbc::kFlagOut16)) return false;
  if (folded(obj)) {
    HWY_DYNAMIC_DISPATCH(hbc2::FoldedPlanes)(obj, in, count, out);
    return true;
  }
  // The other objects adjust runs of working pixels, as their lines do.
  constexpr uint32_t kRun = 256;
  uint16_t work[3 * kRun];
  for (uint32_t base = 0; base < count; base += kRun) {
    const uint32_t n = count - base < kRun ? count - base : kRun;
    for (uint32_t i = 0; i < n; ++i) Planes8::fetch(in, size_t(base) + i, work + 3 * i);
    obj->adjust(obj, work, n);
    for (uint32_t i = 0; i < n; ++i) Planes8::store(out, size_t(base) + i, work + 3 * i);
  }
  return true;
}

int hbc_xform_preproc3(hbc2_preproc* obj, const void* in, const uint8_t* mask, uint32_t count, void* out) {
  const bool in16 = obj->flags & hbc::kFlagIn16, out16 = obj->flags & hbc::kFlagOut16;
  if (!mask && folded(obj)) {
    HWY_DYNAMIC_DISPATCH(hbc2::FoldedLine)(obj, static_cast<const uint8_t*>(in), count, static_cast<uint8_t*>(out));
    return 1;
  }
  const LineFn line = mask ? choose_line<true>(obj->layout, in16, out16) : choose_line<false>(obj->layout, in16, out16);
  line(obj, static_cast<const uint8_t*>(in), mask, count, static_cast<uint8_t*>(out));
  return 1;
}
#endif  // HWY_ONCE
