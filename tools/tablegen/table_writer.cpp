/*
 * Builds the byte images of colour-table records and of the container that holds them. csc1 tables
 * are filled by calling a node function on a uniform grid and scaling each result with scale_unit.
 * write_csc1 then emits a header, the axes and the nodes, either fixed-width, bit-packed or
 * delta-coded. csc2 planes are always delta-coded through BitWriter, with the prefix code chosen
 * by the coding. write_container writes a 40-byte header and one 40-byte directory entry per
 * table, each carrying a running offset, then appends the tables in the same order.
 */
#include "tools/tablegen/table_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/byte_writer.h"

namespace tablegen {
namespace {

// Most-significant-bit-first bit stream.
class BitWriter {
 public:
  // Emits the low `bits` bits of value, highest first; put(5, 3) appends 1, 0, 1. Higher bits of
  // value are ignored.
  void put(uint32_t value, unsigned bits) {
    for (unsigned b = bits; b-- > 0;) {
      cur_ = uint8_t((cur_ << 1) | ((value >> b) & 1u));
      // A byte goes to out_ only once all 8 of its bits are in, so a partial byte lives in cur_
      // until finish.
      if (++used_ == 8) flush();
    }
  }
  // Completes the last byte with zero bits and hands the bytes over.
  Bytes finish() {
    while (used_ != 0) put(0, 1);
    // finish is the last call on a writer, since it moves out_ away.
    return std::move(out_);
  }

 private:
  void flush() {
    out_.push_back(cur_);
    cur_ = 0;
    used_ = 0;
  }
  Bytes out_;
  uint8_t cur_ = 0;
  unsigned used_ = 0;
};

// Clamps x to 0..1, scales it to the largest code of the width and rounds half up; with 10 bits,
// 0.5 gives trunc(511.5 + 0.5) = 512.
uint16_t scale_unit(double x, unsigned bits) {
  const double max = double((1u << bits) - 1);
  const double v = std::trunc(std::clamp(x, 0.0, 1.0) * max + 0.5);
  return uint16_t(v);
}

void put_text4(orlw::ByteWriter& w, std::string_view s) { w.fixed_text(s, 4); }

// Coding 6: value = previous - delta.
void put_delta6(BitWriter& bw, int delta) {
  // Prefix code: 01 for no change, 1 plus 7 bits, 001 plus 8 bits, 000 plus 11 bits. In the 8-bit
  // form, field values 0..159 stand for -192..-33 and 160..255 stand for 96..191; -40 writes 001
  // then 152. A difference of 10-bit values, at most ±1023, fits the 11-bit escape as 1..2047.
  if (delta == 0) {
    bw.put(0b01, 2);
  } else if (delta >= -32 && delta <= 95) {
    bw.put(1, 1);
    bw.put(uint32_t(delta + 32), 7);
  } else if (delta >= -192 && delta <= -33) {
    bw.put(0b001, 3);
    bw.put(uint32_t(delta + 192), 8);
  } else if (delta >= 96 && delta <= 191) {
    bw.put(0b001, 3);
    bw.put(uint32_t(delta + 64), 8);
  } else {
    bw.put(0b000, 3);
    bw.put(uint32_t(delta + 1024), 11);
  }
}

// Coding 8: value = previous + delta.
void put_delta8(BitWriter& bw, int delta) {
  // 1 for no change, 01 plus 8 bits, 001 plus 9 bits, 000 plus 13 bits. In the 9-bit form, 0..255
  // holds -384..-129 and 256..511 holds 128..383. Differences of 12-bit values, at most ±4095, fit
  // the escape as 1..8191.
  if (delta == 0) {
    bw.put(1, 1);
  } else if (delta >= -128 && delta <= 127) {
    bw.put(0b01, 2);
    bw.put(uint32_t(delta + 128), 8);
  } else if (delta >= -384 && delta <= -129) {
    bw.put(0b001, 3);
    bw.put(uint32_t(delta + 384), 9);
  } else if (delta >= 128 && delta <= 383) {
    bw.put(0b001, 3);
    bw.put(uint32_t(delta + 128), 9);
  } else {
    bw.put(0b000, 3);
    bw.put(uint32_t(delta + 4096), 13);
  }
}

// csc1 coding 7: value = previous - delta, deltas of 8-bit values.
void put_delta7(BitWriter& bw, int delta) {
  // 000 for no change, 1 plus 5 bits, 01 plus 6 bits, and 001 plus 9 bits for the rest. In the
  // 6-bit form, 0..47 holds -64..-17 and 48..63 holds 16..31; 8-bit differences reach the escape
  // as 1..511.
  if (delta == 0) {
    bw.put(0b000, 3);
  } else if (delta >= -16 && delta <= 15) {
    bw.put(1, 1);
    bw.put(uint32_t(delta + 16), 5);
  } else if (delta >= -64 && delta <= -17) {
    bw.put(0b01, 2);
    bw.put(uint32_t(delta + 64), 6);
  } else if (delta >= 16 && delta <= 31) {
    bw.put(0b01, 2);
    bw.put(uint32_t(delta + 32), 6);
  } else {
    bw.put(0b001, 3);
    bw.put(uint32_t(delta + 256), 9);
  }
}

}  // namespace

std::vector<uint16_t> uniform_axis(unsigned n) {
  std::vector<uint16_t> axis(n, 0);
  // The n > 1 guard leaves a single point at 0 and avoids dividing by zero. With n = 17, k = 1
  // gives trunc(4095.94 + 0.5) = 4096.
  for (unsigned k = 0; k < n && n > 1; ++k) axis[k] = uint16_t(std::trunc(65535.0 * k / double(n - 1) + 0.5));
  return axis;
}

Bytes write_container(const std::vector<NamedTable>& tables, std::string_view version) {
  orlw::ByteWriter w;
  w.text("CTSI");
  w.text("HBC2");
  put_text4(w, version);
  // The three 4-byte texts fill bytes 0..11; 19 zero bytes bring the 0x1A marker to offset 31, and
  // the count and 6 zeros finish the 40-byte header.
  w.zeros(31 - 12);
  w.u8(0x1A);
  // Only the low 16 bits of the table count are stored.
  w.u16be(uint16_t(tables.size()));
  w.zeros(6);
  // Data starts after the header and every directory entry; with two tables the first offset is
  // 120, and each later one adds the sizes before it.
  uint32_t offset = uint32_t(40 + 40 * tables.size());
  for (const NamedTable& t : tables) {
    w.fixed_text(t.name, 32);
    w.u32be(offset);
    w.u32be(uint32_t(t.bytes.size()));
    offset += uint32_t(t.bytes.size());
  }
  // Tables follow in directory order, which is what makes the running offsets match.
  for (const NamedTable& t : tables) w.put(t.bytes);
  return std::move(w.bytes());
}

unsigned csc1_value_bits(uint8_t coding) {
  switch (coding) {
    case 0: return 16;
    case 1: return 12;
    case 2: return 10;
    default: return 8;
  }
}

size_t csc1_node_bytes(unsigned n, uint8_t coding) {
  const size_t count = size_t(n) * n * n;
  switch (coding) {
    case 0: return 6 * count;
    // 12-bit values take 36 bits per node, so a node pair packs into 9 bytes; an odd last node
    // gets 6 bytes. With N = 17 (4913 nodes), the length is 9 × 2456 + 6 = 22110.
    case 1: return 9 * (count / 2) + (count % 2 ? 6 : 0);
    // 10-bit nodes take 30 bits: four fill 15 bytes, and each leftover node counts 4 bytes.
    case 2: return 15 * (count / 4) + 4 * (count % 4);
    case 3: return 3 * count;
    default: throw std::invalid_argument("csc1_node_bytes: coding without a fixed length");
  }
}

Csc1Table csc1_grid(unsigned n, uint8_t coding, const std::function<Rgb(const Rgb&)>& fn) {
  Csc1Table t;
  t.coding = coding;
  t.grid = n;
  for (auto& a : t.axes) a = uniform_axis(n);
  const unsigned bits = csc1_value_bits(coding);
  // With one point per axis, the single node is evaluated at 0 rather than dividing by zero.
  const double last = n > 1 ? double(n - 1) : 1.0;
  t.nodes.reserve(size_t(n) * n * n);
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j)
      for (unsigned k = 0; k < n; ++k) {
        // The loops run i slowest and k fastest, matching the node order write_csc1 emits.
        const Rgb out = fn(Rgb{i / last, j / last, k / last});
        t.nodes.push_back({scale_unit(out[0], bits), scale_unit(out[1], bits), scale_unit(out[2], bits)});
      }
  return t;
}

Csc1Table csc1_identity(unsigned n, uint8_t coding) {
  return csc1_grid(n, coding, [](const Rgb& in) { return in; });
}

Csc1Table csc1_linear(unsigned n, uint8_t coding, const std::array<Rgb, 3>& m, const Rgb& offset) {
  return csc1_grid(n, coding, [&](const Rgb& in) {
    Rgb out;
    // Row c of m, dotted with the input, plus offset[c]; results outside 0..1 are clamped later by
    // scale_unit.
    for (int c = 0; c < 3; ++c) out[c] = m[c][0] * in[0] + m[c][1] * in[1] + m[c][2] * in[2] + offset[c];
    return out;
  });
}

Bytes write_csc1(const Csc1Table& t) {
  const size_t count = size_t(t.grid) * t.grid * t.grid;
  if (t.nodes.size() != count) throw std::invalid_argument("write_csc1: node count is not N^3");
  for (const auto& a : t.axes)
    if (a.size() != t.grid) throw std::invalid_argument("write_csc1: axis length is not N");

  orlw::ByteWriter w;
  w.text("csc1");
  put_text4(w, t.version);
  w.u8(3);
  w.u8(3);
  // The grid is stored in one byte, so N is cut to its low 8 bits.
  w.u8(uint8_t(t.grid));
  w.u8(t.coding);
  for (const auto& a : t.axes)
    for (uint16_t p : a) w.u16be(p);

  const uint32_t mask = (1u << csc1_value_bits(t.coding)) - 1;
  // Coding 3 stores only the low byte of each value.
  if (t.coding == 0 || t.coding == 3) {
    for (const auto& node : t.nodes)
      for (uint16_t v : node) t.coding == 0 ? w.u16be(v) : w.u8(uint8_t(v));
  } else if (t.coding == 1 || t.coding == 2) {
    BitWriter bw;
    for (const auto& node : t.nodes)
      for (uint16_t v : node) bw.put(v & mask, csc1_value_bits(t.coding));
    Bytes packed = bw.finish();
    // This only grows the stream. For coding 2 the packed length already equals the fixed one; for
    // coding 1 with an odd node count, it adds the sixth byte of the last node.
    packed.resize(csc1_node_bytes(t.grid, t.coding), 0);
    w.put(packed);
  } else {
    // Coding 7 (and any other code, written the same way for tests of rejected codings).
    BitWriter bw;
    // Each channel is a separate run over all nodes: every R value, then every G, then every B.
    // Each run starts with a raw 8-bit value; going from 200 to 190 writes the difference 10 as 1
    // and then 26.
    for (int c = 0; c < 3; ++c) {
      int prev = 0;
      for (size_t n = 0; n < count; ++n) {
        const int v = int(t.nodes[n][c] & 0xFF);
        if (n == 0) bw.put(uint32_t(v), 8);
        else put_delta7(bw, prev - v);
        prev = v;
      }
    }
    w.put(bw.finish());
    // For N = 5 this appends 4 + 66 = 70 zero bytes.
    w.zeros(4 + (t.grid < 16 ? 96 - 6 * t.grid : 0));
  }
  return std::move(w.bytes());
}

Bytes write_csc1_kind(std::string_view kind) {
  orlw::ByteWriter w;
  w.text("csc1");
  put_text4(w, kind);
  // Always 8 bytes: the magic followed by the four-character kind.
  return std::move(w.bytes());
}

unsigned csc2_value_bits(uint8_t coding) { return coding == 6 ? 10 : 12; }

Csc2Table csc2_grid(std::string_view version, unsigned planes, uint8_t layout_key,
                    const std::function<double(unsigned plane, const Rgb&)>& fn) {
  Csc2Table t;
  t.version = std::string(version);
  t.layout_key = layout_key;
  const std::vector<uint16_t> axis = uniform_axis(16);
  std::copy(axis.begin(), axis.end(), t.axis.begin());
  // The value width follows the version, not t.coding, which stays 0, so write_csc2 later picks
  // the version's coding.
  const unsigned bits = csc2_value_bits(version == "0011" ? 6 : 8);
  t.planes.assign(planes, std::vector<uint16_t>(4096));
  for (unsigned p = 0; p < planes; ++p)
    for (unsigned n = 0; n < 4096; ++n)
      t.planes[p][n] = scale_unit(fn(p, Rgb{(n >> 8) / 15.0, ((n >> 4) & 15) / 15.0, (n & 15) / 15.0}), bits);
  return t;
}

Bytes write_csc2(const Csc2Table& t) {
  const bool v11 = t.version == "0011";
  // A coding of 0 means the version's own: 6 for "0011", 8 otherwise. Any code other than 6 is
  // delta-coded with coding 8's code.
  const uint8_t coding = t.coding ? t.coding : (v11 ? 6 : 8);
  const unsigned bits = csc2_value_bits(coding);
  const uint32_t mask = (1u << bits) - 1;

  orlw::ByteWriter w;
  w.text("csc2");
  put_text4(w, t.version);
  w.u8(3);
  w.u8(uint8_t(t.planes.size()));
  w.u8(16);
  w.u8(coding);
  for (int a = 0; a < 3; ++a)
    for (uint16_t p : t.axis) w.u16be(p);

  BitWriter bw;
  // prev resets per plane, so each plane opens with one raw value of full width. Coding 6 codes
  // prev − v; the other code codes v − prev, so going from 1000 to 1010 in 12 bits writes 01 and
  // then 138.
  for (const auto& plane : t.planes) {
    int prev = 0;
    for (size_t n = 0; n < plane.size(); ++n) {
      const int v = int(plane[n] & mask);
      if (n == 0) bw.put(uint32_t(v), bits);
      else if (coding == 6) put_delta6(bw, prev - v);
      else put_delta8(bw, v - prev);
      prev = v;
    }
  }
  Bytes stream = bw.finish();
  // The reader starts with a two-word window, so even an empty stream needs 9 bytes.
  if (stream.size() < 9) stream.resize(9, 0);
  w.put(stream);

  // The trailer order depends on the version: "0011" writes 5 bytes, key then word; other versions
  // write 6 bytes, word, key and flag.
  if (v11) {
    w.u8(t.layout_key);
    w.u32be(t.trailer_word);
  } else {
    w.u32be(t.trailer_word);
    w.u8(t.layout_key);
    w.u8(t.flag_byte);
  }
  return std::move(w.bytes());
}

}  // namespace tablegen
