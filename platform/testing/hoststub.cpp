/*
 * Keeps the test controls' shared state in one function-local State that serves two sides: tests
 * and the host set failures and read logs through the hoststub functions, and the platform layer
 * calls the internal functions to count allocations, log library and message-box calls and read
 * the plotter-output setup. reset() replaces the State whole, keeps only the message-box sink,
 * then runs every hook the other control files registered, so their state returns to its start as
 * well. Allocation failures are set relative to the count at the moment of the call.
 */
#include "testing/hoststub.h"

#include <set>
#include <utility>

#include "testing/hoststub_internal.h"

namespace hoststub {
namespace {

struct State {
  long allocations = 0;
  // An absolute allocation number, not a distance from now: fail_allocation adds the current count
  // to the requested n.
  long fail_at = 0;  // allocation number that fails (0: none)
  // With fail_at set, every allocation numbered above fail_at fails too; without it only fail_at
  // itself fails.
  bool fail_after = false;
  std::vector<MessageBoxRecord> boxes;
  std::function<void(const MessageBoxRecord&)> box_sink;
  int box_answer = IDOK;
  std::vector<std::wstring> library_requests;
  std::vector<std::wstring> library_frees;
  std::map<const void*, std::wstring> module_paths;
  PlotterIoSetup io_setup;
  HT_Plotter_IO* last_io = nullptr;
  std::set<std::string> failing_creators;
};

// A function-local static is built on first use, so a call from any translation unit finds it
// constructed whatever the static-initialization order.
State& state() {
  static State s;
  return s;
}

// Also function-local, because the other control files register their hooks while their own
// statics initialize, which may come before this file's globals.
std::vector<void (*)()>& reset_hooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}

}  // namespace

void reset() {
  // The sink is copied out before the State is replaced, so the host's printing of boxes survives
  // a reset while every other field returns to its default.
  auto sink = state().box_sink;  // the host's printer of message boxes stays
  state() = State();
  state().box_sink = sink;
  // Hooks run after the State is rebuilt, in the order they were registered.
  for (auto hook : reset_hooks()) hook();
}

void fail_allocation(int nth, bool and_after) {
  // After 5 allocations, nth = 2 gives fail_at = 7, so the second allocation from now fails; nth
  // of 0 or less gives 0, which turns failures off.
  state().fail_at = nth > 0 ? state().allocations + nth : 0;
  state().fail_after = and_after;
}

long allocation_count() { return state().allocations; }

const std::vector<MessageBoxRecord>& message_boxes() { return state().boxes; }
void clear_message_boxes() { state().boxes.clear(); }
std::function<void(const MessageBoxRecord&)> set_message_box_sink(std::function<void(const MessageBoxRecord&)> sink) {
  // std::exchange stores the new sink and answers the old one, so a caller can silence boxes for a
  // while and then put the old sink back.
  return std::exchange(state().box_sink, std::move(sink));
}
void set_message_box_answer(int answer) { state().box_answer = answer; }

const std::vector<std::wstring>& library_requests() { return state().library_requests; }
const std::vector<std::wstring>& library_frees() { return state().library_frees; }
void set_module_path(HMODULE module, const std::wstring& path) { state().module_paths[module] = path; }

void set_plotter_io_setup(const PlotterIoSetup& setup) { state().io_setup = setup; }
const PlotterIoSetup& plotter_io_setup() { return state().io_setup; }

void internal::plotter_io_setup(const char** file_path, int* file_fd, bool* in_place, bool* keep_bytes,
                                long* short_write_at, bool* open_fails) {
  // file_path points into the stored string and stays valid only until set_plotter_io_setup
  // replaces the setup.
  const PlotterIoSetup& setup = state().io_setup;
  *file_path = setup.file_path.c_str();
  *file_fd = setup.file_fd;
  *in_place = setup.in_place;
  *keep_bytes = setup.keep_bytes;
  *short_write_at = setup.short_write_at;
  *open_fails = setup.open_fails;
}
HT_Plotter_IO* last_plotter_io() { return state().last_io; }

void fail_creator(const std::string& name) { state().failing_creators.insert(name); }
bool creator_fails(const std::string& name) { return state().failing_creators.count(name) != 0; }

namespace internal {

bool allocation_should_fail() {
  State& s = state();
  // The count rises on every call, even when no failure is set, so allocation_count always
  // reflects every allocation since the last reset.
  long n = ++s.allocations;
  if (s.fail_at == 0) return false;
  // With fail_at 7, allocation 7 fails; with fail_after, 8, 9 and every later one fail too.
  return n == s.fail_at || (s.fail_after && n > s.fail_at);
}

void record_library_request(const wchar_t* path) { state().library_requests.push_back(path ? path : L""); }
void record_library_free(const wchar_t* path) { state().library_frees.push_back(path ? path : L""); }

const wchar_t* module_path_override(const void* module) {
  auto it = state().module_paths.find(module);
  return it == state().module_paths.end() ? nullptr : it->second.c_str();
}

int record_message_box(HWND owner, const wchar_t* text, const wchar_t* caption, unsigned type) {
  // A null text or caption is recorded as an empty string, so the record never holds a null
  // pointer.
  const MessageBoxRecord record{owner, text ? text : L"", caption ? caption : L"", type};
  state().boxes.push_back(record);
  if (state().box_sink) state().box_sink(record);
  // The sink only observes the box; the answer always comes from box_answer.
  return state().box_answer;
}

void set_last_plotter_io(HT_Plotter_IO* io) { state().last_io = io; }
void add_reset_hook(void (*hook)()) { reset_hooks().push_back(hook); }
void forget_plotter_io(HT_Plotter_IO* io) {
  // Only the output that is still the last one clears the pointer, so dropping an older output
  // leaves the newer one readable.
  if (state().last_io == io) state().last_io = nullptr;
}

}  // namespace internal
}  // namespace hoststub
