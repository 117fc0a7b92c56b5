// File primitives of the loader and the extractors: read-only open, the file size, and
// reads of exactly n bytes at 64-bit absolute offsets inside the file.
#include "paramdb/quix_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace quix {

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

bool File::open(const char* path) {
  if (!path || fd_ >= 0) return false;
  fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  size_ = uint64_t(st.st_size);
  return true;
}

bool File::read(uint64_t offset, void* dst, size_t n) {
  if (fd_ < 0 || !orlw::range_fits(offset, n, size_)) return false;
  auto* p = static_cast<uint8_t*>(dst);
  while (n > 0) {
    const ssize_t got = ::pread(fd_, p, n, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    offset += uint64_t(got);
    n -= size_t(got);
  }
  return true;
}

}  // namespace quix
