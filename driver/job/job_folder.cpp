#include "driver/job/job_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/ending_signals.h"
#include "common/job_folder_names.h"
#include "testing/failure_injection.h"

namespace orlw {

namespace {

int open_folder_at(int parent_fd, const char* name) {
  return ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool lock(int fd, int operation) {
  while (::flock(fd, operation) != 0)
    if (errno != EINTR) return false;
  return true;
}

// The names in an open folder, without "." and "..".
std::vector<std::string> names_in(int folder_fd) {
  std::vector<std::string> names;
  const int list_fd = open_folder_at(folder_fd, ".");
  DIR* dir = list_fd >= 0 ? ::fdopendir(list_fd) : nullptr;
  if (!dir) {
    if (list_fd >= 0) ::close(list_fd);
    return names;
  }
  while (const dirent* e = ::readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  ::closedir(dir);
  return names;
}

// Removes everything in an open folder; links are removed, never followed.
void empty_folder(int folder_fd) {
  for (const std::string& name : names_in(folder_fd)) {
    if (::unlinkat(folder_fd, name.c_str(), 0) == 0 || errno != EISDIR) continue;
    const int sub = open_folder_at(folder_fd, name.c_str());
    if (sub < 0) continue;
    empty_folder(sub);
    ::close(sub);
    ::unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR);
  }
}

// Removes the job folders no job holds: a folder whose flock can be taken belongs to a
// process that is gone. The caller holds the lock file, so no folder is being made meanwhile.
void remove_stale_folders(int parent_fd) {
  for (const std::string& name : names_in(parent_fd)) {
    if (!is_job_folder_name(name.c_str(), name.size())) continue;
    const int fd = open_folder_at(parent_fd, name.c_str());
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      empty_folder(fd);
      ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR);
    }
    ::close(fd);
  }
}

}  // namespace

bool JobFolder::create(const std::string& parent) {
  release();
  std::string folder = parent;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const int parent_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (parent_fd < 0) return false;
  struct stat parent_st;
  const int lock_fd = ::fstat(parent_fd, &parent_st) == 0
                          ? ::openat(parent_fd, kJobsLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)
                          : -1;
  struct stat lock_st;
  if (lock_fd >= 0 && ::fstat(lock_fd, &lock_st) == 0 && S_ISREG(lock_st.st_mode) && lock(lock_fd, LOCK_EX)) {
    remove_stale_folders(parent_fd);
    std::string made = folder + "/" + kJobFolderTemplate;
    // A signal that ends the process finds the job folders it holds; one made and not yet
    // held would be left behind, so the signals wait until the folder is held or removed.
    EndingSignalsHeld held_signals;
    if (::mkdtemp(made.data())) {
      hoststub::internal::job_folder_made();
      // Held from before the lock file is let go, and checked as the private folder is: a
      // folder of the same user, closed to everyone else.
      const int fd = open_folder_at(parent_fd, made.c_str() + folder.size() + 1);
      struct stat st;
      if (fd >= 0 && lock(fd, LOCK_EX | LOCK_NB) && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) &&
          st.st_uid == parent_st.st_uid && (st.st_mode & 077) == 0) {
        fd_ = fd;
        path_ = made + "/";
      } else {
        if (fd >= 0) ::close(fd);
        ::rmdir(made.c_str());
      }
    }
  }
  if (lock_fd >= 0) ::close(lock_fd);  // lets go of the lock file
  ::close(parent_fd);
  return held();
}

void JobFolder::release() {
  if (fd_ < 0) return;
  // Emptied and removed while still held, so no sweeper takes it meanwhile.
  empty_folder(fd_);
  ::rmdir(path_.substr(0, path_.size() - 1).c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace orlw
