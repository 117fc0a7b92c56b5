// The names of the folders a print job keeps its files in: the user's private temporary
// folder "orlw-<user id>" (made by the platform's GetTempPathW), the lock file and the job
// folders "job-XXXXXX" the driver makes in it, which a host's signal clean-up must recognise.
// One definition for all three; the tests of names are async-signal-safe.
#pragma once

#include <sys/types.h>

#include <cstring>
#include <string>

namespace orlw {

inline constexpr char kPrivateFolderPrefix[] = "orlw-";  // followed by the user id in decimal
inline constexpr char kJobsLockFile[] = "jobs.lock";     // job folders are made and swept under its flock
inline constexpr char kJobFolderPrefix[] = "job-";
inline constexpr char kJobFolderTemplate[] = "job-XXXXXX";  // mkdtemp's template

// "orlw-<uid>".
inline std::string private_folder_name(uid_t uid) { return kPrivateFolderPrefix + std::to_string(uid); }

// Whether `name` is the private folder's name of user `uid`.
inline bool is_private_folder_name(const char* name, size_t length, uid_t uid) {
  const size_t prefix = sizeof kPrivateFolderPrefix - 1;
  if (length <= prefix || std::strncmp(name, kPrivateFolderPrefix, prefix) != 0) return false;
  char digits[24];
  size_t n = 0;
  do digits[n++] = char('0' + uid % 10);
  while ((uid /= 10) > 0);
  if (length != prefix + n) return false;
  for (size_t i = 0; i < n; ++i)
    if (name[prefix + i] != digits[n - 1 - i]) return false;
  return true;
}

// Whether `name` is a job folder's name as mkdtemp makes it from the template: the prefix and
// six letters or digits.
inline bool is_job_folder_name(const char* name, size_t length) {
  const size_t prefix = sizeof kJobFolderPrefix - 1;
  if (length != sizeof kJobFolderTemplate - 1 || std::strncmp(name, kJobFolderPrefix, prefix) != 0) return false;
  for (size_t i = prefix; i < length; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace orlw
