// Reads the device's page raster back, row by row through the same row provider page output
// reads it with, so tests can compare what was drawn with what the raster holds.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/device/raster_buffer.h"

namespace testenv {

// The stored pixels of a raster: bits (1), palette indexes (8) or 32-bit words whose bytes
// from the low end are the stored red, green, blue, alpha.
struct RasterPicture {
  int width = 0;
  int height = 0;
  int bits = 0;
  std::vector<uint32_t> pixels;

  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  uint32_t& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  bool operator==(const RasterPicture&) const = default;

  // The part of w x h pixels from (x, y).
  RasterPicture crop(int x, int y, int w, int h) const {
    RasterPicture part{w, h, bits, std::vector<uint32_t>(size_t(w) * size_t(h))};
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) part.at(i, j) = at(x + i, y + j);
    return part;
  }
};

// The raster's stored pixels; an empty picture when it holds no image.
inline RasterPicture read_raster(const Raster_Buffer& raster) {
  RasterPicture picture;
  std::unique_ptr<Atil::RowProvider> rows(raster.is_valid() ? raster.make_row_provider(0, 0) : nullptr);
  if (!rows) return picture;
  picture.width = rows->size().width;
  picture.height = rows->size().height;
  picture.bits = rows->dataModel().bitsPerPixel();
  Atil::DataBuffer buffer;
  while (rows->rowsRemaining() > 0) {
    rows->getNextRow(buffer);
    const uint8_t* p = buffer.dataPtr();
    for (int x = 0; x < picture.width; ++x) {
      switch (picture.bits) {
        case 1: picture.pixels.push_back((p[x >> 3] >> (7 - (x & 7))) & 1u); break;
        case 8: picture.pixels.push_back(p[x]); break;
        default: {
          const uint8_t* q = p + size_t(x) * 4;
          picture.pixels.push_back(uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24);
        }
      }
    }
  }
  return picture;
}

// A stored 32-bit pixel of the given red, green, blue (and alpha) bytes.
constexpr uint32_t stored(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// A picture drawn as text: one string per row (top first), one character per pixel,
// each character's value from the legend; '.' is 0 unless the legend says otherwise.
inline RasterPicture picture_from_text(int bits, const std::vector<std::string>& rows,
                                       const std::map<char, uint32_t>& legend = {}) {
  RasterPicture picture;
  picture.bits = bits;
  picture.height = int(rows.size());
  picture.width = rows.empty() ? 0 : int(rows[0].size());
  for (const std::string& row : rows) {
    EXPECT_EQ(int(row.size()), picture.width) << "rows of a text picture differ in length";
    for (char c : row) {
      auto it = legend.find(c);
      if (it != legend.end()) picture.pixels.push_back(it->second);
      else if (c == '.') picture.pixels.push_back(0);
      else if (c >= '0' && c <= '9') picture.pixels.push_back(uint32_t(c - '0'));
      else ADD_FAILURE() << "no value for '" << c << "' in a text picture";
    }
  }
  return picture;
}

// Equal pictures, or a failure that names the first pixels that differ.
inline ::testing::AssertionResult same_picture(const RasterPicture& expected, const RasterPicture& actual) {
  if (expected.width != actual.width || expected.height != actual.height || expected.bits != actual.bits)
    return ::testing::AssertionFailure() << "picture of " << actual.width << "x" << actual.height << "x" << actual.bits
                                         << " bits, expected " << expected.width << "x" << expected.height << "x"
                                         << expected.bits;
  std::ostringstream diff;
  int differing = 0;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x)
      if (expected.at(x, y) != actual.at(x, y) && ++differing <= 8)
        diff << "\n  (" << x << "," << y << "): 0x" << std::hex << actual.at(x, y) << ", expected 0x"
             << expected.at(x, y) << std::dec;
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ:" << diff.str();
}

}  // namespace testenv
