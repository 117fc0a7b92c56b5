// Print-job controls: the computer name and the time that job headers carry, and a call at
// the moment a job folder is made.
#include <functional>
#include <optional>

#include "testing/hoststub.h"
#include "testing/hoststub_internal.h"

namespace hoststub {
namespace {

struct JobState {
  std::optional<std::wstring> computer_name;
  std::optional<long long> system_time;
  std::function<void()> job_folder_made;
};

JobState& job() {
  static JobState state;
  static const bool hooked = [] {
    internal::add_reset_hook([] { job() = JobState(); });
    return true;
  }();
  (void)hooked;
  return state;
}

std::optional<std::wstring>& computer_name() { return job().computer_name; }

}  // namespace

void set_computer_name(const std::wstring& name) { computer_name() = name; }
void unset_computer_name() { computer_name().reset(); }

bool computer_name_override(std::wstring& name) {
  if (!computer_name()) return false;
  name = *computer_name();
  return true;
}

void set_system_time(long long seconds) { job().system_time = seconds; }
void unset_system_time() { job().system_time.reset(); }

bool system_time_override(long long& seconds) {
  if (!job().system_time) return false;
  seconds = *job().system_time;
  return true;
}

void on_job_folder_made(std::function<void()> call) { job().job_folder_made = std::move(call); }

namespace internal {

void job_folder_made() {
  if (job().job_folder_made) job().job_folder_made();
}

}  // namespace internal

}  // namespace hoststub
