// How colours become drawing-buffer pixels. Host colour words hold blue, green, red, alpha
// in byte order; 32-bit buffer pixels hold red, green, blue, alpha with pure white and pure
// black exchanged, so an untouched (zero) pixel reads as white. Bitonal bits mark ink
// relative to the background colour.
#pragma once

#include <cstdint>

namespace orlw {

// Pure white and pure black exchanged: their colour bytes, all set or all clear, are flipped
// (without a branch, so that a row of them may be taken several at a time).
inline uint32_t exchange_white_black(uint32_t pixel) {
  const uint32_t rgb = pixel & 0x00FFFFFFu;
  return pixel ^ (rgb == 0x00FFFFFFu || rgb == 0 ? 0x00FFFFFFu : 0u);
}

inline uint32_t swap_red_blue(uint32_t word) {
  return (word & 0xFF00FF00u) | (word & 0xFFu) << 16 | ((word >> 16) & 0xFFu);
}

// The 32-bit buffer pixel of a host colour word.
inline uint32_t buffer_pixel_of(uint32_t host_color) { return exchange_white_black(swap_red_blue(host_color)); }

inline bool is_black_background(uint32_t back_color) { return (back_color & 0x00FFFFFFu) == 0; }

// The bitonal bit of a host colour word: on a light background black sets the bit, on a
// black background everything but black does.
inline int bitonal_bit_of(uint32_t host_color, uint32_t back_color) {
  bool black = (host_color & 0x00FFFFFFu) == 0;
  return is_black_background(back_color) ? !black : black;
}

}  // namespace orlw
