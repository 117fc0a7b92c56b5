#include "host/job_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace plothost {
namespace {

// The temporary output the signal handler removes. Written only with the signals below held,
// so the handler never sees it half set.
struct Registered {
  volatile sig_atomic_t armed = 0;
  int folder_fd = -1;
  char name[NAME_MAX + 1] = {};
  dev_t device = 0;
  ino_t inode = 0;
};
Registered g_registered;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds the signals that end plothost for the life of the object.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndingSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// ---- What the signal handler calls: async-signal-safe, no allocation, fixed buffers ----

bool same_file(int folder_fd, const char* name, dev_t device, ino_t inode) {
  struct stat st;
  return ::fstatat(folder_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == device && st.st_ino == inode;
}

void remove_registered_output() {
  if (!g_registered.armed) return;
  if (same_file(g_registered.folder_fd, g_registered.name, g_registered.device, g_registered.inode))
    ::unlinkat(g_registered.folder_fd, g_registered.name, 0);
}

struct DirectoryEntry {
  ino_t inode;
  off_t offset;
  unsigned short length;
  unsigned char type;
  char name[];
};

bool is_dot_or_dot_dot(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

// Removes everything in an open folder; links are removed, never followed. The folder is read
// again from its start after each pass, as removing names while reading may skip some.
void empty_folder(int folder_fd, int depth) {
  alignas(8) char buffer[4096];
  for (bool removed = true; removed;) {
    removed = false;
    if (::lseek(folder_fd, 0, SEEK_SET) != 0) return;
    for (;;) {
      const long n = ::syscall(SYS_getdents64, folder_fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (long at = 0; at < n;) {
        const auto* e = reinterpret_cast<const DirectoryEntry*>(buffer + at);
        at += e->length;
        if (is_dot_or_dot_dot(e->name)) continue;
        if (::unlinkat(folder_fd, e->name, 0) == 0) {
          removed = true;
        } else if (errno == EISDIR && depth < 8) {
          const int sub = ::openat(folder_fd, e->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (sub < 0) continue;
          empty_folder(sub, depth + 1);
          ::close(sub);
          if (::unlinkat(folder_fd, e->name, AT_REMOVEDIR) == 0) removed = true;
        }
      }
    }
  }
}

// "/proc/self/<kind>/<fd>" into `out`.
void proc_fd_path(const char* kind, int fd, char (&out)[64]) {
  char digits[16];
  int n = 0;
  do digits[n++] = char('0' + fd % 10);
  while ((fd /= 10) > 0 && n < 15);
  size_t at = 0;
  for (const char* p : {"/proc/self/", kind, "/"})
    for (; *p; ++p) out[at++] = *p;
  while (n > 0) out[at++] = digits[--n];
  out[at] = '\0';
}

// Whether the open file description of `fd` holds an flock: the locks it holds are listed in
// its fdinfo.
bool holds_flock(int fd) {
  char path[64];
  proc_fd_path("fdinfo", fd, path);
  const int info = ::open(path, O_RDONLY | O_CLOEXEC);
  if (info < 0) return false;
  char text[4096];
  const ssize_t n = ::read(info, text, sizeof text - 1);
  ::close(info);
  if (n <= 0) return false;
  text[n] = '\0';
  return std::strstr(text, " FLOCK ") != nullptr;
}

bool starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// A job folder of the driver, ".../orlw-<uid>/job-XXXXXX", that this process holds with an
// flock is this process's job's: it is emptied and removed. A folder the driver opened only
// to see whether its job is gone holds no lock and stays.
void remove_job_folder_if_held(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || !holds_flock(fd)) return;
  char link[64];
  proc_fd_path("fd", fd, link);
  char path[PATH_MAX];
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = '\0';
  char* base = std::strrchr(path, '/');
  if (!base || base == path || !starts_with(base + 1, "job-")) return;
  *base = '\0';
  const char* parent = std::strrchr(path, '/');
  const bool in_private_folder = parent && starts_with(parent + 1, "orlw-");
  *base = '/';
  if (!in_private_folder) return;
  const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  empty_folder(listing, 0);
  ::close(listing);
  ::rmdir(path);
}

void remove_held_job_folders() {
  const int fds = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fds < 0) return;
  alignas(8) char buffer[4096];
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fds, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      const auto* e = reinterpret_cast<const DirectoryEntry*>(buffer + at);
      at += e->length;
      int fd = 0;
      const char* p = e->name;
      for (; *p >= '0' && *p <= '9' && fd < 100000000; ++p) fd = fd * 10 + (*p - '0');
      if (p == e->name || *p || fd == fds) continue;
      remove_job_folder_if_held(fd);
    }
  }
  ::close(fds);
}

void remove_leftovers() {
  remove_registered_output();
  remove_held_job_folders();
}

extern "C" void end_on_signal(int signal) {
  remove_leftovers();
  ::_exit(128 + signal);
}

// ---- The temporary output ----

// Six random letters and digits; false when the system gave no random bytes.
bool random_suffix(char (&out)[7]) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) return false;
  for (int i = 0; i < 6; ++i) out[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
  out[6] = '\0';
  return true;
}

}  // namespace

int TemporaryOutput::create(const std::string& target) {
  discard();
  const std::filesystem::path path(target);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  target_name_ = path.filename().string();
  folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) return errno;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    char suffix[7];
    if (!random_suffix(suffix)) {
      error = errno;
      break;
    }
    const std::string name = target_name_ + ".plothost-" + suffix;
    if (name.size() > NAME_MAX) {
      error = ENAMETOOLONG;
      break;
    }
    SignalsHeld held;
    const int fd = ::openat(folder_fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      error = errno;
      continue;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      error = errno;
      ::unlinkat(folder_fd_, name.c_str(), 0);
      ::close(fd);
      break;
    }
    fd_ = fd;
    name_ = name;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    g_registered.armed = 0;
    g_registered.folder_fd = folder_fd_;
    std::memcpy(g_registered.name, name.c_str(), name.size() + 1);
    g_registered.device = device_;
    g_registered.inode = inode_;
    g_registered.armed = 1;
    return 0;
  }
  ::close(folder_fd_);
  folder_fd_ = -1;
  return error;
}

int TemporaryOutput::commit() {
  if (fd_ < 0) return EBADF;
  SignalsHeld held;
  if (::renameat(folder_fd_, name_.c_str(), folder_fd_, target_name_.c_str()) != 0) {
    const int error = errno;
    discard();
    return error;
  }
  // The file has the job file's name now: nothing of it is removed any more.
  name_.clear();
  discard();
  return 0;
}

void TemporaryOutput::discard() {
  if (fd_ < 0) return;
  SignalsHeld held;
  if (!name_.empty() && same_file(folder_fd_, name_.c_str(), device_, inode_)) ::unlinkat(folder_fd_, name_.c_str(), 0);
  if (g_registered.armed && g_registered.device == device_ && g_registered.inode == inode_) g_registered.armed = 0;
  ::close(fd_);
  ::close(folder_fd_);
  fd_ = folder_fd_ = -1;
  name_.clear();
}

void handle_print_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = end_on_signal;
  sigemptyset(&action.sa_mask);
  for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
  for (int s : kEndingSignals) {
    // A signal the process was started ignoring (nohup, a background job) stays ignored.
    struct sigaction old = {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

void remove_print_leftovers() {
  SignalsHeld held;
  remove_leftovers();
}

}  // namespace plothost
