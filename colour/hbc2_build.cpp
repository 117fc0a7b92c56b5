// Creation of the hbc2 preprocessing object: settings check, sizing, table placement, the stage
// builders and the folding of every table stage into three final tables.
#include <cstddef>
#include <cstring>
#include <new>

#include "colour/hbc2_curves.h"
#include "colour/hbc2_kernels.h"
#include "colour/hbc2_preproc.h"
#include "colour/hbc_common.h"

namespace {

using hbc2::Levels;

// Slot 0 of the per-stage arrays is free, so Layout::offset reuses it for the final tables.
constexpr int kStages = 8;  // stages 1..7; index 0 unused
constexpr int kFinal = 0;   // group index of the final tables in Layout::offset

// Validated settings. on[st] says whether stage st runs: 1 saturation, 2 brightness, 3 contrast, 4
// temperature, 5 balance, 6 the curve in curves[0], and 7 the per-channel curves.
struct Settings {
  bool balance_on = false;
  int16_t balance[3] = {0, 0, 0};
  const uint16_t* curves[4] = {nullptr, nullptr, nullptr, nullptr};
  int saturation = 0, contrast = 0, brightness = 0, temperature = 0;
  bool on[kStages] = {};
};

// Every setting must lie in -30..30 inclusive.
bool in_range(int v) { return v >= -30 && v <= 30; }

bool check_settings(const int16_t* balance, const uint16_t* const* curves, int8_t saturation, int8_t contrast,
                    int8_t brightness, int8_t temperature, Settings& s) {
  // A balance whose three components are all zero leaves the stage off and is not range-checked.
  // Otherwise any component outside the range rejects the whole call.
  if (balance && (balance[0] | balance[1] | balance[2]) != 0) {
    for (int c = 0; c < 3; ++c) {
      if (!in_range(balance[c])) return false;
      s.balance[c] = balance[c];
    }
    s.balance_on = true;
  }
  // The curve pointers are copied unchecked, and a null entry means that curve is absent.
  if (curves)
    for (int c = 0; c < 4; ++c) s.curves[c] = curves[c];
  if (!in_range(saturation) || !in_range(contrast) || !in_range(brightness) || !in_range(temperature)) return false;
  s.saturation = saturation;
  s.contrast = contrast;
  s.brightness = brightness;
  s.temperature = temperature;
  s.on[1] = saturation != 0;
  s.on[2] = brightness != 0;
  s.on[3] = contrast != 0;
  s.on[4] = temperature != 0;
  s.on[5] = s.balance_on;
  s.on[6] = s.curves[0] != nullptr;
  // One per-channel curve enables all three channel tables. resample_curve gives the diagonal for
  // the null ones.
  s.on[7] = s.curves[1] || s.curves[2] || s.curves[3];
  return true;
}

// Tables per stage: the saturation pair is no table, stages 2, 3, 6 have one, 4, 5, 7 three.
constexpr int kTablesOf[kStages] = {0, 0, 1, 1, 3, 3, 1, 3};

// Where every group of the object goes, worked out before a byte of the block is written.
struct Layout {
  uint8_t format = 0;
  Levels lv{};
  uint8_t first = 0, last = 0;
  bool compose = false;
  // sf is used for the first table stage and for the final tables. It counts input levels, or
  // internal levels when saturation runs first. For example, format 3 (65536 in, 16384 internal)
  // gives sf = 131072 bytes without saturation and si = 32768.
  size_t sf = 0, si = 0;        // bytes of a table indexed as a first stage / by internal levels
  size_t offset[kStages] = {};  // group offsets from the block start; [0] = final tables
  size_t size = 0;              // what the size query answers
  size_t used = 0;              // bytes the build writes for a block at `base`
};

// Offsets come from aligning the real address base + cursor, so they depend on `base`, and the
// build must plan with the same address. `size` adds a fixed slack per group instead of the actual
// padding, so the size query does not depend on where the block will lie.
Layout plan(const Settings& s, uint32_t flags, uintptr_t base) {
  Layout l;
  l.format = hbc2::format_index(flags);
  l.lv = hbc2::format_levels(l.format);
  l.sf = 2 * size_t(s.on[1] ? l.lv.internal : l.lv.in);
  l.si = 2 * size_t(l.lv.internal);

  size_t size = sizeof(hbc2_preproc);
  uintptr_t cursor = base + sizeof(hbc2_preproc);
  auto place = [&](int group, size_t bytes) {
    cursor = hbc::align8(cursor);
    l.offset[group] = cursor - base;
    cursor += bytes;
    size += bytes + hbc::kGroupSlack;
  };
  if (s.on[1]) {
    l.first = l.last = 1;
    place(1, 2 * sizeof(int32_t));
  }
  // When saturation is on, l.first is already 1, so every table stage is sized with si. Since sf
  // then also equals si, the sizes stay consistent.
  for (int st = 2; st < kStages; ++st) {
    if (!s.on[st]) continue;
    const bool first = l.first == 0;
    if (first) l.first = uint8_t(st);
    l.last = uint8_t(st);
    place(st, size_t(kTablesOf[st]) * (first ? l.sf : l.si));
  }
  // last is 0 when no stage is on, so folding can still happen then. In that case the final tables
  // carry only the width conversion. Folding is skipped when saturation is the only stage.
  l.compose = (flags & hbc::kFlagFold) && l.last != 1;
  if (l.compose) place(kFinal, 3 * l.sf);
  l.size = size;
  // This is the real extent including alignment padding, which is checked against `size` before
  // anything is written.
  l.used = cursor - base;
  return l;
}

// The first stage is indexed by input levels and the last produces output levels; every link in
// between uses internal levels. For example, format 3 with brightness only gives n = 65536 and m =
// 255.
void build_stage(hbc2_preproc* o, const Settings& s, const Layout& l, int st) {
  const uint32_t n = st == l.first ? l.lv.in : l.lv.internal;
  const uint32_t m = (st == l.last ? l.lv.out : l.lv.internal) - 1;
  switch (st) {
    case 2: hbc2::brightness_curve(s.brightness, n, m, o->bright_table); break;
    case 3: hbc2::contrast_curve(s.contrast, n, m, o->contrast_table); break;
    case 4: hbc2::temperature_curves(s.temperature, n, m, o->temp_tables); break;
    case 5:
      for (int c = 0; c < 3; ++c) hbc2::balance_curve(s.balance[c], n, m, o->balance_tables[c]);
      break;
    case 6: hbc2::resample_curve(s.curves[0], n, m, o->user_table); break;
    case 7:
      for (int c = 0; c < 3; ++c) hbc2::resample_curve(s.curves[1 + c], n, m, o->channel_tables[c]);
      break;
  }
}

// The final tables: every value the adjust step can meet, pushed through the table stages.
void compose_curves(hbc2_preproc* o, const Layout& l) {
  // Matches the entry count behind sf: the values the adjust step meets, which are internal levels
  // after saturation and input levels otherwise.
  const uint32_t count = o->sat_on ? l.lv.internal : l.lv.in;
  const bool any_stage = l.first != 0;
  const bool in16 = o->flags & hbc::kFlagIn16, out16 = o->flags & hbc::kFlagOut16;
  constexpr uint32_t kRun = 256;
  uint16_t px[3 * kRun];
  for (uint32_t base = 0; base < count; base += kRun) {
    const uint32_t n = count - base < kRun ? count - base : kRun;
    // Each value is copied into all three channels, so the per-channel tables fold as well.
    for (uint32_t i = 0; i < n; ++i) px[3 * i] = px[3 * i + 1] = px[3 * i + 2] = uint16_t(base + i);
    // Saturation is not applied here, because adjust_combined runs it before looking up the final
    // tables.
    if (any_stage) hbc2::apply_stage_tables(o, px, n);
    else if (!in16 && out16) hbc2::widen_8to16(o, px, n);
    else if (in16 && !out16) hbc2::narrow_16to8(o, px, n);
    for (uint32_t i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) o->final_tables[c][base + i] = px[3 * i + c];
  }
}

}  // namespace

// Returns 0 for rejected settings, the size bound when block is null, and otherwise the bytes
// used.
uint32_t hbc2_create_preproc(const int16_t* balance, const uint16_t* const* curves, int8_t saturation, int8_t contrast,
                             int8_t brightness, int8_t temperature, uint32_t flags, void* block) {
  Settings s;
  if (!check_settings(balance, curves, saturation, contrast, brightness, temperature, s)) return 0;
  const uintptr_t base = reinterpret_cast<uintptr_t>(block);
  const Layout l = plan(s, flags, base);
  if (!block) return uint32_t(l.size);
  // This happens only when the alignment padding of this base exceeds the slack. The check comes
  // before the first write.
  if (l.used > l.size) return 0;

  uint8_t* const bytes = static_cast<uint8_t*>(block);
  auto table_at = [&](int group, size_t index, size_t table_bytes) {
    return reinterpret_cast<uint16_t*>(bytes + l.offset[group] + index * table_bytes);
  };
  // Value-initialisation leaves every table pointer null and every enable flag false until it is
  // set below.
  auto* o = new (block) hbc2_preproc{};
  // The fold flag is dropped when saturation is the only stage, matching l.compose being false.
  o->flags = l.last == 1 ? flags & ~uint32_t(hbc::kFlagFold) : flags;
  o->layout = hbc::kLayoutRGB;
  o->format = l.format;
  o->first_stage = l.first;
  o->last_stage = l.last;
  o->sat_on = s.on[1];
  o->bright_on = s.on[2];
  o->contrast_on = s.on[3];
  o->user_on = s.on[6];
  o->temp_on = s.on[4];
  o->balance_on = s.on[5];
  o->channel_on = s.on[7];
  o->compose = l.compose;

  for (int st = 2; st < kStages; ++st) {
    if (!s.on[st]) continue;
    // This is the same table size plan used, so each pointer lands inside its own group.
    const size_t tb = st == l.first ? l.sf : l.si;
    switch (st) {
      case 2: o->bright_table = table_at(st, 0, tb); break;
      case 3: o->contrast_table = table_at(st, 0, tb); break;
      case 4:
        for (int c = 0; c < 3; ++c) o->temp_tables[c] = table_at(st, c, tb);
        break;
      case 5:
        for (int c = 0; c < 3; ++c) o->balance_tables[c] = table_at(st, c, tb);
        break;
      case 6: o->user_table = table_at(st, 0, tb); break;
      case 7:
        for (int c = 0; c < 3; ++c) o->channel_tables[c] = table_at(st, c, tb);
        break;
    }
  }
  if (l.compose)
    for (int c = 0; c < 3; ++c) o->final_tables[c] = table_at(kFinal, c, l.sf);

  uint32_t levels_after_saturation = 0;
  if (s.on[1]) {
    o->sat_coeffs = reinterpret_cast<int32_t*>(bytes + l.offset[1]);
    const bool last = l.last == 1;
    hbc2::saturation_pair(l.lv, last, s.saturation, o->sat_coeffs);
    // When saturation is the last stage it writes output levels directly; otherwise it writes
    // internal levels. select_adjust picks the clamp from this value, and 0 means saturation is
    // off.
    levels_after_saturation = last ? l.lv.out : l.lv.internal;
  }
  // Tables are built only after every pointer is set, because build_stage writes through them.
  for (int st = 2; st < kStages; ++st)
    if (s.on[st]) build_stage(o, s, l, st);
  // Folding must follow the stage builds, since it runs values through those tables.
  if (l.compose) compose_curves(o, l);
  hbc2::select_adjust(o, levels_after_saturation);
  return uint32_t(l.used);
}

// The object lives entirely in the caller's block, so there is nothing to release.
void hbc2_destroy_preproc(hbc2_preproc*) {}
