// Decoder of compressed parameter blocks: 16-bit flag words (bits taken least significant
// first) interleaved with plain bytes, carrying literals and back references.
#include "paramdb/quix_internal.h"

#include <cstring>

namespace quix {
namespace {

class Stream {
 public:
  Stream(const uint8_t* s, size_t len) : s_(s), len_(len) {}
  bool ok() const { return ok_; }

  // Refills only when fewer than k bits are held, putting the next two bytes (little-endian) above
  // the bits already held. Plain bytes come from the same position, so they sit between flag
  // words.
  unsigned bits(unsigned k) {
    if (nb_ < k) {
      if (len_ - pos_ < 2) return fail();
      acc_ |= uint32_t(s_[pos_] | (s_[pos_ + 1] << 8)) << nb_;
      pos_ += 2;
      nb_ += 16;
    }
    const unsigned v = acc_ & ((1u << k) - 1);
    acc_ >>= k;
    nb_ -= k;
    return v;
  }
  unsigned byte() {
    if (pos_ >= len_) return fail();
    return s_[pos_++];
  }

 private:
  unsigned fail() {
    ok_ = false;
    // After a failure, nb_ of 32 means later calls never refill, so nothing past the stream is
    // read; ok() stays false for the caller.
    nb_ = 32;
    return 0;
  }
  const uint8_t* s_;
  size_t len_;
  size_t pos_ = 0;
  uint32_t acc_ = 0;
  unsigned nb_ = 0;
  bool ok_ = true;
};

}  // namespace

// Every flag bit goes through bits(1); a 1 is a literal byte. A 0 is followed by a second bit: "0
// 0" is a two-byte copy (a 0 bit then one byte as distance, where byte 0 is the end token, or a 1
// bit then a 3-bit high part and a byte), and "0 1" is a longer copy. Lengths: c of 0..2 gives
// 3..5; c = 3 adds e, giving 6..8, and e = 3 gives 9 plus one more byte.
bool lz_decode(const uint8_t* stream, size_t len, uint8_t* out, size_t n) {
  Stream s(stream, len);
  size_t produced = 0;
  // The distance must lie in 1..produced. Bytes are copied one at a time, so an overlapping copy
  // repeats a pattern: after "A", d = 1 with count 3 gives "AAAA". A copy that reaches n stops
  // there without error.
  auto copy = [&](size_t d, size_t count) {
    if (d < 1 || d > produced) return false;
    for (size_t i = 0; i < count && produced < n; ++i, ++produced) out[produced] = out[produced - d];
    return true;
  };
  bool ok = true;
  while (produced < n) {
    if (s.bits(1) == 1) {
      const unsigned b = s.byte();
      if (!s.ok()) {
        ok = false;
        break;
      }
      out[produced++] = uint8_t(b);
      continue;
    }
    const unsigned second = s.bits(1);
    if (second == 0 && n - produced >= 2) {
      size_t d;
      if (s.bits(1) == 0) {
        const unsigned b = s.byte();
        if (!s.ok()) {
          ok = false;
          break;
        }
        if (b == 0) break;  // end token: the rest stays zero
        d = b;
      } else {
        const unsigned h = s.bits(3);
        const unsigned l = s.byte();
        // The far distance spans 256..2303: h = 2, l = 5 gives 256 + 512 + 5 = 773.
        d = 256 + 256 * size_t(h) + l;
      }
      if (!s.ok() || !copy(d, 2)) {
        ok = false;
        break;
      }
      continue;
    }
    // "0 1", or "0 0" with a single byte left, which reads as "0 1".
    const unsigned far = s.bits(1);
    const unsigned c = s.bits(2);
    unsigned e = 0, h = 0;
    size_t length;
    if (c < 3) {
      length = 3 + c;
      if (far) h = s.bits(4);
    } else {
      e = s.bits(2);
      if (far) h = s.bits(5);
      length = 6 + e;
    }
    const unsigned b = s.byte();
    const size_t d = far ? 256 + 256 * size_t(h) + b : b;
    if (c == 3 && e == 3) length = 9 + s.byte();
    if (!s.ok() || !copy(d, length)) {
      ok = false;
      break;
    }
  }
  // Whatever is left after an end token or a failure is zero-filled.
  if (produced < n) std::memset(out + produced, 0, n - produced);
  return ok;
}

}  // namespace quix
