#include "host/png_image.h"

#include <png.h>

#include "tools/pngwrite/png_writer.h"

namespace plothost {

bool load_png(const std::string& path, RgbaImage& image, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = path + ": " + png.message;
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  if ((long long)png.width * png.height > kMaxImagePixels) {
    png_image_free(&png);
    error = path + ": the picture is larger than a drawing may hold";
    return false;
  }
  image.width = int(png.width);
  image.height = int(png.height);
  image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    error = path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

bool save_png(const std::string& path, const RgbaImage& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
    error = path + ": the picture's pixels do not match its size";
    return false;
  }
  std::string why;
  if (!pngwrite::write_file(path, uint32_t(image.width), uint32_t(image.height), pngwrite::Pixels::rgba8,
                            image.rgba.data(), why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}

RgbaImage resized(const RgbaImage& image, int width, int height) {
  RgbaImage out;
  out.width = width;
  out.height = height;
  out.rgba.resize(size_t(width) * size_t(height) * 4);
  if (image.width <= 0 || image.height <= 0) return out;
  for (int y = 0; y < height; ++y) {
    int sy = int((long long)y * image.height / height);
    for (int x = 0; x < width; ++x) {
      int sx = int((long long)x * image.width / width);
      const uint8_t* s = image.pixel(sx, sy);
      uint8_t* d = out.rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
      d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = s[3];
    }
  }
  return out;
}

}  // namespace plothost
