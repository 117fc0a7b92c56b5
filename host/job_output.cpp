#include "host/job_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/ending_signals.h"
#include "common/job_folder_names.h"
#include "common/replacing_file.h"
#include "host/progress.h"

namespace plothost {
namespace {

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

// A job folder of the driver, "<private folder>/<job folder>" as common/job_folder_names.h
// names them, that this process holds with an flock is this process's job's: it is emptied
// and removed. A folder the driver opened only to see whether its job is gone holds no lock
// and stays.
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
  if (!base || base == path || !orlw::is_job_folder_name(base + 1, std::strlen(base + 1))) return;
  *base = '\0';
  const char* parent = std::strrchr(path, '/');
  const bool in_private_folder =
      parent && orlw::is_private_folder_name(parent + 1, size_t(base - parent - 1), ::geteuid());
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

// What a signal that ends a print tells: set before the print and read by the handler.
enum PrintState : int { kNone, kToFile, kInPlace };
volatile sig_atomic_t g_print_state = kNone;
// "SIGINT", ... by number, written before the handler may need them.
char g_signal_names[NSIG][24];

void name_signals() {
  for (int s = 1; s < NSIG; ++s) {
    const char* abbreviation = sigabbrev_np(s);
    if (abbreviation) std::snprintf(g_signal_names[s], sizeof g_signal_names[s], "SIG%s", abbreviation);
    else std::snprintf(g_signal_names[s], sizeof g_signal_names[s], "signal %d", s);
  }
}

void write_all(int fd, const char* text) {
  for (size_t left = std::strlen(text); left > 0;) {
    const ssize_t n = ::write(fd, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= size_t(n);
  }
}

// The handler's own part: the job folders removed, then the progress line ended and one line
// told. Async-signal-safe.
void on_ending_signal(int signal) {
  remove_held_job_folders();
  const int state = g_print_state;
  if (state == kNone) return;
  const int line = progress_line_descriptor();
  if (line >= 0) write_all(line, "\n");
  char message[160] = "plothost: ";
  if (signal > 0 && signal < NSIG) std::strcat(message, g_signal_names[signal]);
  std::strcat(message, state == kInPlace ? " interrupted the print; what reached the output is not a whole job\n"
                                         : " interrupted the print; no job was written\n");
  write_all(STDERR_FILENO, message);
}

}  // namespace

void handle_print_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  name_signals();
  g_print_state = kToFile;
  orlw::clean_up_on_ending_signals(on_ending_signal);
}

void print_writes_in_place() {
  if (g_print_state != kNone) g_print_state = kInPlace;
}

void print_done() { g_print_state = kNone; }

void remove_print_leftovers() {
  orlw::EndingSignalsHeld held;
  orlw::remove_replacing_files();
  remove_held_job_folders();
}

}  // namespace plothost
