// hbc2 preprocessing object: settings check, sizes, stage bookkeeping and the stage tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "colour/hbc2_curves.h"
#include "colour/hbc2_preproc.h"
#include "hbc2_fixture.h"

namespace {

// Fixed part of every hbc2 block; SizeCountsEveryEnabledStageAndTheFinalTables and
// StageBookkeeping add table groups to it.
constexpr uint32_t F = sizeof(hbc2_preproc);

TEST(Hbc2Build, OutOfRangeSettingsFailBothCallsAndLeaveTheBlockAlone) {
  // Balance entries are range-checked one by one: 31 in the second slot, -31 in the first, or 1000
  // in the third must each be rejected.
  const int16_t bal_hi[3] = {0, 31, 0}, bal_lo[3] = {-31, 0, 0}, bal_big[3] = {0, 0, 1000};
  const Hbc2Settings cases[] = {
      {.saturation = 31},  {.saturation = -31}, {.contrast = 31},     {.contrast = -128},
      {.brightness = 31},  {.brightness = -31}, {.temperature = 127}, {.temperature = -31},
      {.balance = bal_hi}, {.balance = bal_lo}, {.balance = bal_big},
  };
  for (const auto& s : cases) {
    EXPECT_EQ(hbc2_size(s), 0u);
    // The block is filled with a known pattern, so the comparison below proves a rejected build
    // leaves it unwritten.
    std::vector<uint64_t> block(1 << 12, 0xA5A5A5A5A5A5A5A5ull);
    const auto before = block;
    EXPECT_EQ(hbc2_create_preproc(s.balance, s.curves, s.saturation, s.contrast, s.brightness, s.temperature, s.flags,
                                  block.data()),
              0u);
    EXPECT_EQ(block, before);
  }
  // The limits themselves are accepted.
  const int16_t bal_edge[3] = {-30, 30, 0};
  // ±30 is accepted for balance, saturation, contrast, brightness and temperature.
  EXPECT_NE(hbc2_size({.balance = bal_edge, .saturation = -30, .contrast = 30, .brightness = 30, .temperature = -30}),
            0u);
}

TEST(Hbc2Build, ZeroBalanceAndFourNullCurvesMeanNone) {
  const int16_t zero[3] = {0, 0, 0};
  const uint16_t* const none[4] = {nullptr, nullptr, nullptr, nullptr};
  // The check is made both without and with bit 3, the folding flag that
  // FoldedTablesGiveTheChainsResults sets.
  for (uint32_t flags : {0u, 8u}) {
    auto h = make_hbc2({.balance = zero, .curves = none, .brightness = 5, .flags = flags});
    ASSERT_TRUE(h.obj);
    // Same size as passing no balance and no curves: all-zero balance and four null curves add no
    // tables.
    EXPECT_EQ(h.size, hbc2_size({.brightness = 5, .flags = flags}));
    EXPECT_FALSE(h.obj->balance_on);
    EXPECT_FALSE(h.obj->user_on);
    EXPECT_FALSE(h.obj->channel_on);
    EXPECT_EQ(h.obj->balance_tables[0], nullptr);
  }
}

TEST(Hbc2Build, SizeCountsEveryEnabledStageAndTheFinalTables) {
  static const uint16_t curve[4096] = {};
  const uint16_t* const master[4] = {curve, nullptr, nullptr, nullptr};
  const uint16_t* const all[4] = {curve, nullptr, curve, nullptr};
  const int16_t bal[3] = {0, 0, 4};
  struct Case {
    Hbc2Settings s;
    // Each table takes 2 bytes per entry plus up to 7 alignment bytes. A first-stage table has an
    // entry per input level (256 or 65536); later stages use 16384 entries.
    uint32_t extra;  // bytes beyond the fixed part
  } cases[] = {
      {{}, 0},
      {{.flags = 8}, 3 * 512 + 7},                  // no stage: final tables by input levels
      {{.brightness = 3}, 512 + 7},                 // format 0, first and last
      {{.brightness = 3, .flags = 1}, 131072 + 7},  // 16-bit input: 65536-entry first table
      {{.saturation = 4, .flags = 8}, 15},          // saturation alone: no final tables
      {{.saturation = 4, .brightness = 3, .flags = 4}, 15 + 32768 + 7},
      {{.saturation = 4, .temperature = 3, .flags = 8}, 15 + 3 * 32768 + 7 + 3 * 32768 + 7},
      {{.curves = master, .brightness = 2, .flags = 2}, 512 + 7 + 32768 + 7},
      {{.balance = bal, .curves = all, .contrast = 1, .brightness = 1, .temperature = 1, .flags = 11},
       (131072 + 7) + (32768 + 7) + (3 * 32768 + 7) + (3 * 32768 + 7) + (32768 + 7) + (3 * 32768 + 7) +
           (3 * 131072 + 7)},
  };
  for (const auto& c : cases) {
    auto h = make_hbc2(c.s);
    ASSERT_TRUE(h.obj) << c.extra;
    EXPECT_EQ(h.size, F + c.extra);
    // The byte count the build reports may be less than the size query asked for, but never more.
    EXPECT_LE(h.used, h.size);
  }
}

TEST(Hbc2Build, StageBookkeeping) {
  static const uint16_t curve[4096] = {};
  const uint16_t* const channel[4] = {nullptr, nullptr, curve, nullptr};
  {
    // Saturation comes first (stage 1) and the channel curve last (stage 7). Flag bit 2 on its own
    // gives format 1.
    auto h = make_hbc2({.curves = channel, .saturation = 5, .contrast = -2, .flags = 4});
    ASSERT_TRUE(h.obj);
    EXPECT_EQ(h.obj->first_stage, 1);
    EXPECT_EQ(h.obj->last_stage, 7);
    EXPECT_TRUE(h.obj->sat_on && h.obj->contrast_on && h.obj->channel_on);
    EXPECT_FALSE(h.obj->bright_on || h.obj->temp_on || h.obj->balance_on || h.obj->user_on);
    EXPECT_EQ(h.obj->format, 1);
    EXPECT_EQ(h.obj->layout, 0);
    // Every table group starts on a multiple of 8.
    for (const void* p :
         {(const void*)h.obj->sat_coeffs, (const void*)h.obj->contrast_table, (const void*)h.obj->channel_tables[0]})
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
  }
  {
    // Saturation alone with folding: bit 3 cleared, no final tables.
    auto h = make_hbc2({.saturation = -7, .flags = 8 | 4});
    ASSERT_TRUE(h.obj);
    EXPECT_EQ(h.obj->flags, 4u);
    EXPECT_FALSE(h.obj->compose);
    EXPECT_EQ(h.obj->final_tables[0], nullptr);
    EXPECT_EQ(h.size, F + 15);
  }
  {
    auto h = make_hbc2({.brightness = 1, .flags = 8});
    ASSERT_TRUE(h.obj);
    EXPECT_EQ(h.obj->flags, 8u);
    EXPECT_TRUE(h.obj->compose);
    EXPECT_EQ(h.obj->first_stage, 2);
    EXPECT_EQ(h.obj->last_stage, 2);
  }
  {
    // With nothing set only the fixed part is built. first_stage 0 and a null saturate mark that
    // no stage runs.
    auto h = make_hbc2({});
    ASSERT_TRUE(h.obj);
    EXPECT_EQ(h.size, F);
    EXPECT_EQ(h.obj->first_stage, 0);
    EXPECT_EQ(h.obj->saturate, nullptr);
  }
}

TEST(Hbc2Build, SaturationPairs) {
  struct Case {
    Hbc2Settings s;
    int32_t diag, off;
  } cases[] = {
      {{.saturation = 10}, 1126, -51},
      {{.saturation = -30}, 788, 118},
      // Format 1, saturation not last: 1024 * 16383 / 255 must not be cut to an integer first.
      {{.saturation = 30, .brightness = 1, .flags = 4}, 85525, -9868},
      {{.saturation = 30, .flags = 2}, 342118, -39475},
      // Format 3, saturation alone: the pair collapses to a plain scale (4, 0).
      {{.saturation = 30, .flags = 1}, 4, 0},
  };
  for (const auto& c : cases) {
    auto h = make_hbc2(c.s);
    ASSERT_TRUE(h.obj);
    ASSERT_NE(h.obj->sat_coeffs, nullptr);
    EXPECT_EQ(h.obj->sat_coeffs[0], c.diag) << int(c.s.saturation) << " flags " << c.s.flags;
    EXPECT_EQ(h.obj->sat_coeffs[1], c.off) << int(c.s.saturation) << " flags " << c.s.flags;
  }
}

// Entries of a stage's table, by the stage's position and the format.
uint32_t entries(const hbc2_preproc* o, int stage) {
  // A stage's table is indexed by input levels only when it is the first stage; otherwise it is
  // indexed by the internal levels of the format.
  const auto lv = hbc2::format_levels(o->format);
  return stage == o->first_stage ? lv.in : lv.internal;
}
uint32_t max_value(const hbc2_preproc* o, int stage) {
  const auto lv = hbc2::format_levels(o->format);
  // Only the last stage writes output-range values; the others write internal values that the next
  // stage uses as indices.
  return (stage == o->last_stage ? lv.out : lv.internal) - 1;
}

// Each table must start at 0 (not temperature), end at M and never leave 0..M, or the next
// stage's lookup would run off its table.
TEST(Hbc2Build, StageTablesSpanTheirRangeAndRise) {
  const int values[] = {-30, -1, 1, 30};
  // The flags cover every input and output width pair, plus bit 2 alone.
  for (uint32_t flags : {0u, 4u, 2u, 1u, 3u}) {
    for (int v : values) {
      // Balance moves the first two channels in opposite directions so both signs are exercised in
      // one object.
      const int16_t bal[3] = {int16_t(v), int16_t(-v), 0};
      // Alone (first and last), then all together (first, middle and last positions).
      const Hbc2Settings sets[] = {
          {.brightness = int8_t(v), .flags = flags},
          {.contrast = int8_t(v), .flags = flags},
          {.temperature = int8_t(v), .flags = flags},
          {.balance = bal, .flags = flags},
          {.balance = bal, .contrast = int8_t(v), .brightness = int8_t(-v), .temperature = int8_t(v), .flags = flags},
      };
      for (const auto& s : sets) {
        auto h = make_hbc2(s);
        ASSERT_TRUE(h.obj);
        const hbc2_preproc* o = h.obj;
        struct T {
          int stage;
          const uint16_t* t;
        } tables[] = {{2, o->bright_table},      {3, o->contrast_table},   {4, o->temp_tables[0]},
                      {4, o->temp_tables[1]},    {4, o->temp_tables[2]},   {5, o->balance_tables[0]},
                      {5, o->balance_tables[1]}, {5, o->balance_tables[2]}};
        for (const auto& [stage, t] : tables) {
          if (!t) continue;
          const uint32_t n = entries(o, stage), m = max_value(o, stage);
          SCOPED_TRACE(testing::Message() << "flags " << flags << " v " << v << " stage " << stage);
          if (stage != 4) {
            EXPECT_EQ(t[0], 0);
          }
          EXPECT_EQ(t[n - 1], m);
          EXPECT_LE(*std::max_element(t, t + n), m);
          // Every table must be non-decreasing, so darker input never ends up brighter than
          // lighter input.
          EXPECT_TRUE(std::is_sorted(t, t + n));
        }
      }
    }
  }
}

TEST(Hbc2Build, TableEntriesMatchHandComputedValues) {
  {
    auto h = make_hbc2({.brightness = 10});
    const uint16_t* t = h.obj->bright_table;
    EXPECT_EQ(t[64], 75);
    // These are the same values the xform test gets for the pixel (64, 128, 200) with brightness
    // 10.
    EXPECT_EQ(t[128], 145);
    EXPECT_EQ(t[200], 215);
  }
  {
    auto h = make_hbc2({.brightness = -30});
    const uint16_t* t = h.obj->bright_table;
    EXPECT_EQ(t[64], 43);
    EXPECT_EQ(t[128], 91);
    EXPECT_EQ(t[200], 158);
  }
  {
    // 16-bit input, 8-bit output, brightness alone: one 65536-entry table of values 0..255.
    auto h = make_hbc2({.brightness = 10, .flags = 1});
    const uint16_t* t = h.obj->bright_table;
    EXPECT_EQ(t[1000], 5);
    // The 16-bit index 32768 gives the value that 8-bit index 128 gives: the curve is the same,
    // sampled 256 times as finely.
    EXPECT_EQ(t[32768], 145);
    EXPECT_EQ(t[65535], 255);
    EXPECT_EQ(*std::max_element(t, t + 65536), 255);
  }
  {
    auto h = make_hbc2({.contrast = 20});
    const uint16_t* t = h.obj->contrast_table;
    EXPECT_EQ(t[50], 34);
    // Contrast is not symmetric around the middle: 127 moves down to 126, while 128 stays.
    EXPECT_EQ(t[127], 126);
    EXPECT_EQ(t[128], 128);
    EXPECT_EQ(t[200], 215);
  }
  {
    // Temperature first but not last: 256 entries, values up to 16383.
    static const uint16_t curve[4096] = {};
    const uint16_t* const master[4] = {curve, nullptr, nullptr, nullptr};
    auto h = make_hbc2({.curves = master, .temperature = 30, .flags = 4});
    const auto& t = h.obj->temp_tables;
    // Flag bit 2 and a master curve after temperature make this a first-not-last stage: 256
    // entries, values in the 14-bit range.
    EXPECT_EQ(t[0][100], 6898);
    EXPECT_EQ(t[1][100], 6355);
    EXPECT_EQ(t[2][100], 5563);
    EXPECT_EQ(t[0][250], 16154);
    EXPECT_EQ(t[1][250], 16048);
    EXPECT_EQ(t[2][250], 15892);
  }
  {
    auto h = make_hbc2({.temperature = -30});
    const auto& t = h.obj->temp_tables;
    // With negative temperature, red at 100 falls to 95, green stays at 100 and blue rises to 108.
    EXPECT_EQ(t[0][100], 95);
    EXPECT_EQ(t[1][100], 100);
    EXPECT_EQ(t[2][100], 108);
    EXPECT_EQ(t[0][200], 192);
    EXPECT_EQ(t[2][200], 214);
  }
}

TEST(Hbc2Build, TemperatureGains) {
  struct Case {
    int v;
    double k[3];
  } cases[] = {{30, {1.074, 0.989, 0.866}}, {-30, {0.956, 1.004, 1.086}}, {0, {1, 1, 1}}};
  for (const auto& c : cases) {
    double k[3];
    hbc2::temperature_gains(c.v, k);
    // The gains are checked to within 5e-4; temperature 0 must give exactly unity within that
    // tolerance.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(k[i], c.k[i], 5e-4) << c.v << " channel " << i;
  }
}

TEST(Hbc2Build, BalanceMovesTheMiddleTonesOfItsChannel) {
  const int16_t bal[3] = {30, -30, 0};
  auto h = make_hbc2({.balance = bal});
  const auto& t = h.obj->balance_tables;
  // Channel 0 with +30 must lift the middle entry well above 128, and channel 1 with -30 must drop
  // it well below.
  EXPECT_GT(t[0][128], 140);  // raised
  EXPECT_LT(t[1][128], 116);  // lowered
  // A zero balance entry gives the identity table for that channel.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t[2][i], i);
}

TEST(Hbc2Build, UserCurvesAreReadAtRoundedPositions) {
  // Spikes show which curve entry each table entry reads.
  static uint16_t spikes[4096];
  // Entry i reads curve position i * 4095 / 255 rounded: entry 1 reads 16.06, so 16, and entry 254
  // reads 4078.94, so 4079.
  spikes[16] = 65535;    // read by entry 1 of a 256-entry table
  spikes[4079] = 32768;  // entry 254
  spikes[4095] = 65535;  // entry 255
  // curves[2] feeds channel_tables[1], so curves 1 to 3 map to channel tables 0 to 2.
  const uint16_t* const curves[4] = {nullptr, nullptr, spikes, nullptr};
  auto h = make_hbc2({.curves = curves});
  ASSERT_TRUE(h.obj);
  const auto& t = h.obj->channel_tables;
  EXPECT_EQ(t[1][0], 0);
  EXPECT_EQ(t[1][1], 255);
  EXPECT_EQ(t[1][2], 0);
  // 32768 is scaled to 255 levels: 32768 * 255 / 65535 = 127.5, which comes back as 128.
  EXPECT_EQ(t[1][254], 128);
  EXPECT_EQ(t[1][255], 255);
  // A null entry gives the straight table.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(t[0][i], i);
    EXPECT_EQ(t[2][i], i);
  }
}

TEST(Hbc2Build, FinalTablesWithoutStagesWiden) {
  // Flags 10 is 8 | 2: folding with 8-bit input and 16-bit output, and no stage set.
  auto h = make_hbc2({.flags = 10});
  ASSERT_TRUE(h.obj);
  EXPECT_TRUE(h.obj->compose);
  for (int c = 0; c < 3; ++c)
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(h.obj->final_tables[c][i], i | i << 8);
}

}  // namespace
