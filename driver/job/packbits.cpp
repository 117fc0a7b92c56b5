// The PackBits kernel. Each stretch starts at the first byte not yet written and reaches at
// most 128 bytes: the first place where three equal bytes begin decides its packets (a literal
// of what comes before, then the repeat up to the run's end or the stretch's end); without such
// a place the stretch is one literal. This gives the same packets as walking the bytes one by
// one, but lets the search and the run scan take 16 bytes at a time.
#include "driver/job/packbits.h"

#include <algorithm>
#include <cstring>

// PACKBITS_SCALAR builds the portable paths alone, as processors without SSE2 get them.
#if defined(__SSE2__) && !defined(PACKBITS_SCALAR)
#define PACKBITS_SSE2 1
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kStretch = 128;

#if defined(PACKBITS_SSE2)
inline __m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

// The first r with r + 2 < limit and p[r] == p[r + 1] == p[r + 2]; limit when there is none.
// `readable` bytes from p may be read (readable >= limit).
inline size_t find_triple(const uint8_t* p, size_t limit, [[maybe_unused]] size_t readable) {
  if (limit < 3) return limit;
  if (p[0] == p[1] && p[1] == p[2]) return 0;  // most stretches of white or line art
  const size_t last = limit - 2;               // candidate starts are 0 .. last - 1
  size_t i = 0;
#if defined(PACKBITS_SSE2)
  for (; i < last && i + 18 <= readable; i += 16) {
    const __m128i a = load16(p + i), b = load16(p + i + 1), c = load16(p + i + 2);
    unsigned m = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c))));
    if (last - i < 16) m &= (1u << (last - i)) - 1;
    if (m) return i + size_t(__builtin_ctz(m));
  }
#endif
  for (; i < last; ++i)
    if (p[i] == p[i + 1] && p[i + 1] == p[i + 2]) return i;
  return limit;
}

// The end of the run of v that covers p[from - 1], at most limit.
inline size_t run_end(const uint8_t* p, size_t from, size_t limit, [[maybe_unused]] size_t readable, uint8_t v) {
  size_t i = from;
#if defined(PACKBITS_SSE2)
  const __m128i vv = _mm_set1_epi8(char(v));
  for (; i + 32 <= limit && i + 32 <= readable; i += 32) {
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(load16(p + i), vv), _mm_cmpeq_epi8(load16(p + i + 16), vv));
    if (_mm_movemask_epi8(same) != 0xFFFF) break;
  }
  for (; i < limit && i + 16 <= readable; i += 16) {
    const unsigned differ = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(load16(p + i), vv))) & 0xFFFFu;
    if (differ) return std::min(limit, i + size_t(__builtin_ctz(differ)));
  }
  if (i >= limit) return limit;
#endif
  while (i < limit && p[i] == v) ++i;
  return i;
}

inline uint8_t* literal(uint8_t* out, const uint8_t* p, size_t n) {
  *out++ = uint8_t(n - 1);
  std::memcpy(out, p, n);
  return out + n;
}

inline uint8_t* repeat(uint8_t* out, size_t k, uint8_t v) {
  out[0] = uint8_t(257 - k);
  out[1] = v;
  return out + 2;
}

}  // namespace

void packbits_encode(const uint8_t*& source, uint8_t*& output, size_t count) {
  const uint8_t* p = source;
  const uint8_t* const end = source + count;
  uint8_t* out = output;
  while (p < end) {
    const size_t readable = size_t(end - p);
    const size_t limit = std::min(readable, kStretch);
    const size_t r = find_triple(p, limit, readable);
    if (r == limit) {
      out = literal(out, p, limit);
      p += limit;
      continue;
    }
    const uint8_t v = p[r];
    const size_t e = run_end(p, r + 3, limit, readable, v);
    if (r > 0) out = literal(out, p, r);
    if (r == 0 && e == kStretch) {
      // A run that fills whole stretches: one full repeat per 128 bytes; what is left of it
      // starts the next stretch.
      const size_t whole = run_end(p, kStretch, readable, readable, v) / kStretch;
      for (size_t k = 0; k < whole; ++k) out = repeat(out, kStretch, v);
      p += whole * kStretch;
      continue;
    }
    out = repeat(out, e - r, v);
    p += e;
  }
  source = end;
  output = out;
}

long packbits_row_length(const uint8_t* source, size_t count, uint8_t* output, size_t capacity) {
  if (capacity < packbits_bound(count)) return -1;
  uint8_t* out = output;
  packbits_encode(source, out, count);
  return long(out - output);
}
