#include "ui/ui_text.h"

#include <cstring>

#include "win32/windows.h"

namespace orlw {

std::wstring widen_label(const char* label) {
  if (!label || !*label) return std::wstring();
  // Shown through the system's ANSI code page, as the build expects the system to run in
  // its language.
  const unsigned code_page = CP_ACP;
  const int length = int(std::strlen(label));
  int n = MultiByteToWideChar(code_page, 0, label, length, nullptr, 0);
  if (n > 0) {
    std::wstring wide(size_t(n), L'\0');
    if (MultiByteToWideChar(code_page, 0, label, length, wide.data(), n) == n) return wide;
  }
  // Undecodable text: what can be read byte by byte, '?' for the rest.
  std::wstring wide;
  for (int i = 0; i < length; ++i) {
    wchar_t c = 0;
    wide += MultiByteToWideChar(code_page, 0, label + i, 1, &c, 1) == 1 ? c : L'?';
  }
  return wide;
}

}  // namespace orlw
