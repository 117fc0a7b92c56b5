// Line kernels of the greyscale preprocessing, one per input layout, width, precision and
// output kind, chosen by the format type.
#pragma once

#include <cstdint>

#include "colour/grey_preproc.h"

namespace grey {

struct Format {
  uint8_t layout;    // input layout (and output layout of three-channel output)
  uint8_t channels;  // 3 or 1
};
Format format_of_type(uint32_t type);

hbc_gray_line_fn select_line(uint32_t type, uint32_t flags);

// Greys `count` pixels of 8-bit planes in[0..2] (R, G, B) into the 8-bit plane `out` (the print
// job's rows), with the results and the cache of the object's lines. False (nothing written)
// unless the object is set to grey output of 8-bit samples.
bool grey_planes(hbc_gray_preproc* obj, const uint8_t* const* in, uint32_t count, uint8_t* out);

}  // namespace grey
