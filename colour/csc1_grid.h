// Cell lookup of the csc1 grid transforms, shared by the batch kernel and the tests' per-pixel
// one: the object's tables seen through typed pointers, and a level's cell and product along one
// axis.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "colour/csc1_object.h"
#include "colour/hbc_common.h"
#include "common/byte_reader.h"

namespace csc1 {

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

// Node offsets stay below 2^29. A full level carries a flag above them, one bit per axis, so
// that the sum of a pixel's three offsets tells white input by its top three bits.
inline constexpr uint32_t kOffsetBits = 29;

// The 256 levels of 8-bit input along each axis, each as one word (product | flagged offset
// << 32): worked out once per line or page instead of once per pixel.
template <bool Hi>
void level_words(const Grid<Hi>& g, uint64_t (*table)[256]) {
  for (int a = 0; a < 3; ++a)
    for (uint32_t x = 0; x < 256; ++x) {
      Level l = g.level(a, Hi ? hbc::w8_to_14(x) : x);
      if (x == 255) l.offset |= 1u << (kOffsetBits + a);
      table[a][x] = l.product | (uint64_t(l.offset) << 32);
    }
}

// One output sample, 8 or 16 bits wide.
inline void put_sample(uint8_t* p, uint32_t v, bool wide) {
  if (wide) orlw::store_u16le(p, uint16_t(v));
  else *p = uint8_t(v);
}

}  // namespace csc1
