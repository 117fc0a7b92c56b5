// Paths of the module's own files: the module's full file name and the companion files
// named after it (resource library, property file).
#pragma once

#include <string>

#include "win32/windows.h"

namespace orlw {

// The separator with which the driver joins the paths it makes.
inline constexpr wchar_t kPathSeparator = L'/';

// The module's full file name, however long.
std::wstring module_file_name(HMODULE module);

// The path with the extension of its file name replaced by `suffix` ("Res.dll", ".DRC");
// a file name without an extension gets the suffix appended. Dots in folder names do not count.
std::wstring with_suffix(const std::wstring& path, const wchar_t* suffix);

}  // namespace orlw
