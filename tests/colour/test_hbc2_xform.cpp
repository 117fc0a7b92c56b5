// hbc2 line transform: layouts and widths, the previous-pixel cache, the mask, and the adjust
// kernels on hand-computed pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "colour/hbc2_kernels.h"
#include "hbc2_fixture.h"
#include "hwy/targets.h"

namespace {

struct Layout {
  int samples, r, g, b, pad;
};
// Sample order of each layout code; codes above 3 are xRGB.
Layout layout_of(uint8_t code) {
  static const Layout table[4] = {{3, 0, 1, 2, -1}, {3, 2, 1, 0, -1}, {4, 2, 1, 0, 3}, {4, 1, 2, 3, 0}};
  // Codes above 3 fall back to the xRGB entry, which is why code 7 is tested as xRGB.
  return table[code < 4 ? code : 3];
}

// Wide samples are stored low byte first, matching how the tests read output back.
void put_sample(std::vector<uint8_t>& buf, size_t at, bool wide, uint16_t v) {
  if (wide) {
    buf[at] = uint8_t(v);
    buf[at + 1] = uint8_t(v >> 8);
  } else {
    buf[at] = uint8_t(v);
  }
}

// A line of RGB pixels in a layout and width; pad samples hold 0xEE.
std::vector<uint8_t> pack_line(const std::vector<std::array<uint16_t, 3>>& px, uint8_t code, bool wide) {
  const Layout l = layout_of(code);
  const int w = wide ? 2 : 1;
  std::vector<uint8_t> buf(px.size() * l.samples * w, 0xEE);
  for (size_t i = 0; i < px.size(); ++i) {
    const size_t base = i * l.samples * w;
    put_sample(buf, base + l.r * w, wide, px[i][0]);
    put_sample(buf, base + l.g * w, wide, px[i][1]);
    put_sample(buf, base + l.b * w, wide, px[i][2]);
    if (l.pad >= 0 && wide) buf[base + l.pad * w + 1] = 0xEE;
  }
  return buf;
}

std::vector<uint8_t> run(hbc2_preproc* o, const std::vector<uint8_t>& in, const uint8_t* mask, uint32_t count,
                         size_t out_bytes) {
  // Sixteen guard bytes past the line hold 0xCC and are checked after the call to catch writes
  // past the last pixel.
  std::vector<uint8_t> out(out_bytes + 16, 0xCC);
  EXPECT_EQ(hbc_xform_preproc3(o, in.data(), mask, count, out.data()), 1);
  for (size_t i = out_bytes; i < out.size(); ++i) EXPECT_EQ(out[i], 0xCC) << "written past the line";
  out.resize(out_bytes);
  return out;
}

// Output width comes from flag bit 1; the sample count comes from the layout code last set on the
// object.
size_t out_pixel_bytes(const hbc2_preproc* o) { return size_t((o->flags & 2) ? 2 : 1) * layout_of(o->layout).samples; }

TEST(Hbc2Xform, EveryLayoutAndWidthWithAndWithoutMask) {
  const uint8_t codes[] = {0, 1, 2, 3, 7};
  for (uint32_t flags : {0u, 1u, 2u, 3u}) {
    const bool in16 = flags & 1, out16 = flags & 2;
    // With no adjustment set, only width conversion remains, so output can be predicted from input
    // alone.
    auto h = make_hbc2({.flags = flags});
    ASSERT_TRUE(h.obj);
    for (uint8_t code : codes) {
      hbc2_set_preproc_format(h.obj, code);
      // Count 0 checks that an empty line writes nothing; counts up to 9 reach into a second mask
      // byte.
      for (uint32_t count = 0; count <= 9; ++count) {
        std::vector<std::array<uint16_t, 3>> px;
        for (uint32_t i = 0; i < count; ++i) {
          // Each pixel gets distinct, unequal channels, so a swapped or repeated sample shows up.
          const uint16_t base = uint16_t(in16 ? 0x1234 + 0x0F01 * i : 10 + 20 * i);
          px.push_back({base, uint16_t(base + (in16 ? 0x2345 : 3)), uint16_t(base + (in16 ? 0x4567 : 7))});
        }
        const auto in = pack_line(px, code, in16);
        const uint8_t mask_bits[2] = {0x52, 0x40};  // pixels 1, 3, 6 and 9
        for (const uint8_t* mask : {(const uint8_t*)nullptr, mask_bits}) {
          SCOPED_TRACE(testing::Message() << "flags " << flags << " layout " << int(code) << " count " << count
                                          << (mask ? " masked" : ""));
          const Layout l = layout_of(code);
          const auto out = run(h.obj, in, mask, count, count * out_pixel_bytes(h.obj));
          const int w = out16 ? 2 : 1;
          for (uint32_t i = 0; i < count; ++i) {
            // Mask bits run from the most significant bit of each byte: pixel i is bit 0x80 >> (i
            // % 8) of byte i / 8.
            const bool masked = mask && (mask[i / 8] & (0x80 >> (i % 8)));
            auto sample = [&](int s) {
              const size_t at = (i * l.samples + s) * w;
              return out16 ? uint16_t(out[at] | out[at + 1] << 8) : uint16_t(out[at]);
            };
            for (int c = 0; c < 3; ++c) {
              uint32_t v = px[i][c];
              // Widening repeats the byte (0x12 becomes 0x1212); narrowing keeps the high byte
              // only.
              if (!in16 && out16) v = v | v << 8;
              if (in16 && !out16) v >>= 8;
              EXPECT_EQ(sample(c == 0 ? l.r : c == 1 ? l.g : l.b), masked ? 0 : v) << "pixel " << i << " ch " << c;
            }
            if (l.pad >= 0) {
              // Unlike the grey transform, the output pad sample is written as 0.
              EXPECT_EQ(sample(l.pad), 0) << "pad of pixel " << i;
            }
          }
        }
      }
    }
  }
}

TEST(Hbc2Xform, AdjustedPixelsMatchHandComputedValues) {
  using P = std::array<uint16_t, 3>;
  struct Case {
    Hbc2Settings s;
    P in, out;
  } cases[] = {
      // Saturation 10, format 0: diag 1126, off -51, (x * 1126 - 51 * others) >> 10, limited.
      {{.saturation = 10}, {200, 100, 50}, {212, 97, 40}},
      {{.saturation = 10}, {255, 0, 0}, {255, 0, 0}},
      {{.saturation = -30}, {200, 100, 50}, {171, 105, 73}},
      {{.brightness = 10}, {64, 128, 200}, {75, 145, 215}},
      {{.temperature = -30}, {100, 200, 255}, {95, 200, 255}},
      {{.saturation = 10, .brightness = 10}, {200, 100, 50}, {225, 112, 48}},
      {{.brightness = 10, .flags = 3}, {1000, 32768, 65535}, {1199, 37010, 65535}},
      {{.brightness = 10, .flags = 11}, {1000, 32768, 65535}, {1199, 37010, 65535}},
      {{.flags = 2}, {0x12, 0x80, 0xFF}, {0x1212, 0x8080, 0xFFFF}},
      {{.flags = 1}, {0x12FF, 0x8001, 0xFFFF}, {0x12, 0x80, 0xFF}},
  };
  for (const auto& c : cases) {
    auto h = make_hbc2(c.s);
    ASSERT_TRUE(h.obj);
    const bool in16 = c.s.flags & 1, out16 = c.s.flags & 2;
    const auto in = pack_line({c.in}, 0, in16);
    const auto out = run(h.obj, in, nullptr, 1, out16 ? 6 : 3);
    for (int ch = 0; ch < 3; ++ch) {
      const uint16_t v = out16 ? uint16_t(out[2 * ch] | out[2 * ch + 1] << 8) : out[ch];
      EXPECT_EQ(v, c.out[ch]) << "flags " << c.s.flags << " sat " << int(c.s.saturation) << " ch " << ch;
    }
  }
}

// Counts the pixels handed to the object's adjust kernel.
hbc2_adjust_fn g_real_adjust;
uint32_t g_adjusted;
// Installed in place of the object's adjust pointer. It adds the pixels of each call to
// g_adjusted, then runs the real kernel so output stays correct.
void counting_adjust(const hbc2_preproc* o, uint16_t* px, uint32_t n) {
  g_adjusted += n;
  g_real_adjust(o, px, n);
}

TEST(Hbc2Xform, EightBitRunsAreAdjustedOnceAndMaskedPixelsNotAtAll) {
  using P = std::array<uint16_t, 3>;
  const P a{10, 20, 30}, b{40, 50, 60}, black{0, 0, 0};
  // middle is 0x40, which masks only pixel 1.
  const uint8_t none[2] = {0, 0}, all[2] = {0xFF, 0xFF}, middle[1] = {0x40};
  struct Case {
    const char* what;
    std::vector<P> px;
    const uint8_t* mask;
    uint32_t flags;
    uint32_t adjusted;
  } cases[] = {
      {"identical 8-bit row", std::vector<P>(9, a), nullptr, 0, 1},
      {"identical 8-bit row, mask of zeros", std::vector<P>(9, a), none, 0, 1},
      {"alternating colours", {a, b, a, b, a, b, a, b, a}, nullptr, 0, 9},
      {"black first", {black, black, black}, nullptr, 0, 1},
      {"all masked", std::vector<P>(9, a), all, 0, 0},
      {"masked pixel between equal ones", {a, b, a}, middle, 0, 1},
      {"identical 16-bit row", std::vector<P>(9, a), nullptr, 1, 9},
      {"identical 16-bit row, one masked", {a, a, a}, middle, 1, 2},
      {"empty line", {}, nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    auto h = make_hbc2({.brightness = 7, .flags = c.flags});
    ASSERT_TRUE(h.obj);
    g_real_adjust = h.obj->adjust;
    h.obj->adjust = counting_adjust;
    g_adjusted = 0;
    // Layout 2 has four samples per pixel, so 8-bit output takes 4 bytes a pixel, as the run call
    // below assumes.
    hbc2_set_preproc_format(h.obj, 2);
    const auto in = pack_line(c.px, 2, c.flags & 1);
    const auto out = run(h.obj, in, c.mask, uint32_t(c.px.size()), c.px.size() * 4);
    EXPECT_EQ(g_adjusted, c.adjusted) << c.what;
    if (c.mask == all) {
      // Fully masked output is all zeros, pad samples included.
      EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0)) << c.what;
    }
  }
}

// The first pixel of a line is adjusted in every layout, whichever channel is full.
TEST(Hbc2Xform, FirstPixelIsAlwaysAdjusted) {
  for (uint8_t code : {0, 1, 2, 3}) {
    // Black and each primary at full value are tried, so no start value of the cache can match the
    // first pixel in any layout.
    for (const std::array<uint16_t, 3>& p : {std::array<uint16_t, 3>{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}) {
      auto h = make_hbc2({.brightness = 3});
      g_real_adjust = h.obj->adjust;
      h.obj->adjust = counting_adjust;
      g_adjusted = 0;
      hbc2_set_preproc_format(h.obj, code);
      // Two equal pixels: the first must reach the kernel once, and the second must reuse it.
      run(h.obj, pack_line({p, p}, code, false), nullptr, 2, 2 * out_pixel_bytes(h.obj));
      EXPECT_EQ(g_adjusted, 1u) << "layout " << int(code) << " pixel " << p[0] << "," << p[1] << "," << p[2];
    }
  }
}

// Whatever runs, repeats and masked pixels a line holds, each output pixel is the transform of
// that pixel alone.
TEST(Hbc2Xform, LineResultIsAPerPixelFunction) {
  static uint16_t curve[4096];
  // Falling user curve on the first channel curve, so the curve stage moves values a long way.
  for (int i = 0; i < 4096; ++i) curve[i] = uint16_t(65535 - 16 * i);
  const uint16_t* const curves[4] = {nullptr, curve, nullptr, nullptr};
  const int16_t bal[3] = {5, 0, -9};
  const Hbc2Settings sets[] = {
      {.saturation = 12, .brightness = -4},
      {.balance = bal, .curves = curves, .saturation = -8, .contrast = 6, .temperature = 9, .flags = 8},
      {.contrast = 3, .flags = 1},
      {.saturation = 20, .temperature = -5, .flags = 2 | 8},
  };
  // A fixed seed keeps every failing line reproducible.
  std::mt19937 rng(7);
  for (const auto& s : sets) {
    auto h = make_hbc2(s);
    ASSERT_TRUE(h.obj);
    const bool in16 = s.flags & 1;
    for (uint8_t code : {0, 3}) {
      hbc2_set_preproc_format(h.obj, code);
      const size_t opb = out_pixel_bytes(h.obj);
      // Counts 300 and 531 are longer lines with an odd tail.
      for (uint32_t count : {1u, 4u, 7u, 300u, 531u}) {
        std::vector<std::array<uint16_t, 3>> px;
        while (px.size() < count) {
          std::array<uint16_t, 3> p;
          for (auto& v : p) v = uint16_t(in16 ? rng() & 0xFFFF : rng() & 0xFF);
          // Runs of 1 to 5 equal pixels exercise the previous-pixel reuse at every run boundary.
          const size_t run_length = 1 + rng() % 5;
          for (size_t k = 0; k < run_length && px.size() < count; ++k) px.push_back(p);
        }
        std::vector<uint8_t> mask((count + 7) / 8);
        // ANDing two random bytes sets about a quarter of the mask bits.
        for (auto& m : mask) m = uint8_t(rng() & rng());
        const auto in = pack_line(px, code, in16);
        const auto out = run(h.obj, in, mask.data(), count, count * opb);
        const size_t ipb = in.size() / count;
        for (uint32_t i = 0; i < count; ++i) {
          const bool masked = mask[i / 8] & (0x80 >> (i % 8));
          std::vector<uint8_t> one(in.begin() + i * ipb, in.begin() + (i + 1) * ipb);
          // The expected value for each pixel comes from a one-pixel line, where no cached value
          // from earlier pixels can take part.
          const auto expect = masked ? std::vector<uint8_t>(opb, 0) : run(h.obj, one, nullptr, 1, opb);
          ASSERT_TRUE(std::equal(expect.begin(), expect.end(), out.begin() + i * opb))
              << "pixel " << i << " of " << count << " layout " << int(code) << " flags " << s.flags;
        }
      }
    }
  }
}

// Folding the stages into three final tables must not change a single output value.
TEST(Hbc2Xform, FoldedTablesGiveTheChainsResults) {
  static uint16_t curve[4096];
  // A rising curve with a small ripple, so its table is not a plain straight line.
  for (int i = 0; i < 4096; ++i) curve[i] = uint16_t(i * 16 + (i % 16));
  const uint16_t* const curves[4] = {curve, nullptr, nullptr, curve};
  const int16_t bal[3] = {-12, 30, 3};
  std::mt19937 rng(11);
  for (uint32_t flags : {4u, 2u, 1u, 3u}) {
    for (int8_t sat : {int8_t(0), int8_t(-17)}) {
      Hbc2Settings s{.balance = bal,
                     .curves = curves,
                     .saturation = sat,
                     .contrast = -9,
                     .brightness = 14,
                     .temperature = 21,
                     .flags = flags};
      auto chain = make_hbc2(s);
      // Same settings plus bit 3; building both makes the chain and the folded object differ only
      // in folding.
      s.flags |= 8;
      auto folded = make_hbc2(s);
      ASSERT_TRUE(chain.obj && folded.obj);
      // The chain must really run unfolded and the folded object must really compose, or the
      // comparison would prove nothing.
      ASSERT_FALSE(chain.obj->compose);
      ASSERT_TRUE(folded.obj->compose);
      const bool in16 = flags & 1;
      std::vector<std::array<uint16_t, 3>> px(2000);
      for (auto& p : px)
        for (auto& v : p) v = uint16_t(in16 ? rng() & 0xFFFF : rng() & 0xFF);
      const auto in = pack_line(px, 0, in16);
      const size_t bytes = px.size() * out_pixel_bytes(chain.obj);
      EXPECT_EQ(run(chain.obj, in, nullptr, uint32_t(px.size()), bytes),
                run(folded.obj, in, nullptr, uint32_t(px.size()), bytes))
          << "flags " << flags << " saturation " << int(sat);
    }
  }
}

// Unmasked lines of folded objects and of saturation alone take their own loop (no previous-pixel
// cache, a batch of one colour adjusted once); a mask of zeros sends the same line through the
// cached loop and the object's adjust kernel, and the chain of the same settings works each stage
// on its own (with 14-bit internal values, as folding has them). 8-bit pixels also go through
// the planes form, which must give the line's results.
// Random settings, layouts and widths; lines of random pixels, short runs and long flat runs
// that fill whole batches, with lengths on and off the batch size. Every instruction set the
// loop is compiled for and this processor has, the portable one included.
void check_unmasked_folded_lines() {
  static uint16_t curve[4096];
  // Falling curve with an uneven step, used as the second channel curve.
  for (int i = 0; i < 4096; ++i) curve[i] = uint16_t(65535 - 15 * i - i % 7);
  const uint16_t* const curves[4] = {nullptr, nullptr, curve, nullptr};
  std::mt19937 rng(19);
  // Uniform value in lo..hi from the shared generator.
  auto setting = [&](int lo, int hi) { return int8_t(lo + int(rng() % uint32_t(hi - lo + 1))); };
  for (int round = 0; round < 48; ++round) {
    // Only the first and third balance entries vary.
    const int16_t bal[3] = {int16_t(setting(-30, 30)), 0, int16_t(setting(-30, 30))};
    const uint32_t width = rng() % 4;
    // The round number picks which stages are on, so the 48 rounds mix stage sets; every round
    // sets bit 2.
    Hbc2Settings s{.balance = round % 3 == 0 ? bal : nullptr,
                   .curves = round % 4 == 1 ? curves : nullptr,
                   .saturation = round % 2 ? setting(-30, 30) : int8_t(0),
                   .contrast = round % 5 == 2 ? setting(-30, 30) : int8_t(0),
                   .brightness = round % 6 == 5 ? int8_t(0) : int8_t(setting(1, 30) * (round % 3 ? 1 : -1)),
                   .temperature = round % 3 == 1 ? setting(-30, 30) : int8_t(0),
                   .flags = width | 4u};
    auto chain = make_hbc2(s);
    s.flags |= 8;
    auto folded = make_hbc2(s);
    ASSERT_TRUE(chain.obj && folded.obj);
    const bool tables = s.brightness || s.balance || s.curves || s.contrast || s.temperature;
    // With no stage at all, the object still composes: the folding bit alone builds the widening
    // final tables.
    ASSERT_EQ(bool(folded.obj->compose), tables || !s.saturation);  // saturation alone is never folded
    const bool in16 = width & 1;
    // Codes 0 to 4; code 4 acts as xRGB through layout_of.
    const uint8_t code = uint8_t(rng() % 5);
    hbc2_set_preproc_format(chain.obj, code);
    hbc2_set_preproc_format(folded.obj, code);
    const size_t opb = out_pixel_bytes(folded.obj);
    // Counts 63, 64 and 65 straddle 64, and 200 and 1000 span several such blocks with a
    // remainder.
    for (uint32_t count : {1u, 63u, 64u, 65u, 200u, 1000u}) {
      std::vector<std::array<uint16_t, 3>> px;
      while (px.size() < count) {
        std::array<uint16_t, 3> p;
        for (auto& v : p) v = uint16_t(in16 ? rng() & 0xFFFF : rng() & 0xFF);
        // About one colour in four becomes full white.
        if (rng() % 4 == 0)
          p = {uint16_t(in16 ? 0xFFFF : 0xFF), uint16_t(in16 ? 0xFFFF : 0xFF), uint16_t(in16 ? 0xFFFF : 0xFF)};
        const uint32_t pick = rng() % 3;
        // Run lengths are single pixels, short runs of 1 to 6, or flat runs of 60 to 199.
        const size_t run_length = pick == 0 ? 1 : pick == 1 ? 1 + rng() % 6 : 60 + rng() % 140;
        for (size_t k = 0; k < run_length && px.size() < count; ++k) px.push_back(p);
      }
      const auto in = pack_line(px, code, in16);
      const std::vector<uint8_t> zeros((count + 7) / 8, 0);
      const auto out = run(folded.obj, in, nullptr, count, count * opb);
      SCOPED_TRACE(testing::Message() << "round " << round << " flags " << s.flags << " layout " << int(code)
                                      << " saturation " << int(s.saturation) << " count " << count);
      // An all-zero mask changes no output but takes the masked loop, so both loops must agree.
      EXPECT_EQ(out, run(folded.obj, in, zeros.data(), count, count * opb));
      EXPECT_EQ(out, run(chain.obj, in, nullptr, count, count * opb));
      // Only 8-bit input with 8-bit output is checked through adjust_planes.
      if (width == 0) {
        // The print job's planes: the line's results, adjusted into other planes and in place.
        const Layout l = layout_of(code);
        std::array<std::vector<uint8_t>, 3> planes, expected, apart;
        for (int c = 0; c < 3; ++c) {
          const int sample = c == 0 ? l.r : c == 1 ? l.g : l.b;
          for (size_t i = 0; i < count; ++i) {
            planes[c].push_back(uint8_t(px[i][size_t(c)]));
            // The expected plane value is the line result at that channel's sample position in
            // this layout.
            expected[c].push_back(out[i * opb + size_t(sample)]);
          }
          // The target planes start as 0xCC so any entry left unwritten fails the comparison.
          apart[c].assign(count, 0xCC);
        }
        const uint8_t* const from[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
        uint8_t* const to[3] = {apart[0].data(), apart[1].data(), apart[2].data()};
        ASSERT_TRUE(hbc2::adjust_planes(folded.obj, from, count, to));
        EXPECT_EQ(apart, expected);
        uint8_t* const same[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
        // The same pointers as source and target test the in-place case.
        ASSERT_TRUE(hbc2::adjust_planes(folded.obj, same, count, same));
        EXPECT_EQ(planes, expected);
      }
    }
  }
}

TEST(Hbc2Xform, UnmaskedFoldedLinesMatchTheCachedLoopAndTheChain) {
  // Runs the whole check once for each target that is compiled and supported here, the portable
  // baseline included.
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    SCOPED_TRACE(hwy::TargetName(target));
    // Limits dispatch to this one target; the Update call makes the chosen-target table pick it
    // up.
    hwy::SetSupportedTargetsForTest(target);
    hwy::GetChosenTarget().Update(hwy::SupportedTargets());
    check_unmasked_folded_lines();
  }
  // Passing 0 removes the restriction, so later tests dispatch to the best target again.
  hwy::SetSupportedTargetsForTest(0);
  hwy::GetChosenTarget().Update(hwy::SupportedTargets());
}

}  // namespace
