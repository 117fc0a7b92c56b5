// Greyscale preprocessing: settings check, sizes, tone tables, format types and the grey cache.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "colour/grey_curves.h"
#include "colour/grey_preproc.h"

namespace {

// Fixed part of every block; the size formula in SizeAndTablePlacement adds each table group to
// this.
constexpr uint32_t F = sizeof(hbc_gray_preproc);

// Field order follows the argument order of hbc_create_preproc. Every field defaults to zero or
// null, so each case sets only what it tests with designated initializers.
struct GreySettings {
  int8_t tone_b = 0, tone_a = 0, spare = 0, contrast = 0, brightness = 0, highlight = 0, shadow = 0;
  const uint16_t* const* curve = nullptr;
  uint32_t flags = 0;
};

// With a null block the call only reports the bytes needed. The first test shows that 0 here means
// the settings were rejected.
uint32_t grey_size(const GreySettings& s) {
  return hbc_create_preproc(s.tone_b, s.tone_a, s.spare, s.contrast, s.brightness, s.highlight, s.shadow, s.curve,
                            s.flags, nullptr);
}

struct GreyObject {
  std::vector<uint64_t> block;
  hbc_gray_preproc* obj = nullptr;
  uint32_t size = 0;
};

// Uses the two-call pattern: a size query, then a build into that many bytes. Backing the block
// with uint64_t words puts its start on an 8-byte boundary, which the alignment checks rely on. On
// a rejected setting, obj stays null and callers stop at ASSERT_TRUE(g.obj).
GreyObject make_grey(const GreySettings& s) {
  GreyObject g;
  g.size = grey_size(s);
  if (!g.size) return g;
  // Rounds up to whole words; a size of 2100 gives 263 words, or 2104 bytes. The non-zero fill
  // pattern stops a missing write from passing as a zero-filled table.
  g.block.assign((g.size + 7) / 8, 0xDEADBEEFDEADBEEFull);
  const uint32_t used = hbc_create_preproc(s.tone_b, s.tone_a, s.spare, s.contrast, s.brightness, s.highlight, s.shadow,
                                           s.curve, s.flags, g.block.data());
  // The build must use exactly the bytes the size query promised.
  EXPECT_EQ(used, g.size);
  if (used) g.obj = reinterpret_cast<hbc_gray_preproc*>(g.block.data());
  return g;
}

// Runs one line and returns only out_bytes of output. Eight guard bytes past the end hold the fill
// and are checked afterwards, so any overrun fails the test. The default fill 0xCC is also the
// value FormatTypes expects in untouched pad samples.
std::vector<uint8_t> xform(hbc_gray_preproc* o, const std::vector<uint8_t>& in, uint32_t count, size_t out_bytes,
                           uint8_t fill = 0xCC) {
  std::vector<uint8_t> out(out_bytes + 8, fill);
  // A return of 1 is taken as success for every line run here.
  EXPECT_EQ(hbc_xform_preproc(o, in.data(), count, out.data()), 1);
  for (size_t i = out_bytes; i < out.size(); ++i) EXPECT_EQ(out[i], fill) << "written past the line";
  out.resize(out_bytes);
  return out;
}

// Little-endian 16-bit sample at byte offset at, as the transform writes wide output.
uint16_t u16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

TEST(GreyPreproc, OutOfRangeSettingsFailBothCalls) {
  // Each entry is one step past a limit. Together with the accepted case below, the limits are
  // ±100 for tone_b, ±40 for tone_a, and ±30 for contrast, brightness, highlight and shadow.
  const GreySettings bad[] = {{.tone_b = 101},  {.tone_b = -101},    {.tone_a = 41},    {.tone_a = -41},
                              {.contrast = 31}, {.brightness = -31}, {.highlight = 31}, {.shadow = -128}};
  for (const auto& s : bad) {
    EXPECT_EQ(grey_size(s), 0u);
    // The block starts as a known pattern so the comparison below proves a rejected build writes
    // nothing.
    std::vector<uint8_t> block(1 << 16, 0x5A);
    EXPECT_EQ(hbc_create_preproc(s.tone_b, s.tone_a, s.spare, s.contrast, s.brightness, s.highlight, s.shadow, s.curve,
                                 s.flags, block.data()),
              0u);
    EXPECT_EQ(block, std::vector<uint8_t>(1 << 16, 0x5A));
  }
  // The limits themselves pass, and spare at -128 is accepted, so spare is not range-checked by
  // these calls.
  EXPECT_NE(grey_size({.tone_b = -100, .tone_a = 40, .spare = -128, .contrast = 30, .shadow = -30}), 0u);
}

TEST(GreyPreproc, SizeAndTablePlacement) {
  // All-zero static curve: only whether a curve is given matters for sizing.
  static const uint16_t curve[4096] = {};
  const uint16_t* const given = curve;
  // A pointer to a null curve pointer must count as no curve, the same as curve being null.
  const uint16_t* const null_curve = nullptr;
  struct Case {
    GreySettings s;
    uint32_t tables;
  } cases[] = {
      {{}, 0},
      {{.curve = &null_curve}, 0},
      {{.brightness = 5}, 1},
      {{.brightness = 5, .flags = 4}, 1},
      {{.tone_a = -3, .contrast = 2}, 4},
      {{.tone_b = 7, .contrast = 1, .brightness = 1, .highlight = 1, .shadow = 1, .curve = &given, .flags = 0x1F}, 8},
  };
  for (const auto& c : cases) {
    auto g = make_grey(c.s);
    ASSERT_TRUE(g.obj);
    // Flag bit 2 selects 14-bit tables (16384 levels); otherwise there are 1024 levels.
    const uint32_t levels = (c.s.flags & 4) ? 16384 : 1024;
    // Each table takes 2 bytes per level plus up to 7 alignment bytes, and 7 more align the first
    // group. For example, brightness alone at 1024 levels needs F + 7 + 2055.
    EXPECT_EQ(g.size, F + 7 + c.tables * (2 * levels + 7));
    // Bit 3 is dropped from the stored flags; the fourth case passes flags 4 and must read back 4.
    EXPECT_EQ(g.obj->flags, c.s.flags & ~8u);
    // A new object starts as three-channel type 0 with an empty grey cache, until
    // hbc_set_preproc_format changes it.
    EXPECT_EQ(g.obj->channels, 3);
    EXPECT_EQ(g.obj->type, 0u);
    EXPECT_EQ(g.obj->cache_valid, 0u);
    uint32_t present = 0;
    const uint16_t* previous = nullptr;
    // Null entries are skipped. Present tables must be 8-aligned, sized to the precision, and laid
    // out in list order without overlap.
    for (const auto& t : g.obj->tables) {
      if (!t.data) continue;
      ++present;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(t.data) % 8, 0u);
      EXPECT_EQ(t.count, levels);
      EXPECT_EQ(t.levels, levels);
      if (previous) {
        EXPECT_GE(t.data, previous + levels);  // in list order, no overlap
      }
      previous = t.data;
    }
    // The table counts imply that toning adds three tables: 4 is contrast plus toning, and 8 is
    // five adjustments plus toning.
    EXPECT_EQ(present, c.tables);
  }
  // Toning off means no tone tables whatever else is set.
  auto g = make_grey({.contrast = 9, .brightness = -9});
  // The later tests read brightness, contrast, highlight, shadow and curve at indices 0 to 4. With
  // toning off, the upper indices stay null.
  EXPECT_EQ(g.obj->tables[5].data, nullptr);
  EXPECT_EQ(g.obj->tables[7].data, nullptr);
}

TEST(GreyPreproc, WhiteAndBlackThroughEveryPrecisionAndWidth) {
  struct Case {
    uint32_t flags, type;
    bool white16;  // 16-bit input
    uint32_t expect;
  } cases[] = {
      {0, 10, false, 255},    // grey 1020, stored 1020 >> 2
      {2, 10, false, 65343},  // grey 1020 widened: 1020 << 6 | 1020 >> 4
      {6, 10, false, 65283},  // 14 bits: grey 16320, 16320 << 2 | 16320 >> 12
      {4, 10, false, 255},    // 16320 >> 6
      {3, 10, true, 65535},   // 16-bit white at 10 bits: grey 1023
      {7, 10, true, 65535},   // 16383 widened
      {0x10, 10, false, 0},   // inverted grey: white becomes 0
  };
  for (const auto& c : cases) {
    auto g = make_grey({.flags = c.flags});
    hbc_set_preproc_format(g.obj, c.type);
    // One pixel, all samples 0xFF: three bytes for 8-bit input, six for 16-bit (flag bit 0).
    const std::vector<uint8_t> in(c.white16 ? 6 : 3, 0xFF);
    const bool out16 = c.flags & 2;
    const auto out = xform(g.obj, in, 1, out16 ? 2 : 1);
    EXPECT_EQ(out16 ? u16(out, 0) : out[0], c.expect) << "flags " << c.flags;
  }
  // Inverted grey output: black is written full scale.
  for (uint32_t flags : {0x10u, 0x12u, 0x16u}) {
    auto g = make_grey({.flags = flags});
    hbc_set_preproc_format(g.obj, 10);
    const bool out16 = flags & 2;
    const auto out = xform(g.obj, {0, 0, 0}, 1, out16 ? 2 : 1);
    EXPECT_EQ(out16 ? u16(out, 0) : out[0], out16 ? 65535u : 255u) << flags;
  }
}

TEST(GreyPreproc, GreyRampComesBackUnchanged) {
  // The check runs at both precisions and for both the colour type (three samples back) and the
  // grey type (one sample).
  for (uint32_t flags : {0u, 4u}) {
    auto g = make_grey({.flags = flags});
    for (uint32_t type : {0u, 10u}) {
      hbc_set_preproc_format(g.obj, type);
      std::vector<uint8_t> in;
      // r = g = b = v, so the weighted sum is exactly v * 16384 and the integer grey loses nothing
      // on the way back to 8 bits.
      for (int v = 0; v < 256; ++v) in.insert(in.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
      const size_t per = type == 10 ? 1 : 3;
      const auto out = xform(g.obj, in, 256, 256 * per);
      for (int v = 0; v < 256; ++v)
        for (size_t c = 0; c < per; ++c) ASSERT_EQ(out[v * per + c], v) << "flags " << flags << " type " << type;
    }
  }
}

// Where each format type reads its samples and writes its results; pad bytes of the output
// stay as they were.
TEST(GreyPreproc, FormatTypes) {
  struct Layout {
    int samples, r, g, b, pad;
  };
  // Sample positions of RGB, BGR, BGRx and xRGB, with pad -1 where there is none. The cases pair
  // types 0 to 3 and 10 to 13 with these four layouts.
  const Layout layouts[4] = {{3, 0, 1, 2, -1}, {3, 2, 1, 0, -1}, {4, 2, 1, 0, 3}, {4, 1, 2, 3, 0}};
  struct Case {
    uint32_t type;
    int layout;
    bool grey_out;
  } cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 3, false}, {4, 0, false},  {9, 0, false},
               {10, 0, true}, {11, 1, true}, {12, 2, true}, {13, 3, true}, {14, 0, false}, {1000, 0, false}};
  const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (uint32_t flags : {0u, 1u, 2u, 6u}) {
    const bool in16 = flags & 1, out16 = flags & 2, hi = flags & 4;
    auto g = make_grey({.flags = flags});
    for (const auto& c : cases) {
      // Setting the format returns the object itself, and grey types switch channels to 1.
      EXPECT_EQ(hbc_set_preproc_format(g.obj, c.type), g.obj);
      EXPECT_EQ(g.obj->channels, c.grey_out ? 1 : 3);
      const Layout& l = layouts[c.layout];
      const int iw = in16 ? 2 : 1, ow = out16 ? 2 : 1;
      // Input pad bytes hold 0x77, so a result that reads the pad instead of a colour sample shows
      // up as a wrong grey.
      std::vector<uint8_t> in(3 * l.samples * iw, 0x77);
      for (int p = 0; p < 3; ++p)
        for (int ch = 0; ch < 3; ++ch) {
          const int s = ch == 0 ? l.r : ch == 1 ? l.g : l.b;
          // For 16-bit input both bytes get the same value, so 255 becomes 65535.
          for (int k = 0; k < iw; ++k) in[(p * l.samples + s) * iw + k] = colours[p][ch];
        }
      const size_t out_samples = c.grey_out ? 1 : l.samples;
      const auto out = xform(g.obj, in, 3, 3 * out_samples * ow);
      for (int p = 0; p < 3; ++p) {
        // Pure red, green and blue: the weights 4915, 9831, 1638 of full scale.
        const uint32_t weight[3] = {4915, 9831, 1638};
        const uint32_t full = in16 ? 65535 : 255;
        const uint32_t shift = in16 ? (hi ? 16 : 20) : (hi ? 8 : 12);
        // For example, 8-bit red at 10 bits: 4915 * 255 >> 12 = 305, and 8-bit output keeps 305 >>
        // 2 = 76.
        const uint32_t grey = weight[p] * full >> shift;
        const uint32_t expect =
            out16 ? (hi ? (grey << 2 | grey >> 12) : (grey << 6 | grey >> 4)) : (hi ? grey >> 6 : grey >> 2);
        auto sample = [&](int s) {
          const size_t at = (p * out_samples + s) * ow;
          return out16 ? u16(out, at) : out[at];
        };
        SCOPED_TRACE(testing::Message() << "flags " << flags << " type " << c.type << " pixel " << p);
        if (c.grey_out) {
          EXPECT_EQ(sample(0), expect);
        } else {
          EXPECT_EQ(sample(l.r), expect);
          EXPECT_EQ(sample(l.g), expect);
          EXPECT_EQ(sample(l.b), expect);
          if (l.pad >= 0) {
            // The pad sample still holds xform's 0xCC fill, so the transform leaves output pad
            // samples untouched.
            EXPECT_EQ(sample(l.pad), out16 ? 0xCCCC : 0xCC);
          }
        }
      }
    }
  }
}

TEST(GreyPreproc, ToneTablesMatchHandComputedValues) {
  {
    auto g = make_grey({.brightness = 30});  // exponent 1 / 1.6 = 0.625
    const uint16_t* t = g.obj->tables[0].data;
    // The table is a power curve scaled to 1023 and rounded: (512 / 1023)^0.625 * 1023 ≈ 663.8
    // gives 664.
    EXPECT_EQ(t[100], 239);
    EXPECT_EQ(t[512], 664);
    EXPECT_EQ(t[1000], 1009);
  }
  {
    auto g = make_grey({.brightness = -30, .flags = 4});  // exponent 1.6
    const uint16_t* t = g.obj->tables[0].data;
    EXPECT_EQ(t[1000], 187);
    EXPECT_EQ(t[8192], 5405);
    EXPECT_EQ(t[16000], 15775);
  }
  {
    auto g = make_grey({.contrast = 30});
    const uint16_t* t = g.obj->tables[1].data;
    EXPECT_EQ(t[100], 38);
    // Contrast keeps the two middle entries 511 and 512 in place, pulling lower values down and
    // pushing higher ones up.
    EXPECT_EQ(t[511], 511);
    EXPECT_EQ(t[512], 512);
    EXPECT_EQ(t[900], 971);
  }
  {
    static uint16_t curve[4096];
    // A falling curve: entry j is 65535 - 16 * j, so the 1024-level table comes out as 1023 - i,
    // and t[500] is 523.
    for (int j = 0; j < 4096; ++j) curve[j] = uint16_t(65535 - 16 * j);
    const uint16_t* const c = curve;
    auto g = make_grey({.curve = &c});
    const uint16_t* t = g.obj->tables[4].data;
    EXPECT_EQ(t[0], 1023);
    EXPECT_EQ(t[1], 1022);
    EXPECT_EQ(t[500], 523);
    EXPECT_EQ(t[1023], 0);
  }
}

TEST(GreyPreproc, HighlightAndShadowOnlyBendTheirEnd) {
  for (uint32_t flags : {0u, 4u}) {
    const uint32_t levels = flags ? 16384 : 1024;
    for (int v : {-30, -7, 30}) {
      auto g = make_grey({.highlight = int8_t(v), .shadow = int8_t(v), .flags = flags});
      const uint16_t *hl = g.obj->tables[2].data, *sh = g.obj->tables[3].data;
      bool hl_moved = false, sh_moved = false;
      for (uint32_t i = 0; i < levels; ++i) {
        // Position of entry i on 0..1. Highlight may only change entries above 0.75, and shadow
        // only entries below 0.25.
        const double x = double(i) / (levels - 1);
        if (x <= 0.75) {
          ASSERT_EQ(hl[i], i);
        } else {
          // A positive setting must lift some entry in the bent range, and a negative one must
          // lower some.
          hl_moved |= (v > 0 ? hl[i] > i : hl[i] < i);
        }
        if (x >= 0.25) {
          ASSERT_EQ(sh[i], i);
        } else {
          sh_moved |= (v > 0 ? sh[i] > i : sh[i] < i);
        }
        // No entry may reach the level count, because these values index the next table.
        ASSERT_LT(hl[i], levels);
        ASSERT_LT(sh[i], levels);
      }
      EXPECT_TRUE(hl_moved && sh_moved) << v;
      // Both ends stay pinned, so white and black are unchanged.
      EXPECT_EQ(hl[levels - 1], levels - 1);
      EXPECT_EQ(sh[0], 0);
    }
  }
}

TEST(GreyPreproc, SplinePassesItsKnotsSmoothly) {
  // The knots are unevenly spaced, and the y values fall between the second and third knot, so the
  // spline must handle a non-monotone curve.
  const double x[5] = {0, 0.125, 0.25, 0.5, 1}, y[5] = {0, 0.3, 0.25, 0.6, 1};
  grey::Spline s;
  grey::spline_setup(s, x, y, 5);
  // One-sided difference quotients with this step must agree at each inner knot, which shows the
  // first derivative is continuous there.
  const double h = 1e-7;
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(grey::spline_eval(s, x[i]), y[i], 1e-12);
  for (int i = 1; i < 4; ++i) {
    const double left = (grey::spline_eval(s, x[i]) - grey::spline_eval(s, x[i] - h)) / h;
    const double right = (grey::spline_eval(s, x[i] + h) - grey::spline_eval(s, x[i])) / h;
    EXPECT_NEAR(left, right, 1e-5) << "slope jumps at knot " << i;
  }
  // Natural ends: no curvature at the first and last knot; a straight line stays straight.
  EXPECT_EQ(s.m[0], 0.0);
  EXPECT_EQ(s.m[4], 0.0);
  // Points on y = x: with zero end curvature, a straight line must come back exact everywhere.
  const double ly[5] = {0, 0.125, 0.25, 0.5, 1};
  grey::spline_setup(s, x, ly, 5);
  for (double u = 0; u <= 1; u += 0.01) EXPECT_NEAR(grey::spline_eval(s, u), u, 1e-12);
}

TEST(GreyPreproc, ToningCarriesMidGreyToTheToningColour) {
  double rgb[3];
  // Tone colour of mid grey for tone_b 100 and tone_a 0. These values are the expected 0..1 RGB of
  // the tinted middle grey.
  grey::tone_colour(100, 0, rgb);
  EXPECT_NEAR(rgb[0], 0.5142168602403747, 1e-12);
  EXPECT_NEAR(rgb[1], 0.49677020124577215, 1e-12);
  EXPECT_NEAR(rgb[2], 0.4613545301692083, 1e-12);
  grey::tone_colour(-100, 40, rgb);
  EXPECT_NEAR(rgb[0], 0.45417417631478857, 1e-12);
  EXPECT_NEAR(rgb[1], 0.5065401685632346, 1e-12);
  EXPECT_NEAR(rgb[2], 0.5343882838869393, 1e-12);

  auto g = make_grey({.tone_b = 100});
  hbc_set_preproc_format(g.obj, 0);
  // 8-bit mid grey 128 is grey 512 at 10 bits; black and white stay neutral.
  const auto out = xform(g.obj, {0, 0, 0, 128, 128, 128, 255, 255, 255}, 3, 9);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0);
  // Output 3 to 5 is the mid-grey pixel. Its channels follow the tone colour above, scaled to 255,
  // to within two steps.
  EXPECT_GT(out[3], out[4]);  // towards yellow: red above green above blue
  EXPECT_GT(out[4], out[5]);
  EXPECT_NEAR(out[3], 0.514 * 255, 2);
  EXPECT_NEAR(out[5], 0.461 * 255, 2);
  EXPECT_EQ(out[6], 255);
  EXPECT_EQ(out[8], 255);
}

// The last grey value's result is kept across lines until the format is set again; shown by
// changing a table under the object.
TEST(GreyPreproc, CacheSurvivesLinesAndIsResetByTheFormat) {
  auto g = make_grey({.brightness = 10});
  hbc_set_preproc_format(g.obj, 10);
  const std::vector<uint8_t> in = {100, 100, 100, 100, 100, 100};
  // 100 * 16384 >> 12 = 400: two identical pixels, so the second can come from the cache.
  const uint32_t grey = (100 * 16384) >> 12;  // 400
  const auto first = xform(g.obj, in, 2, 2);
  EXPECT_EQ(first[0], g.obj->tables[0].data[grey] >> 2);
  // Overwriting the table entry behind the object shows whether the next line looks it up again.
  g.obj->tables[0].data[grey] = 0;
  // Same output although the table now holds 0 there: the cached result of grey 400 outlived the
  // previous call.
  EXPECT_EQ(xform(g.obj, in, 2, 2), first);
  // Setting the format, even to the same type, clears the cache, so the changed entry is now read.
  hbc_set_preproc_format(g.obj, 10);
  EXPECT_EQ(xform(g.obj, in, 2, 2), std::vector<uint8_t>(2, 0));
}

}  // namespace
