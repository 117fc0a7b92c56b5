// Writers of the colour-table container and of the csc1 and csc2 records, built from simple
// descriptions: a grid size and a node function, or caller-given nodes. Written from the
// record formats alone, independently of the readers in colour/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tablegen {

using Bytes = std::vector<uint8_t>;
using Rgb = std::array<double, 3>;

// n axis points spread evenly over 0..65535: round(65535 * k / (n - 1)).
std::vector<uint16_t> uniform_axis(unsigned n);

// ---- Colour-table container -------------------------------------------------------------

struct NamedTable {
  std::string name;  // written into a 32-byte field, cut at 32 bytes, zero-padded
  Bytes bytes;
};

// Header (magics, version, 0x1A at 31, entry count), directory, then the tables in order.
// version: four characters, "0030".."003z" for a valid container.
Bytes write_container(const std::vector<NamedTable>& tables, std::string_view version = "0030");

// Byte position of directory entry `index`; the entry's u32 offset lies at +32, its size at +36.
inline constexpr size_t container_entry_at(size_t index) { return 40 + 40 * index; }

// ---- csc1 record (3-D colour table) ------------------------------------------------------

struct Csc1Table {
  std::string version = "0010";                // four characters, at most "001z"
  uint8_t coding = 0;                          // 0, 1, 2, 3 or 7
  unsigned grid = 17;                          // N, points per axis (1..255)
  std::array<std::vector<uint16_t>, 3> axes;   // R, G, B axes, N u16 points each
  std::vector<std::array<uint16_t, 3>> nodes;  // N^3 nodes (R index slowest), stored values
};

// Width of one stored node value: 16, 12, 10, 8 (codings 3 and 7).
unsigned csc1_value_bits(uint8_t coding);

// Node data length of the fixed codings 0..3 for N points per axis.
size_t csc1_node_bytes(unsigned n, uint8_t coding);

// A table on uniform axes whose node (i, j, k) is fn(i/(N-1), j/(N-1), k/(N-1)), results in
// 0..1 scaled to the coding's width, rounded and clamped.
Csc1Table csc1_grid(unsigned n, uint8_t coding, const std::function<Rgb(const Rgb&)>& fn);
// Pass-through: every node holds its own grid position.
Csc1Table csc1_identity(unsigned n, uint8_t coding);
// out = m * in + offset, in and out in 0..1.
Csc1Table csc1_linear(unsigned n, uint8_t coding, const std::array<Rgb, 3>& m, const Rgb& offset);

// The record bytes. Coding 7 streams are byte-aligned and followed by the zero padding that
// the delta reader needs (4 bytes, plus 96 - 6N for grids below 16 points).
Bytes write_csc1(const Csc1Table& table);
// A record of a special kind: "gray", "thrh" or "blck" (8 bytes).
Bytes write_csc1_kind(std::string_view kind);

// ---- csc2 record (packed device colour table) -------------------------------------------

struct Csc2Table {
  std::string version = "0012";  // "0011": coding 6, 10-bit values; "0012": coding 8, 12-bit
  uint8_t coding = 0;            // 0: the version's coding
  uint8_t layout_key = 0x30;     // 0x25, 0x26, 0x48, 0x49: layout 1; 0x30..0x36, 0x50..0x58: layout 2
  uint32_t trailer_word = 0;
  uint8_t flag_byte = 0;                      // written with version "0012" only
  std::array<uint16_t, 16> axis{};            // the first axis; the other two repeat it
  std::vector<std::vector<uint16_t>> planes;  // 4096 values each, node n = 256 i + 16 j + k
};

// Width of the values of a coding: 10 (coding 6), 12 (coding 8).
unsigned csc2_value_bits(uint8_t coding);

// A table on a uniform axis whose plane p node (i, j, k) is fn(p, i/15, j/15, k/15) in 0..1,
// scaled to the version's value width, rounded and clamped.
Csc2Table csc2_grid(std::string_view version, unsigned planes, uint8_t layout_key,
                    const std::function<double(unsigned plane, const Rgb&)>& fn);

// The record bytes: header, three axes, the node bit stream (byte-aligned) and the trailer.
Bytes write_csc2(const Csc2Table& table);

}  // namespace tablegen
