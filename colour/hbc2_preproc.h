// hbc2 image-adjustment preprocessing: saturation, brightness, contrast, colour temperature,
// colour balance and user curves on RGB pixels, built once into a caller-owned block and then
// run over lines of pixels with integer work and table lookups only.
#pragma once

#include <cstdint>

struct hbc2_preproc;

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

// Two-call create. Without a block: the bytes the object needs, or 0 when a setting is out of
// range. With a block (at least that many bytes, aligned for a pointer, e.g. from malloc): builds
// the object and answers the bytes it uses, or 0. `balance` (three values) and `curves` (four
// pointers to 4096-entry curves) may be null; a zero balance or four null curves count as none.
uint32_t hbc2_create_preproc(const int16_t* balance, const uint16_t* const* curves, int8_t saturation, int8_t contrast,
                             int8_t brightness, int8_t temperature, uint32_t flags, void* block);

// Chooses the pixel layout code of input and output (0 RGB, 1 BGR, 2 BGRx, any other xRGB).
void hbc2_set_preproc_format(hbc2_preproc* obj, uint8_t layout);

// Adjusts one line of `count` pixels; a set mask bit (MSB first) makes that pixel's output all
// zero. Always answers 1.
int hbc_xform_preproc3(hbc2_preproc* obj, const void* in, const uint8_t* mask, uint32_t count, void* out);

void hbc2_destroy_preproc(hbc2_preproc* obj);
