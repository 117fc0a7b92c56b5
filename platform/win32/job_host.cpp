// What a print job asks of the machine: its name and the time.
#include <unistd.h>

#include <climits>
#include <ctime>
#include <string>

#include "testing/failure_injection.h"
#include "win32/text.h"
#include "win32/windows.h"

BOOL GetComputerNameW(LPWSTR buffer, DWORD* size) {
  // A zero size with no buffer is a query and falls through to the too-small answer.
  if (!size || (*size && !buffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const wchar_t* set = hoststub::internal::computer_name();
  std::wstring name = set ? set : L"";
  if (!set) {
    char host[HOST_NAME_MAX + 1] = {};
    // One byte less than the zeroed array keeps a terminator even when the name is cut.
    if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    name = wintext::from_utf8(host);
  }
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  // Too small: "PC" needs 3. On success *size excludes the terminator.
  if (*size < name.size() + 1) {
    *size = DWORD(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  name.copy(buffer, name.size());
  buffer[name.size()] = 0;
  *size = DWORD(name.size());
  return TRUE;
}

void GetSystemTimeAsFileTime(FILETIME* time) {
  if (!time) return;
  long long seconds = 0;
  if (!hoststub::internal::system_time(&seconds)) seconds = (long long)std::time(nullptr);
  // 1601 to 1970: 11644473600 seconds.
  const unsigned long long ticks = (unsigned long long)(seconds + 11644473600LL) * 10000000ULL;
  time->dwLowDateTime = DWORD(ticks & 0xFFFFFFFFu);
  time->dwHighDateTime = DWORD(ticks >> 32);
}
