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

}  // namespace grey
