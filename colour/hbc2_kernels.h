// Per-pixel kernels of the hbc2 preprocessing: the saturation matrix, the table steps and the
// adjust kernels that the build installs in the object's slots.
#pragma once

#include <algorithm>
#include <cstdint>

#include "colour/hbc2_preproc.h"

namespace hbc2 {

// One table on all three values of `count` pixels; one table per channel.
void apply_table(const uint16_t* t, uint16_t* px, uint32_t count);
void apply_tables3(const uint16_t* const t[3], uint16_t* px, uint32_t count);

// The table stages 2..7 that are enabled, in stage order (no saturation).
void apply_stage_tables(const hbc2_preproc* obj, uint16_t* px, uint32_t count);

// The saturation matrix {diag, off} on planar values, each result clamped to 0..limit. The
// pixels are planar so the arithmetic runs on whole vectors; diag * x + off * (the other two)
// == (diag - off) * x + off * (r + g + b), exactly.
inline void saturate_planar(const int32_t* coeffs, int32_t limit, int32_t* __restrict r, int32_t* __restrict g,
                            int32_t* __restrict b, uint32_t n) {
  const int32_t own = coeffs[0] - coeffs[1], off = coeffs[1];
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t shared = off * (r[i] + g[i] + b[i]);
    // Arithmetic shift of a signed value; the products stay far below 2^31 for every format.
    r[i] = std::min(std::max((own * r[i] + shared) >> 10, 0), limit);
    g[i] = std::min(std::max((own * g[i] + shared) >> 10, 0), limit);
    b[i] = std::min(std::max((own * b[i] + shared) >> 10, 0), limit);
  }
}

void saturate8(const int32_t* coeffs, uint16_t* px, uint32_t count);
void saturate14(const int32_t* coeffs, uint16_t* px, uint32_t count);
void saturate16(const int32_t* coeffs, uint16_t* px, uint32_t count);

// The clamp of the object's saturate kernel (255, 16383 or 65535), 0 when saturation is off.
int32_t saturation_limit(const hbc2_preproc* obj);

void adjust_chain(const hbc2_preproc* obj, uint16_t* px, uint32_t count);
void adjust_combined(const hbc2_preproc* obj, uint16_t* px, uint32_t count);
void widen_8to16(const hbc2_preproc* obj, uint16_t* px, uint32_t count);
void narrow_16to8(const hbc2_preproc* obj, uint16_t* px, uint32_t count);
void adjust_none(const hbc2_preproc* obj, uint16_t* px, uint32_t count);

// Adjusts `count` pixels of 8-bit planes in[0..2] (R, G, B) into out[0..2] (the print job's
// rows), with the results of the object's unmasked lines; the planes may be the same. False
// (nothing written) for objects of 16-bit samples.
bool adjust_planes(const hbc2_preproc* obj, const uint8_t* const* in, uint32_t count, uint8_t* const* out);

// Installs the adjust kernel (and the saturate kernel when saturation is on, chosen by the
// levels its matrix produces) once the object's stages and tables are in place.
void select_adjust(hbc2_preproc* obj, uint32_t levels_after_saturation);

}  // namespace hbc2
