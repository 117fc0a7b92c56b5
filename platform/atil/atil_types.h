// Small value types of the imaging library.
#pragma once

#include <cstdint>

namespace Atil {

struct Size {
  Size() = default;
  Size(int w, int h) : width(w), height(h) {}
  int width = 0;
  int height = 0;
};

struct Offset {
  Offset() = default;
  Offset(int x_, int y_) : x(x_), y(y_) {}
  int x = 0;
  int y = 0;
};

struct RgbColor {
  RgbColor() = default;
  RgbColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red(r), green(g), blue(b), alpha(a) {}
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;
};

// What one pixel of an image holds.
enum class PixelType {
  kUnknown,
  kBitonal,  // 1 bit
  kGray8,    // 8 bits
  kIndex8,   // 8 bits, an index into the model's palette
  kRgba32,   // 32 bits: bytes red, green, blue, alpha
};

inline int bits_per_pixel(PixelType type) {
  switch (type) {
    case PixelType::kBitonal: return 1;
    case PixelType::kGray8:
    case PixelType::kIndex8: return 8;
    case PixelType::kRgba32: return 32;
    default: return 0;
  }
}

// Largest width or height of an image, in pixels.
inline constexpr int kMaxImageSide = 1 << 20;

}  // namespace Atil
