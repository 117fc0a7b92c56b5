// Greedy LZ encoder over hash chains of three-byte prefixes, for the compressed blocks.
#include "tools/qxfgen/lz_encode.h"

#include <algorithm>

namespace qxfgen {

namespace {
// Longest match: lengths from 9 on store length-9 in one byte, so 9 + 255 = 264.
constexpr size_t kMaxLength = 264;
// Largest distance: a far match stores d-256 in up to 5 bits plus a byte, so 256 + 8191 = 8447.
constexpr size_t kWindow = 8447;
// Caps how many chain entries the search tries at each position.
constexpr int kChainDepth = 96;
}  // namespace

void LzWriter::bit(unsigned x) {
  // A word is opened only when the last one's 16 bits are spent, at the current end of the output,
  // so bytes written in between follow the previous word. Bit k lands in byte k/8, bit k%8: a
  // little-endian word read from its low bit.
  if (used_ == 16) {
    word_ = out_.size();
    out_.push_back(0);
    out_.push_back(0);
    used_ = 0;
  }
  if (x) out_[word_ + used_ / 8] |= uint8_t(1u << (used_ % 8));
  ++used_;
}

void LzWriter::bits(unsigned v, unsigned k) {
  for (unsigned i = 0; i < k; ++i) bit((v >> i) & 1);
}

void LzWriter::literal(uint8_t b) {
  bit(1);
  byte(b);
}

bool LzWriter::fits(size_t length, size_t d) {
  // The limits follow the bits match() spends on the high part of d-256: 3 for length 2 (256+2047
  // = 2303), 4 for lengths 3..5 (4351) and 5 for longer ones (8447). Distance 0 is refused because
  // it is the end token's pattern.
  if (d < 1 || length < 2 || length > kMaxLength) return false;
  if (length == 2) return d <= 2303;
  if (length <= 5) return d <= 4351;
  return d <= kWindow;
}

bool LzWriter::match(size_t length, size_t d) {
  if (!fits(length, d)) return false;
  if (length == 2) {
    bit(0);
    bit(0);
    if (d <= 255) {
      bit(0);
      byte(uint8_t(d));
    } else {
      bit(1);
      bits(unsigned((d - 256) >> 8), 3);
      byte(uint8_t((d - 256) & 255));
    }
    return true;
  }
  const bool far = d > 255;
  // c codes lengths 3..5 as 0..2; c = 3 means 6 or more, refined by e. Example: length 20 at d =
  // 300 writes 0 1 1, c = 3, e = 3, high bits 0 in 5 bits, then byte 44 and byte 11.
  const unsigned c = unsigned(std::min<size_t>(length - 3, 3));
  bit(0);
  bit(1);
  bit(far);
  bits(c, 2);
  unsigned e = 0;
  if (c == 3) {
    e = unsigned(std::min<size_t>(length - 6, 3));
    bits(e, 2);
  }
  if (far) bits(unsigned((d - 256) >> 8), c == 3 ? 5 : 4);
  byte(uint8_t(far ? (d - 256) & 255 : d));
  if (e == 3) byte(uint8_t(length - 9));
  return true;
}

void LzWriter::end() {
  // The same bits as a near two-byte match at distance 0, which fits() never lets a real match
  // produce.
  bit(0);
  bit(0);
  bit(0);
  byte(0);
}

std::vector<uint8_t> lz_compress(const std::vector<uint8_t>& data) {
  size_t n = data.size();
  // Example: data ending 7 0 0 0 drops its three zeros; a single trailing zero is kept and coded.
  size_t zeros = 0;
  while (zeros < n && data[n - 1 - zeros] == 0) ++zeros;
  if (zeros >= 2) n -= zeros;  // the end token leaves them to the reader

  // head holds the newest position for each 16-bit hash of three bytes, and prev links each
  // position to the next older one with the same hash.
  std::vector<int32_t> head(1 << 16, -1), prev(n, -1);
  auto hash = [&](size_t i) {
    return (uint32_t(data[i]) * 506832829u ^ uint32_t(data[i + 1]) * 2654435761u ^ data[i + 2]) & 0xFFFF;
  };
  auto insert = [&](size_t i) {
    // Positions without three bytes before n are never hashed, so hash() never reads past them.
    if (i + 2 >= n) return;
    const uint32_t h = hash(i);
    prev[i] = head[h];
    head[h] = int32_t(i);
  };

  LzWriter w;
  size_t i = 0;
  while (i < n) {
    const size_t left = n - i;
    size_t best = 0, best_d = 0;
    if (left >= 3) {
      int depth = kChainDepth;
      for (int32_t j = head[hash(i)]; j >= 0 && depth-- > 0; j = prev[j]) {
        const size_t d = i - size_t(j);
        // Chains run newest first, so once d passes the window every later entry is farther still.
        if (d > kWindow) break;
        size_t len = 0;
        const size_t most = std::min(left, kMaxLength);
        while (len < most && data[size_t(j) + len] == data[i + len]) ++len;
        while (len > best && !LzWriter::fits(len, d)) --len;
        if (len > best && len >= 3) {
          best = len;
          best_d = d;
        }
        if (best == most) break;
      }
    }
    // With no three-byte match, takes the nearest two-byte repeat within 255 bytes, the reach of
    // the near two-byte form.
    if (best < 3 && left >= 2) {
      for (size_t d = 1; d <= std::min<size_t>(i, 255); ++d)
        if (data[i - d] == data[i] && data[i - d + 1] == data[i + 1]) {
          best = 2;
          best_d = d;
          break;
        }
    }
    if (best >= 2) {
      w.match(best, best_d);
      // Every covered position is hashed so that later matches can start inside this one.
      for (size_t k = 0; k < best; ++k) insert(i + k);
      i += best;
    } else {
      w.literal(data[i]);
      insert(i);
      ++i;
    }
  }
  w.end();
  return w.bytes();
}

}  // namespace qxfgen
