// The input is read as a bitmap file and as an icon file; a picture either reader accepts
// has the pixels its size says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/rescomp/image_file.h"

namespace {

void check(const rescomp::Image& image) {
  if (image.width <= 0 || image.height <= 0 || image.width > rescomp::kMaxSide || image.height > rescomp::kMaxSide ||
      image.argb.size() != size_t(image.width) * size_t(image.height))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rescomp::Image image;
  std::string error;
  if (rescomp::read_bmp(data, size, image, error)) check(image);
  rescomp::Image icon;
  if (rescomp::read_ico(data, size, icon, error)) check(icon);
  return 0;
}
