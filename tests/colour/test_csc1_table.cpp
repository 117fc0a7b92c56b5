// csc1 record check, object sizes and the build: decoded nodes, axes, white output.
#include <gtest/gtest.h>

#include <random>

#include "colour/colour.h"
#include "colour/csc1_object.h"
#include "common/byte_reader.h"
#include "csc1_reference.h"
#include "tools/tablegen/table_writer.h"

using tablegen::Bytes;
using tablegen::Csc1Table;

namespace {

uint32_t size_of(const Bytes& rec, uint32_t flags) {
  return hbc2_create_csc1(uint32_t(rec.size()), rec.data(), flags, nullptr);
}

// A table on uneven axes with random nodes in the coding's width.
Csc1Table random_table(unsigned n, uint8_t coding, unsigned seed) {
  std::mt19937 rng(seed);
  Csc1Table t = tablegen::csc1_identity(n, coding);
  const uint32_t max = (1u << tablegen::csc1_value_bits(coding)) - 1;
  for (auto& node : t.nodes)
    for (auto& v : node) v = uint16_t(rng() % (max + 1));
  for (auto& a : t.axes)
    for (unsigned k = 1; k + 1 < n; ++k) {
      const int jitter = int(rng() % 1201) - 600;  // gaps stay wider than 4 high bytes for N <= 33
      a[k] = uint16_t(std::clamp<int>(a[k] + jitter * 2 / int(n), 0, 65535));
    }
  return t;
}

// Builds an object; the bytes behind the answered size must stay untouched.
struct Built {
  uint32_t size = 0;
  std::vector<uint8_t> block;
  void* object() { return block.data(); }
};
Built build(const Bytes& rec, uint32_t flags) {
  Built b;
  b.size = size_of(rec, flags);
  if (!b.size) return b;
  b.block.assign(b.size + 64, 0xEE);
  const uint32_t answer = hbc2_create_csc1(uint32_t(rec.size()), rec.data(), flags, b.block.data());
  for (size_t i = b.size; i < b.block.size(); ++i) EXPECT_EQ(b.block[i], 0xEE) << "write past the object";
  b.size = answer;
  return b;
}

}  // namespace

TEST(Csc1Table, ObjectSizes) {
  struct Case {
    unsigned n;
    uint32_t flags, size;
  };
  const Case cases[] = {
      {16, 0, 18014}, {16, 4, 82830}, {16, 1, 82830},  {16, 2, 82830},  {16, 8, 18014},
      {17, 0, 21297}, {17, 4, 89384}, {33, 0, 145633}, {33, 7, 337864},
  };
  for (const Case& k : cases)
    EXPECT_EQ(size_of(tablegen::write_csc1(tablegen::csc1_identity(k.n, 3)), k.flags), k.size)
        << "N " << k.n << " flags " << k.flags;
  // The special kinds need the fixed part only, and nothing past byte 7 is read.
  for (const char* kind : {"gray", "thrh", "blck"})
    for (uint32_t flags : {0u, 4u, 7u, 31u}) {
      Bytes rec = tablegen::write_csc1_kind(kind);
      rec.shrink_to_fit();
      EXPECT_EQ(size_of(rec, flags), 324u) << kind;
      Built b = build(rec, flags);
      EXPECT_EQ(b.size, 324u);
      EXPECT_EQ(hbc2_get_csc1_flags(b.object()), (flags & ~8u) | (flags & 3 ? 4u : 0u));
    }
}

TEST(Csc1Table, RejectedRecords) {
  const Bytes good = tablegen::write_csc1(tablegen::csc1_identity(5, 2));
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
    bool ok;
  };
  const Case cases[] = {
      {"as written", 0, 'c', true},    {"magic", 3, '2', false},   {"version 001z", 7, 'z', true},
      {"version 0020", 6, '2', false}, {"2 inputs", 8, 2, false},  {"4 outputs", 9, 4, false},
      {"coding 4", 11, 4, false},      {"coding 5", 11, 5, false}, {"coding 6", 11, 6, false},
      {"N 1", 10, 1, false},           {"N 0", 10, 0, false},      {"N 6: nodes missing", 10, 6, false},
  };
  for (const Case& k : cases) {
    Bytes rec = good;
    rec[k.at] = k.value;
    EXPECT_EQ(size_of(rec, 0) != 0, k.ok) << k.what;
  }
  EXPECT_EQ(hbc2_create_csc1(0, nullptr, 0, nullptr), 0u);
  for (size_t n : {0, 3, 7, 12}) {
    Bytes rec(good.begin(), good.begin() + n);
    rec.shrink_to_fit();
    EXPECT_EQ(size_of(rec, 0), 0u) << n << " bytes";
  }
}

TEST(Csc1Table, RecordsShorterThanTheirAxesAndNodesAreRejected) {
  for (uint8_t coding : {0, 1, 2, 3})
    for (unsigned n : {2u, 3u, 17u}) {
      Bytes rec = tablegen::write_csc1(tablegen::csc1_identity(n, coding));
      ASSERT_EQ(rec.size(), 12 + 6 * n + tablegen::csc1_node_bytes(n, coding));
      EXPECT_NE(size_of(rec, 0), 0u);
      rec.pop_back();
      rec.shrink_to_fit();
      EXPECT_EQ(size_of(rec, 0), 0u) << "coding " << int(coding) << " N " << n;
    }
  // Coding 7: the reader's first window needs 8 bytes of node data.
  Bytes rec = tablegen::write_csc1(tablegen::csc1_identity(2, 7));
  rec.resize(12 + 12 + 7);
  rec.shrink_to_fit();
  EXPECT_EQ(size_of(rec, 0), 0u);
  rec.push_back(0);
  EXPECT_NE(size_of(rec, 0), 0u);
}

TEST(Csc1Table, EveryCodingDecodesToItsGridValues) {
  // N^3 odd and even, and N^3 mod 4 = 0, 1, 3; coding 7 below 16 points relies on the padding.
  unsigned seed = 100;
  for (uint8_t coding : {0, 1, 2, 3, 7})
    for (unsigned n : {2u, 3u, 5u, 7u, 9u, 16u, 17u})
      for (uint32_t flags : {0u, 4u}) {
        SCOPED_TRACE("coding " + std::to_string(coding) + " N " + std::to_string(n) + " flags " +
                     std::to_string(flags));
        const Csc1Table t = random_table(n, coding, seed++);
        Bytes rec = tablegen::write_csc1(t);
        rec.shrink_to_fit();
        Built b = build(rec, flags);
        ASSERT_NE(b.size, 0u);
        const csc1::Header h = csc1::load_header(b.object());
        const Csc1Reference ref(t, flags);
        const uint8_t* base = b.block.data();
        for (size_t node = 0; node < t.nodes.size(); ++node)
          for (int c = 0; c < 4; ++c) {
            const uint32_t expect = c < 3 ? ref.nodes[node][c] : 0;
            const uint32_t got =
                flags ? reinterpret_cast<const uint16_t*>(base + h.nodes)[4 * node + c] : base[h.nodes + 4 * node + c];
            ASSERT_EQ(got, expect) << "node " << node << " channel " << c;
          }
        for (int a = 0; a < 3; ++a) {
          EXPECT_EQ((reinterpret_cast<uintptr_t>(base) + h.axis[a]) % 32, 0u);
          for (unsigned k = 0; k < n; ++k) {
            const uint32_t got = flags ? reinterpret_cast<const uint16_t*>(base + h.axis[a])[k] : base[h.axis[a] + k];
            ASSERT_EQ(got, ref.axis[a][k]);
          }
        }
      }
}

TEST(Csc1Table, IndexAndStepTables) {
  Csc1Table t = tablegen::csc1_identity(4, 3);
  t.axes[0] = {0, 0x1000, 0x8000, 0xFFFF};  // high bytes 0, 16, 128, 255
  Built b = build(tablegen::write_csc1(t), 0);
  ASSERT_NE(b.size, 0u);
  const csc1::Header h = csc1::load_header(b.object());
  const uint8_t* index = b.block.data() + h.index[0];
  EXPECT_EQ(index[0], 0);
  EXPECT_EQ(index[15], 0);
  EXPECT_EQ(index[16], 1);
  EXPECT_EQ(index[127], 1);
  EXPECT_EQ(index[128], 2);
  EXPECT_EQ(index[255], 2) << "never above N - 2";
  int32_t steps[3];
  std::memcpy(steps, b.block.data() + h.step[0], sizeof steps);
  EXPECT_EQ(steps[0], 4096);  // 65536 / 16
  EXPECT_EQ(steps[1], 585);   // trunc(65536 / 112)
  EXPECT_EQ(steps[2], 516);   // trunc(65536 / 127)
}

TEST(Csc1Table, AxesMustIncreaseInTheGridPrecision) {
  Csc1Table t = tablegen::csc1_identity(3, 0);
  t.axes[1] = {0, 0x1000, 0x10FF};  // same high byte, different 14-bit points
  const Bytes rec = tablegen::write_csc1(t);
  EXPECT_NE(size_of(rec, 0), 0u) << "the first call does not look at the axes";
  EXPECT_EQ(build(rec, 0).size, 0u);
  EXPECT_EQ(build(rec, 4).size, size_of(rec, 4));
  t.axes[2] = {0, 0x8000, 0x8000};
  EXPECT_EQ(build(tablegen::write_csc1(t), 4).size, 0u);
}

TEST(Csc1Table, WhiteOutputIsTheLastNodeInTheOutputWidth) {
  Csc1Table t = tablegen::csc1_identity(2, 0);
  t.nodes.back() = {65535, 32768, 0};  // 14-bit grid (16383, 8192, 0)
  const Bytes rec = tablegen::write_csc1(t);
  for (auto [flags, white] :
       {std::pair{6u, std::array<uint16_t, 3>{65535, 32770, 0}}, std::pair{4u, std::array<uint16_t, 3>{255, 128, 0}},
        std::pair{0u, std::array<uint16_t, 3>{255, 128, 0}}}) {
    Built b = build(rec, flags);
    ASSERT_NE(b.size, 0u);
    const csc1::Header h = csc1::load_header(b.object());
    EXPECT_EQ(h.white[0], white[0]);
    EXPECT_EQ(h.white[1], white[1]);
    EXPECT_EQ(h.white[2], white[2]);
  }
}

TEST(Csc1Table, BlockAtAnyAddressBuildsTheSameObject) {
  const Csc1Table t = random_table(9, 1, 7);
  const Bytes rec = tablegen::write_csc1(t);
  const uint32_t size = size_of(rec, 4);
  std::vector<uint8_t> mem(size + 64);
  uint8_t pixels[3 * 64];
  for (int i = 0; i < 3 * 64; ++i) pixels[i] = uint8_t(i * 37);
  std::vector<uint8_t> first;
  for (size_t shift : {0, 1, 3, 31}) {
    ASSERT_EQ(hbc2_create_csc1(uint32_t(rec.size()), rec.data(), 4, mem.data() + shift), size);
    std::vector<uint8_t> out(3 * 64);
    hbc2_xform_csc1(mem.data() + shift, pixels, nullptr, 64, out.data());
    if (first.empty()) first = out;
    EXPECT_EQ(out, first) << shift;
  }
}

TEST(Csc1Table, DeltaStreamBelowSixteenPointsLoadsOnlyWithinSizeMinus108) {
  // N = 2: before a delta, the window takes a new word only when it ends within the node
  // data's start plus the record size minus 108 bytes. With the writer's full padding the
  // blue run decodes as written; cut to 100 bytes, the word holding blue's first value is
  // inside the record but past that limit, so the reader keeps a stale word, as the format
  // defines: blue's low two bits come from green's run (128: zeros) and blue reads 252.
  Csc1Table t = tablegen::csc1_identity(2, 7);
  for (auto& node : t.nodes) node = {10, 128, 255};
  Bytes rec = tablegen::write_csc1(t);
  ASSERT_EQ(rec.size(), 24u + 11 + 4 + 84);
  for (size_t cut : {rec.size(), size_t(100)}) {
    Bytes r(rec.begin(), rec.begin() + cut);
    Built b = build(r, 0);
    ASSERT_NE(b.size, 0u);
    const csc1::Header h = csc1::load_header(b.object());
    for (int node = 0; node < 8; ++node) {
      const uint8_t* slot = b.block.data() + h.nodes + 4 * node;
      EXPECT_EQ(slot[0], 10);
      EXPECT_EQ(slot[1], 128);
      EXPECT_EQ(slot[2], cut == 100 ? 252 : 255) << "record of " << cut << " bytes, node " << node;
    }
  }
}
