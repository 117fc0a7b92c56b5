// Run-length code of the image's media records.
#include "paramdb/quix_internal.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {

// Sizes the buffer with rle_worst, so packing never runs out of room here; any failure would show
// up as a zero result.
Bytes pack(const Bytes& in, size_t* result = nullptr) {
  Bytes out(quix::rle_worst(in.size()));
  const size_t r = quix::rle_pack(out.data(), out.size(), in.data(), in.size());
  if (result) *result = r;
  // rle_pack's result counts one past the code bytes, so result - 1 bytes are kept: "abc" gives 4
  // and keeps 3. A zero result (failure) leaves the vector empty.
  out.resize(r ? r - 1 : 0);
  return out;
}

Bytes repeat(size_t n, uint8_t b) { return Bytes(n, b); }

}  // namespace

TEST(Rle, PacksTheReferenceVectors) {
  struct Case {
    Bytes in, code;
    size_t result;
  };
  // Two equal bytes stay literal, but five become 0xFF, count, value. A lone 0xFF is always
  // escaped that way. 300 copies split into counts of 255 and 45 (0x2D).
  const Case cases[] = {
      {{0x61, 0x62, 0x63}, {0x61, 0x62, 0x63}, 4},
      {repeat(5, 0x20), {0xFF, 0x05, 0x20}, 4},
      {{0x20, 0x20}, {0x20, 0x20}, 3},
      {{0xFF}, {0xFF, 0x01, 0xFF}, 4},
      {{0xFF, 0xFF}, {0xFF, 0x02, 0xFF}, 4},
      {repeat(300, 0x41), {0xFF, 0xFF, 0x41, 0xFF, 0x2D, 0x41}, 7},
      {{}, {}, 1},
  };
  for (const Case& c : cases) {
    size_t result = 0;
    EXPECT_EQ(pack(c.in, &result), c.code);
    EXPECT_EQ(result, c.result);
    // A null destination of size 0 must give the same result as a real pack, so callers can
    // measure first.
    EXPECT_EQ(quix::rle_pack(nullptr, 0, c.in.data(), c.in.size()), c.result) << "measuring";
  }
}

TEST(Rle, RoundTripsRunsOfEveryShape) {
  std::mt19937 rng(7);
  std::vector<Bytes> inputs;
  // Run lengths sit either side of 255, the largest one-byte count. Distinct bytes frame each run
  // so it can't merge with its neighbours.
  for (size_t run : {1, 2, 3, 254, 255, 256, 510, 511, 1000})
    for (uint8_t b : {0x00, 0x41, 0xFF}) {
      Bytes in = {0x10};
      in.insert(in.end(), run, b);
      in.push_back(0x11);
      inputs.push_back(in);
    }
  for (int k = 0; k < 50; ++k) {
    Bytes in;
    const size_t n = rng() % 3000;
    while (in.size() < n) {
      // About one run in four repeats the escape byte 0xFF.
      const uint8_t b = (rng() % 4 == 0) ? 0xFF : uint8_t(rng() % 8);
      in.insert(in.end(), 1 + rng() % 300, b);
    }
    inputs.push_back(in);
  }
  for (const Bytes& in : inputs) {
    size_t result = 0;
    const Bytes code = pack(in, &result);
    ASSERT_GT(result, 0u);
    ASSERT_LE(result, quix::rle_worst(in.size()));
    Bytes out(in.size() + 8, 0xEE);
    // Passes result, the code length plus one, in the same counting rle_pack uses. Only in.size()
    // is given as the limit, so the 0xEE bytes past it are never offered to unpack.
    const long long got = quix::rle_unpack(code.data(), result, out.data(), in.size());
    ASSERT_EQ(got, static_cast<long long>(in.size()));
    out.resize(in.size());
    EXPECT_EQ(out, in);
  }
}

TEST(Rle, UnpackRefusesCodesThatOverrunOrAreCut) {
  uint8_t out[8] = {};
  const uint8_t one[] = {0x41};
  EXPECT_EQ(quix::rle_unpack(one, 1, out, sizeof out), 0) << "a length of 1 produces nothing";
  const uint8_t cut[] = {0x41, 0xFF, 0x05, 0};
  EXPECT_EQ(quix::rle_unpack(cut, 3, out, sizeof out), -1) << "FF without count and value before the end";
  const uint8_t run[] = {0xFF, 0x09, 0x41, 0};
  EXPECT_EQ(quix::rle_unpack(run, 4, out, sizeof out), -1) << "9 bytes into 8";
  const uint8_t empty_run[] = {0xFF, 0x00, 0x41, 0x42, 0};
  EXPECT_EQ(quix::rle_unpack(empty_run, 5, out, sizeof out), 1) << "a count of 0 outputs nothing";
  EXPECT_EQ(out[0], 0x42);
  const uint8_t big[] = {0x01, 0x02, 0x03};
  EXPECT_EQ(quix::rle_pack(out, 2, big, 3), 0u) << "packing into too small a buffer";
}
