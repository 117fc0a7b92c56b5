// The scan for drawn pixels in 24-bit rows, built once for each instruction set Highway targets
// here; the best one the processor has is picked on the first call.
#include "driver/job/row_scan.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "driver/job/row_scan.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace orlw_row_scan {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

size_t FirstTouched(const uint8_t* row, size_t n) {
  const hn::ScalableTag<uint32_t> du;
  const size_t lanes = hn::Lanes(du);
  size_t k = 0;
  // A stored pixel as one little-endian word: R in the low byte, the pad sample in the high one.
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
    const auto colour = hn::Set(du, 0x00FFFFFFu);
    for (; k + lanes <= n; k += lanes) {
      const auto pixels = hn::LoadU(du, reinterpret_cast<const uint32_t*>(row + 4 * k));
      const auto touched = hn::And(pixels, colour) != hn::Zero(du);
      if (!hn::AllFalse(du, touched)) return k + size_t(hn::FindFirstTrue(du, touched));
    }
  }
  for (; k < n; ++k)
    if (row[4 * k] | row[4 * k + 1] | row[4 * k + 2]) return k;
  return n;
}

}  // namespace HWY_NAMESPACE
}  // namespace orlw_row_scan
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace orlw_row_scan {
HWY_EXPORT(FirstTouched);
}  // namespace orlw_row_scan

size_t first_touched_pixel(const uint8_t* row, size_t n) {
  return HWY_DYNAMIC_DISPATCH(orlw_row_scan::FirstTouched)(row, n);
}
#endif  // HWY_ONCE
