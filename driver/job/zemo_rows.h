// Rows of the drawing buffer split into the byte planes of the job stream, undoing the
// buffer's pixel conventions. The row comes as bytes, so this does not depend on how the page
// raster hands its rows out.
#pragma once

#include <cstddef>
#include <cstdint>

// Pixel kinds of a drawing-buffer row.
enum : int {
  kPixelBits = 1,    // one bit per pixel, most significant first; bit set = ink
  kPixelIndex8 = 8,  // palette indexes into the output colour table
  kPixelRgb32 = 24,  // R, G, B, A per pixel, with pure white and pure black exchanged
};

// The three plane buffers and the bytes each holds.
struct RowPlanes {
  uint8_t* plane[3];
  size_t size[3];
};

// Results of convert_row_to_planes.
enum : int {
  kRowInked = 0,
  kRowBlank = 1,
  kNoRowLeft = -1,
  kRowDoesNotFit = -2,  // the row or a plane is too small for the pixel count; nothing written
};

// Bytes that plane 0 (and, for 8 and 24 bits, planes 1 and 2) needs for a row.
size_t plane_bytes_needed(int pixel_kind, int pixel_count, int repeat);

// Splits one row of pixel_count pixels (row: row_size bytes; null when the page has no row
// left) into planes. 24 bits: R, G, B into planes 0, 1, 2 after undoing the white/black
// exchange, or their grey level in all three when `grey` is set. 8 bits: the columns of the
// index's row of colour_table (256 rows of red, green, blue). 1 bit: every pixel becomes
// `repeat` bits of plane 0, most significant first; the bytes of each 32-pixel group are
// cleared first. The row is inked when some pixel left of ink_limit is not white in some plane
// (1 bit: when any bit is set and ink_limit is above 0).
// With `inked` (8 and 24 bits), the positions left of ink_limit whose pixel is not white are
// listed there, in order (room for pixel_count positions).
struct InkedPixels {
  uint32_t* positions;
  uint32_t count;
};
int convert_row_to_planes(const uint8_t* row, size_t row_size, int pixel_kind, bool grey, int pixel_count,
                          const RowPlanes& planes, int ink_limit, int repeat, const int (*colour_table)[3],
                          InkedPixels* inked = nullptr);

// Exchanges pure white (255, 255, 255) and pure black (0, 0, 0); other triples stay.
inline void swap_white_black(uint8_t* r, uint8_t* g, uint8_t* b) {
  if (*r == 255 && *g == 255 && *b == 255) *r = *g = *b = 0;
  else if (*r == 0 && *g == 0 && *b == 0) *r = *g = *b = 255;
}

// The R, G, B of a stored 24-bit pixel: white and black exchanged back, then with `grey` the
// grey level in all three when they differ. Only an untouched pixel (stored 0, 0, 0) is white.
inline void rgb32_pixel(const uint8_t* pixel, bool grey, uint8_t* r, uint8_t* g, uint8_t* b) {
  *r = pixel[0], *g = pixel[1], *b = pixel[2];
  swap_white_black(r, g, b);
  if (grey && !(*r == *g && *g == *b)) *r = *g = *b = uint8_t((*r * 30 + *g * 59 + *b * 11) / 100);
}
