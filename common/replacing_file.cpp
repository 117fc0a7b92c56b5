#include "common/replacing_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "common/ending_signals.h"

namespace orlw {
namespace {

// The temporary files the ending signals remove. A slot is written only with those signals
// held, so the handler never sees one half set.
struct Slot {
  volatile sig_atomic_t armed = 0;
  int folder_fd = -1;
  char name[NAME_MAX + 1] = {};
  dev_t device = 0;
  ino_t inode = 0;
};
constexpr int kSlots = 16;
Slot g_slots[kSlots];

void (*g_also)(int) = nullptr;

// ---- What the signal handler calls: async-signal-safe, no allocation ----

bool same_file(int folder_fd, const char* name, dev_t device, ino_t inode) {
  struct stat st;
  return ::fstatat(folder_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == device && st.st_ino == inode;
}

void remove_armed_files() {
  for (Slot& slot : g_slots)
    if (slot.armed && same_file(slot.folder_fd, slot.name, slot.device, slot.inode))
      ::unlinkat(slot.folder_fd, slot.name, 0);
}

extern "C" void end_on_signal(int signal) {
  const int saved = errno;
  remove_armed_files();
  if (g_also) g_also(signal);
  // Ends the process as the signal would have: with its default action, now taken.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  errno = saved;
  ::_exit(128 + signal);  // not reached: the default action of an ending signal ends the process
}

// ---- The temporary file ----

// Six random letters and digits; false when the system gave no random bytes.
bool random_suffix(char (&out)[7]) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) return false;
  for (int i = 0; i < 6; ++i) out[i] = kLetters[bytes[i] % (sizeof kLetters - 1)];
  out[6] = '\0';
  return true;
}

// `name` cut to at most `room` bytes, not within a UTF-8 character.
std::string stem_within(const std::string& name, size_t room) {
  if (name.size() <= room) return name;
  size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

}  // namespace

int find_output_target(const std::string& path, Links links, OutputTarget& target) {
  target = OutputTarget();
  std::string at = path;
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      target.path = at;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      target.path = at;
      target.exists = true;
      target.status = st;
      return 0;
    }
    if (links == Links::kRefuse) return ELOOP;
    std::error_code ec;
    const std::filesystem::path to = std::filesystem::read_symlink(at, ec);
    if (ec) return ec.value();
    at = to.is_absolute() ? to.string() : (std::filesystem::path(at).parent_path() / to).string();
  }
  return ELOOP;
}

int ReplacingFile::create(const OutputTarget& target, mode_t new_mode) {
  discard();
  if (target.exists && S_ISDIR(target.status.st_mode)) return EISDIR;
  if (target.exists && !S_ISREG(target.status.st_mode)) return EINVAL;
  // Replacing a file is refused where writing into it would be.
  if (target.exists && ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  const std::filesystem::path path(target.path);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  target_name_ = path.filename().string();
  if (target_name_.empty() || target_name_ == "." || target_name_ == "..") return EISDIR;
  folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) return errno;
  const std::string tag = std::string(".") + program_ + "-";
  const std::string stem = stem_within(target_name_, NAME_MAX - tag.size() - 6);
  const mode_t bits = target.exists ? (target.status.st_mode & 0777) : new_mode;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    char suffix[7];
    if (!random_suffix(suffix)) {
      error = errno;
      break;
    }
    const std::string name = stem + tag + suffix;
    EndingSignalsHeld held;
    int slot = 0;
    while (slot < kSlots && g_slots[slot].armed) ++slot;
    if (slot == kSlots) {
      error = EMFILE;
      break;
    }
    const int fd = ::openat(folder_fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, bits);
    if (fd < 0) {
      error = errno;
      continue;
    }
    struct stat st;
    // A replaced file's bits as they were, not as the umask leaves them.
    if (::fstat(fd, &st) != 0 || (target.exists && ::fchmod(fd, bits) != 0)) {
      error = errno;
      ::unlinkat(folder_fd_, name.c_str(), 0);
      ::close(fd);
      break;
    }
    if (target.exists && (target.status.st_uid != st.st_uid || target.status.st_gid != st.st_gid)) {
      // Only what the process may give: a user gives a file away only as root.
      if (::fchown(fd, target.status.st_uid, target.status.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), target.status.st_gid);
      (void)::fchmod(fd, bits);  // a change of owner clears the set-id bits, not these
    }
    fd_ = fd;
    name_ = name;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    slot_ = slot;
    Slot& s = g_slots[slot];
    s.folder_fd = folder_fd_;
    std::memcpy(s.name, name.c_str(), name.size() + 1);
    s.device = device_;
    s.inode = inode_;
    s.armed = 1;
    return 0;
  }
  ::close(folder_fd_);
  folder_fd_ = -1;
  return error;
}

int ReplacingFile::commit() {
  if (fd_ < 0) return EBADF;
  if (::fsync(fd_) != 0 && errno != EINVAL) {
    const int error = errno;
    discard();
    return error;
  }
  EndingSignalsHeld held;
  if (::renameat(folder_fd_, name_.c_str(), folder_fd_, target_name_.c_str()) != 0) {
    const int error = errno;
    discard();
    return error;
  }
  // The file has the target's name now: nothing of it is removed any more.
  name_.clear();
  discard();
  return 0;
}

void ReplacingFile::discard() {
  if (fd_ < 0) return;
  EndingSignalsHeld held;
  if (!name_.empty() && same_file(folder_fd_, name_.c_str(), device_, inode_)) ::unlinkat(folder_fd_, name_.c_str(), 0);
  if (slot_ >= 0) g_slots[slot_].armed = 0;
  ::close(fd_);
  ::close(folder_fd_);
  fd_ = folder_fd_ = slot_ = -1;
  name_.clear();
}

int write_all(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, at + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += size_t(n);
  }
  return 0;
}

void clean_up_on_ending_signals(void (*also)(int)) {
  g_also = also;
  struct sigaction action = {};
  action.sa_handler = end_on_signal;
  // The handler runs to its end: the other signals wait.
  action.sa_mask = ending_signals();
  for (int s = 1; s < NSIG; ++s) {
    if (!is_ending_signal(s, true)) continue;
    struct sigaction old = {};
    if (::sigaction(s, nullptr, &old) != 0) continue;
    // Started ignored (nohup, a script's background job), or handled already: left as it is.
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
    ::sigaction(s, &action, nullptr);
  }
}

void remove_replacing_files() {
  EndingSignalsHeld held;
  remove_armed_files();
}

}  // namespace orlw
