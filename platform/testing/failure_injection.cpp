// The stand-ins' view of the controls kept in hoststub_config.cpp and hoststub_job.cpp: the
// same settings, answered in the include-free terms of testing/failure_injection.h.
#include "testing/failure_injection.h"

#include <string>
#include <vector>

#include "testing/hoststub.h"

namespace hoststub::internal {

// A null name is passed on as an empty string.
bool creator_fails(const char* creator) { return hoststub::creator_fails(creator ? creator : ""); }

bool setter_fails(const char* setter, int* trail_names) {
  return hoststub::setter_fails(setter ? setter : "", trail_names);
}

const wchar_t* printer_driver_directory() {
  // Thread-local, so the returned pointer stays valid until the next call on the same thread; null
  // when no directory is set.
  thread_local std::wstring directory;
  return hoststub::printer_driver_directory(directory) ? directory.c_str() : nullptr;
}

void os_version(unsigned* platform_id, unsigned* major, unsigned* minor) {
  DWORD p = 0, a = 0, b = 0;
  hoststub::os_version(p, a, b);
  *platform_id = p, *major = a, *minor = b;
}

unsigned ansi_code_page() { return hoststub::ansi_code_page(); }

int version_translations(const wchar_t* path, const unsigned** translations, int* count) {
  thread_local std::vector<uint32_t> held;
  // Cleared on each call, so the returned array is valid only until the next call on this thread;
  // the override's answer is returned as is.
  held.clear();
  const int set = hoststub::version_resource_override(path ? path : L"", held);
  *translations = held.data();
  *count = int(held.size());
  return set;
}

const char* temp_root() { return hoststub::temp_root().c_str(); }
long temp_user() { return hoststub::temp_user(); }

const wchar_t* computer_name() {
  thread_local std::wstring name;
  return hoststub::computer_name_override(name) ? name.c_str() : nullptr;
}

// `seconds` must not be null; it is handed by reference to the override, which may write it.
bool system_time(long long* seconds) { return hoststub::system_time_override(*seconds); }

}  // namespace hoststub::internal
