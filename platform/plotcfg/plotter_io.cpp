#include "plotcfg/ht_plotter_io.h"

#include <fcntl.h>
#include <unistd.h>

#include "testing/hoststub.h"
#include "testing/hoststub_internal.h"

HT_Plotter_IO::HT_Plotter_IO(HT_Smart_Pointer<HT_Error_Handler> handler) : m_handler(std::move(handler)) {
  const hoststub::PlotterIoSetup& setup = hoststub::plotter_io_setup();
  m_file_path = setup.file_path;
  m_keep = setup.keep_bytes;
  m_short_at = setup.short_write_at;
  m_open_fails = setup.open_fails;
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
  if (!m_file_path.empty() && !m_file) {
    int fd = ::open(m_file_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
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
  if (n > 0 && m_file && std::fwrite(p, 1, size_t(n), m_file) != size_t(n)) n = 0;
  if (m_keep) m_bytes.insert(m_bytes.end(), p, p + n);
  m_total += n;
  return int(n);
}

void HT_Plotter_IO::close_output() {
  ++m_close_calls;
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  m_open = false;
}
