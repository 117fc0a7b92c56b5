// csc1 objects: 3-D colour tables with tetrahedral interpolation, built in a caller-owned
// block from a csc1 record (the driver's csc1.tbl), and the special kinds "gray", "thrh"
// and "blck". Flags and pixel layouts follow colour/hbc_common.h.
#pragma once

#include <cstdint>

// Two-call create. Without a block: the object size for `record` under `flags`, or 0 when the
// record is rejected. With a block of at least that size: builds the object there and answers
// the same size, or 0 when the record is rejected or its axes do not strictly increase.
uint32_t hbc2_create_csc1(uint32_t size, const uint8_t* record, uint32_t flags, void* block);

// Nothing to release: the caller frees the block.
void hbc2_destroy_csc1(void* object);

// The normalised flag word the object was built with.
uint32_t hbc2_get_csc1_flags(const void* object);

// Sets the pixel layout of input and output (0 RGB, 1 BGR, 2 BGRx, 3 xRGB; larger codes
// are taken as xRGB).
void hbc2_set_csc1_format(void* object, uint32_t layout);

// Converts `count` pixels from `in` to `out`. A set bit of `mask` (most significant bit of
// each byte first), when given, writes its pixel as 0 in every channel. Answers 1.
int hbc2_xform_csc1(void* object, const void* in, const uint8_t* mask, uint32_t count, void* out);
