// The computer name: the host's own name, or the one the host program or a test set.
#include <unistd.h>

#include <climits>
#include <string>

#include "testing/hoststub.h"
#include "win32/text.h"
#include "win32/windows.h"

BOOL GetComputerNameW(LPWSTR buffer, DWORD* size) {
  if (!size || (*size && !buffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::wstring name;
  if (!hoststub::computer_name_override(name)) {
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    name = wintext::from_utf8(host);
  }
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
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
