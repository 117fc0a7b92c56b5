// The colour work of the print job's rows on planes; see row_transform.h. The lookup of held
// colours is compiled for each SIMD target Highway knows; the first call picks the best one the
// processor runs.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "colour/row_transform.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
// Each target's pass includes the rest of the file again.
#include <hwy/highway.h>

#include <algorithm>
#include <cstring>

#include "colour/row_transform.h"

#ifndef COLOUR_ROW_TRANSFORM_ONCE_
#define COLOUR_ROW_TRANSFORM_ONCE_
namespace row_held {
constexpr uint32_t kHash = 0x9E3779B1u;
inline uint32_t slot_of(uint32_t input, int shift) { return (input * kHash) >> shift; }
}  // namespace row_held
#endif

HWY_BEFORE_NAMESPACE();
namespace row_held {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Writes the held printed values of each input of the planes in[0..2] to out[0..planes-1], and
// lists the inputs the table misses and their places; returns how many it listed. A slot of
// the table is its input (with `mark`) in the high half and the printed values in the low half.
// The list takes a whole vector past its count. Each vector of inputs is read before its
// outputs are written, so out may be in; a missed pixel's output is left for the caller.
uint32_t LookUpHeld(const uint64_t* held, int shift, uint32_t mark, const uint8_t* const* in, uint32_t count,
                    int planes, uint8_t* const* out, uint32_t* missed, uint32_t* missed_at) {
  uint32_t listed = 0;
  uint32_t i = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<uint32_t> d;
  const hn::Half<decltype(d)> dh;
  const hn::Rebind<uint8_t, decltype(d)> d8;        // a byte per lane
  const hn::Repartition<uint8_t, decltype(d)> d8v;  // the bytes of a vector
  const hn::Repartition<uint64_t, decltype(d)> d64;
  const hn::RebindToSigned<decltype(d64)> di64;
  const size_t lanes = hn::Lanes(d);
  // The printed values of a vector's pixels go to the planes in two steps: within each 128-bit
  // block, the four pixels' bytes of each plane side by side (a word per plane); then the words
  // of each plane from every block together.
  alignas(16) static constexpr uint8_t kByPlane[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
  const auto by_plane = hn::LoadDup128(d8v, kByPlane);
  const size_t blocks = lanes / 4;
  HWY_ALIGN int32_t words[hn::MaxLanes(d)];
  for (size_t j = 0; j < lanes; ++j) words[j] = int32_t(4 * (j % blocks) + j / blocks);
  const auto plane_words = hn::SetTableIndices(d, words);
  HWY_ALIGN uint8_t staged[4 * hn::MaxLanes(d)];
  const auto marked = hn::Set(d, mark);
  const auto hash = hn::Set(d, kHash);
  for (; i + lanes <= count; i += uint32_t(lanes)) {
    const auto r = hn::PromoteTo(d, hn::LoadU(d8, in[0] + i));
    const auto g = hn::PromoteTo(d, hn::LoadU(d8, in[1] + i));
    const auto b = hn::PromoteTo(d, hn::LoadU(d8, in[2] + i));
    const auto input = hn::Or(hn::Or(r, hn::ShiftLeft<8>(g)), hn::Or(hn::ShiftLeft<16>(b), marked));
    const auto slot = hn::ShiftRightSame(hn::Mul(input, hash), shift);
    const auto lower = hn::GatherIndex(d64, held, hn::BitCast(di64, hn::PromoteTo(d64, hn::LowerHalf(dh, slot))));
    const auto upper = hn::GatherIndex(d64, held, hn::BitCast(di64, hn::PromoteTo(d64, hn::UpperHalf(dh, slot))));
    const auto value = hn::ConcatEven(d, hn::BitCast(d, upper), hn::BitCast(d, lower));
    const auto by_word = hn::BitCast(d, hn::TableLookupBytes(hn::BitCast(d8v, value), by_plane));
    hn::Store(hn::BitCast(d8v, hn::TableLookupLanes(by_word, plane_words)), d8v, staged);
    for (int p = 0; p < planes; ++p) std::memcpy(out[p] + i, staged + size_t(p) * lanes, lanes);
    const auto miss = hn::Not(hn::ConcatOdd(d, hn::BitCast(d, upper), hn::BitCast(d, lower)) == input);
    if (hn::AllFalse(d, miss)) continue;
    hn::CompressStore(hn::Iota(d, i), miss, d, missed_at + listed);
    listed += uint32_t(hn::CompressStore(input, miss, d, missed + listed));
  }
#endif
  for (; i < count; ++i) {
    const uint32_t input = uint32_t(in[0][i]) | uint32_t(in[1][i]) << 8 | uint32_t(in[2][i]) << 16 | mark;
    const uint64_t entry = held[slot_of(input, shift)];
    if (entry >> 32 != input) {
      missed[listed] = input, missed_at[listed] = i, ++listed;
      continue;
    }
    for (int p = 0; p < planes; ++p) out[p][i] = uint8_t(entry >> (8 * p));
  }
  return listed;
}

}  // namespace HWY_NAMESPACE
}  // namespace row_held
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "colour/csc1_grid.h"
#include "colour/csc1_object.h"
#include "colour/grey_kernels.h"
#include "colour/hbc2_kernels.h"
#include "colour/hbc_common.h"

namespace row_held {
HWY_EXPORT(LookUpHeld);
}  // namespace row_held

bool RowTransform::set_up(const void* csc1, const hbc2_preproc* hbc2, hbc_gray_preproc* grey) {
  grid_ = nullptr;
  if (!csc1 || !hbc2 == !grey) return false;
  const csc1::Header h = csc1::load_header(csc1);
  constexpr uint32_t kWide = hbc::kFlagIn16 | hbc::kFlagOut16;
  if (h.kind != csc1::kGrid || h.layout != hbc::kLayoutRGB || (h.flags & kWide)) return false;
  if (hbc2 && (hbc2->layout != hbc::kLayoutRGB || (hbc2->flags & kWide))) return false;
  if (grey &&
      (grey->channels != 1 || grey::format_of_type(grey->type).layout != hbc::kLayoutRGB || (grey->flags & kWide)))
    return false;
  const uint8_t* block = static_cast<const uint8_t*>(csc1);
  if (h.flags & hbc::kFlagHighPrec) {
    csc1::level_words(csc1::Grid<true>(h, block), levels_);
    grid_ = csc1_batch_planes_8_hi;
  } else {
    csc1::level_words(csc1::Grid<false>(h, block), levels_);
    grid_ = csc1_batch_planes_8;
  }
  csc1_ = csc1, hbc2_ = hbc2, grey_ = grey;
  held_.assign(kSlots, 0u);
  rest_ = 0, next_rest_ = kFirstRest, rested_ = 0;
  return true;
}

void RowTransform::convert_chunk(const uint8_t* const* in, uint32_t count, uint8_t* const* out) {
  uint8_t* const mid[3] = {mid_[0], mid_[1], mid_[2]};
  grid_(csc1_, levels_, in, count, mid);
  if (grey_) grey::grey_planes(grey_, mid, count, out[0]);
  else hbc2::adjust_planes(hbc2_, mid, count, out);
}

void RowTransform::convert_resting(const uint8_t* const* in, uint32_t count, uint8_t* const* out) {
  static_assert(kSample <= kShort);
  ++rested_, --rest_;
  const int planes = grey_ ? 1 : 3;
  // The sample, spread over the chunk, is read before the chunk is converted (out may be in).
  uint32_t at[kSample];
  uint8_t sample[3][kSample], answer[3][kSample];
  for (uint32_t k = 0; k < kSample; ++k) {
    at[k] = k * count / kSample;
    for (int c = 0; c < 3; ++c) sample[c][k] = in[c][at[k]];
  }
  const uint8_t* const s[3] = {sample[0], sample[1], sample[2]};
  uint8_t* const a[3] = {answer[0], answer[1], answer[2]};
  const uint32_t listed = HWY_DYNAMIC_DISPATCH(row_held::LookUpHeld)(held_.data(), kShift, kHeld, s, kSample, planes, a,
                                                                     missed_, missed_at_);
  convert_chunk(in, count, out);
  for (uint32_t k = 0; k < listed; ++k) {
    const uint32_t i = at[missed_at_[k]];
    uint64_t entry = uint64_t(missed_[k]) << 32;
    for (int p = 0; p < planes; ++p) entry |= uint64_t(out[p][i]) << (8 * p);
    held_[row_held::slot_of(missed_[k], kShift)] = entry;
  }
  // A sample of fresh colours hits now and then (the table holds the colours seen last); one
  // that hits throughout is taken for colours that repeat.
  if (listed == 0) rest_ = 0;
}

void RowTransform::convert(const uint8_t* const* in, uint32_t count, uint8_t* const* out) {
  if (count > kShort && rest_ > 0) {
    convert_resting(in, count, out);
    return;
  }
  const int planes = grey_ ? 1 : 3;
  const uint32_t listed = HWY_DYNAMIC_DISPATCH(row_held::LookUpHeld)(held_.data(), kShift, kHeld, in, count, planes,
                                                                     out, missed_, missed_at_);
  if (count > kShort) {
    if (2 * listed <= count) {
      next_rest_ = kFirstRest;
    } else {
      rest_ = next_rest_;
      next_rest_ = std::min(2 * next_rest_, kLongestRest);
    }
  }
  if (listed == 0) return;
  // The missed inputs, converted together, go to their places and into the table.
  uint8_t* const m[3] = {missed_planes_[0], missed_planes_[1], missed_planes_[2]};
  for (uint32_t k = 0; k < listed; ++k)
    for (int c = 0; c < 3; ++c) m[c][k] = uint8_t(missed_[k] >> (8 * c));
  convert_chunk(m, listed, m);
  for (uint32_t k = 0; k < listed; ++k) {
    uint64_t entry = uint64_t(missed_[k]) << 32;
    for (int p = 0; p < planes; ++p) {
      out[p][missed_at_[k]] = m[p][k];
      entry |= uint64_t(m[p][k]) << (8 * p);
    }
    held_[row_held::slot_of(missed_[k], kShift)] = entry;
  }
}
#endif  // HWY_ONCE
