// The table writer's bytes checked against hand-worked examples of the formats.
#include <gtest/gtest.h>

#include "common/byte_reader.h"
#include "tools/tablegen/table_writer.h"

using namespace tablegen;
using orlw::load_u16be;
using orlw::load_u32be;

// Checks the table writer's bytes against layouts worked out by hand: a container of named tables,
// the uniform axis, CSC1 tables in fixed-width and delta codings, and CSC2 planes with their
// trailers. Each test builds a table in memory, calls the writer and compares the total size,
// single bytes and big-endian fields read with load_u16be and load_u32be. Bit streams are packed
// most significant bit first and padded with zero bits to a whole byte, so the expected bytes can
// be checked by writing out the bits.
TEST(TableWriter, ContainerHeaderDirectoryAndTables) {
  const Bytes c = write_container({{"h_cad", {1, 2, 3}}, {"x_std", {4, 5}}}, "003z");
  // A 40-byte header, one 40-byte directory entry per table (two here), then the 3 + 2 table
  // bytes.
  ASSERT_EQ(c.size(), 40u + 2 * 40 + 5);
  EXPECT_EQ(std::string(c.begin(), c.begin() + 12), "CTSIHBC2003z");
  EXPECT_EQ(c[31], 0x1A);
  // The table count sits as a big-endian 16-bit word right after the first 32 header bytes.
  EXPECT_EQ(load_u16be(&c[32]), 2);
  // The name is read up to its terminator, so the entry must hold a NUL after "x_std".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c[container_entry_at(1)])), "x_std");
  // The first table's bytes start right after the header and directory, at 40 + 2 * 40 = 120; the
  // word four bytes further on is its length, 3.
  EXPECT_EQ(load_u32be(&c[container_entry_at(0) + 32]), 120u);
  EXPECT_EQ(load_u32be(&c[container_entry_at(0) + 36]), 3u);
  // Tables follow each other with no gap: 120 + 3 = 123, where the second table's first byte, 4,
  // is found.
  EXPECT_EQ(load_u32be(&c[container_entry_at(1) + 32]), 123u);
  EXPECT_EQ(c[123], 4);
}

TEST(TableWriter, UniformAxisEndsAtFullScale) {
  // Three points split 65535 into halves, and the middle comes out as 32768. Sixteen points step
  // by 65535 / 15 = 4369.
  EXPECT_EQ(uniform_axis(3), (std::vector<uint16_t>{0, 32768, 65535}));
  EXPECT_EQ(uniform_axis(16)[1], 4369);
}

TEST(TableWriter, Csc1FixedCodingsPackMostSignificantBitFirst) {
  Csc1Table t;
  t.grid = 1;
  t.axes = {{{0}, {0}, {0}}};
  t.nodes = {{0xABC, 0x123, 0x456}};
  t.coding = 1;  // one odd node: 36 bits padded to 6 bytes
  Bytes r = write_csc1(t);
  // 12 header bytes, then one 16-bit axis value for each of the three channels (6 bytes), then the
  // node data.
  ASSERT_EQ(r.size(), 12u + 6 + 6);
  // The three 12-bit values run on as AB C|1 23|4 56, and the last half byte is padded with zeros.
  EXPECT_EQ(Bytes(r.begin() + 18, r.end()), (Bytes{0xAB, 0xC1, 0x23, 0x45, 0x60, 0x00}));

  t.coding = 2;  // one node: 30 bits in 4 bytes
  t.nodes = {{0x3FF, 0x001, 0x200}};
  r = write_csc1(t);
  ASSERT_EQ(r.size(), 12u + 6 + 4);
  // 1111111111 0000000001 1000000000 00
  EXPECT_EQ(Bytes(r.begin() + 18, r.end()), (Bytes{0xFF, 0xC0, 0x18, 0x00}));

  // 17^3 = 4913 nodes = 4 * 1228 + 1: each group of four 30-bit nodes fills 15 bytes, and the lone
  // last node takes 4 bytes.
  EXPECT_EQ(csc1_node_bytes(17, 2), 1228u * 15 + 4);
  // 3^3 = 27 nodes = 2 * 13 + 1: each pair of 36-bit nodes fills 9 bytes, and the odd node takes 6
  // bytes.
  EXPECT_EQ(csc1_node_bytes(3, 1), 13u * 9 + 6);
}

TEST(TableWriter, Csc1IdentityHeaderAxesAndNodes) {
  const Bytes r = write_csc1(csc1_identity(2, 0));
  // A grid of 2 gives 8 nodes of three 16-bit values each, after 12 header bytes and 3 axes of two
  // 16-bit entries each (12 bytes).
  ASSERT_EQ(r.size(), 12u + 12 + 6 * 8);
  EXPECT_EQ(std::string(r.begin(), r.begin() + 8), "csc10010");
  EXPECT_EQ(r[8], 3);
  EXPECT_EQ(r[9], 3);
  EXPECT_EQ(r[10], 2);
  EXPECT_EQ(r[11], 0);
  // The first axis's second entry is full scale, which matches the uniform axis for two points.
  EXPECT_EQ(load_u16be(&r[14]), 65535);
  // Node (1, 0, 1) = number 5 holds (65535, 0, 65535).
  const uint8_t* n5 = &r[24 + 5 * 6];
  EXPECT_EQ(load_u16be(n5), 65535);
  EXPECT_EQ(load_u16be(n5 + 2), 0);
  EXPECT_EQ(load_u16be(n5 + 4), 65535);
}

TEST(TableWriter, Csc1DeltaStreamPicksShortestCodeAndPads) {
  Csc1Table t;
  t.coding = 7;
  t.grid = 2;
  t.axes = {{{0, 65535}, {0, 65535}, {0, 65535}}};
  // Red channel runs 10, 10, 20, 0, 100, 40, 60, 60: deltas 0, -10, 20, -100, 60, -20, 0.
  const uint16_t red[8] = {10, 10, 20, 0, 100, 40, 60, 60};
  for (int n = 0; n < 8; ++n) t.nodes.push_back({red[n], 0, 0});
  const Bytes r = write_csc1(t);
  // Red: 8 + 3 + 6 + 6 + 12 + 12 + 8 + 3 = 58 bits; green and blue: 8 + 7 * 3 = 29 bits each.
  const size_t stream = (58 + 29 + 29 + 7) / 8;
  // 24 bytes of header and two-entry axes come before the stream.
  ASSERT_EQ(r.size(), 24u + stream + 4 + (96 - 12));
  // 00001010 000 1 00110 001 011001100 ...: first value 10, delta 0, delta -10 ("1", 6).
  EXPECT_EQ(r[24], 0x0A);
  EXPECT_EQ(r[25], 0x13);  // 000 1 0011
}

TEST(TableWriter, Csc2StreamsAndTrailers) {
  Csc2Table t;
  t.version = "0012";
  t.layout_key = 0x51;
  t.trailer_word = 0x01020304;
  t.flag_byte = 1;
  t.planes.assign(1, std::vector<uint16_t>(4096, 0x800));
  // One plane of 4096 equal values, so every delta after the first value is zero.
  Bytes r = write_csc2(t);
  // 12-bit first value, then 4095 one-bit "1" codes: 4107 bits in 514 bytes.
  ASSERT_EQ(r.size(), 108u + 514 + 6);
  EXPECT_EQ(r[11], 8);
  // 0x800 in 12 bits is 1000 0000 0000: byte 108 is 0x80, and byte 109 holds its last four zeros
  // followed by four "1" codes.
  EXPECT_EQ(r[108], 0x80);
  EXPECT_EQ(r[109], 0x0F);
  // 4107 bits = 513 * 8 + 3, so the last stream byte holds three "1" bits and then padding:
  // 11100000.
  EXPECT_EQ(r[108 + 513], 0xE0);
  // Version 0012 ends with the 32-bit word, then the layout key, then the flag byte.
  EXPECT_EQ(load_u32be(&r[r.size() - 6]), 0x01020304u);
  EXPECT_EQ(r[r.size() - 2], 0x51);
  EXPECT_EQ(r[r.size() - 1], 1);

  t.version = "0011";
  t.layout_key = 0x25;
  t.planes.assign(1, std::vector<uint16_t>(4096, 0x3FF));
  r = write_csc2(t);
  // 10-bit first value, then 4095 two-bit "01" codes: 8200 bits in 1025 bytes.
  ASSERT_EQ(r.size(), 108u + 1025 + 5);
  EXPECT_EQ(r[11], 6);
  // Ten 1 bits, then "01" codes: byte 108 is all ones and byte 109 is 11 01 01 01.
  EXPECT_EQ(r[108], 0xFF);
  EXPECT_EQ(r[109], 0xD5);
  // Version 0011 puts the layout key first, then the word, and writes no flag byte.
  EXPECT_EQ(r[r.size() - 5], 0x25);
  EXPECT_EQ(load_u32be(&r[r.size() - 4]), 0x01020304u);
}

TEST(TableWriter, Csc2DeltaCodesAtTheirRangeEdges) {
  // Coding 8 deltas (+127, +128, -4096 + 1) take 10, 12 and 16 bits after the 12-bit start.
  Csc2Table t;
  t.planes.assign(1, std::vector<uint16_t>(4096, 0));
  t.planes[0][0] = 1000;
  t.planes[0][1] = 1127;
  t.planes[0][2] = 1255;
  t.planes[0][3] = 0;  // -1255: 16 bits; then 4092 zero deltas of one bit each
  // 4142 bits, which rounds up to 518 stream bytes.
  const size_t bits = 12 + 10 + 12 + 16 + 4092;
  EXPECT_EQ(write_csc2(t).size(), 108 + (bits + 7) / 8 + 6);
}
