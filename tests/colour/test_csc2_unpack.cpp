// csc2 records unpacked through the container into the device layouts 1 and 2.
#include <gtest/gtest.h>

#include <random>

#include "colour/colour.h"
#include "common/byte_reader.h"
#include "tools/tablegen/table_writer.h"

using orlw::load_u32be;
using tablegen::Bytes;
using tablegen::Csc2Table;

namespace {

// first and second hold the return codes of the two hbc2_extract_table calls, size the byte count
// the first call answered, and bytes the buffer the second call fills.
struct Result {
  int first = 0, second = 0;
  uint32_t size = 0;
  Bytes bytes;
};

// Extracts the one table of a container holding `record`; the second call gets exactly the
// size the first answered plus `extra` bytes.
Result extract(const Bytes& record, uint32_t extra = 0) {
  Bytes c = tablegen::write_container({{"x_std", record}});
  ctab_buffer in{uint32_t(c.size()), c.data()};
  // A null output with size 0 makes the first call a size query that reports the unpacked size in
  // out.size.
  ctab_buffer out{0, nullptr};
  Result r;
  r.first = hbc2_extract_table(&in, &out, "x_std");
  if (!r.first) return r;
  r.size = out.size;
  // The 0xAA fill shows which bytes the second call wrote; shrink_to_fit asks for no spare
  // capacity, so a write past the buffer can leave the allocation where the address sanitizer sees
  // it.
  r.bytes.assign(out.size + extra, 0xAA);
  r.bytes.shrink_to_fit();
  out.bytes = r.bytes.data();
  // The second call is told the buffer holds size + extra bytes; HeadCarriesTheCallersOutputSize
  // depends on this.
  out.size += extra;
  r.second = hbc2_extract_table(&in, &out, "x_std");
  if (r.second) {
    // On success out.size comes back as the unpacked size, even when extra bytes were offered.
    EXPECT_EQ(out.size, r.size);
  }
  return r;
}

Csc2Table random_table(const char* version, unsigned planes, uint8_t key, uint8_t flag, unsigned seed) {
  std::mt19937 rng(seed);
  // Version "0011" nodes span 0..1023 and any other version 0..4095; a draw of 2047 with max 4095
  // becomes about 0.5 in the grid callback.
  const unsigned max = std::string(version) == "0011" ? 1023 : 4095;
  Csc2Table t = tablegen::csc2_grid(version, planes, key,
                                    [&](unsigned, const tablegen::Rgb&) { return double(rng() % (max + 1)) / max; });
  // Mostly smooth runs with jumps, so every delta code appears.
  for (auto& plane : t.planes)
    for (size_t n = 1; n < plane.size(); ++n)
      if (rng() % 4) plane[n] = uint16_t(std::clamp<int>(plane[n - 1] + int(rng() % 21) - 10, 0, int(max)));
  // The trailer word reappears at offset 4 of every unpacked block, which the layout test checks.
  t.trailer_word = 0xA1B2C3D4u;
  t.flag_byte = flag;
  return t;
}

struct Geometry {
  // block is one unpacked block's byte size, axis_at the block offset where nodes end and the axis
  // area begins, and max the largest node value.
  uint32_t block, axis_at, max;
};
// Nodes start 96 bytes into a block: layout 1 holds 2 × 4096 words (96 + 32768 = 32864), layout 2
// holds 4 × 4096 words (96 + 65536 = 65632).
Geometry geometry(int layout) { return layout == 1 ? Geometry{32988, 32864, 1023} : Geometry{65760, 65632, 4095}; }

// Where the unpacked table keeps plane c's node n, and how.
void expect_nodes(const Bytes& out, const Csc2Table& t, int layout) {
  const Geometry g = geometry(layout);
  // In layout 2 a set flag byte means eight planes are expected, whatever the table's plane count.
  const unsigned planes = layout == 2 && t.flag_byte ? 8 : unsigned(t.planes.size());
  if (layout == 1) {
    // Layout 1 packs three planes into each big-endian word, 10 bits apiece, with the group's
    // first plane in bits 20..29; (planes + 2) / 3 rounds up, so 4 planes make 2 groups and 7 make
    // 3.
    for (unsigned word_group = 0; word_group < (planes + 2) / 3; ++word_group)
      for (unsigned n = 0; n < 4096; ++n) {
        uint32_t expect = 0;
        for (unsigned c = 3 * word_group; c < 3 * word_group + 3 && c < planes; ++c)
          expect |= uint32_t(t.planes[c][n]) << (10 * (2 - c % 3));
        // Two word groups share a block, the odd one 4096 words further on: group 3, node 5 sits
        // at 16 + 32988 + 96 + 4 × 4101 = 49504.
        const size_t at = 16 + (word_group / 2) * g.block + 96 + 4 * (4096 * (word_group % 2) + n);
        ASSERT_EQ(load_u32be(&out[at]), expect) << "group " << word_group << " node " << n;
      }
    return;
  }
  for (unsigned c = 0; c < planes; ++c) {
    // Layout 2 keeps six planes per block, two 16-bit values per word; with the flag byte all
    // planes go to block 0, using word rows d / 2 up to 3.
    const unsigned d = t.flag_byte ? c : c % 6, block = t.flag_byte ? 0 : c / 6;
    for (unsigned n = 0; n < 4096; ++n) {
      // Plane 7 without the flag is d = 1 in block 1, so node 2 is at 16 + 65760 + 96 + 8 + 2 =
      // 65882.
      const size_t at = 16 + block * g.block + 96 + 4 * (4096 * (d / 2) + n) + 2 * (d % 2);
      ASSERT_EQ(orlw::load_u16be(&out[at]), t.planes[c][n]) << "plane " << c << " node " << n;
    }
  }
}

}  // namespace

TEST(Csc2Unpack, RecordsOfBothCodingsAndLayoutsUnpackToTheirNodes) {
  struct Case {
    const char* version;
    unsigned planes;
    uint8_t key, flag;
    int layout;
    uint32_t size;
  };
  // Each size is the 16-byte head plus whole blocks: 33004 = 16 + 32988, 131536 = 16 + 2 × 65760;
  // the size follows the version while the layout follows the key.
  const Case cases[] = {
      {"0011", 4, 0x25, 0, 1, 33004},
      {"0011", 7, 0x49, 0, 1, 2 * 32988 + 16},
      {"0011", 12, 0x26, 0, 1, 2 * 32988 + 16},
      {"0012", 6, 0x30, 0, 2, 65776},
      {"0012", 12, 0x58, 0, 2, 131536},
      {"0012", 8, 0x51, 1, 2, 131536},  // flag byte: all 8 planes in the first block
      {"0012", 5, 0x48, 0, 1, 65776},   // layout 1 in a "0012"-sized table: 12-bit values spill
  };
  unsigned seed = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.version) + " planes " + std::to_string(k.planes));
    const Csc2Table t = random_table(k.version, k.planes, k.key, k.flag, seed++);
    const Result r = extract(tablegen::write_csc2(t));
    ASSERT_EQ(r.first, 1);
    ASSERT_EQ(r.size, k.size);
    ASSERT_EQ(r.second, 1);
    const Bytes& out = r.bytes;
    const Geometry g = geometry(k.layout);
    // Six planes per block, rounded up: 4 or 6 planes give one block, 7, 8 or 12 give two.
    const unsigned blocks = (k.planes - 1) / 6 + 1;
    // The head holds a zero byte, the key, the total size at 4..7 and the block count at 8..11.
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], k.key);
    EXPECT_EQ(load_u32be(&out[4]), k.size);
    EXPECT_EQ(load_u32be(&out[8]), blocks);
    for (unsigned b = 0; b < blocks; ++b) {
      const uint8_t* blk = &out[16 + b * g.block];
      // Each block opens with 18, the trailer word, its own size, 1 and its 1-based index.
      EXPECT_EQ(load_u32be(blk), 18u);
      EXPECT_EQ(load_u32be(blk + 4), 0xA1B2C3D4u);
      EXPECT_EQ(load_u32be(blk + 8), g.block);
      EXPECT_EQ(load_u32be(blk + 16), 1u);
      EXPECT_EQ(load_u32be(blk + 20), b + 1);
      if (k.layout == 1) {
        EXPECT_EQ(load_u32be(blk + 24), 0xE0000000u);
        // The second axis point, 4369 on the 0..65535 scale, rescales to 68; the word at +64 is
        // 655360 / 68 = 9637, then (9637 + 5) / 10 = 964.
        EXPECT_EQ(load_u32be(blk + g.axis_at + 4), 68u);    // trunc(1023 * 4369 / 65535 + 0.5)
        EXPECT_EQ(load_u32be(blk + g.axis_at + 64), 964u);  // (655360 / 68 + 5) / 10
      } else {
        EXPECT_EQ(load_u32be(blk + 24), 0xC8000000u);
        EXPECT_EQ(load_u32be(blk + 28), k.flag ? 0x27000002u : 0x05A00000u);
        EXPECT_EQ(load_u32be(blk + 32), 0x8000FFFFu);
        EXPECT_EQ(load_u32be(blk + 52), 0x8000FFFFu);
        EXPECT_EQ(load_u32be(blk + 56), 0u);
        EXPECT_EQ(load_u32be(blk + g.axis_at + 4), 273u);
        // 273 falls in band 1 (see LayoutTwoStepBands): (2 × 2097152 + 273) / 546 = 7682 below the
        // band in the high half.
        EXPECT_EQ(load_u32be(blk + g.axis_at + 64), 0x10000u | 7682u);  // round(2097152 / 273)
      }
      EXPECT_EQ(load_u32be(blk + g.axis_at + 60), g.max);
    }
    expect_nodes(out, t, k.layout);
    // With the flag all eight planes sit in block 0, so block 1's node area stays as cleared.
    if (k.flag) {
      for (size_t at = 16 + g.block + 96; at < 16 + g.block + g.axis_at; ++at)
        ASSERT_EQ(out[at], 0) << "second block's nodes stay zero";
    }
  }
}

TEST(Csc2Unpack, FlagByteDecodesEightPlanesWhateverThePlanesByteSays) {
  const Csc2Table t = random_table("0012", 8, 0x33, 1, 42);
  Bytes rec = tablegen::write_csc2(t);
  // Byte 9 is the planes byte; 4 planes fit one block (65776 bytes), yet the flag byte still
  // decodes eight planes into it.
  rec[9] = 4;  // one block, but eight planes in the stream
  const Result r = extract(rec);
  ASSERT_EQ(r.size, 65776u);
  ASSERT_EQ(r.second, 1);
  expect_nodes(r.bytes, t, 2);
}

TEST(Csc2Unpack, LayoutTwoStepBands) {
  struct Case {
    uint32_t d;
    bool ok;
  };
  // Gaps from 65 to 1024 are accepted, both ends included; 64 and 1025 fail the second call.
  const Case cases[] = {{64, false}, {65, true},  {128, true}, {129, true},  {256, true},
                        {257, true}, {512, true}, {513, true}, {1024, true}, {1025, false}};
  for (const Case& k : cases) {
    Csc2Table t = random_table("0012", 4, 0x30, 0, 7);
    // Points on the 0..4095 scale rescale onto themselves; the first gap is d.
    t.axis[0] = 0;
    // Points 1..15 step from d to 4095 in 14 rounded steps: p = 1 gives d and p = 15 gives exactly
    // 4095.
    for (unsigned p = 1; p < 16; ++p) t.axis[p] = uint16_t(k.d + ((4095 - k.d) * (p - 1) + 7) / 14);
    const Result r = extract(tablegen::write_csc2(t));
    ASSERT_EQ(r.first, 1) << "the first call does not look at the axis";
    ASSERT_EQ(r.second, k.ok ? 1 : 0) << "d " << k.d;
    if (!k.ok) continue;
    // For d = 65, band 3 gives numerator 524288 and (1048576 + 65) / 130 = 8066.
    const uint32_t band = k.d <= 128 ? 3 : k.d <= 256 ? 2 : k.d <= 512 ? 1 : 0;
    const uint32_t numerator = 4194304u >> band;
    // 16 + 65632 + 64 is the step word in the first block's axis area.
    EXPECT_EQ(load_u32be(&r.bytes[16 + 65632 + 64]), (band << 16) | ((2 * numerator + k.d) / (2 * k.d))) << k.d;
  }
}

TEST(Csc2Unpack, HeaderFieldsOutOfRangeFailTheFirstCall) {
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  };
  // Byte 7 is the version's last character, 8 the inputs, 9 the planes, 10 the grid size and 11
  // the coding.
  const Case cases[] = {
      {"version 0013", 7, '3'}, {"inputs 2", 8, 2},  {"planes 3", 9, 3},
      {"planes 13", 9, 13},     {"grid 15", 10, 15}, {"coding 8 with 0011", 11, 8},
  };
  const Bytes good = tablegen::write_csc2(random_table("0011", 4, 0x25, 0, 3));
  ASSERT_EQ(extract(good).second, 1);
  for (const Case& k : cases) {
    Bytes rec = good;
    rec[k.at] = k.value;
    EXPECT_EQ(extract(rec).first, 0) << k.what;
  }
  Bytes v12 = tablegen::write_csc2(random_table("0012", 4, 0x30, 0, 3));
  v12[11] = 6;
  EXPECT_EQ(extract(v12).first, 0) << "coding 6 with 0012";
  Bytes badkey = tablegen::write_csc2(random_table("0012", 4, 0x27, 0, 3));
  EXPECT_EQ(extract(badkey).first, 0) << "unlisted layout key";
}

TEST(Csc2Unpack, ShortRecordsFailWithoutReadingPastTheirEnd) {
  // Records cut to a length that keeps a valid trailer: the header check passes up to 12
  // bytes; the axis needs 45 and the stream's first window 117 (run under the sanitizer).
  const Bytes good = tablegen::write_csc2(random_table("0012", 4, 0x30, 0, 9));
  // The last six bytes are copied over the end of each cut record, so its length is the only
  // change.
  const Bytes trailer(good.end() - 6, good.end());
  for (size_t n : {4, 8, 12, 13, 44, 45, 100, 116}) {
    Bytes rec(good.begin(), good.begin() + std::min<size_t>(n, good.size()));
    if (n >= 13) std::copy(trailer.begin(), trailer.end(), rec.end() - 6);
    const Result r = extract(rec);
    // Only the pair is checked: either call may be the one that fails.
    EXPECT_EQ(r.first && r.second, false) << n;
  }
  // 117 bytes: the window fits; the stream runs short but decoding stays inside the record.
  Bytes rec(good.begin(), good.begin() + 117);
  std::copy(trailer.begin(), trailer.end(), rec.end() - 6);
  EXPECT_EQ(extract(rec).second, 1);
}

TEST(Csc2Unpack, DegenerateAxesFailTheSecondCall) {
  Csc2Table zero = random_table("0012", 4, 0x30, 0, 5);
  zero.axis.fill(0);  // last point 0
  EXPECT_EQ(extract(tablegen::write_csc2(zero)).second, 0);

  Csc2Table flat = random_table("0011", 4, 0x25, 0, 5);
  // The first call still succeeds because it does not read the axis.
  flat.axis[5] = flat.axis[4];  // layout 1, a zero step
  Result r = extract(tablegen::write_csc2(flat));
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.second, 0);
  flat.axis[5] = flat.axis[4] - 10;  // and a falling one
  EXPECT_EQ(extract(tablegen::write_csc2(flat)).second, 0);
}

TEST(Csc2Unpack, Version0011WithLayoutTwoKeyFailsInsideItsOutput) {
  // Sized by the version (33004 bytes) but laid out by the key (65760-byte blocks): the
  // second call fails, and the exactly-sized output is never overrun.
  const Result r = extract(tablegen::write_csc2(random_table("0011", 4, 0x30, 0, 11)));
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.size, 33004u);
  EXPECT_EQ(r.second, 0);
}

TEST(Csc2Unpack, HeadCarriesTheCallersOutputSize) {
  // Ten bytes more than the answered size are offered to the second call.
  const Result r = extract(tablegen::write_csc2(random_table("0012", 4, 0x30, 0, 13)), 10);
  ASSERT_EQ(r.second, 1);
  EXPECT_EQ(load_u32be(&r.bytes[4]), 65776u + 10);
  EXPECT_EQ(r.bytes[65776 + 9], 0) << "the whole output is cleared";
}

TEST(Csc2Unpack, RecordAsLongAsItsUnpackedFormIsCopiedAsStored) {
  Csc2Table t = random_table("0011", 4, 0x25, 0, 17);
  Bytes rec = tablegen::write_csc2(t);
  // Pad the stream (before the 5-byte trailer) to 33004 bytes.
  rec.insert(rec.end() - 5, 33004 - rec.size(), 0x5A);
  ASSERT_EQ(rec.size(), 33004u);
  const Result r = extract(rec);
  ASSERT_EQ(r.second, 1);
  EXPECT_EQ(r.bytes, rec);
}
