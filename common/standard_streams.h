// The standard streams of the command-line programs: descriptors 0 to 2 that are closed when a
// program starts, and standard output that could not be written.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orlw {

// Opens /dev/null on each of descriptors 0 to 2 that is closed (a daemon, a script's `>&-`), so
// that no file the program opens later takes the place of standard output or error and gets
// its messages. Call first in main.
inline void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) ::close(opened);  // a lower descriptor was free after all
  }
}

// Flushes and closes standard output, so that output lost to a full disk or a closed pipe is
// told rather than taken for success. False after telling standard error
// "<program>: standard output: <the system's error>".
inline bool close_standard_output(const char* program) {
  // A write that failed earlier left its error number behind, unless a later call changed it;
  // the last flush fails again with it when output is still waiting.
  const int error_before = errno;
  const bool had_error = std::ferror(stdout) != 0;
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int flush_error = errno;
  const bool closed = std::fclose(stdout) == 0;
  if (flushed && closed && !had_error) return true;
  int error = !flushed ? flush_error : !closed ? errno : error_before;
  if (error == 0) error = EIO;
  std::fprintf(stderr, "%s: standard output: %s\n", program, std::strerror(error));
  return false;
}

}  // namespace orlw
