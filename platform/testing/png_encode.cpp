/*
 * Builds a complete PNG file in memory with no compression library. Each ARGB pixel becomes four
 * RGBA bytes, and every row starts with a filter byte of zero. The rows go into a zlib stream made
 * only of stored deflate blocks, ending with the Adler-32 of the raw rows. The PNG signature and
 * the IHDR, IDAT and IEND chunks are then written, each with a CRC over its type and data.
 */
#include "testing/png_encode.h"

#include <algorithm>
#include <array>

namespace afx_stub {
namespace {

// The table is built once, on first use, and shared by every crc32 call.
const std::array<uint32_t, 256>& crc_table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// from lets chunk skip the length field already in out, so the CRC covers only the chunk's type
// and data.
uint32_t crc32(const std::string& bytes, size_t from) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) c = crc_table()[(c ^ uint8_t(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Big-endian, most significant byte first, as PNG lengths and CRCs require.
void put32(std::string& out, uint32_t v) {
  out += char(v >> 24);
  out += char(v >> 16);
  out += char(v >> 8);
  out += char(v);
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, uint32_t(data.size()));
  size_t start = out.size();
  out += type;
  out += data;
  put32(out, crc32(out, start));
}

}  // namespace

std::string encode_png(int width, int height, const std::vector<uint32_t>& argb) {
  // Bad sizes answer an empty string; a 3x2 image must bring exactly 6 pixels.
  if (width <= 0 || height <= 0 || argb.size() != size_t(width) * size_t(height)) return std::string();
  std::string raw;
  // Each row takes one filter byte plus four bytes per pixel.
  raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
  for (int y = 0; y < height; ++y) {
    raw += char(0);  // no filter
    for (int x = 0; x < width; ++x) {
      uint32_t p = argb[size_t(y) * size_t(width) + size_t(x)];
      // 0xAARRGGBB is written as R, G, B, then A.
      raw += char(p >> 16);
      raw += char(p >> 8);
      raw += char(p);
      raw += char(p >> 24);
    }
  }
  // zlib stream of stored blocks, then the Adler-32 of the raw bytes.
  std::string z = "\x78\x01";
  size_t pos = 0;
  do {
    // A stored block's length field is 16 bits, so raw data of 100000 bytes becomes a block of
    // 65535 and a final block of 34465.
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n == raw.size();
    z += char(last ? 1 : 0);
    z += char(n & 0xFF);
    z += char(n >> 8);
    // The one's complement of the length follows the length itself.
    z += char(~n & 0xFF);
    z += char((~n >> 8) & 0xFF);
    z.append(raw, pos, n);
    pos += n;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (char c : raw) {
    a = (a + uint8_t(c)) % 65521;
    b = (b + a) % 65521;
  }
  // The two running sums are packed with b in the high half and a in the low half, big-endian,
  // closing the zlib stream.
  put32(z, (b << 16) | a);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, uint32_t(width));
  put32(header, uint32_t(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", std::string());
  return png;
}

}  // namespace afx_stub
