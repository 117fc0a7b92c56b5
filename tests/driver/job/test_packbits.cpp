// PackBits: the known vectors, the worst case and its bound, and the fast kernel against the
// byte-by-byte rules it must reproduce, decoded back by jobinspect's strict decoder. Every case
// runs on each kernel the build holds (one per instruction set, the portable one among them)
// that this processor can run.
#include "driver/job/packbits.h"
#include "hex_bytes.h"
#include "tools/jobcheck/packbits.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <random>
#include <string>
#include <vector>

using orlw::test::hex;
using orlw::test::operator+;

namespace {

// Runs check once with each kernel picked in turn, then leaves the choice to the processor again.
template <class Check>
void on_every_kernel(Check check) {
  const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
  ASSERT_FALSE(targets.empty());
  for (int64_t target : targets) {
    SCOPED_TRACE(hwy::TargetName(target));
    hwy::SetSupportedTargetsForTest(target);
    check();
  }
  hwy::SetSupportedTargetsForTest(0);
}

// Encodes into a buffer of exactly the bound, followed by guard bytes that must stay untouched.
std::vector<uint8_t> encode(const std::vector<uint8_t>& src) {
  constexpr size_t kGuard = 256;
  const size_t bound = packbits_bound(src.size());
  std::vector<uint8_t> out(bound + kGuard, 0xA5);
  const long n = packbits_row_length(src.data(), src.size(), out.data(), bound);
  EXPECT_GE(n, 0);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + long(bound), out.end()), std::vector<uint8_t>(kGuard, 0xA5))
      << "wrote past the bound, length " << src.size();
  out.resize(size_t(n));
  return out;
}

// The encoding rules walked one byte at a time: a pending stretch, the open run and the
// previous byte; a run of three or more written when a different byte ends it, the stretch
// closed at 128 bytes with no previous byte after it.
std::vector<uint8_t> stepwise(const std::vector<uint8_t>& src) {
  std::vector<uint8_t> out;
  auto literal = [&](size_t from, size_t n) {
    if (n == 0) return;
    out.push_back(uint8_t(n - 1));
    out.insert(out.end(), src.begin() + long(from), src.begin() + long(from + n));
  };
  auto repeat = [&](size_t k, uint8_t v) {
    out.push_back(uint8_t(257 - k));
    out.push_back(v);
  };
  size_t start = 0, pending = 0;
  long run = -1;
  int previous = -1;
  for (size_t i = 0; i < src.size(); ++i) {
    const uint8_t b = src[i];
    if (previous < 0 || b != previous) {
      previous = b;
      if (run >= 0 && i - size_t(run) >= 3) {
        literal(start, size_t(run) - start);
        repeat(i - size_t(run), src[size_t(run)]);
        start = i;
        pending = 1;
        run = -1;
        continue;
      }
      run = -1;
    } else if (run < 0) {
      run = long(i) - 1;
    }
    if (++pending == 128) {
      if (run >= 0 && i + 1 - size_t(run) >= 3) {
        literal(start, size_t(run) - start);
        repeat(i + 1 - size_t(run), src[size_t(run)]);
      } else {
        literal(start, 128);
      }
      run = -1;
      previous = -1;
      start = i + 1;
      pending = 0;
    }
  }
  if (pending > 0) {
    if (run >= 0 && src.size() - size_t(run) >= 3) {
      literal(start, size_t(run) - start);
      repeat(src.size() - size_t(run), src[size_t(run)]);
    } else {
      literal(start, pending);
    }
  }
  return out;
}

std::vector<uint8_t> times(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

std::vector<uint8_t> distinct(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i);
  return v;
}

// Rows of runs and literals of random lengths over a small alphabet, so that runs of two and
// three, runs across the 128-byte stretches and long runs all come up.
std::vector<uint8_t> random_row(std::mt19937& rng, size_t length) {
  std::vector<uint8_t> v;
  std::uniform_int_distribution<int> kind(0, 3), alphabet(1, 6), byte(0, 255);
  while (v.size() < length) {
    const int k = kind(rng);
    const int letters = alphabet(rng);
    if (k == 0) {
      const size_t n = std::uniform_int_distribution<size_t>(1, 5)(rng);
      v.insert(v.end(), n, uint8_t(byte(rng) % letters));
    } else if (k == 1) {
      const size_t n = std::uniform_int_distribution<size_t>(100, 400)(rng);
      v.insert(v.end(), n, uint8_t(byte(rng)));
    } else {
      const size_t n = std::uniform_int_distribution<size_t>(1, 200)(rng);
      for (size_t i = 0; i < n; ++i) v.push_back(uint8_t(k == 2 ? byte(rng) : byte(rng) % letters));
    }
  }
  v.resize(length);
  return v;
}

}  // namespace

TEST(PackBits, KnownVectors) {
  on_every_kernel([&] {
    const uint8_t v = 0x5A;
    const std::vector<uint8_t> d200 = distinct(200);
    struct Case {
      const char* name;
      std::vector<uint8_t> in, out;
    } cases[] = {
        {"nothing", {}, {}},
        {"one byte", {v}, hex("00 5A")},
        {"two equal bytes stay literal", times(2, v), hex("01 5A 5A")},
        {"three equal bytes", times(3, v), hex("FE 5A")},
        {"eight equal bytes", times(8, v), hex("F9 5A")},
        {"130 equal bytes", times(130, v), hex("81 5A 01 5A 5A")},
        {"pair inside a literal", hex("01 02 02 03"), hex("03 01 02 02 03")},
        {"literal then run then literal", hex("01 02 07 07 07 07 03"), hex("01 01 02 FD 07 00 03")},
        {"200 distinct bytes", d200,
         hex("7F") + std::vector<uint8_t>(d200.begin(), d200.begin() + 128) + hex("47") +
             std::vector<uint8_t>(d200.begin() + 128, d200.end())},
    };
    for (const Case& c : cases) EXPECT_EQ(encode(c.in), c.out) << c.name;
  });
}

TEST(PackBits, StretchOf128EndsRunsAndLiterals) {
  on_every_kernel([&] {
    // A run whose third byte falls past the 128th byte of a stretch is not a run in it.
    std::vector<uint8_t> in = distinct(126);
    in.insert(in.end(), 5, 0xEE);  // bytes 126..130
    EXPECT_EQ(encode(in), hex("7F") + std::vector<uint8_t>(in.begin(), in.begin() + 128) + hex("FE EE"));
    // A run open at the 128th byte is cut there; its rest starts the next stretch.
    in = distinct(120);
    in.insert(in.end(), 10, 0xEE);  // bytes 120..129
    EXPECT_EQ(encode(in), hex("77") + distinct(120) + hex("F9 EE 01 EE EE"));
    // A long run: full repeats, then what is left.
    EXPECT_EQ(encode(times(128 * 3 + 2, 0)), hex("81 00 81 00 81 00 01 00 00"));
    EXPECT_EQ(encode(times(128 * 2 + 3, 0)), hex("81 00 81 00 FE 00"));
  });
}

TEST(PackBits, WorstCaseMeetsTheBoundAndOnlyThat) {
  on_every_kernel([&] {
    // Alternating bytes hold no run: every 128 bytes cost one header.
    for (size_t n : {1u, 127u, 128u, 129u, 256u, 21600u}) {
      std::vector<uint8_t> in(n);
      for (size_t i = 0; i < n; ++i) in[i] = uint8_t(i & 1);
      const size_t bound = packbits_bound(n);
      EXPECT_EQ(bound, n + (n + 127) / 128);
      std::vector<uint8_t> out(bound + 16, 0xA5);
      EXPECT_EQ(packbits_row_length(in.data(), n, out.data(), bound), long(bound)) << n;
      EXPECT_EQ(out[bound], 0xA5) << "wrote past the bound, n = " << n;
      std::vector<uint8_t> small(bound, 0xA5);
      EXPECT_EQ(packbits_row_length(in.data(), n, small.data(), bound - 1), -1) << n;
      EXPECT_EQ(small, std::vector<uint8_t>(bound, 0xA5)) << "wrote into a buffer below the bound";
    }
  });
}

TEST(PackBits, KernelFollowsTheStepwiseRulesAndDecodes) {
  on_every_kernel([&] {
    std::mt19937 rng(20240611);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (int i = 0; i < 400; ++i) lengths.push_back(std::uniform_int_distribution<size_t>(300, 3000)(rng));
    lengths.push_back(21600);
    for (size_t n : lengths) {
      const std::vector<uint8_t> in = random_row(rng, n);
      const std::vector<uint8_t> out = encode(in);
      ASSERT_EQ(out, stepwise(in)) << "length " << n;
      ASSERT_LE(out.size(), packbits_bound(n));
      std::vector<uint8_t> back;
      jobinspect::UnpackError error;
      ASSERT_TRUE(jobinspect::unpack_row(out.data(), out.size(), back, n, &error)) << error.message;
      ASSERT_EQ(back, in);
    }
  });
}

TEST(PackBits, EncodeAdvancesBothCursors) {
  on_every_kernel([&] {
    const std::vector<uint8_t> in = hex("01 02 02 03") + times(5, 9);
    std::vector<uint8_t> out(packbits_bound(in.size()));
    const uint8_t* src = in.data();
    uint8_t* dst = out.data();
    packbits_encode(src, dst, in.size());
    EXPECT_EQ(src, in.data() + in.size());
    EXPECT_EQ(std::vector<uint8_t>(out.data(), dst), hex("03 01 02 02 03 FC 09"));
  });
}
