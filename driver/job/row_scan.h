// The scan over a 24-bit row of the drawing buffer for the next pixel that was drawn on, shared
// by both ways of converting rows (zemo_rows.h, page_rows.h).
#pragma once

#include <cstddef>
#include <cstdint>

// The first of pixels [0, n) of a 24-bit row whose stored R, G or B is not 0; n when there is
// none. A vector of pixels at a time, on the best SIMD target the processor runs.
size_t first_touched_pixel(const uint8_t* row, size_t n);
