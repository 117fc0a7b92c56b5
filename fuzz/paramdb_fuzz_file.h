// The parameter database is read from a file by path, so the fuzz targets hand each input
// to it through one temporary file per process.
#pragma once

#include <fcntl.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace paramdb_fuzz {

inline const std::string& input_path() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string p = std::string(dir && *dir ? dir : "/tmp") + "/paramdb-fuzz-" + std::to_string(getpid()) + ".QXF";
    std::atexit([] { std::remove(input_path().c_str()); });
    return p;
  }();
  return path;
}

// Replaces the file's contents with the input; false when the file cannot be written.
inline bool write_input(const uint8_t* data, size_t size) {
  const int fd = ::open(input_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  return done == size;
}

}  // namespace paramdb_fuzz
