// Choice of the csc1 line transform: by kind, then for grid tables by the normalised flags.
#include "colour/csc1_object.h"
#include "colour/hbc_common.h"

csc1::LineFn csc1_select_kernels(const csc1::Header& h) {
  switch (h.kind) {
    case csc1::kGray: return csc1_xform_line_gray;
    case csc1::kThru: return csc1_xform_line_thru;
    case csc1::kBlack: return csc1_xform_line_black;
    default: break;
  }
  const bool in16 = h.flags & hbc::kFlagIn16, out16 = h.flags & hbc::kFlagOut16;
  const bool hi = h.flags & hbc::kFlagHighPrec;
  if (in16) return out16 ? csc1_batch_line_16_16 : csc1_batch_line_16_8;
  if (out16) return csc1_batch_line_8_16;
  return hi ? csc1_batch_line_8_8_hi : csc1_batch_line_8_8;
}
