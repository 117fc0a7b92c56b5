// Batch kernel of the csc1 grid transforms: a line goes through the cell lookup, the choice of
// tetrahedron and the interpolation one SIMD vector of pixels at a time, with integer arithmetic
// that gives the same bits as the cache-free reference and the tests' per-pixel kernel. The
// shortcuts are taken per batch: a batch of one input (paper white, flat fills) is written from
// the white output or the previous result without any lookup, and a batch inside one cell and
// tetrahedron reads its four nodes once instead of gathering them per lane. Compiled for each
// SIMD target Highway knows; the first call picks the best one the processor runs.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "colour/csc1_batch.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// Each target's pass includes the rest of the file again.
#include <hwy/highway.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "colour/csc1_grid.h"
#include "colour/csc1_object.h"
#include "colour/hbc_common.h"
#include "common/byte_reader.h"

// The batch writers are lambdas called more than once; inlined, they keep the line's state in
// registers.
#ifndef CSC1_ALWAYS_INLINE
#define CSC1_ALWAYS_INLINE __attribute__((always_inline))
#endif

HWY_BEFORE_NAMESPACE();
namespace csc1_batch {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using DU = hn::ScalableTag<uint32_t>;
using DI = hn::RebindToSigned<DU>;
using VU = decltype(hn::Zero(DU()));

// The four node slots of each lane's tetrahedron, as loaded: an 8-bit grid's slot is one
// 32-bit word (R, G, B, 0), a 14-bit grid's two (R | G << 16, B).
struct Corners {
  VU lo[4], hi[4];
};

template <bool Hi>
HWY_INLINE void load_slot(const uint8_t* nodes, VU offset, VU& lo, VU& hi) {
  const DU du;
  const DI di;
#if HWY_TARGET != HWY_SCALAR
  if constexpr (Hi) {
    // A 14-bit slot is gathered as one 64-bit word, half the lanes at a time, and its two
    // halves sorted back into the lanes of lo and hi.
    const hn::Half<DU> dh;
    const hn::Repartition<uint64_t, DU> d64;
    const hn::RebindToSigned<decltype(d64)> di64;
    const uint64_t* base = reinterpret_cast<const uint64_t*>(nodes);
    const auto first = hn::GatherOffset(d64, base, hn::BitCast(di64, hn::PromoteTo(d64, hn::LowerHalf(dh, offset))));
    const auto second = hn::GatherOffset(d64, base, hn::BitCast(di64, hn::PromoteTo(d64, hn::UpperHalf(dh, offset))));
    lo = hn::ConcatEven(du, hn::BitCast(du, second), hn::BitCast(du, first));
    hi = hn::ConcatOdd(du, hn::BitCast(du, second), hn::BitCast(du, first));
    return;
  }
#endif
  const uint32_t* base = reinterpret_cast<const uint32_t*>(nodes);
  lo = hn::GatherOffset(du, base, hn::BitCast(di, offset));
  if constexpr (Hi) hi = hn::GatherOffset(du, base, hn::BitCast(di, hn::Add(offset, hn::Set(du, 4))));
}

template <bool Hi>
HWY_INLINE void broadcast_slot(const uint8_t* nodes, uint32_t offset, VU& lo, VU& hi) {
  const DU du;
  uint32_t w[2];
  std::memcpy(w, nodes + offset, Hi ? 8 : 4);
  lo = hn::Set(du, w[0]);
  if constexpr (Hi) hi = hn::Set(du, w[1]);
}

// Channel C of a slot.
template <bool Hi, int C>
HWY_INLINE VU channel(VU lo, VU hi) {
  const DU du;
  if constexpr (Hi) {
    if constexpr (C == 0) return hn::And(lo, hn::Set(du, 0xFFFF));
    else if constexpr (C == 1) return hn::ShiftRight<16>(lo);
    else return hn::And(hi, hn::Set(du, 0xFFFF));
  } else {
    (void)hi;
    return hn::And(hn::ShiftRight<8 * C>(lo), hn::Set(du, 0xFF));
  }
}

// The differences of two slots' channels (b - a), each read as signed 16-bit: a 14-bit grid's
// are taken in 16-bit lanes, so that each channel's difference wraps on its own. An 8-bit
// grid's differences lie within 16 bits as they stand.
template <bool Hi>
HWY_INLINE void differences(VU lo_a, VU hi_a, VU lo_b, VU hi_b, VU (&d)[3]) {
  const DU du;
  const DI di;
#if HWY_TARGET != HWY_SCALAR
  if constexpr (Hi) {
    const hn::Repartition<uint16_t, DU> d16;
    const VU dlo = hn::BitCast(du, hn::Sub(hn::BitCast(d16, lo_b), hn::BitCast(d16, lo_a)));
    const VU dhi = hn::BitCast(du, hn::Sub(hn::BitCast(d16, hi_b), hn::BitCast(d16, hi_a)));
    d[0] = hn::BitCast(du, hn::ShiftRight<16>(hn::BitCast(di, hn::ShiftLeft<16>(dlo))));
    d[1] = hn::BitCast(du, hn::ShiftRight<16>(hn::BitCast(di, dlo)));
    d[2] = hn::BitCast(du, hn::ShiftRight<16>(hn::BitCast(di, hn::ShiftLeft<16>(dhi))));
    return;
  }
#endif
  const auto signed16 = [&](VU v) {
    if constexpr (!Hi) return v;
    return hn::BitCast(du, hn::ShiftRight<16>(hn::BitCast(di, hn::ShiftLeft<16>(v))));
  };
  d[0] = signed16(hn::Sub(channel<Hi, 0>(lo_b, hi_b), channel<Hi, 0>(lo_a, hi_a)));
  d[1] = signed16(hn::Sub(channel<Hi, 1>(lo_b, hi_b), channel<Hi, 1>(lo_a, hi_a)));
  d[2] = signed16(hn::Sub(channel<Hi, 2>(lo_b, hi_b), channel<Hi, 2>(lo_a, hi_a)));
}

// One channel: c0 + ((d1 * f1 + d2 * f2 + d3 * f3) >> shift), the sum modulo 2^32 and shifted
// as signed, then brought to the output width.
template <bool Hi, bool Out16>
HWY_INLINE VU interpolate(VU c0, VU d1, VU d2, VU d3, VU f1, VU f2, VU f3) {
  const DU du;
  const DI di;
  const VU sum = hn::Add(hn::Add(hn::Mul(d1, f1), hn::Mul(d2, f2)), hn::Mul(d3, f3));
  const VU v =
      hn::And(hn::Add(c0, hn::BitCast(du, hn::ShiftRight < Hi ? 10 : 7 > (hn::BitCast(di, sum)))), hn::Set(du, 0xFFFF));
  if constexpr (!Hi) return hn::And(v, hn::Set(du, 0xFF));
  else if constexpr (Out16) return hn::And(hn::Or(hn::ShiftLeft<2>(v), hn::ShiftRight<12>(v)), hn::Set(du, 0xFFFF));
  else return hn::And(hn::ShiftRight<6>(v), hn::Set(du, 0xFF));
}

// The level words of the next few batches' lanes, one per axis (product | flagged cell offset
// << 32), and a batch's products and flagged sum of the cell offsets taken from them. Worked
// out a few batches ahead, the words are in memory when the vectors load them.
struct LevelWords {
  static constexpr uint32_t kBatches = 4;
  HWY_ALIGN uint64_t word[3][kBatches * HWY_LANES(uint32_t)];
  uint32_t from = 0, to = 0;  // the pixels whose words are held

  HWY_INLINE void put(uint32_t k, uint64_t r, uint64_t g, uint64_t b) {
    word[0][k] = r;
    word[1][k] = g;
    word[2][k] = b;
  }

  // Words from k on repeat the word before k.
  HWY_INLINE void repeat_last(uint32_t k, uint32_t end) {
    for (; k < end; ++k) put(k, word[0][k - 1], word[1][k - 1], word[2][k - 1]);
  }

  HWY_INLINE void split(uint32_t px, VU& pr, VU& pg, VU& pb, VU& flagged) const {
    const DU du;
    const size_t at = px - from;
    VU p[3], o[3];
    for (int a = 0; a < 3; ++a) {
#if HWY_TARGET != HWY_SCALAR
      const hn::Repartition<uint64_t, DU> d64;
      const uint64_t* w = word[a] + at;
      const VU lo = hn::BitCast(du, hn::Load(d64, w)), hi = hn::BitCast(du, hn::Load(d64, w + hn::Lanes(d64)));
      p[a] = hn::ConcatEven(du, hi, lo);
      o[a] = hn::ConcatOdd(du, hi, lo);
#else
      p[a] = hn::Set(du, uint32_t(word[a][at]));
      o[a] = hn::Set(du, uint32_t(word[a][at] >> 32));
#endif
    }
    pr = p[0];
    pg = p[1];
    pb = p[2];
    flagged = hn::Add(hn::Add(o[0], o[1]), o[2]);
  }
};

// The nodes of a grid object and a batch's way through them: the cell and tetrahedron of each
// lane, the four corners and the interpolation.
template <bool Hi>
struct Cells {
  using G = csc1::Grid<Hi>;
  static constexpr uint32_t kNodeBytes = sizeof(typename G::Node);
  const uint8_t* nodes;
  // Node strides along R, G and B in bytes: the second corner lies one stride along the axis
  // moved first, the third all strides but the one of the axis moved last.
  uint32_t stride[3], corner3;
  uint32_t white[3];

  Cells(const G& g, const csc1::Header& h, const uint8_t* block) : nodes(block + h.nodes) {
    for (int a = 0; a < 3; ++a) stride[a] = g.stride[a] * kNodeBytes;
    corner3 = stride[0] + stride[1] + stride[2];
    for (int c = 0; c < 3; ++c) white[c] = h.white[c];
  }

  // A batch's four corners and fractions, from each lane's three products and flagged cell
  // offset; white input is marked.
  struct Fetched {
    Corners k;
    VU f1, f2, f3;
    decltype(hn::FirstN(DU(), 0)) is_white;
  };

  HWY_INLINE Fetched fetch(VU pr, VU pg, VU pb, VU flagged) const {
    const DU du;
    Fetched x;
    x.is_white = hn::ShiftRight<csc1::kOffsetBits>(flagged) == hn::Set(du, 7);
    const VU base = hn::And(flagged, hn::Set(du, (1u << csc1::kOffsetBits) - 1));
    const VU stride_r = hn::Set(du, stride[0]), stride_g = hn::Set(du, stride[1]), stride_b = hn::Set(du, stride[2]);
    // The tetrahedron of each lane: the axis moved first is B when pR < pB and
    // pG < pB, else G when pR < pG, else R; the axis moved last is R when pR < pG and pR < pB,
    // else G when pG < pB, else B.
    const auto r_lt_g = pr < pg, r_lt_b = pr < pb, g_lt_b = pg < pb;
    const VU corner1 = hn::IfThenElse(hn::And(r_lt_b, g_lt_b), stride_b, hn::IfThenElse(r_lt_g, stride_g, stride_r));
    const VU corner2 = hn::Sub(hn::Set(du, corner3), hn::IfThenElse(hn::And(r_lt_g, r_lt_b), stride_r,
                                                                    hn::IfThenElse(g_lt_b, stride_g, stride_b)));
    // The axes moved first, second and third are those of the largest, middle and smallest
    // product, so their fractions follow from the products' order alone.
    const VU hi_p = hn::Max(hn::Max(pr, pg), pb), lo_p = hn::Min(hn::Min(pr, pg), pb);
    const VU mid_p = hn::Xor(hn::Xor(hn::Xor(pr, pg), hn::Xor(pb, hi_p)), lo_p);
    const VU frac = hn::Set(du, 0xFFFF);
    x.f1 = hn::And(hn::ShiftRight<G::kFracShift>(hi_p), frac);
    x.f2 = hn::And(hn::ShiftRight<G::kFracShift>(mid_p), frac);
    x.f3 = hn::And(hn::ShiftRight<G::kFracShift>(lo_p), frac);

    Corners& k = x.k;
    // Lanes that share the first lane's cell and corners share its four nodes.
    const auto as_first = [&](VU v) { return v == hn::Set(du, hn::GetLane(v)); };
    if (hn::AllTrue(du, as_first(base)) && hn::AllTrue(du, hn::And(as_first(corner1), as_first(corner2)))) {
      const uint32_t o0 = hn::GetLane(base) * kNodeBytes;
      broadcast_slot<Hi>(nodes, o0, k.lo[0], k.hi[0]);
      broadcast_slot<Hi>(nodes, o0 + hn::GetLane(corner1), k.lo[1], k.hi[1]);
      broadcast_slot<Hi>(nodes, o0 + hn::GetLane(corner2), k.lo[2], k.hi[2]);
      broadcast_slot<Hi>(nodes, o0 + corner3, k.lo[3], k.hi[3]);
    } else {
      const VU o0 = Hi ? hn::ShiftLeft<1>(base) : base;
      load_slot<Hi>(nodes, o0, k.lo[0], k.hi[0]);
      load_slot<Hi>(nodes, hn::Add(o0, corner1), k.lo[1], k.hi[1]);
      load_slot<Hi>(nodes, hn::Add(o0, corner2), k.lo[2], k.hi[2]);
      load_slot<Hi>(nodes + corner3, o0, k.lo[3], k.hi[3]);
    }
    return x;
  }

  // Output values of a fetched batch. White input takes the white output, whatever the
  // interpolation gives.
  template <bool Out16>
  HWY_INLINE void finish(const Fetched& x, VU& v0, VU& v1, VU& v2) const {
    const DU du;
    const Corners& k = x.k;
    const VU f1 = x.f1, f2 = x.f2, f3 = x.f3;
    const auto is_white = x.is_white;
    VU d1[3], d2[3], d3[3];
    differences<Hi>(k.lo[0], k.hi[0], k.lo[1], k.hi[1], d1);
    differences<Hi>(k.lo[1], k.hi[1], k.lo[2], k.hi[2], d2);
    differences<Hi>(k.lo[2], k.hi[2], k.lo[3], k.hi[3], d3);
    v0 = hn::IfThenElse(is_white, hn::Set(du, white[0]),
                        interpolate<Hi, Out16>(channel<Hi, 0>(k.lo[0], k.hi[0]), d1[0], d2[0], d3[0], f1, f2, f3));
    v1 = hn::IfThenElse(is_white, hn::Set(du, white[1]),
                        interpolate<Hi, Out16>(channel<Hi, 1>(k.lo[0], k.hi[0]), d1[1], d2[1], d3[1], f1, f2, f3));
    v2 = hn::IfThenElse(is_white, hn::Set(du, white[2]),
                        interpolate<Hi, Out16>(channel<Hi, 2>(k.lo[0], k.hi[0]), d1[2], d2[2], d3[2], f1, f2, f3));
  }
};

// The nodes and fractions of the batch at px and, when `two`, of the batch after it, both
// gathered before either is interpolated.
template <bool Hi>
HWY_INLINE void fetch_batches(const Cells<Hi>& cells, const LevelWords& work, uint32_t px, uint32_t lanes, bool two,
                              typename Cells<Hi>::Fetched (&fetched)[2]) {
  VU pr, pg, pb, flagged;
  work.split(px, pr, pg, pb, flagged);
  fetched[0] = cells.fetch(pr, pg, pb, flagged);
  if (two) {
    work.split(px + lanes, pr, pg, pb, flagged);
    fetched[1] = cells.fetch(pr, pg, pb, flagged);
  }
}

template <bool In16, bool Hi, bool Out16>
int grid_line(const void* object, const void* in_v, const uint8_t* mask, uint32_t count, void* out_v) {
  using G = csc1::Grid<Hi>;
  const DU du;
  const DI di;
  const uint32_t lanes = uint32_t(hn::Lanes(du));
  constexpr size_t kMaxLanes = HWY_LANES(uint32_t);

  const csc1::Header h = csc1::load_header(object);
  const uint8_t* block = static_cast<const uint8_t*>(object);
  const G g(h, block);
  const Cells<Hi> cells(g, h, block);

  const hbc::LayoutInfo& lay = csc1::layout_info(h.layout);
  constexpr uint32_t in_w = In16 ? 2 : 1, out_w = Out16 ? 2 : 1;
  const uint32_t in_px = lay.samples * in_w, out_px = lay.samples * out_w;
  const uint32_t ir = lay.r * in_w, ig = lay.g * in_w, ib = lay.b * in_w;
  const uint32_t orr = lay.r * out_w, og = lay.g * out_w, ob = lay.b * out_w;
  const uint8_t* in = static_cast<const uint8_t*>(in_v);
  uint8_t* out = static_cast<uint8_t*>(out_v);

  // 16-bit input: each level's word (product and cell offset, with the flag of a full level).
  constexpr uint32_t full = In16 ? 16383 : 255;
  auto level = [&](int a, uint32_t v) {
    csc1::Level l = g.level(a, v);
    if (v == full) l.offset |= 1u << (csc1::kOffsetBits + a);
    return l.product | (uint64_t(l.offset) << 32);
  };
  // 8-bit input has 256 levels per channel: their cells and products are worked out once
  // per line instead of once per pixel.
  uint64_t table[In16 ? 1 : 3][In16 ? 1 : 256];
  if constexpr (!In16) csc1::level_words(g, table);

  const uint32_t* const white = cells.white;

  // Batches of one input on layouts without padding and without a mask: compared bytewise
  // with the batch before and written from a pattern of the output pixel.
  const bool runs = !mask && lay.samples == 3;
  constexpr uint32_t run_in = 3 * in_w, run_out = 3 * out_w;
  uint8_t pattern[kMaxLanes * run_out];
  uint64_t prev_key = ~uint64_t(0);
  uint32_t prev[3] = {0, 0, 0};

  LevelWords work;
  HWY_ALIGN uint32_t result[3][kMaxLanes];

  auto read = [&](const uint8_t* p, uint32_t& r, uint32_t& gr, uint32_t& b) {
    if constexpr (In16) {
      r = orlw::load_u16le(p + ir) >> 2;
      gr = orlw::load_u16le(p + ig) >> 2;
      b = orlw::load_u16le(p + ib) >> 2;
    } else {
      r = p[ir];
      gr = p[ig];
      b = p[ib];
    }
  };
  auto key_of = [](uint32_t r, uint32_t gr, uint32_t b) { return (uint64_t(r) << 32) | (gr << 16) | b; };

  uint32_t px = 0, n = 0;
  // A converted batch of n pixels written out, and the line moved past it.
  auto emit = [&](const typename Cells<Hi>::Fetched& fetched) CSC1_ALWAYS_INLINE {
    VU v0, v1, v2;
    cells.template finish<Out16>(fetched, v0, v1, v2);
    hn::Store(v0, du, result[0]);
    hn::Store(v1, du, result[1]);
    hn::Store(v2, du, result[2]);

    // 16-bit samples are stored little-endian, as the lanes hold them on such a processor.
    constexpr bool kLanesAsStored = !Out16 || __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    if (kLanesAsStored && runs && n == lanes) {
      // A whole batch on a layout without padding: narrowed and interleaved in the lanes.
      using Sample = std::conditional_t<Out16, uint16_t, uint8_t>;
      const hn::Rebind<Sample, DI> ds;
      const auto s0 = hn::DemoteTo(ds, hn::BitCast(di, v0)), s1 = hn::DemoteTo(ds, hn::BitCast(di, v1));
      const auto s2 = hn::DemoteTo(ds, hn::BitCast(di, v2));
      Sample* dst = reinterpret_cast<Sample*>(out);
      if (lay.r == 0) hn::StoreInterleaved3(s0, s1, s2, ds, dst);
      else hn::StoreInterleaved3(s2, s1, s0, ds, dst);
      out += n * out_px;
    } else {
      for (uint32_t j = 0; j < n; ++j, out += out_px) {
        const bool masked = mask && (mask[(px + j) >> 3] & (0x80u >> ((px + j) & 7)));
        csc1::put_sample(out + orr, masked ? 0 : result[0][j], Out16);
        csc1::put_sample(out + og, masked ? 0 : result[1][j], Out16);
        csc1::put_sample(out + ob, masked ? 0 : result[2][j], Out16);
      }
    }
    {
      uint32_t r, gr, b;
      read(in + (n - 1) * in_px, r, gr, b);
      prev_key = key_of(r, gr, b);
    }
    for (int c = 0; c < 3; ++c) prev[c] = result[c][n - 1];
    px += n;
    in += n * in_px;
  };

  while (px < count) {
    n = std::min(lanes, count - px);

    // (A batch of one pixel is one input as it stands; the next pixel may lie past the line.)
    if (runs && n == lanes &&
        (n == 1 || (in[run_in] == in[0] && std::memcmp(in + run_in, in, (n - 1) * run_in) == 0))) {
      uint32_t r, gr, b;
      read(in, r, gr, b);
      const uint32_t* value = (r & gr & b) == full ? white : key_of(r, gr, b) == prev_key ? prev : nullptr;
      if (value) {
        for (uint32_t k = 0; k < n; ++k) {
          csc1::put_sample(pattern + k * run_out + orr, value[0], Out16);
          csc1::put_sample(pattern + k * run_out + og, value[1], Out16);
          csc1::put_sample(pattern + k * run_out + ob, value[2], Out16);
        }
        do {
          std::memcpy(out, pattern, n * run_out);
          px += n;
          in += n * run_in;
          out += n * run_out;
        } while (count - px >= n && std::memcmp(in, in - n * run_in, n * run_in) == 0);
        continue;
      }
    }

    // The level words of this batch and the next few; lanes past the end of the line repeat
    // its last pixel.
    if (px + lanes > work.to) {
      const uint32_t ahead = LevelWords::kBatches * lanes, real = std::min(ahead, count - px);
      const uint8_t* p = in;
      for (uint32_t k = 0; k < real; ++k, p += in_px) {
        uint32_t r, gr, b;
        read(p, r, gr, b);
        if constexpr (In16) {
          work.put(k, level(0, r), level(1, gr), level(2, b));
        } else {
          work.put(k, table[0][r], table[1][gr], table[2][b]);
        }
      }
      work.repeat_last(real, ahead);
      work.from = px;
      work.to = px + ahead;
    }
    // A second batch goes along when it cannot be one input: the nodes of both are gathered
    // before either is interpolated, so that the loads of the second overlap the arithmetic of
    // the first.
    const bool two = lanes > 1 && n == lanes && px + 2 * lanes <= std::min(count, work.to) &&
                     (!runs || std::memcmp(in + lanes * in_px, in + (lanes + 1) * in_px, in_px) != 0);
    typename Cells<Hi>::Fetched fetched[2];
    fetch_batches(cells, work, px, lanes, two, fetched);
    emit(fetched[0]);
    if (two) emit(fetched[1]);
  }
  return 1;
}

// 8-bit planes in and out, with the level words worked out beforehand: the same arithmetic and
// shortcuts as grid_line, one vector of pixels read from and written to each plane.
template <bool Hi>
int grid_planes(const void* object, const uint64_t (*table)[256], const uint8_t* const* in, uint32_t count,
                uint8_t* const* out) {
  using G = csc1::Grid<Hi>;
  const DU du;
  const DI di;
  const hn::Rebind<uint8_t, DU> d8;
  const hn::Rebind<uint8_t, DI> ds;
  const uint32_t lanes = uint32_t(hn::Lanes(du));
  constexpr size_t kMaxLanes = HWY_LANES(uint32_t);

  const csc1::Header h = csc1::load_header(object);
  const uint8_t* block = static_cast<const uint8_t*>(object);
  const Cells<Hi> cells(G(h, block), h, block);
  const uint8_t* const ir = in[0];
  const uint8_t* const ig = in[1];
  const uint8_t* const ib = in[2];

  uint32_t prev_key = ~uint32_t(0);  // no pixel has this key
  uint8_t prev[3] = {0, 0, 0};
  LevelWords work;
  HWY_ALIGN uint32_t result[3][kMaxLanes];

  uint32_t px = 0, n = 0;
  // A converted batch of n pixels written out, and the chunk moved past it.
  auto emit = [&](const typename Cells<Hi>::Fetched& fetched) CSC1_ALWAYS_INLINE {
    VU v0, v1, v2;
    cells.template finish<false>(fetched, v0, v1, v2);
    if (n == lanes) {
      hn::StoreU(hn::DemoteTo(ds, hn::BitCast(di, v0)), ds, out[0] + px);
      hn::StoreU(hn::DemoteTo(ds, hn::BitCast(di, v1)), ds, out[1] + px);
      hn::StoreU(hn::DemoteTo(ds, hn::BitCast(di, v2)), ds, out[2] + px);
    }
    hn::Store(v0, du, result[0]);
    hn::Store(v1, du, result[1]);
    hn::Store(v2, du, result[2]);
    if (n < lanes)
      for (int c = 0; c < 3; ++c)
        for (uint32_t j = 0; j < n; ++j) out[c][px + j] = uint8_t(result[c][j]);
    const uint32_t last = px + n - 1;
    prev_key = ir[last] | uint32_t(ig[last]) << 8 | uint32_t(ib[last]) << 16;
    for (int c = 0; c < 3; ++c) prev[c] = uint8_t(result[c][n - 1]);
    px += n;
  };

  while (px < count) {
    n = std::min(lanes, count - px);
    if (n == lanes) {
      // A batch of one input: white, or the input of the last pixel before.
      const VU r = hn::PromoteTo(du, hn::LoadU(d8, ir + px)), g = hn::PromoteTo(du, hn::LoadU(d8, ig + px));
      const VU b = hn::PromoteTo(du, hn::LoadU(d8, ib + px));
      const uint32_t r0 = ir[px], g0 = ig[px], b0 = ib[px];
      const auto same = hn::And(hn::And(r == hn::Set(du, r0), g == hn::Set(du, g0)), b == hn::Set(du, b0));
      const uint32_t key = r0 | g0 << 8 | b0 << 16;
      if (hn::AllTrue(du, same) && ((r0 & g0 & b0) == 255 || key == prev_key)) {
        const bool white = (r0 & g0 & b0) == 255;
        for (int c = 0; c < 3; ++c) hn::StoreU(hn::Set(d8, uint8_t(white ? cells.white[c] : prev[c])), d8, out[c] + px);
        px += n;
        continue;
      }
    }

    // Each lane's three products and cell offset; lanes past the end of the chunk repeat its
    // last pixel.
    if (px + lanes > work.to) {
      const uint32_t ahead = LevelWords::kBatches * lanes, real = std::min(ahead, count - px);
      for (uint32_t k = 0; k < real; ++k) work.put(k, table[0][ir[px + k]], table[1][ig[px + k]], table[2][ib[px + k]]);
      work.repeat_last(real, ahead);
      work.from = px;
      work.to = px + ahead;
    }
    // A second batch goes along as in grid_line, when it cannot be one input.
    const bool two = lanes > 1 && n == lanes && px + 2 * lanes <= std::min(count, work.to) &&
                     (ir[px + lanes] != ir[px + lanes + 1] || ig[px + lanes] != ig[px + lanes + 1] ||
                      ib[px + lanes] != ib[px + lanes + 1]);
    typename Cells<Hi>::Fetched fetched[2];
    fetch_batches(cells, work, px, lanes, two, fetched);
    emit(fetched[0]);
    if (two) emit(fetched[1]);
  }
  return 1;
}

int line_8_8(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return grid_line<false, false, false>(o, in, m, n, out);
}
int line_8_8_hi(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return grid_line<false, true, false>(o, in, m, n, out);
}
int line_8_16(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return grid_line<false, true, true>(o, in, m, n, out);
}
int line_16_16(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return grid_line<true, true, true>(o, in, m, n, out);
}
int line_16_8(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return grid_line<true, true, false>(o, in, m, n, out);
}
int planes_8(const void* o, const uint64_t (*t)[256], const uint8_t* const* in, uint32_t n, uint8_t* const* out) {
  return grid_planes<false>(o, t, in, n, out);
}
int planes_8_hi(const void* o, const uint64_t (*t)[256], const uint8_t* const* in, uint32_t n, uint8_t* const* out) {
  return grid_planes<true>(o, t, in, n, out);
}

}  // namespace HWY_NAMESPACE
}  // namespace csc1_batch
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace csc1_batch {
HWY_EXPORT(line_8_8);
HWY_EXPORT(line_8_8_hi);
HWY_EXPORT(line_8_16);
HWY_EXPORT(line_16_16);
HWY_EXPORT(line_16_8);
HWY_EXPORT(planes_8);
HWY_EXPORT(planes_8_hi);
}  // namespace csc1_batch

int csc1_batch_line_8_8(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return HWY_DYNAMIC_DISPATCH(csc1_batch::line_8_8)(o, in, m, n, out);
}
int csc1_batch_line_8_8_hi(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return HWY_DYNAMIC_DISPATCH(csc1_batch::line_8_8_hi)(o, in, m, n, out);
}
int csc1_batch_line_8_16(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return HWY_DYNAMIC_DISPATCH(csc1_batch::line_8_16)(o, in, m, n, out);
}
int csc1_batch_line_16_16(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return HWY_DYNAMIC_DISPATCH(csc1_batch::line_16_16)(o, in, m, n, out);
}
int csc1_batch_line_16_8(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return HWY_DYNAMIC_DISPATCH(csc1_batch::line_16_8)(o, in, m, n, out);
}
int csc1_batch_planes_8(const void* o, const uint64_t (*t)[256], const uint8_t* const* in, uint32_t n,
                        uint8_t* const* out) {
  return HWY_DYNAMIC_DISPATCH(csc1_batch::planes_8)(o, t, in, n, out);
}
int csc1_batch_planes_8_hi(const void* o, const uint64_t (*t)[256], const uint8_t* const* in, uint32_t n,
                           uint8_t* const* out) {
  return HWY_DYNAMIC_DISPATCH(csc1_batch::planes_8_hi)(o, t, in, n, out);
}
#endif  // HWY_ONCE
