// The drawing controls of the platform: failures of the imaging library and the palette,
// and the log of the host's standard drawing routines.
#include "testing/hoststub.h"
#include "testing/hoststub_internal.h"

namespace hoststub {
namespace {

// image_fail_at is an absolute allocation number, as in the host allocator's controls; call_count
// keeps rising after calls stop being kept.
struct DrawingState {
  long image_allocations = 0;
  long image_fail_at = 0;
  bool images_invalid = false;
  bool context_fails = false;
  long refused_writes = 0;
  bool palette_install_fails = false;
  std::vector<StandardDrawCall> calls;
  long call_count = 0;
};

// Caps memory in long drawing runs; past this many calls are counted but not stored.
constexpr size_t kKeptCalls = 65536;

DrawingState& drawing() {
  static DrawingState s;
  return s;
}

// Registered while this file's statics initialize, so reset() restores every drawing control and
// empties the log.
const bool g_registered = [] {
  internal::add_reset_hook([] { drawing() = DrawingState(); });
  return true;
}();

}  // namespace

// After 3 image allocations, nth = 2 fails the 5th; nth of 0 or less turns failures off.
void fail_image_allocation(int nth) { drawing().image_fail_at = nth > 0 ? drawing().image_allocations + nth : 0; }
void set_images_invalid(bool invalid) { drawing().images_invalid = invalid; }
void fail_image_context(bool fail) { drawing().context_fails = fail; }
long refused_pixel_writes() { return drawing().refused_writes; }
void fail_palette_install(bool fail) { drawing().palette_install_fails = fail; }
const std::vector<StandardDrawCall>& standard_draw_calls() { return drawing().calls; }
long standard_draw_call_count() { return drawing().call_count; }
// Both the kept calls and the count are cleared, so the cap of kept calls starts again.
void clear_standard_draw_calls() {
  drawing().calls.clear();
  drawing().call_count = 0;
}

namespace internal {

bool image_allocation_should_fail() {
  DrawingState& s = drawing();
  // Only the exact numbered allocation fails; there is no mode that fails all later ones. The
  // count rises on every call.
  return ++s.image_allocations == s.image_fail_at;
}

bool images_report_invalid() { return drawing().images_invalid; }
bool image_context_should_fail() { return drawing().context_fails; }
void count_refused_pixel_write() { ++drawing().refused_writes; }
bool palette_install_should_fail() { return drawing().palette_install_fails; }
void record_standard_draw(const char* routine, const HT_DCI_Point* points, int count, int mode, int weight, bool flag_a,
                          bool flag_b, int format) {
  // Once the cap is reached, a call still raises call_count but is not stored.
  if (drawing().calls.size() < kKeptCalls) {
    StandardDrawCall call;
    call.routine = routine;
    // A null pointer or a count of zero or below leaves points empty.
    if (points && count > 0) call.points.assign(points, points + count);
    call.mode = mode;
    call.weight = weight;
    call.flag_a = flag_a;
    call.flag_b = flag_b;
    call.format = format;
    drawing().calls.push_back(std::move(call));
  }
  ++drawing().call_count;
}

}  // namespace internal
}  // namespace hoststub
