// Print-job controls: the computer name that job headers carry.
#include <optional>

#include "testing/hoststub_internal.h"

namespace hoststub {
namespace {

std::optional<std::wstring>& computer_name() {
  static std::optional<std::wstring> name;
  static const bool hooked = [] {
    internal::add_reset_hook([] { computer_name().reset(); });
    return true;
  }();
  (void)hooked;
  return name;
}

}  // namespace

void set_computer_name(const std::wstring& name) { computer_name() = name; }
void unset_computer_name() { computer_name().reset(); }

bool computer_name_override(std::wstring& name) {
  if (!computer_name()) return false;
  name = *computer_name();
  return true;
}

}  // namespace hoststub
