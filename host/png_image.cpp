/*
 * Reads and writes PNG pictures as 8-bit RGBA, using libpng's simplified reading interface and a
 * separate writer. It also provides nearest-pixel scaling through per-row pointers and per-column
 * byte offsets into the source.
 */
#include "host/png_image.h"

#include <png.h>

#include <algorithm>
#include <climits>

#include "host/text_file.h"
#include "pngwrite/png_writer.h"

namespace plothost {

bool load_png(const std::string& path, RgbaImage& image, std::string& error, long long max_pixels) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = printable(path) + ": " + png.message;
    return false;
  }
  // The format is set after the header is read, so finish_read converts any colour type to RGBA.
  png.format = PNG_FORMAT_RGBA;
  // The size is refused from the header alone, before any pixel memory is allocated.
  if ((long long)png.width * png.height > max_pixels) {
    png_image_free(&png);
    // The reported size is clamped to INT_MAX, so the conversion to int stays in range.
    image.width = int(std::min<png_uint_32>(png.width, INT_MAX));
    image.height = int(std::min<png_uint_32>(png.height, INT_MAX));
    error = printable(path) + ": the picture is " + std::to_string(png.width) + " x " + std::to_string(png.height) +
            " pixels, more than the " + std::to_string(max_pixels) + " a drawing may hold";
    return false;
  }
  image.width = int(png.width);
  image.height = int(png.height);
  // With RGBA format this is width × height × 4 bytes, and a stride of 0 means tightly packed
  // rows.
  image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    error = printable(path) + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

bool save_png(const std::string& path, const RgbaImage& image, std::string& error) {
  // A 2 × 3 picture needs exactly 24 bytes.
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
    error = printable(path) + ": the picture's pixels do not match its size";
    return false;
  }
  std::string why;
  if (!pngwrite::write_file(path, uint32_t(image.width), uint32_t(image.height), pngwrite::Pixels::rgba8,
                            image.rgba.data(), why)) {
    error = printable(path) + ": " + why;
    return false;
  }
  return true;
}

ScaledPicture::ScaledPicture(const RgbaImage& source, int width, int height) {
  static const uint8_t kNone[4] = {0, 0, 0, 0};
  const bool empty = source.width <= 0 || source.height <= 0;
  m_rows.resize(size_t(std::max(height, 0)), kNone);
  m_columns.resize(size_t(std::max(width, 0)), 0);
  // For an empty source every row points at kNone with offset 0, so every pixel reads as four zero
  // bytes.
  if (empty) return;
  // A height of 4 from a source height of 2 maps rows 0, 0, 1, 1.
  for (int y = 0; y < height; ++y) m_rows[size_t(y)] = source.pixel(0, int((long long)y * source.height / height));
  // A width of 3 from a source width of 6 picks columns 0, 2 and 4, which are byte offsets 0, 8
  // and 16.
  for (int x = 0; x < width; ++x) m_columns[size_t(x)] = size_t((long long)x * source.width / width) * 4;
}

bool ScaledPicture::any_transparent() const {
  // Rows and columns that show the same source pixels come together, so each is looked at once.
  for (size_t y = 0; y < m_rows.size(); ++y) {
    // Skipping works because both mappings never decrease, so equal entries are adjacent.
    if (y > 0 && m_rows[y] == m_rows[y - 1]) continue;
    for (size_t x = 0; x < m_columns.size(); ++x) {
      if (x > 0 && m_columns[x] == m_columns[x - 1]) continue;
      // The fourth byte of a pixel is its alpha.
      if (m_rows[y][m_columns[x] + 3] < 128) return true;
    }
  }
  return false;
}

}  // namespace plothost
