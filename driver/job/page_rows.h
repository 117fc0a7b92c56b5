// Rows of 8- and 24-bit pages straight into the printed planes in one pass: a chunk of pixels at
// a time is decoded into planes of R, G, B and goes through the colour work on planes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/job/zemo_rows.h"

class RowTransform;

// Converts the printed pixels of one row, those left of ink_limit among the pixel_count of the
// row (the row and its kinds as convert_row_to_planes takes them), through `transform` into the
// planes: three, or plane 0 alone when the transform answers grey. White pixels take `white`,
// the transform's answer for white (one value per plane). Answers kRowInked when some printed
// pixel is not white; kRowBlank (planes untouched) when none is; kNoRowLeft or kRowDoesNotFit as
// convert_row_to_planes does, and kRowDoesNotFit for rows of any other pixel kind.
int colour_row_to_planes(const uint8_t* row, size_t row_size, int pixel_kind, bool grey, int pixel_count,
                         const RowPlanes& planes, int ink_limit, const int (*colour_table)[3], RowTransform& transform,
                         const uint8_t white[3]);
