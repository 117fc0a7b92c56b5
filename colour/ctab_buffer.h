// The record through which colour tables pass in and out of the engine's table functions.
#pragma once

#include <cstdint>

struct ctab_buffer {
  uint32_t size;   // number of bytes
  uint8_t* bytes;  // the bytes; for an output, null on the first (size) call
};
