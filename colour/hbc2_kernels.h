// Per-pixel kernels of the hbc2 preprocessing: the saturation matrix, the table steps and the
// adjust kernels that the build installs in the object's slots.
#pragma once

#include <cstdint>

#include "colour/hbc2_preproc.h"

namespace hbc2 {

// One table on all three values of `count` pixels; one table per channel.
void apply_table(const uint16_t* t, uint16_t* px, uint32_t count);
void apply_tables3(const uint16_t* const t[3], uint16_t* px, uint32_t count);

// The table stages 2..7 that are enabled, in stage order (no saturation).
void apply_stage_tables(const hbc2_preproc* obj, uint16_t* px, uint32_t count);

void saturate8(const int32_t* coeffs, uint16_t* px, uint32_t count);
void saturate14(const int32_t* coeffs, uint16_t* px, uint32_t count);
void saturate16(const int32_t* coeffs, uint16_t* px, uint32_t count);

void adjust_chain(const hbc2_preproc* obj, uint16_t* px, uint32_t count);
void adjust_combined(const hbc2_preproc* obj, uint16_t* px, uint32_t count);
void widen_8to16(const hbc2_preproc* obj, uint16_t* px, uint32_t count);
void narrow_16to8(const hbc2_preproc* obj, uint16_t* px, uint32_t count);
void adjust_none(const hbc2_preproc* obj, uint16_t* px, uint32_t count);

// Installs the adjust kernel (and the saturate kernel when saturation is on, chosen by the
// levels its matrix produces) once the object's stages and tables are in place.
void select_adjust(hbc2_preproc* obj, uint32_t levels_after_saturation);

}  // namespace hbc2
