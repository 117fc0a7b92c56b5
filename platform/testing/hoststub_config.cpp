// The controls of the plot configuration, the printer-driver directory, the OS version, the
// system's ANSI code page, version resources and the temporary folder.
#include <map>

#include "testing/hoststub.h"
#include "testing/hoststub_internal.h"

namespace hoststub {
namespace {

struct ConfigState {
  // Each name maps to the number of names its thrown error's trail already holds; fail_setter for
  // a name already present overwrites that number.
  std::map<std::string, int> failing_setters;  // name -> trail length
  bool has_driver_directory = false;
  std::wstring driver_directory;
  // Only the most recent miss inside the driver directory is kept; an empty string means no miss
  // was recorded.
  std::wstring missing_driver_file;  // empty: none
  // Defaults to platform id 2 with version 10.0, which is what os_version reports until
  // set_os_version changes it.
  DWORD platform_id = 2, major = 10, minor = 0;
  UINT ansi_code_page = 1252;
  // The bool tells a path with a resource (true, with its translations) apart from one set to have
  // none (false); a path that is absent has no override at all.
  std::map<std::wstring, std::pair<bool, std::vector<uint32_t>>> versions;  // path -> {has, translations}
  std::string temp_root;
  long temp_user = -1;
};

ConfigState& config() {
  static ConfigState s;
  return s;
}

// Evaluated while this file's statics initialize, so the hook is in the list before any test can
// call reset(); each reset then rebuilds ConfigState from its defaults.
const bool g_registered = [] {
  internal::add_reset_hook([] { config() = ConfigState(); });
  return true;
}();

}  // namespace

void fail_setter(const std::string& name, int trail_names) { config().failing_setters[name] = trail_names; }

bool setter_fails(const std::string& name, int* trail_names) {
  auto it = config().failing_setters.find(name);
  if (it == config().failing_setters.end()) return false;
  // A null trail_names still reports the failure; only the length goes unreported.
  if (trail_names) *trail_names = it->second;
  return true;
}

void set_printer_driver_directory(const std::wstring& directory) {
  config().has_driver_directory = true;
  config().driver_directory = directory;
}

void unset_printer_driver_directory() {
  config().has_driver_directory = false;
  // The text is cleared as well, so record_missing_file, which reads driver_directory, sees no
  // directory.
  config().driver_directory.clear();
}

bool printer_driver_directory(std::wstring& directory) {
  if (!config().has_driver_directory) return false;
  directory = config().driver_directory;
  return true;
}

bool missing_driver_file(std::wstring& path) {
  if (config().missing_driver_file.empty()) return false;
  path = config().missing_driver_file;
  return true;
}

void internal::record_missing_file(const wchar_t* file) {
  const std::wstring path = file ? file : L"";
  const std::wstring& directory = config().driver_directory;
  // With no directory set, or an empty one, no path can count as inside, so nothing is recorded.
  if (!config().has_driver_directory || directory.empty()) return;
  // For directory "/d" and path "/d/x.db" the prefix matches and the next character is '/', so it
  // counts as inside; "/dx" fails the separator test; for "/d/" the trailing slash suffices; the
  // size test excludes the directory itself.
  const bool inside = path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
                      (path[directory.size()] == L'/' || directory.back() == L'/');
  // A path outside the directory leaves any earlier miss in place.
  if (inside) config().missing_driver_file = path;
}

void set_os_version(DWORD platform_id, DWORD major, DWORD minor) {
  config().platform_id = platform_id;
  config().major = major;
  config().minor = minor;
}

void os_version(DWORD& platform_id, DWORD& major, DWORD& minor) {
  platform_id = config().platform_id;
  major = config().major;
  minor = config().minor;
}

void set_ansi_code_page(UINT code_page) { config().ansi_code_page = code_page; }
UINT ansi_code_page() { return config().ansi_code_page; }

void set_version_translations(const std::wstring& path, const std::vector<uint32_t>& translations) {
  config().versions[path] = {true, translations};
}

void set_no_version_resource(const std::wstring& path) { config().versions[path] = {false, {}}; }

int version_resource_override(const std::wstring& path, std::vector<uint32_t>& translations) {
  auto it = config().versions.find(path);
  if (it == config().versions.end()) return 0;
  // A path set to have no resource answers -1 and leaves translations untouched.
  if (!it->second.first) return -1;
  translations = it->second.second;
  return 1;
}

void set_temp_root(const std::string& folder) { config().temp_root = folder; }
const std::string& temp_root() { return config().temp_root; }
void set_temp_user(long user_id) { config().temp_user = user_id; }
long temp_user() { return config().temp_user; }

}  // namespace hoststub
