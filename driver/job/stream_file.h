// The job stream file that page output writes. Every write is checked and the first failure
// sticks, so a full disk ends as a failed job instead of a cut-off stream sent as complete.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

class JobStreamFile {
 public:
  JobStreamFile() = default;
  // Takes over a stream that is already open for writing.
  explicit JobStreamFile(FILE* adopted) : m_file(adopted) {}
  ~JobStreamFile();
  JobStreamFile(const JobStreamFile&) = delete;
  JobStreamFile& operator=(const JobStreamFile&) = delete;

  // Creates the file, or empties it, for writing (mode 0600). A link at the path is not
  // followed: the creation fails instead. Closes what was open before.
  bool create(const char* path);
  bool is_open() const { return m_file != nullptr; }

  // False once any write has failed (this one or an earlier one); later writes are dropped.
  // A block of kDirectBytes or more goes to the system at once, after what is buffered (a
  // stream without a descriptor takes it through its buffer).
  bool write(const void* bytes, size_t count);
  static constexpr size_t kDirectBytes = size_t(256) << 10;
  bool failed() const { return m_failed; }
  // The error number of the first failure (0 while none).
  int error() const { return m_error; }

  // Hands what is buffered to the system; false once any write or flush has failed.
  bool flush();

  // Flushes and closes. True only when the file was open and every write, the flush and the
  // close succeeded.
  bool close();

 private:
  void fail(int error);
  bool write_direct(const void* bytes, size_t count);

  FILE* m_file = nullptr;
  std::unique_ptr<char[]> m_buffer;  // of a created file: rows reach the disk in large writes
  bool m_failed = false;
  int m_error = 0;
};
