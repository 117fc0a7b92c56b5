// The host's help library: the driver asks it to show a topic of a help file. The stand-in
// shows nothing; it records every call, for tests and the host program.
#pragma once

#include <string>
#include <vector>

#include "win32/windows.h"

// An HTML help file's topic ("html/OLT010000100") with a help command (0: show the topic).
BOOL _DoHtmlHelp(LPCWSTR help_file, LPCWSTR topic, UINT command);
// Help over a window: a topic by name, or a context id (as WM_HELP gives it) with command 8.
BOOL _DoHelp(HWND owner, LPCWSTR help_file, LPCWSTR topic, UINT command);
BOOL _DoHelp(HWND owner, LPCWSTR help_file, DWORD_PTR context_id, UINT command);

namespace hcreg {

struct HelpCall {
  std::string function;  // "_DoHtmlHelp" or "_DoHelp"
  HWND owner;
  std::wstring help_file;
  std::wstring topic;  // empty when a context id was given
  DWORD_PTR context_id;
  UINT command;
};

const std::vector<HelpCall>& calls();
void clear_calls();

}  // namespace hcreg
