// The names of a module's companion files, as the driver, its platform and plothost make them.
#pragma once

#include <string>

namespace orlw {

// The path with the extension of its file name replaced by `suffix` ("Res.dll", ".DRC");
// a file name without an extension gets the suffix appended. Dots in folder names do not count.
inline std::wstring with_suffix(const std::wstring& path, const wchar_t* suffix) {
  size_t name_start = path.find_last_of(L"\\/");
  name_start = name_start == std::wstring::npos ? 0 : name_start + 1;
  const size_t dot = path.rfind(L'.');
  return (dot != std::wstring::npos && dot >= name_start ? path.substr(0, dot) : path) + suffix;
}

}  // namespace orlw
