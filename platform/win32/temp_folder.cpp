// The user's temporary folder. On Linux the shared /tmp would let another user plant links or
// files where the driver writes its job files, so the folder answered is a private one of
// the user's, made and checked here.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "common/job_folder_names.h"
#include "testing/failure_injection.h"
#include "win32/text.h"
#include "win32/windows.h"

namespace {

// What GetTempPathW found when it was last asked, for the host to tell the user.
struct TempFolderRecord {
  bool asked = false;
  std::string folder;
  std::string problem;  // empty: the folder was answered
};

TempFolderRecord& record() {
  static TempFolderRecord r;
  return r;
}

const bool g_registered = [] {
  hoststub::internal::add_reset_hook([] { record() = TempFolderRecord(); });
  return true;
}();

std::string temp_root() {
  std::string root = hoststub::internal::temp_root();
  if (root.empty()) {
    const char* env = std::getenv("TMPDIR");
    root = env && *env ? env : "/tmp";
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// What a file type is called in a message.
const char* kind_of(mode_t mode) {
  if (S_ISLNK(mode)) return "a link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISREG(mode)) return "a file";
  return "a special file";
}

// The private folder of the user, made when missing. Answers why it cannot be used: what
// stands at its path is not a folder of the user's closed to everyone else; empty when it can.
std::string private_folder(std::string& folder) {
  long user = hoststub::internal::temp_user();
  uid_t uid = user >= 0 ? uid_t(user) : ::geteuid();
  const std::string root = temp_root();
  folder = root + "/" + orlw::private_folder_name(uid);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return root + ": " + std::strerror(errno) + "; set TMPDIR to a folder you can write in";
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) return std::string("it cannot be examined: ") + std::strerror(errno);
  if (!S_ISDIR(st.st_mode))
    return std::string("it is ") + kind_of(st.st_mode) + ", not a folder; remove it and the folder is made anew";
  if (st.st_uid != uid)
    return "it belongs to user " + std::to_string(st.st_uid) + ", not to user " + std::to_string(uid) +
           "; set TMPDIR to a folder of your own";
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    return std::string("other users can reach it (mode ") + mode + "); close it with chmod 700";
  }
  return std::string();
}

}  // namespace

namespace hoststub {

bool temp_folder_problem(std::string& folder, std::string& problem) {
  const TempFolderRecord& r = record();
  if (!r.asked) return false;
  folder = r.folder;
  problem = r.problem;
  if (problem.empty()) {
    // A job folder is made under the lock of jobs.lock, which must be a regular file.
    const std::string lock = r.folder + "/" + orlw::kJobsLockFile;
    struct stat st;
    if (::lstat(lock.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      problem = std::string("its ") + orlw::kJobsLockFile + " is " + kind_of(st.st_mode) +
                ", not a regular file; remove " + lock;
  }
  return !problem.empty();
}

}  // namespace hoststub

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  std::string folder;
  const std::string problem = private_folder(folder);
  record() = {true, folder, problem};
  if (!problem.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  std::wstring wide = wintext::wide_path(folder) + L"/";
  if (!buffer || size < wide.size() + 1) return DWORD(wide.size() + 1);
  std::wmemcpy(buffer, wide.c_str(), wide.size() + 1);
  return DWORD(wide.size());
}
