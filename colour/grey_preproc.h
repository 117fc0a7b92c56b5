// The greyscale preprocessing object inside its block (its functions are in colour/colour.h).
#pragma once

#include <cstdint>

#include "colour/colour.h"

// A table of the object: `count` entries of `levels` levels (both the grey levels L).
struct hbc_table {
  uint16_t* data;  // null when the table is absent
  uint16_t count;
  uint16_t levels;
};

// The line transform of the current format: fetch, tables and store compiled together.
using hbc_gray_line_fn = void (*)(hbc_gray_preproc* obj, const uint8_t* in, uint32_t count, uint8_t* out);

// The object at the start of its block; the tables follow it in the same block.
struct hbc_gray_preproc {
  uint32_t flags;  // bit 3 cleared
  int8_t tone_b, tone_a, spare, contrast, brightness, highlight, shadow;
  uint8_t channels;     // 3 (RGB output) or 1 (grey output)
  uint32_t type;        // format type
  hbc_table tables[8];  // brightness, contrast, highlight, shadow, user curve, tone R, G, B
  hbc_gray_line_fn line;
  // The last grey value computed and its results; kept from one line to the next.
  uint16_t result;
  uint16_t result_rgb[3];
  uint32_t cache_valid;
  uint16_t cached_grey;
};
