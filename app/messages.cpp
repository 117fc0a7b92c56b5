/*
 * Builds the module's error texts by filling a model's name or a function's name into the build's
 * message formats, and shows them in error boxes with no owner window. A model index maps through
 * model_row to a row of ModelNameTable. An index with no row gives an empty name, so the message
 * is still shown.
 */
#include "app/messages.h"

#include "common/driver_tables.h"
#include "heidi/ht_string.h"
#include "win32/windows.h"

namespace orlw {
namespace {

std::wstring model_name(long model_index) {
  int row = model_row(model_index);
  // A negative row means the index names no model, so the name is empty instead of read from the
  // table.
  return row < 0 ? std::wstring() : std::wstring(ModelNameTable[row]);
}

}  // namespace

std::wstring format_message(const wchar_t* format, const wchar_t* name) {
  HT_String text;
  // A null name is replaced by an empty string, so Format is never handed null for its one
  // argument.
  text.Format(format, name ? name : L"");
  return text.str();
}

std::wstring not_installed_message(long model_index) {
  // The temporary name lives until the end of this full expression, so its c_str stays valid while
  // format_message reads it.
  return format_message(NotInstalledMessage, model_name(model_index).c_str());
}
std::wstring driver_error_message(long model_index) {
  return format_message(DriverErrorMessage, model_name(model_index).c_str());
}
std::wstring debug_error_message(const wchar_t* function) { return format_message(DebugErrorMessage, function); }

void show_not_installed(long model_index) {
  MessageBoxW(nullptr, not_installed_message(model_index).c_str(), kSharedTexts.printing_failed, MB_ICONERROR);
}

void show_driver_error(long model_index) {
  MessageBoxW(nullptr, driver_error_message(model_index).c_str(), kSharedTexts.printing_failed, MB_ICONERROR);
}

void show_debug_error(const wchar_t* function) {
  MessageBoxW(nullptr, debug_error_message(function).c_str(), kSharedTexts.debug, MB_ICONERROR);
}

}  // namespace orlw
