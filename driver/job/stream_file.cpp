/*
 * Writes the job stream through a stdio stream that gets a 1 MiB buffer when created, sending any
 * block of kDirectBytes or more straight to the descriptor. fail keeps only the first error
 * number, and from then on every write and flush returns false at once; close still flushes,
 * closes and lets go of the stream.
 */
#include "driver/job/stream_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include <new>

JobStreamFile::~JobStreamFile() {
  if (m_file) std::fclose(m_file);
}

bool JobStreamFile::create(const char* path) {
  if (m_file) close();
  m_failed = false;
  m_error = 0;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    fail(errno);
    return false;
  }
  m_file = ::fdopen(fd, "wb");
  if (!m_file) {
    fail(errno);
    ::close(fd);
    return false;
  }
  constexpr size_t kBufferBytes = size_t(1) << 20;
  if (!m_buffer) m_buffer.reset(new (std::nothrow) char[kBufferBytes]);
  if (m_buffer) std::setvbuf(m_file, m_buffer.get(), _IOFBF, kBufferBytes);
  return true;
}

void JobStreamFile::fail(int error) {
  if (!m_failed) m_error = error ? error : EIO;
  m_failed = true;
}

bool JobStreamFile::write(const void* bytes, size_t count) {
  if (m_failed) return false;
  if (!m_file) {
    fail(EBADF);
    return false;
  }
  if (count >= kDirectBytes && ::fileno(m_file) >= 0) return write_direct(bytes, count);
  if (count && std::fwrite(bytes, 1, count, m_file) != count) fail(errno);
  return !m_failed;
}

bool JobStreamFile::write_direct(const void* bytes, size_t count) {
  // Flushing first keeps the buffered bytes ahead of the direct block in the file.
  if (std::fflush(m_file) != 0) {
    fail(errno);
    return false;
  }
  const int fd = ::fileno(m_file);
  const auto* p = static_cast<const char*>(bytes);
  while (count) {
    const ssize_t n = ::write(fd, p, count);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure (EIO) so the loop cannot spin.
    if (n <= 0) {
      fail(n < 0 ? errno : EIO);
      return false;
    }
    p += n;
    count -= size_t(n);
  }
  return true;
}

bool JobStreamFile::flush() {
  if (m_failed) return false;
  if (!m_file) {
    fail(EBADF);
    return false;
  }
  if (std::fflush(m_file) != 0) fail(errno);
  return !m_failed;
}

bool JobStreamFile::close() {
  if (!m_file) {
    fail(EBADF);
    return false;
  }
  // ferror also catches a write error the stream met earlier, even when this flush succeeds.
  if (std::fflush(m_file) != 0 || std::ferror(m_file)) fail(errno);
  if (std::fclose(m_file) != 0) fail(errno);
  m_file = nullptr;
  return !m_failed;
}
