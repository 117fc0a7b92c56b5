// The user's temporary folder. On Linux the shared /tmp would let another user plant links or
// files where the driver writes its job files, so the folder answered is a private one of
// the user's, made and checked here.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "testing/failure_injection.h"
#include "win32/text.h"
#include "win32/windows.h"

namespace {

std::string temp_root() {
  std::string root = hoststub::internal::temp_root();
  if (root.empty()) {
    const char* env = std::getenv("TMPDIR");
    root = env && *env ? env : "/tmp";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// The private folder of the user, made when missing; false when what stands at its path is
// not a folder of the user's closed to everyone else.
bool private_folder(std::string& folder) {
  long user = hoststub::internal::temp_user();
  uid_t uid = user >= 0 ? uid_t(user) : ::geteuid();
  folder = temp_root() + "/orlw-" + std::to_string(uid);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

}  // namespace

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  std::string folder;
  if (!private_folder(folder)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  std::wstring wide = wintext::wide_path(folder) + L"/";
  if (!buffer || size < wide.size() + 1) return DWORD(wide.size() + 1);
  std::wmemcpy(buffer, wide.c_str(), wide.size() + 1);
  return DWORD(wide.size());
}
