/*
 * Keeps every help request in one process-wide list, which calls() reads and clear_calls()
 * empties, and each entry point returns TRUE without showing anything. Null file or topic pointers
 * are stored as empty strings, and each entry has a null owner, an empty topic or a zero context
 * id where the call supplied none.
 */
#include "help/hcreg.h"

namespace hcreg {
namespace {

std::vector<HelpCall>& call_log() {
  static std::vector<HelpCall> calls;
  return calls;
}

}  // namespace

const std::vector<HelpCall>& calls() { return call_log(); }
void clear_calls() { call_log().clear(); }

}  // namespace hcreg

BOOL _DoHtmlHelp(LPCWSTR help_file, LPCWSTR topic, UINT command) {
  hcreg::call_log().push_back({"_DoHtmlHelp", nullptr, help_file ? help_file : L"", topic ? topic : L"", 0, command});
  return TRUE;
}

BOOL _DoHelp(HWND owner, LPCWSTR help_file, LPCWSTR topic, UINT command) {
  hcreg::call_log().push_back({"_DoHelp", owner, help_file ? help_file : L"", topic ? topic : L"", 0, command});
  return TRUE;
}

BOOL _DoHelp(HWND owner, LPCWSTR help_file, DWORD_PTR context_id, UINT command) {
  hcreg::call_log().push_back({"_DoHelp", owner, help_file ? help_file : L"", L"", context_id, command});
  return TRUE;
}
