#include "plotcfg/ht_plotter_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "testing/failure_injection.h"

HT_Plotter_IO::HT_Plotter_IO(HT_Smart_Pointer<HT_Error_Handler> handler) : m_handler(std::move(handler)) {
  const char* file_path = "";
  hoststub::internal::plotter_io_setup(&file_path, &m_file_fd, &m_in_place, &m_keep, &m_short_at, &m_open_fails);
  m_file_path = file_path;
  hoststub::internal::set_last_plotter_io(this);
}

HT_Plotter_IO::~HT_Plotter_IO() {
  if (m_file) std::fclose(m_file);
  hoststub::internal::forget_plotter_io(this);
}

void HT_Plotter_IO::configure(const HT_Plotter_Definition* definition) { m_definition = definition; }

void HT_Plotter_IO::begin_document(const HT_Document_Info& info) { m_document_name = info.name.str(); }

bool HT_Plotter_IO::open_output() {
  ++m_open_calls;
  if (m_open_fails) return false;
  if ((m_file_fd >= 0 || !m_file_path.empty()) && !m_file) {
    // A file the host opened is written through a copy of its descriptor, which the output
    // closes. A node written in place is opened as it is (following the name the host was
    // given); a file is made afresh, never through a link someone left under its name.
    const int flags =
        m_in_place ? O_WRONLY | O_NOCTTY | O_CLOEXEC : O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    int fd = m_file_fd >= 0 ? ::fcntl(m_file_fd, F_DUPFD_CLOEXEC, 0) : ::open(m_file_path.c_str(), flags, 0644);
    if (fd < 0) {
      m_open_error = errno;
      return false;
    }
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
      m_open_error = errno;
      ::close(fd);
      return false;
    }
  }
  m_open = true;
  return true;
}

int HT_Plotter_IO::write(const void* bytes, int count) {
  ++m_write_calls;
  if (count <= 0 || !bytes) return 0;
  long n = count;
  if (m_short_at >= 0 && m_total + n > m_short_at) n = m_short_at > m_total ? m_short_at - m_total : 0;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  if (n > 0 && m_file && std::fwrite(p, 1, size_t(n), m_file) != size_t(n)) {
    note_error();
    n = 0;
  }
  if (m_keep) m_bytes.insert(m_bytes.end(), p, p + n);
  m_total += n;
  return int(n);
}

// The bytes the stream still holds, the disk's cache and the close itself can each be where a
// full disk shows; a regular file is synced so its bytes are on the disk before the host
// calls the job done.
void HT_Plotter_IO::close_output() {
  ++m_close_calls;
  if (m_file) {
    if (std::fflush(m_file) != 0) note_error();
    struct stat st;
    const int fd = ::fileno(m_file);
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) != 0) note_error();
    if (std::fclose(m_file) != 0) note_error();
    m_file = nullptr;
  }
  m_open = false;
}

void HT_Plotter_IO::note_error() {
  if (!m_error) m_error = errno ? errno : EIO;
}
