// The messages the module shows when it cannot print or cannot find a library: the build's
// texts with a name filled in, and the message boxes that show them.
#pragma once

#include <string>

namespace orlw {

// A message of the build with its one "%ls" filled in by `name` (null fills in nothing).
std::wstring format_message(const wchar_t* format, const wchar_t* name);

// NotInstalledMessage and DriverErrorMessage with the model's name (empty for an index that
// names no model), and the message boxes that show them ("Printing failed.", error icon, no
// owner window).
std::wstring not_installed_message(long model_index);
std::wstring driver_error_message(long model_index);
void show_not_installed(long model_index);
void show_driver_error(long model_index);

// The text of a "Debug" box (colour-engine and job-header failures) for the function that
// failed, and the box itself: the build's "Debug" caption, error icon, no owner window.
std::wstring debug_error_message(const wchar_t* function);
void show_debug_error(const wchar_t* function);

}  // namespace orlw
