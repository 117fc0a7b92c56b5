#include "driver/job/wrap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/driver_tables.h"
#include "common/heap_block.h"
#include "driver/job/print_status.h"
#include "driver/job/stream_file.h"
#include "win32/windows.h"

namespace orlw {

const uint8_t kIdentConstant[16] = {'O', 'R', 'L', 'W', '1', '0', 'R', 'A', 'S', 'T', 'E', 'R', 0x01, 0x40, 0x00, 0x00};

namespace {

// Data packets of one part of the job stream (a part fills this many packets at the most).
constexpr size_t kPacketsPerPart = (kStreamReadPart + MRTALIB_MAX_DATA_BYTES - 1) / MRTALIB_MAX_DATA_BYTES;
// Chunks of the job file read at once while it is sent.
constexpr size_t kChunksPerRead = 16;

HeapBlock allocate(size_t bytes) { return HeapBlock(static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1))); }

// A narrow text of code page 1252, bounded to `room` bytes (no terminator needed).
void put_text(unsigned char* field, size_t field_size, const std::string& text, size_t room) {
  std::memset(field, 0, field_size);
  std::memcpy(field, text.data(), std::min({text.size(), room, field_size}));
}

std::string code_page_1252(const wchar_t* text) {
  char out[256] = {};
  if (WideCharToMultiByte(1252, 0, text, -1, out, int(sizeof out), nullptr, nullptr) <= 0) return {};
  return std::string(out, strnlen(out, sizeof out));
}

// The job header's code of the priority mode selected: 3 for mode 2, 2 for mode 4, else -1
// (absent).
int16_t priority_code(uint32_t priority) { return priority == 2 ? 3 : priority == 4 ? 2 : -1; }

// The value of a stored setting's row, or the field's default when it is no row.
int16_t row_value(const NamedValueTable& table, int index, int16_t absent) {
  const NamedValueEntry* row = table.row(index);
  return row ? int16_t(uint16_t(uint32_t(row->value) & 0xFFFF)) : absent;
}

class ReadFile {
 public:
  explicit ReadFile(const char* path) : m_fd(::open(path, O_RDONLY | O_CLOEXEC)) {}
  ~ReadFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  bool is_open() const { return m_fd >= 0; }
  // The size of a regular file, or -1.
  long long size() const {
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return (long long)st.st_size;
  }
  // Up to `count` bytes from `offset`: all of them, or as many as could be read before the
  // end of the file or a failure.
  size_t read_some(void* into, size_t count, long long offset) const {
    size_t got = 0;
    while (got < count) {
      const ssize_t n = ::pread(m_fd, static_cast<uint8_t*>(into) + got, count - got, off_t(offset + (long long)got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    return got;
  }
  // Exactly `count` bytes from `offset`; false when fewer can be had.
  bool read_at(void* into, size_t count, long long offset) const { return read_some(into, count, offset) == count; }

 private:
  const int m_fd;
};

// The job header's date comes from the platform's clock.
std::time_t platform_now() {
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  const unsigned long long ticks = (unsigned long long)now.dwHighDateTime << 32 | now.dwLowDateTime;
  return std::time_t(ticks / 10000000ULL) - std::time_t(11644473600LL);
}

// While the job is wrapped: the platform's clock, and the library closed on every way out.
struct LibraryOpen {
  LibraryOpen() : previous(mrtalib_set_clock(&platform_now)) {}
  ~LibraryOpen() {
    MRTALib_Close();
    mrtalib_set_clock(previous);
  }
  MRTALib_ClockFn previous;
};

int library_failure(const char* entry, int code) {
  std::fprintf(stderr, "ERROR!: %s failed. code = %ld.\n", entry, long(code));
  // A size query answering success instead of the size would read as a complete job.
  return code != 0 ? code : 1;
}

int memory_failure() {
  std::fputs("ERROR!: Memory not enough.\n", stderr);
  return 1;
}

int file_failure(const char* what, const char* path) {
  std::fprintf(stderr, "ERROR!: Can't %s the file \"%s\".\n", what, path);
  return 1;
}

// The header or trailer packets of the record, two calls.
using CreateFn = int (*)(const MRTALib_Attr*, void*, unsigned*);
int create_packets(CreateFn create, const char* entry, const MRTALib_Attr* attr, HeapBlock& bytes, unsigned& size) {
  size = 0;
  int rc = create(attr, nullptr, &size);
  if (rc != MRTALIB_BUFFER_TOO_SMALL) return library_failure(entry, rc);
  bytes = allocate(size);
  if (!bytes) return memory_failure();
  rc = create(attr, bytes.get(), &size);
  if (rc != MRTALIB_OK) return library_failure(entry, rc);
  return 0;
}

}  // namespace

void fill_job_attributes(const JobState& job, const JobHeaderSettings& settings, MRTALib_Attr& attr) {
  const int model = model_row(settings.model_index);
  const std::string name = model >= 0 ? code_page_1252(ModelNameTable[model]) : std::string();
  attr.text_selector = 3;
  put_text(attr.job_0004_text, sizeof attr.job_0004_text, name, 32);
  put_text(attr.owner_name, sizeof attr.owner_name, name + " owner", 32);
  put_text(attr.attr_2140_text, sizeof attr.attr_2140_text, name, 32);
  switch (job.media_source_code) {
    case 0: attr.attr_2158 = 201; break;
    case 1: attr.attr_2158 = 101; break;
    case 2:
    case 3: attr.attr_2158 = 20; break;
    default: break;
  }
  attr.attr_2217 = job.media_flag ? 2 : 1;
  attr.attr_2029 = int16_t(job.media_codes[0]);
  attr.attr_2214 = job.media_codes[1];
  const uint16_t method = job.key.quality.method;
  attr.attr_2042 = int16_t(method == 4 ? 3 : method);
  attr.attr_2343 = priority_code(job.priority);
  attr.item_1 = row_value(DryPageTable, settings.dry_page, attr.item_1);
  attr.item_2 = row_value(DryScanTable, settings.dry_scan, attr.item_2);
  attr.item_3 = row_value(SaftyLeadTable, settings.safty_lead, attr.item_3);
  attr.item_9 = row_value(CutSpeedTable, settings.cut_speed, attr.item_9);
  attr.item_4 = row_value(PaperHeadEdgeTable, settings.paper_head_edge, attr.item_4);
  attr.subattr_4011 = kJobSubattr4011;
  attr.job_00f0 = 1;
  attr.job_0130_kind = 2;
  attr.job_0130_count = 0;
  attr.trailer_mode = 2;
  attr.attr_275 = 1;
  attr.ident_flag = 1;

  uint8_t computer[16] = {};
  wchar_t wide[16] = {};
  DWORD size = 16;
  if (GetComputerNameW(wide, &size)) {
    const std::string narrow = code_page_1252(wide);
    std::memcpy(computer, narrow.data(), std::min(narrow.size(), sizeof computer));
  }
  std::memset(attr.ident_block, 0, sizeof attr.ident_block);
  std::memcpy(attr.ident_block, kIdentConstant, 16);
  std::memcpy(attr.ident_block + 32, computer, 16);
  std::memcpy(attr.ident_block + 48, computer, 16);
}

int wrap_job_with_mrta(const MRTALib_Attr* attr, const char* stream_path, const char* job_path) {
  const LibraryOpen library;
  HeapBlock header;
  unsigned header_size = 0;
  if (int rc = create_packets(&MRTALib_CreateHeader, "MRTALib_CreateHeader", attr, header, header_size)) return rc;

  JobStreamFile job;
  if (!job.create(job_path)) return file_failure("open", job_path);
  if (!job.write(header.get(), header_size)) return file_failure("write", job_path);
  header.reset();

  unsigned packet_size = 0;
  int rc = MRTALib_GetData(nullptr, nullptr, nullptr, &packet_size, false);
  if (rc != MRTALIB_BUFFER_TOO_SMALL) return library_failure("MRTALib_GetData", rc);
  // The packets of a part are gathered and written together: one large write per part, which
  // the job file hands to the system without copying it through its buffer.
  const size_t packets_room = kPacketsPerPart * size_t(packet_size);
  HeapBlock packets = allocate(packets_room);
  HeapBlock part = allocate(kStreamReadPart);
  if (!packets || !part) return memory_failure();

  const ReadFile stream(stream_path);
  const long long stream_size = stream.size();
  if (!stream.is_open() || stream_size < 0) return file_failure("open", stream_path);
  // "Last" is decided by position, so a stream of an exact multiple of the part size still
  // ends with a data packet that says so.
  for (long long at = 0; at < stream_size;) {
    const size_t n = size_t(std::min<long long>((long long)kStreamReadPart, stream_size - at));
    if (!stream.read_at(part.get(), n, at)) return file_failure("read", stream_path);
    at += (long long)n;
    const bool last = at == stream_size;
    const unsigned char* cursor = part.get();
    unsigned left = unsigned(n);
    size_t used = 0;
    do {
      if (packets_room - used < packet_size) {
        if (!job.write(packets.get(), used)) return file_failure("write", job_path);
        used = 0;
      }
      unsigned size = packet_size;
      rc = MRTALib_GetData(&cursor, &left, packets.get() + used, &size, last);
      if (rc != MRTALIB_OK && rc != MRTALIB_MORE_DATA) return library_failure("MRTALib_GetData", rc);
      used += size;
    } while (rc == MRTALIB_MORE_DATA);
    if (!job.write(packets.get(), used)) return file_failure("write", job_path);
  }
  packets.reset();
  part.reset();

  HeapBlock trailer;
  unsigned trailer_size = 0;
  if (int rc2 = create_packets(&MRTALib_CreateTrailer, "MRTALib_CreateTrailer", attr, trailer, trailer_size))
    return rc2;
  if (!job.write(trailer.get(), trailer_size) || !job.close()) return file_failure("write", job_path);
  return 0;
}

bool send_job_file(const JobState& job, const char* job_path, const OutputWriter& write) {
  const ReadFile file(job_path);
  const long long length = file.size();
  if (!file.is_open() || length < 0) return false;
  const size_t chunk = length > 65536 ? 65536 : 4096;
  const long long whole = length / (long long)chunk;
  // The file is read kChunksPerRead chunks at a time and sent chunk by chunk.
  const size_t block = chunk * kChunksPerRead;
  HeapBlock buffer(static_cast<uint8_t*>(std::calloc(1, block)));
  if (!buffer) return false;
  const int copies = job.copy_count;
  if (copies < 1) return true;
  set_status_range(StatusBar::PrintPages, (whole + 1) * copies);
  for (int copy = 0; copy < copies; ++copy) {
    set_status_range(StatusBar::CurrentPage, whole + 1);
    for (long long at = 0; at < length;) {
      const size_t wanted = size_t(std::min<long long>((long long)block, length - at));
      const size_t got = file.read_some(buffer.get(), wanted, at);
      size_t sent = 0;
      for (; got - sent >= chunk; sent += chunk) {
        write(buffer.get() + sent, int(chunk));
        step_status_bar(StatusBar::PrintPages);
        step_status_bar(StatusBar::CurrentPage);
      }
      // A chunk that cannot be read whole is not sent; the file's last, shorter piece is.
      if (got < wanted) return false;
      if (sent < got) write(buffer.get() + sent, int(got - sent));
      at += (long long)got;
    }
    step_status_bar(StatusBar::PrintPages);
    step_status_bar(StatusBar::CurrentPage);
    if (job.cancelled()) break;
  }
  return true;
}

}  // namespace orlw
