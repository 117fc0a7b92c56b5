/*
 * Gives the host's code the Windows calls for modules, last errors, resources, message boxes and
 * code-page conversion, carried out on Linux with dlopen and dlsym. LoadLibraryW turns a wide path
 * into a native one, opens it, and counts its loads in load_counts so that the module's own
 * DllMain runs on the first load; FreeLibrary lowers the count and runs DllMain to detach when the
 * count reaches zero, before dlclose. The last loader failure is kept in load_error for
 * library_load_error, and a reset hook clears it. Resources come from a directory the module
 * exports, which winres::find checks and LoadStringW reads. The last error is per thread.
 */
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "testing/failure_injection.h"
#include "win32/resources.h"
#include "win32/text.h"
#include "win32/windows.h"

namespace {

// Each thread keeps its own last error, as on Windows.
thread_local DWORD g_last_error = 0;

// Why the last load that could not open its file failed, as the loader told it.
std::string& load_error() {
  static std::string error;
  return error;
}

// Runs while the program starts up, so the hook is in place before any load can fail.
const bool g_registered = [] {
  hoststub::internal::add_reset_hook([] { load_error().clear(); });
  return true;
}();

// Loads made through LoadLibraryW, so DllMain runs once per module and FreeLibrary of the
// last reference runs it again before the module goes.
std::map<void*, int>& load_counts() {
  static std::map<void*, int> counts;
  return counts;
}

std::string executable_path() {
  std::string path(4096, '\0');
  // readlink writes no terminator, so the count it answers sets the length; a failure gives an
  // empty path.
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return std::string();
  path.resize(size_t(n));
  return path;
}

std::string executable_folder() {
  std::string path = executable_path();
  size_t slash = path.rfind('/');
  // For example "/opt/app/bin/host" gives "/opt/app/bin"; a path with no slash, or an empty one,
  // gives ".".
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string module_path(HMODULE module) {
  if (!module) return executable_path();
  link_map* map = nullptr;
  // The main program's link map has an empty name, so it and any handle that dlinfo cannot read
  // give the executable's path.
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !map->l_name[0]) return executable_path();
  return map->l_name;
}

// True when the address lies in the module itself rather than in a library it links.
bool in_module(HMODULE module, const void* address) {
  link_map* own = nullptr;
  link_map* holder = nullptr;
  Dl_info info;
  if (dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 || !own) return false;
  // dladdr1 reports the link map of the object that holds the address, and dlsym on a handle also
  // searches the libraries it links, so comparing the two maps tells a module's own symbol from a
  // borrowed one.
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP)) return false;
  return holder == own;
}

}  // namespace

DWORD GetLastError() { return g_last_error; }
void SetLastError(DWORD error) { g_last_error = error; }

HMODULE LoadLibraryW(LPCWSTR path) {
  std::wstring wide = path ? path : L"";
  // Every request is recorded, including those that then fail.
  hoststub::internal::record_library_request(wide.c_str());
  std::string native = wintext::native_path(wide);
  if (native.empty()) {
    load_error() = "no file name";
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // A bare name is looked for beside the executable only, never on a search path.
  if (native.find('/') == std::string::npos) native = executable_folder() + "/" + native;
  // RTLD_NOW makes a module with unresolved symbols fail here rather than at its first call;
  // RTLD_LOCAL keeps its symbols out of later lookups in other modules.
  void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // The loader's text begins with the file's path when the file itself is at fault.
    const char* why = dlerror();
    std::string& error = load_error();
    error = why ? why : "";
    // For example "/x/a.so: cannot open shared object file" is kept as "cannot open shared object
    // file"; text in any other form is kept whole.
    if (error.compare(0, native.size() + 2, native + ": ") == 0) error.erase(0, native.size() + 2);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  HMODULE module = static_cast<HMODULE>(handle);
  // dlopen answers the same handle for a file already open, so a second load of one module only
  // raises its count.
  int& count = load_counts()[handle];
  if (++count == 1) {
    auto entry = reinterpret_cast<DllEntryProc>(dlsym(handle, "DllMain"));
    // Only the module's own entry counts, not one found in a library it links.
    if (entry && in_module(module, reinterpret_cast<void*>(entry)) && !entry(module, DLL_PROCESS_ATTACH, nullptr)) {
      // A DllMain that refuses to attach undoes the load completely, so a later LoadLibraryW
      // starts again from a count of zero.
      load_counts().erase(handle);
      dlclose(handle);
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
  }
  return module;
}

namespace hoststub {

const std::string& library_load_error() { return load_error(); }

}  // namespace hoststub

BOOL FreeLibrary(HMODULE module) {
  if (!module) return FALSE;
  // The path is recorded before dlclose, while the handle can still be read.
  hoststub::internal::record_library_free(wintext::from_utf8(module_path(module)).c_str());
  auto it = load_counts().find(module);
  if (it != load_counts().end() && --it->second == 0) {
    load_counts().erase(it);
    auto entry = reinterpret_cast<DllEntryProc>(dlsym(module, "DllMain"));
    // Only modules counted by LoadLibraryW are detached, and only when their last reference goes;
    // dlclose is still called on every FreeLibrary to match its dlopen.
    if (entry && in_module(module, reinterpret_cast<void*>(entry))) entry(module, DLL_PROCESS_DETACH, nullptr);
  }
  return dlclose(module) == 0 ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) return nullptr;
  void* symbol = dlsym(module, name);
  // The last error is set only on failure; a found symbol leaves it unchanged.
  if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(symbol);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  const wchar_t* set = hoststub::internal::module_path_override(module);
  std::wstring path = set ? set : wintext::from_utf8(module_path(module));
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // For example a 10-character path with size 10 gives 9 characters and a terminator, and answers
  // 10.
  if (path.size() >= size) {  // cut, terminated, and the full size answered
    std::wmemcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::wmemcpy(buffer, path.data(), path.size());
  buffer[path.size()] = L'\0';
  // Success clears the last error, so a caller can tell a full buffer from a cut one.
  SetLastError(ERROR_SUCCESS);
  return DWORD(path.size());
}

HMODULE module_from_address(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return nullptr;
  // RTLD_NOLOAD gives a handle only for an object already loaded, adding a reference that the
  // dlclose below drops again.
  void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) handle = dlopen(nullptr, RTLD_LAZY);  // the executable itself
  if (handle) dlclose(handle);                       // the module stays loaded by its owner
  return static_cast<HMODULE>(handle);
}

namespace winres {

const Resource* find(void* module, Type type, int id) {
  if (!module) return nullptr;
  void* symbol = dlsym(module, kDirectorySymbol);
  if (!symbol) return nullptr;
  // The directory must be the module's own, not one of a library it links.
  if (!in_module(static_cast<HMODULE>(module), symbol)) return nullptr;
  const auto* directory = static_cast<const ResourceDirectory*>(symbol);
  // A symbol of that name that does not begin with kMagic is taken for no directory at all.
  if (directory->magic != kMagic) return nullptr;
  for (int i = 0; i < directory->count; ++i) {
    const Resource& r = directory->resources[i];
    // The first entry matching both type and id wins.
    if (r.type == type && r.id == id) return &r;
  }
  return nullptr;
}

}  // namespace winres

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // The buffer is emptied first, so a missing string leaves an empty text and answers 0.
  buffer[0] = L'\0';
  const winres::Resource* r = winres::find(instance, winres::Type::String, int(id));
  if (!r || !r->data) return 0;
  const wchar_t* text = static_cast<const wchar_t*>(r->data);
  size_t n = std::wcslen(text);
  // The text is cut to leave room for the terminator: with size 4, "Cancel" gives "Can" and
  // answers 3.
  if (n > size_t(size - 1)) n = size_t(size - 1);
  std::wmemcpy(buffer, text, n);
  buffer[n] = L'\0';
  return int(n);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  // The answer is whatever the recorder returns for the box, as if a person had pressed that
  // button.
  return hoststub::internal::record_message_box(owner, text, caption, type);
}

int MultiByteToWideChar(UINT code_page, DWORD, LPCSTR text, int length, LPWSTR out, int out_size) {
  if (!text) return 0;
  if (code_page == CP_ACP) code_page = hoststub::internal::ansi_code_page();
  // A negative length means the text ends at its terminator, which is then converted and counted
  // too: "abc" with -1 needs 4.
  bool with_terminator = length < 0;
  std::string bytes = with_terminator ? std::string(text) : std::string(text, size_t(length));
  std::wstring wide;
  if (!wintext::decode(code_page, bytes, wide)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  int needed = int(wide.size()) + (with_terminator ? 1 : 0);
  // An output size of 0 is a query: the size needed is answered and nothing is written.
  if (out_size == 0) return needed;
  if (!out || out_size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::wmemcpy(out, wide.data(), wide.size());
  if (with_terminator) out[wide.size()] = L'\0';
  return needed;
}

int WideCharToMultiByte(UINT code_page, DWORD, LPCWSTR text, int length, LPSTR out, int out_size, LPCSTR,
                        BOOL* used_default) {
  // Cleared first, so it is TRUE only when this call put in a '?'.
  if (used_default) *used_default = FALSE;
  if (!text) return 0;
  if (code_page == CP_ACP) code_page = hoststub::internal::ansi_code_page();
  bool with_terminator = length < 0;
  std::wstring wide = with_terminator ? std::wstring(text) : std::wstring(text, size_t(length));
  std::string bytes;
  if (!wintext::encode(code_page, wide, bytes)) {
    // Characters the code page lacks become '?', as Windows does.
    bytes.clear();
    for (wchar_t c : wide) {
      std::string one;
      if (wintext::encode(code_page, std::wstring(1, c), one)) bytes += one;
      else {
        bytes += '?';
        if (used_default) *used_default = TRUE;
      }
    }
  }
  // The count answered includes the terminator only when the input length was negative.
  int needed = int(bytes.size()) + (with_terminator ? 1 : 0);
  if (out_size == 0) return needed;
  if (!out || out_size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, bytes.data(), bytes.size());
  if (with_terminator) out[bytes.size()] = '\0';
  return needed;
}
