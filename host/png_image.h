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

// Largest picture a drawing may hold, in pixels, as read and on the device; a picture streamed
// to the device may be as large as the largest page (kMaxStreamedPixels) on the device.
inline constexpr long long kMaxImagePixels = 64LL << 20;
inline constexpr long long kMaxStreamedPixels = 1LL << 30;
// The pixels of all the picture files of one drawing together, as read.
inline constexpr long long kMaxDrawingPicturePixels = 128LL << 20;

// Reads a PNG file of any colour type; false with the reason in `error`. A picture of more
// than `max_pixels` is refused before its pixels are read; `image` then has its size (and no
// pixels).
bool load_png(const std::string& path, RgbaImage& image, std::string& error, long long max_pixels = kMaxImagePixels);
// Writes a picture as an 8-bit RGBA PNG file.
bool save_png(const std::string& path, const RgbaImage& image, std::string& error);

// A picture shown at width x height, read in place: each pixel is the source pixel nearest it
// (column x shows source column x * source width / width, and so for rows). A picture without
// pixels shows transparent black. The source must outlive it.
class ScaledPicture {
 public:
  ScaledPicture(const RgbaImage& source, int width, int height);
  int width() const { return int(m_columns.size()); }
  int height() const { return int(m_rows.size()); }
  const uint8_t* pixel(int x, int y) const { return m_rows[size_t(y)] + m_columns[size_t(x)]; }
  // The first byte of the source row that row y shows (rows that show the same source row
  // answer the same), and per column the byte offset of its source pixel in that row.
  const uint8_t* row(int y) const { return m_rows[size_t(y)]; }
  const size_t* column_offsets() const { return m_columns.data(); }
  // Whether any pixel shown is mostly transparent (alpha below 128).
  bool any_transparent() const;

 private:
  std::vector<const uint8_t*> m_rows;  // the first byte of each row's source row
  std::vector<size_t> m_columns;       // the byte offset of each column's source pixel
};

}  // namespace plothost
