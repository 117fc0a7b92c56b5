// mpht tone correction: record check, table layout, sample codings, plane factors over the
// brightness x contrast triangulation, and the failures of a bad axis or output size.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "colour/colour.h"
#include "common/byte_reader.h"
#include "common/byte_writer.h"
#include "tools/tablegen/table_writer.h"

namespace {

constexpr uint32_t kBlock = 65760;

// An mpht record from its parts; samples are 12-bit values written in the record's coding.
struct Mpht {
  std::string magic = "mpht", version = "0010";
  uint8_t planes = 4, points = 16, coding = 1, key = 0x30;
  uint32_t trailer = 0x11223344;
  std::vector<uint16_t> axis = uniform();
  std::vector<std::vector<uint16_t>> samples;   // [plane][n]
  std::vector<std::array<double, 10>> factors;  // [plane][k]

  static std::vector<uint16_t> uniform() {
    std::vector<uint16_t> a;
    for (int i = 0; i < 16; ++i) a.push_back(uint16_t(273 * i));
    return a;
  }
  Mpht& fill(uint16_t sample, double factor) {
    samples.assign(planes, std::vector<uint16_t>(points, sample));
    std::array<double, 10> f;
    f.fill(factor);
    factors.assign(planes, f);
    return *this;
  }
  std::vector<uint8_t> bytes() const {
    orlw::ByteWriter w;
    w.fixed_text(magic, 4);
    w.fixed_text(version, 4);
    w.u8(planes);
    w.u8(points);
    w.u8(coding);
    w.zeros(4);
    w.u8(key);
    w.u32be(trailer);
    for (uint16_t p : axis) w.u16be(p);
    w.zeros(4 * axis.size());
    for (const auto& plane : samples)
      for (uint16_t s : plane) {
        if (coding == 0) w.u16be(uint16_t(s << 4));
        if (coding == 1) w.u16be(s);
        if (coding == 2) w.u16be(uint16_t(s >> 2));  // a 10-bit value
        if (coding == 3) w.u8(uint8_t(s >> 4));      // an 8-bit value
      }
    // The factor area lies 2 * P * N bytes after the first sample whatever the coding.
    if (coding == 3) w.zeros(samples.size() * points);
    for (int k = 0; k < 10; ++k)
      for (const auto& f : factors) w.u32be(uint32_t(std::lround(f[k] * 1048576.0)));
    return w.bytes();
  }
};

struct Result {
  int answer = 0;
  uint32_t size = 0;
  std::vector<uint8_t> table;
  uint16_t node(uint32_t plane, uint32_t n) const {  // the value of node (n, n, n) of a plane
    const uint32_t d = plane % 6;
    const size_t at = 16 + (plane / 6) * kBlock + 96 + 4 * (4096 * (d / 2) + 273 * n) + 2 * (d % 2);
    return orlw::load_u16be(table.data() + at);
  }
  uint32_t u32(size_t at) const { return orlw::load_u32be(table.data() + at); }
};

Result correct(const std::vector<uint8_t>& record, int b, int c, int size_delta = 0) {
  Result r;
  std::vector<uint8_t> rec = record;
  ctab_buffer in{uint32_t(rec.size()), rec.data()};
  ctab_buffer out{0, nullptr};
  if (!mpht_correct(&in, &out, int8_t(b), int8_t(c))) return r;
  r.size = out.size;
  r.table.assign(out.size + size_delta, 0xAA);
  out.bytes = r.table.data();
  out.size = uint32_t(r.table.size());
  r.answer = mpht_correct(&in, &out, int8_t(b), int8_t(c));
  return r;
}

TEST(Mpht, TableSizeByPlanes) {
  for (auto [planes, size] :
       {std::pair{0, kBlock + 16}, {4, kBlock + 16}, {6, kBlock + 16}, {7, 2 * kBlock + 16}, {12, 2 * kBlock + 16}}) {
    Mpht m;
    m.planes = uint8_t(planes);
    auto r = correct(m.fill(100, 1.0).bytes(), 0, 0);
    EXPECT_EQ(r.size, uint32_t(size)) << planes;
    EXPECT_EQ(r.answer, 1) << planes;
  }
}

TEST(Mpht, RejectedRecordsAndSettings) {
  auto good = Mpht().fill(100, 1.0);
  struct Case {
    const char* what;
    Mpht m;
  } cases[] = {
      {"magic",
       [&] {
         auto m = good;
         m.magic = "mphx";
         return m;
       }()},
      {"version 0011",
       [&] {
         auto m = good;
         m.version = "0011";
         return m;
       }()},
      {"13 planes",
       [&] {
         auto m = good;
         m.planes = 13;
         return m;
       }()},
      {"15 points",
       [&] {
         auto m = good;
         m.points = 15;
         return m;
       }()},
      {"coding 4",
       [&] {
         auto m = good;
         m.coding = 4;
         return m;
       }()},
      {"layout-1 key 0x25",
       [&] {
         auto m = good;
         m.key = 0x25;
         return m;
       }()},
      {"unlisted key 0x37",
       [&] {
         auto m = good;
         m.key = 0x37;
         return m;
       }()},
  };
  for (const auto& c : cases) {
    auto bytes = c.m.bytes();
    ctab_buffer in{uint32_t(bytes.size()), bytes.data()}, out{0, nullptr};
    EXPECT_EQ(mpht_correct(&in, &out, 0, 0), 0) << c.what;
  }
  // Records cut inside the fields the check reads (bytes 0..15).
  const auto bytes = good.bytes();
  for (uint32_t size : {1u, 3u, 7u, 8u, 10u, 15u}) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
    ctab_buffer in{size, cut.data()}, out{0, nullptr};
    EXPECT_EQ(mpht_correct(&in, &out, 0, 0), 0) << size;
  }
  std::vector<uint8_t> rec = bytes;
  ctab_buffer in{uint32_t(rec.size()), rec.data()}, out{0, nullptr};
  EXPECT_EQ(mpht_correct(&in, nullptr, 0, 0), 0);
  EXPECT_EQ(mpht_correct(nullptr, &out, 0, 0), 0);
  ctab_buffer empty{0, rec.data()}, no_bytes{10, nullptr};
  EXPECT_EQ(mpht_correct(&empty, &out, 0, 0), 0);
  EXPECT_EQ(mpht_correct(&no_bytes, &out, 0, 0), 0);
  for (auto [b, c] : {std::pair{101, 0}, {-101, 0}, {0, 41}, {0, -41}, {-128, 0}})
    EXPECT_EQ(mpht_correct(&in, &out, int8_t(b), int8_t(c)), 0) << b << "," << c;
  EXPECT_EQ(mpht_correct(&in, &out, 100, -40), 1);
  EXPECT_EQ(out.size, kBlock + 16);
}

TEST(Mpht, OutputOfAnotherSizeIsClearedAndRefused) {
  const auto rec = Mpht().fill(100, 1.0).bytes();
  for (int delta : {-1, 1}) {
    auto r = correct(rec, 0, 0, delta);
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.table, std::vector<uint8_t>(r.table.size(), 0));
  }
}

// Head, block headers, axis and step words are those of a layout-2 table unpacked from a csc2
// record with the same key, trailer word and axis.
TEST(Mpht, HeadersAndAxisMatchTheUnpackedLayout2Table) {
  for (uint8_t planes : {4, 12}) {
    Mpht m;
    m.planes = planes;
    m.key = 0x52;
    m.trailer = 0xCAFEF00D;
    m.axis = {0, 100, 300, 500, 800, 1100, 1400, 1700, 2000, 2400, 2800, 3200, 3500, 3800, 4000, 4095};
    auto r = correct(m.fill(0, 1.0).bytes(), 0, 0);
    ASSERT_EQ(r.answer, 1);

    tablegen::Csc2Table t =
        tablegen::csc2_grid("0012", planes, 0x52, [](unsigned, const tablegen::Rgb&) { return 0.0; });
    t.trailer_word = 0xCAFEF00D;
    for (int i = 0; i < 16; ++i) t.axis[i] = m.axis[i];
    auto container = tablegen::write_container({{"x", tablegen::write_csc2(t)}});
    ctab_buffer cin{uint32_t(container.size()), container.data()}, cout{0, nullptr};
    ASSERT_EQ(hbc2_extract_table(&cin, &cout, "x"), 1);
    std::vector<uint8_t> unpacked(cout.size);
    cout.bytes = unpacked.data();
    ASSERT_EQ(hbc2_extract_table(&cin, &cout, "x"), 1);
    ASSERT_EQ(unpacked.size(), r.table.size());
    // All-zero nodes on both sides, so the whole tables agree.
    EXPECT_EQ(unpacked, r.table) << int(planes);
  }
}

TEST(Mpht, NeutralSettingsWriteTheSamplesOnTheGreyAxis) {
  Mpht m;
  m.planes = 12;
  m.fill(0, 1.0);
  for (uint32_t c = 0; c < 12; ++c)
    for (uint32_t n = 0; n < 16; ++n) m.samples[c][n] = uint16_t(c * 300 + n * 17);
  for (double& f : m.factors[3]) f = 3.5;  // ignored at (0, 0): the factor there is 1.0
  auto r = correct(m.bytes(), 0, 0);
  ASSERT_EQ(r.answer, 1);
  std::vector<uint8_t> expect = r.table;
  for (uint32_t c = 0; c < 12; ++c)
    for (uint32_t n = 0; n < 16; ++n) {
      EXPECT_EQ(r.node(c, n), c * 300 + n * 17) << c << "," << n;
      const uint32_t d = c % 6;
      const size_t at = 16 + (c / 6) * kBlock + 96 + 4 * (4096 * (d / 2) + 273 * n) + 2 * (d % 2);
      expect[at] = expect[at + 1] = 0;
    }
  // Nothing else in the node areas.
  for (uint32_t b = 0; b < 2; ++b)
    for (size_t at = 16 + b * kBlock + 96; at < 16 + b * kBlock + 65632; ++at)
      ASSERT_EQ(expect[at], 0) << "byte " << at;
}

TEST(Mpht, SampleCodings) {
  struct Case {
    uint8_t coding;
    std::vector<uint8_t> stored;  // the first sample's bytes
    uint16_t value;
  } cases[] = {
      {0, {0xAB, 0xCD}, 0xABC}, {1, {0x0A, 0xBC}, 0xABC}, {1, {0x12, 0x34}, 4095},  // taken whole, then limited
      {2, {0x03, 0xFF}, 0xFFF}, {2, {0x02, 0x00}, 0x802}, {3, {0xAB}, 0xABA},
  };
  for (const auto& c : cases) {
    Mpht m;
    m.planes = 1;
    m.coding = c.coding;
    auto bytes = m.fill(0, 1.0).bytes();
    std::copy(c.stored.begin(), c.stored.end(), bytes.begin() + 20 + 6 * 16);
    auto r = correct(bytes, 0, 0);
    ASSERT_EQ(r.answer, 1);
    EXPECT_EQ(r.node(0, 0), c.value) << "coding " << int(c.coding);
  }
}

TEST(Mpht, FactorsAtTheGridCorners) {
  // Factor k of plane p: (k + 1) / 8 + p / 64, so a node value shows which factor was used.
  Mpht m;
  m.planes = 3;
  m.fill(1024, 1.0);
  for (uint32_t p = 0; p < 3; ++p)
    for (int k = 0; k < 10; ++k) m.factors[p][k] = (k + 1) / 8.0 + p / 64.0;
  // Expected factor: g[k0] + t * (g[k1] - g[k0]); k0 = -1 stands for the grid value 1.0.
  struct Case {
    int b, c, k0, k1;
    double t;
  } cases[] = {
      {-100, 40, 0, 0, 0},   {0, 40, 1, 1, 0},     {100, 40, 2, 2, 0},     {-100, 0, 3, 3, 0},    {100, 0, 4, 4, 0},
      {-100, -40, 5, 5, 0},  {0, -40, 6, 6, 0},    {100, -40, 7, 7, 0},    {-36, 0, 8, 8, 0},     {36, 0, 9, 9, 0},
      {-36, 40, 0, 1, 0.64}, {36, 40, 1, 2, 0.36}, {-36, -40, 5, 6, 0.64}, {36, -40, 6, 7, 0.36}, {0, 0, -1, -1, 0},
  };
  const auto bytes = m.bytes();
  for (const auto& c : cases) {
    auto r = correct(bytes, c.b, c.c);
    ASSERT_EQ(r.answer, 1);
    for (uint32_t p = 0; p < 3; ++p) {
      const double g0 = c.k0 < 0 ? 1.0 : m.factors[p][c.k0], g1 = c.k1 < 0 ? 1.0 : m.factors[p][c.k1];
      EXPECT_NEAR(r.node(p, 5), std::min(1024 * (g0 + c.t * (g1 - g0)), 4095.0), 1.0)
          << "(" << c.b << ", " << c.c << ") plane " << p;
    }
  }
  // A sample of 4095 with a factor above 1 stays 4095.
  m.fill(4095, 1.7);
  EXPECT_EQ(correct(m.bytes(), 100, 40).node(2, 0), 4095);
}

// Grid values taken from one plane over the brightness x contrast rectangle: whichever triangle
// a setting pair falls in, the factor is that plane's value there.
TEST(Mpht, FactorIsContinuousOverTheWholeRectangle) {
  auto plane = [](double b, double c) { return 1.0 + 0.004 * b + 0.01 * c; };
  const double at[10][2] = {{-100, 40},  {0, 40},  {100, 40},  {-100, 0}, {100, 0},
                            {-100, -40}, {0, -40}, {100, -40}, {-36, 0},  {36, 0}};
  Mpht m;
  m.planes = 1;
  m.fill(2000, 1.0);
  for (int k = 0; k < 10; ++k) m.factors[0][k] = plane(at[k][0], at[k][1]);
  const auto bytes = m.bytes();
  for (int b = -100; b <= 100; b += 2)
    for (int c = -40; c <= 40; c += 2) {
      auto r = correct(bytes, b, c);
      ASSERT_EQ(r.answer, 1);
      // Truncation, and factors stored to 20 fraction bits: within one of the exact value.
      ASSERT_NEAR(r.node(0, 7), 2000 * plane(b, c), 1.01) << "(" << b << ", " << c << ")";
    }
}

TEST(Mpht, AxisSteps) {
  // Gaps at both ends of every step band; the rest 173 apart.
  const uint32_t gaps[15] = {65, 128, 129, 256, 257, 512, 513, 1024, 173, 173, 173, 173, 173, 173, 173};
  const uint32_t words[15] = {0x30000 + 8066, 0x30000 + 4096, 0x20000 + 8128, 0x20000 + 4096, 0x10000 + 8160,
                              0x10000 + 4096, 8176,           4096,           0x20000 + 6061, 0x20000 + 6061,
                              0x20000 + 6061, 0x20000 + 6061, 0x20000 + 6061, 0x20000 + 6061, 0x20000 + 6061};
  Mpht m;
  m.planes = 7;
  uint32_t x = 0;
  for (int i = 0; i < 15; ++i) m.axis[i + 1] = uint16_t(x += gaps[i]);
  ASSERT_EQ(x, 4095u);
  auto r = correct(m.fill(10, 1.0).bytes(), 0, 0);
  ASSERT_EQ(r.answer, 1);
  for (uint32_t b = 0; b < 2; ++b) {
    const size_t axis = 16 + b * kBlock + 65632;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.u32(axis + 4 * i), m.axis[i]);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(r.u32(axis + 64 + 4 * i), words[i]) << "gap " << gaps[i];
  }
  // The stored points are scaled so the last becomes 4095.
  Mpht half;
  for (int i = 0; i < 16; ++i) half.axis[i] = uint16_t(100 * i);
  r = correct(half.fill(10, 1.0).bytes(), 0, 0);
  ASSERT_EQ(r.answer, 1);
  EXPECT_EQ(r.u32(16 + 65632 + 4 * 1), 4095u * 100 / 1500);
  EXPECT_EQ(r.u32(16 + 65632 + 4 * 15), 4095u);
}

TEST(Mpht, BadAxesFailTheBuild) {
  auto with_first_gap = [](uint16_t gap) {
    Mpht m;
    m.axis[1] = gap;
    for (int i = 2; i < 16; ++i) m.axis[i] = uint16_t(gap + (4095 - gap) * (i - 1) / 14);
    return m.fill(10, 1.0).bytes();
  };
  EXPECT_EQ(correct(with_first_gap(64), 0, 0).answer, 0);
  EXPECT_EQ(correct(with_first_gap(65), 0, 0).answer, 1);
  EXPECT_EQ(correct(with_first_gap(1024), 0, 0).answer, 1);
  EXPECT_EQ(correct(with_first_gap(1025), 0, 0).answer, 0);
  // A last point of 0 would divide by zero.
  Mpht zero;
  zero.axis.assign(16, 0);
  auto r = correct(zero.fill(10, 1.0).bytes(), 0, 0);
  EXPECT_EQ(r.size, kBlock + 16);
  EXPECT_EQ(r.answer, 0);
}

TEST(Mpht, ShortRecordsPassTheCheckButFailTheBuild) {
  const auto full = Mpht().fill(10, 1.0).bytes();
  // The trailer word (bytes 16..19) is first read for the block headers; the points need the
  // record to reach beyond 20 + 4N; the factors must all be inside.
  for (size_t size : {size_t(16), size_t(17), size_t(19), size_t(20 + 64), full.size() - 1}) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + size);
    auto r = correct(cut, 0, 0);
    EXPECT_EQ(r.size, kBlock + 16) << size;
    EXPECT_EQ(r.answer, 0) << size;
  }
  std::vector<uint8_t> exact(full.begin(), full.end());
  EXPECT_EQ(correct(exact, 0, 0).answer, 1);
}

}  // namespace
