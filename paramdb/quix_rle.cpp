// Run-length code in which the image keeps the media entry records: runs of 3 to 255 equal
// bytes become FF, length, byte; a lone or paired FF is escaped the same way.
#include "paramdb/quix_internal.h"

namespace quix {

size_t rle_pack(uint8_t* dst, size_t cap, const uint8_t* src, size_t n) {
  size_t w = 0;
  auto put = [&](uint8_t b) {
    if (dst) {
      if (w >= cap) return false;
      dst[w] = b;
    }
    ++w;
    return true;
  };
  size_t i = 0;
  while (i < n) {
    const uint8_t b = src[i];
    size_t r = 1;
    while (i + r < n && r < 255 && src[i + r] == b) ++r;
    if (r >= 3) {
      if (!put(0xFF) || !put(uint8_t(r)) || !put(b)) return 0;
    } else if (b != 0xFF) {
      for (size_t k = 0; k < r; ++k)
        if (!put(b)) return 0;
    } else {
      if (!put(0xFF) || !put(uint8_t(r)) || !put(0xFF)) return 0;
    }
    i += r;
  }
  return w + 1;
}

long long rle_unpack(const uint8_t* src, size_t len, uint8_t* dst, size_t cap) {
  size_t used = 0, out = 0;
  while (used + 1 < len) {
    const uint8_t b = src[used++];
    if (b != 0xFF) {
      if (out >= cap) return -1;
      dst[out++] = b;
      continue;
    }
    // The count and value of a run must both lie before the code's last byte.
    if (used + 2 >= len) return -1;
    const uint8_t count = src[used], value = src[used + 1];
    used += 2;
    if (count > cap - out) return -1;
    for (unsigned k = 0; k < count; ++k) dst[out++] = value;
  }
  return static_cast<long long>(out);
}

}  // namespace quix
