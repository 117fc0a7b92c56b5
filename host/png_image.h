// Pictures from PNG files, held as 8-bit red, green, blue, alpha, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plothost {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  const uint8_t* pixel(int x, int y) const { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

// Largest picture a drawing may hold, in pixels.
inline constexpr long long kMaxImagePixels = 64LL << 20;

// Reads a PNG file of any colour type; false with the reason in `error`.
bool load_png(const std::string& path, RgbaImage& image, std::string& error);
// Writes a picture as an 8-bit RGBA PNG file.
bool save_png(const std::string& path, const RgbaImage& image, std::string& error);
// The picture resampled to width x height (nearest pixel).
RgbaImage resized(const RgbaImage& image, int width, int height);

}  // namespace plothost
