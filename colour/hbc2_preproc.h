// The hbc2 image-adjustment object inside its block (its functions are in colour/colour.h).
#pragma once

#include <cstdint>

#include "colour/colour.h"

// Adjusts `count` working pixels (R, G, B u16 triples, back to back) in place.
using hbc2_adjust_fn = void (*)(const hbc2_preproc* obj, uint16_t* px, uint32_t count);
// The saturation matrix {diag, off} over `count` working pixels.
using hbc2_saturate_fn = void (*)(const int32_t* coeffs, uint16_t* px, uint32_t count);

// The object at the start of its block; the tables follow it in the same block.
struct hbc2_preproc {
  uint32_t flags;       // flag word; bit 3 cleared when saturation is the only stage
  uint8_t layout;       // pixel layout code, 0 after the build
  uint8_t format;       // row of the level table, 0..4
  uint8_t first_stage;  // 1..7, 0 when no stage is enabled
  uint8_t last_stage;
  uint32_t sat_on, bright_on, contrast_on, user_on, temp_on, balance_on, channel_on;
  uint32_t compose;     // the three final tables are in use
  int32_t* sat_coeffs;  // {diag, off}
  uint16_t* bright_table;
  uint16_t* contrast_table;
  uint16_t* temp_tables[3];
  uint16_t* balance_tables[3];
  uint16_t* user_table;
  uint16_t* channel_tables[3];
  uint16_t* final_tables[3];
  hbc2_adjust_fn adjust;
  hbc2_saturate_fn saturate;  // null when saturation is off
};
