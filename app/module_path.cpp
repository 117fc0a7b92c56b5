#include "app/module_path.h"

#include <vector>

namespace orlw {

std::wstring module_file_name(HMODULE module) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
    if (n == 0) return std::wstring();
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    if (buffer.size() >= (1u << 20)) return std::wstring();  // no path is that long
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring with_suffix(const std::wstring& path, const wchar_t* suffix) {
  size_t name_start = path.find_last_of(L"\\/");
  name_start = name_start == std::wstring::npos ? 0 : name_start + 1;
  size_t dot = path.rfind(L'.');
  std::wstring stem = (dot != std::wstring::npos && dot >= name_start) ? path.substr(0, dot) : path;
  return stem + suffix;
}

}  // namespace orlw
