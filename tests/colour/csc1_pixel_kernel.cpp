// The per-pixel csc1 grid kernel: cell lookup, tetrahedron and interpolation one pixel at a
// time, with the white, same-input and same-cell-and-tetrahedron shortcuts. The product runs the
// batch kernel (colour/csc1_batch.cpp); this one, written apart from it with the three output
// channels in the lanes of one 32-bit integer vector, is what the tests and the csc1 bench hold
// it to, beside the cache-free reference of csc1_reference.h.
#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "colour/csc1_grid.h"
#include "colour/csc1_object.h"
#include "colour/hbc_common.h"
#include "common/byte_reader.h"
#include "csc1_pixel_kernel.h"

namespace {

using csc1::Grid;
using csc1::Level;
using csc1::put_sample;
using Lanes = int32_t __attribute__((vector_size(16)));  // R, G, B, unused
using ULanes = uint32_t __attribute__((vector_size(16)));
using Slot8 = uint8_t __attribute__((vector_size(4)));    // node slot of an 8-bit grid
using Slot14 = uint16_t __attribute__((vector_size(8)));  // node slot of a 14-bit grid

// Corner 0 and the three edge differences of the current tetrahedron, and the interpolation
// over them: result = c0 + ((d1 * f1 + d2 * f2 + d3 * f3) >> shift), differences read as
// signed 16-bit, the sum modulo 2^32, per channel.
template <bool Hi>
class Tetra {
 public:
  using Node = std::conditional_t<Hi, uint16_t, uint8_t>;
  static constexpr int kShift = Hi ? 10 : 7;

#if defined(__SSE2__)
  void fetch(const Node* n0, const Node* n1, const Node* n2, const Node* n3) {
    const __m128i c0 = slot(n0), c1 = slot(n1), c2 = slot(n2), c3 = slot(n3);
    const __m128i zero = _mm_setzero_si128();
    c0_ = _mm_unpacklo_epi16(c0, zero);
    d12_ = _mm_unpacklo_epi16(_mm_sub_epi16(c1, c0), _mm_sub_epi16(c2, c1));
    d3_ = _mm_unpacklo_epi16(_mm_sub_epi16(c3, c2), zero);
  }
  Lanes interpolate(uint32_t f1, uint32_t f2, uint32_t f3) const {
    __m128i sum;
    if ((f1 | f2 | f3) < 0x8000) {
      // Pairs of 16-bit products summed in 32 bits: exact while the fractions fit 15 bits.
      sum = _mm_add_epi32(_mm_madd_epi16(d12_, _mm_set1_epi32(int32_t(f1 | (f2 << 16)))),
                          _mm_madd_epi16(d3_, _mm_set1_epi32(int32_t(f3))));
    } else {
      const ULanes d1 = ULanes(_mm_srai_epi32(_mm_slli_epi32(d12_, 16), 16));
      const ULanes d2 = ULanes(_mm_srai_epi32(d12_, 16));
      const ULanes d3 = ULanes(_mm_srai_epi32(_mm_slli_epi32(d3_, 16), 16));
      sum = __m128i(d1 * f1 + d2 * f2 + d3 * f3);
    }
    return (Lanes(c0_) + (Lanes(sum) >> kShift)) & 0xFFFF;
  }

 private:
  static __m128i slot(const Node* p) {
    if constexpr (Hi) {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    } else {
      uint32_t w;
      std::memcpy(&w, p, sizeof w);
      return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(w)), _mm_setzero_si128());
    }
  }
  __m128i c0_ = _mm_setzero_si128(), d12_ = c0_, d3_ = c0_;
#else
  void fetch(const Node* n0, const Node* n1, const Node* n2, const Node* n3) {
    c0_ = slot(n0);
    const Lanes c1 = slot(n1), c2 = slot(n2), c3 = slot(n3);
    d1_ = signed16(c1 - c0_);
    d2_ = signed16(c2 - c1);
    d3_ = signed16(c3 - c2);
  }
  Lanes interpolate(uint32_t f1, uint32_t f2, uint32_t f3) const {
    const ULanes sum = ULanes(d1_) * f1 + ULanes(d2_) * f2 + ULanes(d3_) * f3;
    return (c0_ + (Lanes(sum) >> kShift)) & 0xFFFF;
  }

 private:
  using Slot = std::conditional_t<Hi, Slot14, Slot8>;
  static Lanes slot(const Node* p) {
    Slot s;
    std::memcpy(&s, p, sizeof s);
    return __builtin_convertvector(s, Lanes);
  }
  static Lanes signed16(Lanes v) { return (v << 16) >> 16; }
  Lanes c0_ = {0, 0, 0, 0}, d1_ = c0_, d2_ = c0_, d3_ = c0_;
#endif
};

template <bool In16, bool Hi, bool Out16>
int grid_line(const void* object, const void* in_v, const uint8_t* mask, uint32_t count, void* out_v) {
  using G = Grid<Hi>;
  const csc1::Header h = csc1::load_header(object);
  const G g(h, static_cast<const uint8_t*>(object));

  const hbc::LayoutInfo& lay = csc1::layout_info(h.layout);
  constexpr uint32_t in_w = In16 ? 2 : 1, out_w = Out16 ? 2 : 1;
  const uint32_t in_px = lay.samples * in_w, out_px = lay.samples * out_w;
  const uint32_t ir = lay.r * in_w, ig = lay.g * in_w, ib = lay.b * in_w;
  const uint32_t orr = lay.r * out_w, og = lay.g * out_w, ob = lay.b * out_w;
  const uint8_t* in = static_cast<const uint8_t*>(in_v);
  uint8_t* out = static_cast<uint8_t*>(out_v);

  // 8-bit input has 256 levels per channel: their cells and products are worked out once
  // per line instead of once per pixel.
  Level table[In16 ? 1 : 3][In16 ? 1 : 256];
  if constexpr (!In16) {
    for (int a = 0; a < 3; ++a)
      for (uint32_t x = 0; x < 256; ++x) table[a][x] = g.level(a, Hi ? hbc::w8_to_14(x) : x);
  }

  // Runs of one input (paper white, flat fills) on layouts without padding: once a pixel has
  // repeated its predecessor, the following pixels are compared and written four at a time.
  const bool runs = !mask && lay.samples == 3;
  constexpr uint32_t run_in = 3 * in_w, run_out = 3 * out_w;
  auto repeat_run = [&](uint32_t& px, const uint8_t*& in, uint8_t*& out) {
    if (count - px < 5 || std::memcmp(in + run_in, in, run_in) != 0) return;
    uint8_t in4[4 * run_in], out4[4 * run_out];
    for (int k = 0; k < 4; ++k) {
      std::memcpy(in4 + k * run_in, in, run_in);
      std::memcpy(out4 + k * run_out, out, run_out);
    }
    while (count - px >= 5 && std::memcmp(in + run_in, in4, sizeof in4) == 0) {
      std::memcpy(out + run_out, out4, sizeof out4);
      px += 4;
      in += 4 * run_in;
      out += 4 * run_out;
    }
  };

  const uint32_t corner3 = g.stride[0] + g.stride[1] + g.stride[2];
  uint64_t prev_in = ~uint64_t(0);
  uint32_t prev_cell = ~uint32_t(0);
  Tetra<Hi> tetrahedron;
  uint32_t result[3] = {0, 0, 0};

  for (uint32_t px = 0; px < count; ++px, in += in_px, out += out_px) {
    uint32_t r, gr, b;
    if constexpr (In16) {
      r = orlw::load_u16le(in + ir) >> 2;
      gr = orlw::load_u16le(in + ig) >> 2;
      b = orlw::load_u16le(in + ib) >> 2;
    } else {
      r = in[ir];
      gr = in[ig];
      b = in[ib];
    }
    if (mask && (mask[px >> 3] & (0x80u >> (px & 7)))) {
      put_sample(out + orr, 0, Out16);
      put_sample(out + og, 0, Out16);
      put_sample(out + ob, 0, Out16);
      continue;
    }
    constexpr uint32_t full = In16 ? 16383 : 255;
    if ((r & gr & b) == full) {
      put_sample(out + orr, h.white[0], Out16);
      put_sample(out + og, h.white[1], Out16);
      put_sample(out + ob, h.white[2], Out16);
      if (runs) repeat_run(px, in, out);
      continue;
    }
    const uint64_t key = (uint64_t(r) << 32) | (gr << 16) | b;
    if (key == prev_in) {
      put_sample(out + orr, result[0], Out16);
      put_sample(out + og, result[1], Out16);
      put_sample(out + ob, result[2], Out16);
      if (runs) repeat_run(px, in, out);
      continue;
    }
    prev_in = key;
    Level lr, lg, lb;
    if constexpr (In16) {
      lr = g.level(0, r);
      lg = g.level(1, gr);
      lb = g.level(2, b);
    } else {
      lr = table[0][r];
      lg = table[1][gr];
      lb = table[2][b];
    }
    const uint32_t pr = lr.product, pg = lg.product, pb = lb.product;
    const uint32_t tetra = (uint32_t(pr < pg) << 2) | (uint32_t(pr < pb) << 1) | uint32_t(pg < pb);
    const uint32_t base = lr.offset + lg.offset + lb.offset;
    const uint32_t cell = (base << 3) | tetra;
    if (cell != prev_cell) {
      prev_cell = cell;
      const typename G::Node* n0 = g.nodes + base;
      tetrahedron.fetch(n0, n0 + g.corner1[tetra], n0 + g.corner2[tetra], n0 + corner3);
    }
    // The axes moved first, second and third are those of the largest, middle and
    // smallest product, so their fractions follow from the products' order alone.
    const uint32_t hi_p = std::max({pr, pg, pb}), lo_p = std::min({pr, pg, pb});
    const uint32_t mid_p = pr ^ pg ^ pb ^ hi_p ^ lo_p;
    Lanes v = tetrahedron.interpolate((hi_p >> G::kFracShift) & 0xFFFF, (mid_p >> G::kFracShift) & 0xFFFF,
                                      (lo_p >> G::kFracShift) & 0xFFFF);
    if constexpr (!Hi) v &= 0xFF;
    else if constexpr (Out16) v = ((v << 2) | (v >> 12)) & 0xFFFF;
    else v = (v >> 6) & 0xFF;
    result[0] = uint32_t(v[0]);
    result[1] = uint32_t(v[1]);
    result[2] = uint32_t(v[2]);
    put_sample(out + orr, result[0], Out16);
    put_sample(out + og, result[1], Out16);
    put_sample(out + ob, result[2], Out16);
  }
  return 1;
}

}  // namespace

csc1::LineFn csc1_pixel_kernel(const csc1::Header& h) {
  if (h.kind != csc1::kGrid) return csc1_select_kernels(h);
  const bool in16 = h.flags & hbc::kFlagIn16, out16 = h.flags & hbc::kFlagOut16;
  const bool hi = h.flags & hbc::kFlagHighPrec;
  if (in16) return out16 ? grid_line<true, true, true> : grid_line<true, true, false>;
  if (out16) return grid_line<false, true, true>;
  return hi ? grid_line<false, true, false> : grid_line<false, false, false>;
}
