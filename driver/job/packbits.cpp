// The PackBits kernel. Each stretch starts at the first byte not yet written and reaches at
// most 128 bytes: the first place where three equal bytes begin decides its packets (a literal
// of what comes before, then the repeat up to the run's end or the stretch's end); without such
// a place the stretch is one literal. This gives the same packets as walking the bytes one by
// one, but lets the search and the run scan take a whole vector of bytes at a time.
//
// The kernel is built once for each instruction set Highway targets here and the best one the
// processor has is picked on the first call. Highway's portable target (no intrinsics) is among
// them; a build with HWY_COMPILE_ONLY_EMU128 has that one alone.
#include "driver/job/packbits.h"

#include <algorithm>
#include <cstring>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "driver/job/packbits.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace orlw_packbits {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

constexpr size_t kStretch = 128;

// The first r with r + 2 < limit and p[r] == p[r + 1] == p[r + 2]; limit when there is none.
// `readable` bytes from p may be read (readable >= limit).
HWY_INLINE size_t find_triple(const uint8_t* p, size_t limit, size_t readable) {
  if (limit < 3) return limit;
  if (p[0] == p[1] && p[1] == p[2]) return 0;  // most stretches of white or line art
  const hn::ScalableTag<uint8_t> d;
  const size_t lanes = hn::Lanes(d);
  const size_t last = limit - 2;  // candidate starts are 0 .. last - 1
  size_t i = 0;
  for (; i < last && i + lanes + 2 <= readable; i += lanes) {
    const auto a = hn::LoadU(d, p + i), b = hn::LoadU(d, p + i + 1), c = hn::LoadU(d, p + i + 2);
    auto triple = hn::And(hn::Eq(a, b), hn::Eq(b, c));
    if (last - i < lanes) triple = hn::And(triple, hn::FirstN(d, last - i));
    const intptr_t k = hn::FindFirstTrue(d, triple);
    if (k >= 0) return i + size_t(k);
  }
  for (; i < last; ++i)
    if (p[i] == p[i + 1] && p[i + 1] == p[i + 2]) return i;
  return limit;
}

// The end of the run of v that covers p[from - 1], at most limit.
HWY_INLINE size_t run_end(const uint8_t* p, size_t from, size_t limit, size_t readable, uint8_t v) {
  const hn::ScalableTag<uint8_t> d;
  const size_t lanes = hn::Lanes(d);
  const auto vv = hn::Set(d, v);
  size_t i = from;
  // Long runs (white) two vectors at a time, then the vector where the run ends.
  for (; i + 2 * lanes <= limit && i + 2 * lanes <= readable; i += 2 * lanes) {
    const auto same = hn::And(hn::Eq(hn::LoadU(d, p + i), vv), hn::Eq(hn::LoadU(d, p + i + lanes), vv));
    if (!hn::AllTrue(d, same)) break;
  }
  for (; i < limit && i + lanes <= readable; i += lanes) {
    const intptr_t k = hn::FindFirstTrue(d, hn::Ne(hn::LoadU(d, p + i), vv));
    if (k >= 0) return std::min(limit, i + size_t(k));
  }
  if (i >= limit) return limit;
  while (i < limit && p[i] == v) ++i;
  return i;
}

// A literal of the first n bytes at p, where `readable` bytes from p may be read. With a whole
// stretch readable, all 128 bytes are copied, whatever n: a copy of known size is done inline,
// without the branches of a copy of any size. What it writes past the literal lies within the
// output's bound (see packbits.h) and is overwritten by the packets that follow.
HWY_INLINE uint8_t* literal(uint8_t* out, const uint8_t* p, size_t n, size_t readable) {
  *out++ = uint8_t(n - 1);
  if (readable >= kStretch) {
    std::memcpy(out, p, kStretch);
  } else {
    std::memcpy(out, p, n);
  }
  return out + n;
}

HWY_INLINE uint8_t* repeat(uint8_t* out, size_t k, uint8_t v) {
  out[0] = uint8_t(257 - k);
  out[1] = v;
  return out + 2;
}

void encode(const uint8_t*& source, uint8_t*& output, size_t count) {
  const uint8_t* p = source;
  const uint8_t* const end = source + count;
  uint8_t* out = output;
  while (p < end) {
    const size_t readable = size_t(end - p);
    const size_t limit = std::min(readable, kStretch);
    const size_t r = find_triple(p, limit, readable);
    if (r == limit) {
      out = literal(out, p, limit, readable);
      p += limit;
      continue;
    }
    const uint8_t v = p[r];
    const size_t e = run_end(p, r + 3, limit, readable, v);
    if (r > 0) out = literal(out, p, r, readable);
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

}  // namespace HWY_NAMESPACE
}  // namespace orlw_packbits
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace orlw_packbits {
HWY_EXPORT(encode);

// The kernel of the best target, chosen on the first call (the dispatch names it unqualified).
void encode_on_best_target(const uint8_t*& source, uint8_t*& output, size_t count) {
  HWY_DYNAMIC_DISPATCH(encode)(source, output, count);
}
}  // namespace orlw_packbits

void packbits_encode(const uint8_t*& source, uint8_t*& output, size_t count) {
  orlw_packbits::encode_on_best_target(source, output, count);
}

long packbits_row_length(const uint8_t* source, size_t count, uint8_t* output, size_t capacity) {
  if (capacity < packbits_bound(count)) return -1;
  uint8_t* out = output;
  packbits_encode(source, out, count);
  return long(out - output);
}
#endif  // HWY_ONCE
