// A small PNG encoder for the pictures of windows (stored deflate blocks: no compression,
// no library): 8-bit RGBA rows, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace afx_stub {

// Pixels are 0xAARRGGBB; answers the PNG file's bytes.
std::string encode_png(int width, int height, const std::vector<uint32_t>& argb);

}  // namespace afx_stub
