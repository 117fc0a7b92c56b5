// The colour work of the print job's rows on planes; see row_transform.h.
#include "colour/row_transform.h"

#include "colour/csc1_grid.h"
#include "colour/csc1_object.h"
#include "colour/grey_kernels.h"
#include "colour/hbc2_kernels.h"
#include "colour/hbc_common.h"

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
  for (Slot& s : slots_) s = Slot();
  return true;
}

namespace {
uint32_t input_of(const uint8_t* const* in, uint32_t k) {
  return uint32_t(in[0][k]) | uint32_t(in[1][k]) << 8 | uint32_t(in[2][k]) << 16;
}
}  // namespace

RowTransform::Slot& RowTransform::slot_of(uint32_t input) {
  static_assert(kSlots == 256, "the slot is the top byte of the hash");
  return slots_[(input * 0x9E3779B1u) >> 24];
}

void RowTransform::convert_chunk(const uint8_t* const* in, uint32_t count, uint8_t* const* out) {
  uint8_t* const mid[3] = {mid_[0], mid_[1], mid_[2]};
  grid_(csc1_, levels_, in, count, mid);
  if (grey_) grey::grey_planes(grey_, mid, count, out[0]);
  else hbc2::adjust_planes(hbc2_, mid, count, out);
}

void RowTransform::convert(const uint8_t* const* in, uint32_t count, uint8_t* const* out) {
  if (count > kShort) {
    convert_chunk(in, count, out);
    return;
  }
  // A short chunk: from the table when it holds every input, else converted and then held.
  // The inputs are read first, as out may be in.
  uint32_t inputs[kShort];
  Slot* slots[kShort];
  bool held = true;
  for (uint32_t k = 0; k < count; ++k) {
    inputs[k] = input_of(in, k) | kHeld;
    slots[k] = &slot_of(inputs[k]);
    held = held && slots[k]->input == inputs[k];
  }
  const int planes = grey_ ? 1 : 3;
  if (held) {
    for (uint32_t k = 0; k < count; ++k)
      for (int p = 0; p < planes; ++p) out[p][k] = slots[k]->out[p];
    return;
  }
  convert_chunk(in, count, out);
  for (uint32_t k = 0; k < count; ++k) {
    slots[k]->input = inputs[k];
    for (int p = 0; p < planes; ++p) slots[k]->out[p] = out[p][k];
  }
}
