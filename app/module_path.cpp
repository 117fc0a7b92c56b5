/*
 * Reads the module's full path into a buffer that starts at MAX_PATH characters and doubles until
 * the whole name fits.
 */
#include "app/module_path.h"

#include <vector>

namespace orlw {

std::wstring module_file_name(HMODULE module) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
    if (n == 0) return std::wstring();
    // A count equal to the buffer size means the name was cut off, so the loop grows the buffer
    // and tries again.
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    if (buffer.size() >= (1u << 20)) return std::wstring();  // no path is that long
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace orlw
