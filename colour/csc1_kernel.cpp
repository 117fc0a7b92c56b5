// Per-pixel kernel of the csc1 grid transforms: cell lookup, tetrahedron, interpolation, and
// the white, same-input and same-cell-and-tetrahedron shortcuts. Integers and tables only.
#include <algorithm>
#include <type_traits>

#include "colour/csc1_object.h"
#include "colour/hbc_common.h"
#include "common/byte_reader.h"

namespace {

// A level's place in the grid: its product (offset within the cell times the reciprocal step,
// modulo 2^32) and the node offset of its cell along the axis.
struct Level {
  uint32_t product;
  uint32_t offset;
};

template <bool Hi>
struct Grid {
  using Node = std::conditional_t<Hi, uint16_t, uint8_t>;
  static constexpr unsigned kFracShift = Hi ? 12 : 9;
  static constexpr unsigned kSumShift = Hi ? 10 : 7;
  static constexpr uint32_t kFull = Hi ? 16383 : 255;

  const Node* axis[3];
  const uint8_t* index[3];
  const int32_t* step[3];
  const Node* nodes;
  uint32_t stride[3];  // node offsets of one step along R, G, B
  uint32_t corner1[8], corner2[8];

  Grid(const csc1::Header& h, const uint8_t* block) {
    const uint32_t n = h.grid;
    stride[0] = 4 * n * n;
    stride[1] = 4 * n;
    stride[2] = 4;
    for (int a = 0; a < 3; ++a) {
      axis[a] = reinterpret_cast<const Node*>(block + h.axis[a]);
      index[a] = block + h.index[a];
      step[a] = reinterpret_cast<const int32_t*>(block + h.step[a]);
    }
    nodes = reinterpret_cast<const Node*>(block + h.nodes);
    // Tetrahedron code (pR < pG, pR < pB, pG < pB) to the axes moved first and second:
    // XYZ, XZY, XYZ, ZXY, YXZ, YXZ, YZX, ZYX (codes 2 and 5 cannot occur).
    static constexpr uint8_t first[8] = {0, 0, 0, 2, 1, 1, 1, 2};
    static constexpr uint8_t second[8] = {1, 2, 1, 0, 0, 0, 2, 1};
    for (int t = 0; t < 8; ++t) {
      corner1[t] = stride[first[t]];
      corner2[t] = stride[first[t]] + stride[second[t]];
    }
  }

  // An input below the axis's first point is taken as that point.
  Level level(int a, uint32_t v) const {
    v = std::max<uint32_t>(v, axis[a][0]);
    const uint32_t i = index[a][v];
    return {(v - axis[a][i]) * uint32_t(step[a][i]), i * stride[a]};
  }
};

inline void put_sample(uint8_t* p, uint32_t v, bool wide) {
  if (wide) orlw::store_u16le(p, uint16_t(v));
  else *p = uint8_t(v);
}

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

  const uint32_t corner3 = g.stride[0] + g.stride[1] + g.stride[2];
  uint64_t prev_in = ~uint64_t(0);
  uint32_t prev_cell = ~uint32_t(0);
  uint32_t c0[3] = {0, 0, 0};
  int32_t d1[3] = {0, 0, 0}, d2[3] = {0, 0, 0}, d3[3] = {0, 0, 0};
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
      continue;
    }
    const uint64_t key = (uint64_t(r) << 32) | (gr << 16) | b;
    if (key != prev_in) {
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
        const typename G::Node* n1 = n0 + g.corner1[tetra];
        const typename G::Node* n2 = n0 + g.corner2[tetra];
        const typename G::Node* n3 = n0 + corner3;
        for (int c = 0; c < 3; ++c) {
          c0[c] = n0[c];
          d1[c] = int16_t(uint16_t(n1[c] - n0[c]));
          d2[c] = int16_t(uint16_t(n2[c] - n1[c]));
          d3[c] = int16_t(uint16_t(n3[c] - n2[c]));
        }
      }
      // The axes moved first, second and third are those of the largest, middle and
      // smallest product, so their fractions follow from the products' order alone.
      const uint32_t hi_p = std::max({pr, pg, pb}), lo_p = std::min({pr, pg, pb});
      const uint32_t mid_p = pr ^ pg ^ pb ^ hi_p ^ lo_p;
      const uint32_t fa = (hi_p >> G::kFracShift) & 0xFFFF;
      const uint32_t fb = (mid_p >> G::kFracShift) & 0xFFFF;
      const uint32_t fc = (lo_p >> G::kFracShift) & 0xFFFF;
      for (int c = 0; c < 3; ++c) {
        const uint32_t sum = uint32_t(d1[c]) * fa + uint32_t(d2[c]) * fb + uint32_t(d3[c]) * fc;
        const uint32_t v = (c0[c] + uint32_t(int32_t(sum) >> G::kSumShift)) & 0xFFFF;
        if constexpr (!Hi) result[c] = v & 0xFF;
        else if constexpr (Out16) result[c] = hbc::w14_to_16(v) & 0xFFFF;
        else result[c] = hbc::w14_to_8(v) & 0xFF;
      }
    }
    put_sample(out + orr, result[0], Out16);
    put_sample(out + og, result[1], Out16);
    put_sample(out + ob, result[2], Out16);
  }
  return 1;
}

}  // namespace

int csc1_xform_line_8_8(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return grid_line<false, false, false>(o, in, m, n, out);
}
int csc1_xform_line_8_8_hi(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return grid_line<false, true, false>(o, in, m, n, out);
}
int csc1_xform_line_8_16(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return grid_line<false, true, true>(o, in, m, n, out);
}
int csc1_xform_line_16_16(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return grid_line<true, true, true>(o, in, m, n, out);
}
int csc1_xform_line_16_8(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return grid_line<true, true, false>(o, in, m, n, out);
}
