// Conventions shared by every object of the colour engine: flag bits, pixel layouts,
// sample-width conversions, grey weights and the alignment of table groups in an object block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/colour.h"  // the flag bits and layout codes

namespace hbc {

struct LayoutInfo {
  uint8_t samples;  // samples per pixel (3 or 4)
  uint8_t r, g, b;  // sample index of each channel
  int8_t pad;       // sample index of the padding sample, -1 when none
};

inline constexpr LayoutInfo kLayouts[kLayoutCount] = {
    {3, 0, 1, 2, -1},
    {3, 2, 1, 0, -1},
    {4, 2, 1, 0, 3},
    {4, 1, 2, 3, 0},
};

inline bool valid_layout(unsigned code) { return code < kLayoutCount; }

// Conversions between channel widths (8, 10, 14 and 16 bits).
inline constexpr uint32_t w8_to_14(uint32_t v) { return (v << 6) | (v >> 2); }
inline constexpr uint32_t w16_to_14(uint32_t v) { return v >> 2; }
inline constexpr uint32_t w16_to_8(uint32_t v) { return v >> 8; }
inline constexpr uint32_t w14_to_8(uint32_t v) { return v >> 6; }
inline constexpr uint32_t w14_to_16(uint32_t v) { return (v << 2) | (v >> 12); }
inline constexpr uint32_t w10_to_8(uint32_t v) { return v >> 2; }
inline constexpr uint32_t w10_to_16(uint32_t v) { return (v << 6) | (v >> 4); }
inline constexpr uint32_t w8_to_16(uint32_t v) { return v | (v << 8); }

// Grey from RGB with the weights 0.3, 0.6, 0.1 in fixed point (sum 16384).
inline constexpr uint32_t kGreyR = 4915, kGreyG = 9831, kGreyB = 1638;
inline constexpr uint32_t grey_weighted(uint32_t r, uint32_t g, uint32_t b) {
  return r * kGreyR + g * kGreyG + b * kGreyB;
}
inline constexpr uint32_t grey8_to_14(uint32_t r, uint32_t g, uint32_t b) { return grey_weighted(r, g, b) >> 8; }
inline constexpr uint32_t grey8_to_10(uint32_t r, uint32_t g, uint32_t b) { return grey_weighted(r, g, b) >> 12; }
inline constexpr uint32_t grey16_to_14(uint32_t r, uint32_t g, uint32_t b) { return grey_weighted(r, g, b) >> 16; }
inline constexpr uint32_t grey16_to_10(uint32_t r, uint32_t g, uint32_t b) { return grey_weighted(r, g, b) >> 20; }

// Table groups inside hbc2 and greyscale objects start on multiples of 8; the size answered
// by the first create call carries 7 bytes of slack per aligned group.
inline constexpr size_t kGroupSlack = 7;
inline constexpr size_t align8(size_t offset) { return (offset + 7) & ~size_t(7); }

}  // namespace hbc
