// The adjust and saturate kernels: integer arithmetic and table lookups over a run of working
// pixels, so the line loop makes one indirect call per run rather than one per pixel.
#include "colour/hbc2_kernels.h"

#include "colour/hbc_common.h"

namespace hbc2 {
namespace {

// Copies interleaved pixels into planar batches of 64 on the stack, runs the matrix, and writes
// the results back. Clamping to Limit keeps every result within uint16_t.
template <int32_t Limit>
void saturate_limited(const int32_t* coeffs, uint16_t* px, uint32_t count) {
  constexpr uint32_t kBatch = 64;
  int32_t r[kBatch], g[kBatch], b[kBatch];
  for (uint32_t base = 0; base < count; base += kBatch) {
    const uint32_t n = count - base < kBatch ? count - base : kBatch;
    uint16_t* __restrict p = px + 3 * size_t(base);
    for (uint32_t i = 0; i < n; ++i) {
      r[i] = p[3 * i];
      g[i] = p[3 * i + 1];
      b[i] = p[3 * i + 2];
    }
    saturate_planar(coeffs, Limit, r, g, b, n);
    for (uint32_t i = 0; i < n; ++i) {
      p[3 * i] = uint16_t(r[i]);
      p[3 * i + 1] = uint16_t(g[i]);
      p[3 * i + 2] = uint16_t(b[i]);
    }
  }
}

}  // namespace

// The tables and the working pixels never overlap; saying so lets the lookups run ahead of
// the stores.
void apply_table(const uint16_t* t, uint16_t* px, uint32_t count) {
  const uint16_t* __restrict tt = t;
  uint16_t* __restrict p = px;
  // Every one of the 3 * count values indexes the table, so the table needs an entry for each
  // value the previous step can produce.
  for (uint32_t i = 0; i < 3 * count; ++i) p[i] = tt[p[i]];
}

void apply_tables3(const uint16_t* const t[3], uint16_t* px, uint32_t count) {
  const uint16_t* __restrict tr = t[0];
  const uint16_t* __restrict tg = t[1];
  const uint16_t* __restrict tb = t[2];
  uint16_t* __restrict p = px;
  for (uint32_t i = 0; i < count; ++i, p += 3) {
    // All three lookups are read before any store.
    const uint16_t r = tr[p[0]], g = tg[p[1]], b = tb[p[2]];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
}

// The order must match plan and build_stage, because each stage's value range is the index range
// of the next enabled stage.
void apply_stage_tables(const hbc2_preproc* obj, uint16_t* px, uint32_t count) {
  if (obj->bright_on) apply_table(obj->bright_table, px, count);
  if (obj->contrast_on) apply_table(obj->contrast_table, px, count);
  if (obj->temp_on) apply_tables3(obj->temp_tables, px, count);
  if (obj->balance_on) apply_tables3(obj->balance_tables, px, count);
  if (obj->user_on) apply_table(obj->user_table, px, count);
  if (obj->channel_on) apply_tables3(obj->channel_tables, px, count);
}

void saturate8(const int32_t* coeffs, uint16_t* px, uint32_t count) { saturate_limited<255>(coeffs, px, count); }
void saturate14(const int32_t* coeffs, uint16_t* px, uint32_t count) { saturate_limited<16383>(coeffs, px, count); }
void saturate16(const int32_t* coeffs, uint16_t* px, uint32_t count) { saturate_limited<65535>(coeffs, px, count); }

// Identifies the clamp by comparing the installed function pointer.
int32_t saturation_limit(const hbc2_preproc* obj) {
  if (obj->saturate == saturate8) return 255;
  if (obj->saturate == saturate14) return 16383;
  if (obj->saturate == saturate16) return 65535;
  return 0;
}

void adjust_chain(const hbc2_preproc* obj, uint16_t* px, uint32_t count) {
  if (obj->saturate) obj->saturate(obj->sat_coeffs, px, count);
  apply_stage_tables(obj, px, count);
}

// Gives the same result as adjust_chain, because the final tables were built by running every
// possible value through the same stages.
void adjust_combined(const hbc2_preproc* obj, uint16_t* px, uint32_t count) {
  if (obj->saturate) obj->saturate(obj->sat_coeffs, px, count);
  apply_tables3(obj->final_tables, px, count);
}

void widen_8to16(const hbc2_preproc*, uint16_t* px, uint32_t count) {
  for (uint32_t i = 0; i < 3 * count; ++i) px[i] = uint16_t(hbc::w8_to_16(px[i]));
}

void narrow_16to8(const hbc2_preproc*, uint16_t* px, uint32_t count) {
  for (uint32_t i = 0; i < 3 * count; ++i) px[i] = uint16_t(hbc::w16_to_8(px[i]));
}

void adjust_none(const hbc2_preproc*, uint16_t*, uint32_t) {}

// Compose takes precedence over the chain, and a width conversion is used only when no stage
// exists. The clamp follows the levels: 256 selects saturate8, 65536 selects saturate16, and
// anything else (16384 internal) selects saturate14.
void select_adjust(hbc2_preproc* obj, uint32_t levels_after_saturation) {
  const bool any_stage = obj->first_stage != 0;
  const bool in16 = obj->flags & hbc::kFlagIn16, out16 = obj->flags & hbc::kFlagOut16;
  if (obj->compose) obj->adjust = adjust_combined;
  else if (any_stage) obj->adjust = adjust_chain;
  else if (!in16 && out16) obj->adjust = widen_8to16;
  else if (in16 && !out16) obj->adjust = narrow_16to8;
  else obj->adjust = adjust_none;

  // The adjust kernels test this pointer, so it must be null whenever saturation is off.
  obj->saturate = nullptr;
  if (obj->sat_on) {
    if (levels_after_saturation == 256) obj->saturate = saturate8;
    else if (levels_after_saturation == 65536) obj->saturate = saturate16;
    else obj->saturate = saturate14;
  }
}

}  // namespace hbc2
