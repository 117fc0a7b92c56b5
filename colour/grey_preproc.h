// The older greyscale preprocessing: RGB pixels to grey, up to five tone tables (brightness,
// contrast, highlight, shadow, user curve), then one grey sample or three toned samples per pixel.
#pragma once

#include <cstdint>

struct hbc_gray_preproc;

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

// Two-call create. Without a block: the bytes the object needs, or 0 when a setting is out of
// range. With a block (at least that size, aligned for a pointer): clears it, builds the object
// for format type 0 and answers the size again, or 0. The user curve (4096 values) is off when
// `curve` or `*curve` is null.
uint32_t hbc_create_preproc(int8_t tone_b, int8_t tone_a, int8_t spare, int8_t contrast, int8_t brightness,
                            int8_t highlight, int8_t shadow, const uint16_t* const* curve, uint32_t flags, void* block);

// Format types: 0, 4..9 and above 13 RGB to RGB; 1 BGR; 2 BGRx; 3 xRGB (pad samples of the
// output are left as they are); 10 RGB, 11 BGR, 12 BGRx, 13 xRGB in, one grey sample out.
// Clears the cache and answers the object.
hbc_gray_preproc* hbc_set_preproc_format(hbc_gray_preproc* obj, uint32_t type);

// Converts one line of `count` pixels. Always answers 1.
int hbc_xform_preproc(hbc_gray_preproc* obj, const void* in, uint32_t count, void* out);

void hbc_destroy_preproc(hbc_gray_preproc* obj);
