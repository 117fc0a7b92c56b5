// A literal reading of the csc1 conversion arithmetic, pixel by pixel and without caches:
// the reference the line transforms must match bit for bit.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "tools/tablegen/table_writer.h"

// Reads a tablegen csc1 table into plain grid values and, through pixel(), converts one pixel the
// long way so the line transforms can be compared with it exactly. The constructor fixes the
// precision from the flags, reduces the axis points to the grid scale and turns each stored node
// into a grid value. pixel() scales the input, sends white straight to the last node, finds each
// channel's cell by counting axis points, derives a truncated step and a fraction, picks one of
// six tetrahedra from the order of the three products and sums signed 16-bit corner differences
// times fractions, wrapped to 32 bits. random_table builds the random grids these checks run on.
struct Csc1Reference {
  bool hi = false;
  unsigned n = 0;
  std::array<std::vector<uint32_t>, 3> axis;
  std::vector<std::array<uint32_t, 3>> nodes;

  // Grid values of a table's stored nodes and axes (codings 0..3, and 7 with in-range values).
  Csc1Reference(const tablegen::Csc1Table& t, uint32_t flags) {
    // Bit 2 or either of bits 0 and 1 selects the 14-bit grid: flags 0 stay 8-bit, flags 1, 2, 3
    // and 4 are all high precision.
    hi = (flags & 7) > 3 || (flags & 3) != 0;
    n = t.grid;
    // Axis points are 16-bit; the grid keeps 14 bits (>> 2) or 8 bits (>> 8), so 0x8000 becomes
    // 8192 or 128.
    for (int a = 0; a < 3; ++a)
      for (uint16_t p : t.axes[a]) axis[a].push_back(hi ? p >> 2 : p >> 8);
    for (const auto& node : t.nodes) {
      std::array<uint32_t, 3> v;
      for (int c = 0; c < 3; ++c) v[c] = grid_value(t.coding, node[c]);
      nodes.push_back(v);
    }
  }

  // The shifts read codings 0, 1 and 2 as 16, 12 and 10 stored bits and any other as 8. At 14
  // bits, narrower values are widened by repeating their top bits: coding 3, value 255 gives (255
  // << 6) | (255 >> 2) = 16383.
  uint32_t grid_value(uint8_t coding, uint32_t v) const {
    if (!hi) {
      switch (coding) {
        case 0: return v >> 8;
        case 1: return v >> 4;
        case 2: return v >> 2;
        default: return v;
      }
    }
    switch (coding) {
      case 0: return v >> 2;
      case 1: return (v << 2) | (v >> 10);
      case 2: return (v << 4) | (v >> 6);
      default: return (v << 6) | (v >> 2);
    }
  }

  // 14-bit to 16-bit repeats the top two bits (16383 -> 65535); to 8 bits it keeps the top eight
  // (16383 -> 255).
  uint32_t out_value(uint32_t v, bool out16) const {
    if (!hi) return v & 0xFF;
    return out16 ? ((v << 2) | (v >> 12)) & 0xFFFF : (v >> 6) & 0xFF;
  }

  // One pixel: samples in the input width, result in the output width.
  std::array<uint32_t, 3> pixel(const std::array<uint32_t, 3>& in, bool in16, bool out16) const {
    const uint32_t full = hi ? 16383 : 255;
    uint32_t v[3];
    // 16-bit input loses two bits; 8-bit input on a 14-bit grid is widened the same way as the
    // nodes, so 255 becomes 16383.
    for (int c = 0; c < 3; ++c) v[c] = in16 ? in[c] >> 2 : hi ? (in[c] << 6) | (in[c] >> 2) : in[c];
    if (v[0] == full && v[1] == full && v[2] == full) {
      const auto& w = nodes.back();
      return {out_value(w[0], out16), out_value(w[1], out16), out_value(w[2], out16)};
    }
    // The step is the truncated quotient of the numerator by the cell width: a gap of 17 gives
    // 3855, so 17 * 3855 = 65535 and a fraction of 65535 >> 9 = 127, one short of a full cell.
    const double numerator = hi ? 4194304.0 : 65536.0;
    const unsigned sf = hi ? 12 : 9, si = hi ? 10 : 7;
    unsigned cell[3];
    uint32_t p[3], f[3];
    for (int c = 0; c < 3; ++c) {
      if (v[c] < axis[c][0]) v[c] = axis[c][0];  // below the first point: taken as the first point
      cell[c] = 0;
      // Only interior points are counted, so the cell stays within 0..n-2 and an input above the
      // last point stays in the last cell with a product beyond full scale.
      for (unsigned m = 1; m + 1 < n; ++m)
        if (axis[c][m] <= v[c]) ++cell[c];
      const uint32_t step = uint32_t(int32_t(numerator / double(axis[c][cell[c] + 1] - axis[c][cell[c]])));
      p[c] = (v[c] - axis[c][cell[c]]) * step;
      f[c] = (p[c] >> sf) & 0xFFFF;
    }
    auto node = [&](unsigned di, unsigned dj, unsigned dk) {
      return nodes[((cell[0] + di) * n + cell[1] + dj) * n + cell[2] + dk];
    };
    const auto c0 = node(0, 0, 0), c3 = node(1, 1, 1);
    std::array<uint32_t, 3> c1, c2;
    enum { XYZ, XZY, ZXY, YXZ, YZX, ZYX } tetra;
    // The tetrahedron follows the order of the products; equal products count as not less, so p[0]
    // == p[1] picks an X-first case.
    if (p[0] < p[1]) tetra = p[0] < p[2] ? (p[1] < p[2] ? ZYX : YZX) : YXZ;
    else tetra = p[1] < p[2] ? (p[0] < p[2] ? ZXY : XZY) : XYZ;
    switch (tetra) {
      case XYZ:
        c1 = node(1, 0, 0);
        c2 = node(1, 1, 0);
        break;
      case XZY:
        c1 = node(1, 0, 0);
        c2 = node(1, 0, 1);
        break;
      case ZXY:
        c1 = node(0, 0, 1);
        c2 = node(1, 0, 1);
        break;
      case YXZ:
        c1 = node(0, 1, 0);
        c2 = node(1, 1, 0);
        break;
      case YZX:
        c1 = node(0, 1, 0);
        c2 = node(0, 1, 1);
        break;
      case ZYX:
        c1 = node(0, 0, 1);
        c2 = node(0, 1, 1);
        break;
    }
    std::array<uint32_t, 3> out;
    for (int ch = 0; ch < 3; ++ch) {
      // Differences are taken modulo 2^16 and read as signed, so a drop from 10 to 250 is -240.
      auto diff = [&](const std::array<uint32_t, 3>& a, const std::array<uint32_t, 3>& b) {
        return int32_t(int16_t(uint16_t(a[ch] - b[ch])));
      };
      int32_t dr, dg, db;
      switch (tetra) {
        case XYZ:
          dr = diff(c1, c0);
          dg = diff(c2, c1);
          db = diff(c3, c2);
          break;
        case XZY:
          dr = diff(c1, c0);
          dg = diff(c3, c2);
          db = diff(c2, c1);
          break;
        case ZXY:
          dr = diff(c2, c1);
          dg = diff(c3, c2);
          db = diff(c1, c0);
          break;
        case YXZ:
          dr = diff(c2, c1);
          dg = diff(c1, c0);
          db = diff(c3, c2);
          break;
        case YZX:
          dr = diff(c3, c2);
          dg = diff(c1, c0);
          db = diff(c2, c1);
          break;
        default:
          dr = diff(c3, c2);
          dg = diff(c2, c1);
          db = diff(c1, c0);
          break;
      }
      // The 64-bit sum is cut to its low 32 bits before the arithmetic shift, reproducing the
      // kernels' wrap when fractions reach 15 bits and more.
      const int64_t sum = int64_t(dr) * f[0] + int64_t(dg) * f[1] + int64_t(db) * f[2];
      const int32_t sum32 = int32_t(uint32_t(uint64_t(sum)));
      out[ch] = out_value((c0[ch] + uint32_t(sum32 >> si)) & 0xFFFF, out16);
    }
    return out;
  }
};

// A grid of random nodes and uneven axes; with full_axes false the axes end below full scale,
// so that inputs above the last point occur.
inline tablegen::Csc1Table random_table(unsigned n, uint8_t coding, std::mt19937& rng, bool full_axes) {
  // Nodes become random values of the coding's width and interior axis points move by up to 400
  // either way. With short axes the last point drops by between one and two quarters of an even
  // gap: for n = 17, a quarter is 65535 / 16 / 4 = 1023.
  tablegen::Csc1Table t = tablegen::csc1_identity(n, coding);
  const uint32_t max = (1u << tablegen::csc1_value_bits(coding)) - 1;
  for (auto& node : t.nodes)
    for (auto& v : node) v = uint16_t(rng() % (max + 1));
  for (auto& a : t.axes) {
    for (unsigned k = 1; k + 1 < n; ++k) a[k] = uint16_t(std::clamp<int>(a[k] + int(rng() % 801) - 400, 0, 65535));
    if (!full_axes) {  // inputs above the last point
      const uint32_t quarter = 65535 / (n - 1) / 4;
      a.back() = uint16_t(a.back() - quarter - rng() % quarter);
    }
  }
  return t;
}
