// Readers of the picture files the resource compiler embeds: Windows bitmap files (.bmp) for
// BITMAP resources and icon files (.ico) for ICON resources. Both take the file's bytes as
// outside input and answer false, with a reason, for anything they cannot read safely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

struct Image {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;      // of the file: 1, 4, 8, 24 or 32
  std::vector<uint32_t> argb;  // 0xAARRGGBB, top row first; alpha 0xFF = opaque
};

// The largest side a resource picture may have.
inline constexpr int kMaxSide = 4096;

// A bitmap file: uncompressed 1, 4, 8, 24 or 32 bits per pixel, bottom-up or top-down.
bool read_bmp(const uint8_t* data, size_t size, Image& out, std::string& error);
// An icon file: the largest image it holds (bitmap entries; PNG entries are refused), with
// its mask (or its own alpha channel) as the alpha of the pixels.
bool read_ico(const uint8_t* data, size_t size, Image& out, std::string& error);

}  // namespace rescomp
