// Paths of the module's own files: the module's full file name and the companion files
// named after it (resource library, property file).
#pragma once

#include <string>

#include "common/companion_files.h"  // with_suffix
#include "win32/windows.h"

namespace orlw {

// The separator with which the driver joins the paths it makes.
inline constexpr wchar_t kPathSeparator = L'/';

// The module's full file name, however long.
std::wstring module_file_name(HMODULE module);

}  // namespace orlw
