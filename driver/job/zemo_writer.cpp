/*
 * Builds the job stream. A formatted-line helper caps every command at 256 bytes. The job start
 * sends PJL settings, then embeds each set table file, read whole from disk. Page and raster
 * commands follow. Printed rows are PackBits-coded into the row buffer before being written. Every
 * function reads or changes the one global zemo_writer_state, so the table paths and the row
 * buffer must be set before the job start and the rows use them. A row kept by write_printed_row
 * can be sent again by write_coded_row only while nothing else writes into that buffer.
 */
#include "driver/job/zemo_writer.h"

#include "driver/job/packbits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// This order is the order set_table_paths fills table_paths and ZEMOG_SendJobStart embeds the
// tables.
const char* const ZemoTableNames[kZemoTableCount] = {"ingamma.tbl",   "csc2.tbl", "outgamma.tbl",
                                                     "resoparam.tbl", "ed.tbl",   "index.tbl"};

// The single state every writer below shares, with no locking, so only one job can be in progress
// at a time.
ZemoWriterState zemo_writer_state;

namespace {

constexpr char ESC = 0x1B;

// One formatted command or PJL line, built in a 256-byte buffer.
__attribute__((format(printf, 2, 3))) bool write_line(JobStreamFile& file, const char* format, ...) {
  // vsnprintf returns the length the whole line would have had. A line of 256 or more characters
  // is therefore refused and nothing is written, rather than sending a cut command. For example, a
  // 300-character result gives n = 300, and the function answers false.
  char line[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0 || size_t(n) >= sizeof line) return false;  // no line of this writer is that long
  return file.write(line, size_t(n));
}

// ESC %-12345X opens the job and also ends it, through write_job_end.
bool write_universal_exit(JobStreamFile& file) { return write_line(file, "%c%%-12345X", ESC); }

// Holds a descriptor for the lifetime of one read. Copying is deleted so the descriptor is closed
// only once. O_CLOEXEC keeps it out of child processes.
struct ReadOnlyFile {
  explicit ReadOnlyFile(const char* path) : fd(::open(path, O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd >= 0) ::close(fd);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  const int fd;
};

}  // namespace

// The bits fields go back to 255, which write_configure_image_data reads as the signed byte -1,
// meaning absent. Resolutions, table paths and the row buffer are left as they are.
void reset_stream_state() {
  ZemoWriterState& s = zemo_writer_state;
  s.colour_space = 0;
  s.encoding = 0;
  s.primary_bits[0] = s.primary_bits[1] = s.primary_bits[2] = 255;
  s.plane_bits = 255;
  s.compression_mode = 0;
  s.margin_top = s.margin_bottom = s.margin_left = s.margin_right = 0;
  std::memset(s.paper_name, 0, sizeof s.paper_name);
  s.short_edge = 1;
  s.blank_rows = 0;
}

void set_table_paths(const std::string& folder) {
  // The folder is joined without a separator, so it must end in one: "/t/" gives "/t/ed.tbl".
  for (int i = 0; i < kZemoTableCount; ++i) zemo_writer_state.table_paths[i] = folder + ZemoTableNames[i];
}

// Empty paths are skipped by the job start, so after this call no table is embedded.
void clear_table_paths() {
  for (std::string& path : zemo_writer_state.table_paths) path.clear();
}

bool allocate_row_buffer(size_t bytes) {
  // The old buffer is freed first, so repeated calls do not pile up allocations. Asking for 1 byte
  // when bytes is 0 avoids a malloc(0) that could return null, while the recorded size stays 0. If
  // malloc fails, free_row_buffer has already left the pointer null and the size 0.
  free_row_buffer();
  zemo_writer_state.row_buffer = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
  if (!zemo_writer_state.row_buffer) return false;
  zemo_writer_state.row_buffer_size = bytes;
  return true;
}

void free_row_buffer() {
  std::free(zemo_writer_state.row_buffer);
  zemo_writer_state.row_buffer = nullptr;
  zemo_writer_state.row_buffer_size = 0;
}

bool write_text(JobStreamFile& file, const char* text) { return file.write(text, std::strlen(text)); }

bool write_block(JobStreamFile& file, const void* bytes, size_t count) { return file.write(bytes, count); }

int ZEMOG_SendJobStart(JobStreamFile& file, int resolution_flag, int paper_width_mm, int paper_length_mm) {
  const ZemoWriterState& s = zemo_writer_state;
  write_universal_exit(file);
  write_text(file, "@PJL\n@PJL RESET\n");
  // A nonzero resolution_flag sends the raster resolutions in the PJL lines; otherwise the
  // separate PJL pair is sent.
  const int32_t hres = resolution_flag ? s.raster_resolution_x : s.pjl_resolution_x;
  const int32_t vres = resolution_flag ? s.raster_resolution_y : s.pjl_resolution_y;
  write_line(file, "@PJL SET HRESOLUTION=%d\n@PJL SET VRESOLUTION=%d\n", int(hres), int(vres));
  // paper_name need not be zero-terminated. strnlen stops at 32 bytes, and %.*s prints only that
  // many.
  const int paper_length = int(strnlen(s.paper_name, sizeof s.paper_name));
  write_line(file, "@PJL SET PAPER=%.*s\n", paper_length, s.paper_name);
  // Only the exact name "CUSTOM" sends a size. Millimetres times 10 gives tenths: 210 mm becomes
  // 2100. The long long product cannot overflow for any int. Any other name sends only the
  // orientation.
  if (paper_length == 6 && std::memcmp(s.paper_name, "CUSTOM", 6) == 0) {
    write_line(file, "@PJL SET PAPERLENGTH=%lld\n", 10LL * paper_length_mm);
    write_line(file, "@PJL SET PAPERWIDTH=%lld\n", 10LL * paper_width_mm);
  } else {
    write_line(file, "@PJL SET PAPERORIENT=%s\n", s.short_edge == 1 ? "SHORTEDGE" : "LONGEDGE");
  }
  write_line(file, "@PJL SET TOPMARGIN=%d\n@PJL SET BOTTOMMARGIN=%d\n@PJL SET LEFTMARGIN=%d\n@PJL SET RIGHTMARGIN=%d\n",
             int(s.margin_top), int(s.margin_bottom), int(s.margin_left), int(s.margin_right));
  write_line(file, "%c%%0A%cE", ESC, ESC);
  // Tables go out in ZemoTableNames order. The first table that fails returns -1 at once, so the
  // tables after it, the final command and the flush are skipped.
  for (const std::string& path : s.table_paths)
    if (!path.empty() && write_embedded_file(file, path.c_str()) < 0) return -1;
  write_line(file, "%c&a1N", ESC);
  // The job start reaches the disk now, so a full disk is told as the job start's failure.
  return file.flush() ? 0 : -1;
}

// The file is read whole before its ESC $b#W header is written. A short read therefore never
// leaves a header announcing more bytes than follow it.
int write_embedded_file(JobStreamFile& file, const char* path) {
  const ReadOnlyFile table(path);
  const int fd = table.fd;
  if (fd < 0) {
    std::fprintf(stderr, "ERROR!: Can't open the file \"%s\".\n", path);
    return -1;
  }
  struct stat st;
  // Only regular files are accepted. The size must fit in int because it is printed with %d in the
  // header.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT_MAX) {
    std::fprintf(stderr, "ERROR!: Can't read the file \"%s\".\n", path);
    return -1;
  }
  const size_t size = size_t(st.st_size);
  if (size == 0) {
    std::fprintf(stderr, "ERROR!: The file \"%s\" is empty.\n", path);
    return -1;
  }
  // The free deleter releases the copy on every return path.
  std::unique_ptr<uint8_t, decltype(&std::free)> bytes(static_cast<uint8_t*>(std::malloc(size)), &std::free);
  if (!bytes) return -1;
  size_t got = 0;
  while (got < size) {
    // read may return fewer bytes than asked. EINTR is retried. End of file or an error stops the
    // loop, and got != size then reports the failure.
    const ssize_t n = ::read(fd, bytes.get() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  if (got != size) {
    std::fprintf(stderr, "ERROR!: Can't read the file \"%s\".\n", path);
    return -1;
  }
  // A 1024-byte table goes out as ESC $b1024W followed by its 1024 bytes.
  if (!write_line(file, "%c$b%dW", ESC, int(size)) || !write_block(file, bytes.get(), size)) return -1;
  return 0;
}

bool write_configure_image_data(JobStreamFile& file) {
  const ZemoWriterState& s = zemo_writer_state;
  // The bits fields count as signed bytes: above 127 means absent.
  const int8_t c = int8_t(s.colour_space);
  const int8_t p[3] = {int8_t(s.primary_bits[0]), int8_t(s.primary_bits[1]), int8_t(s.primary_bits[2])};
  const int8_t g = int8_t(s.plane_bits);
  // An absent field (negative) is sent as 0.
  auto bits = [](int8_t v) { return uint8_t(v < 0 ? 0 : v); };
  // Colour space 2 with plane_bits set and all three primary fields absent takes the 10-byte form,
  // with the plane bits at byte 6. Otherwise colour spaces 2 and 18 take the 6-byte form with the
  // three primary bit counts.
  if (c == 2 && g > 0 && p[0] < 0 && p[1] < 0 && p[2] < 0) {
    const uint8_t body[10] = {0x02, 0x01, 0, 0, 0, 0, bits(g), 0, 0, 0};
    return write_line(file, "%c*v10W", ESC) && write_block(file, body, sizeof body);
  }
  if (c == 2 || c == 18) {
    const uint8_t body[6] = {s.colour_space, s.encoding, 0, bits(p[0]), bits(p[1]), bits(p[2])};
    return write_line(file, "%c*v6W", ESC) && write_block(file, body, sizeof body);
  }
  // Any other colour space, including 0 after reset_stream_state, sends this fixed bitonal block.
  static const uint8_t bitonal[10] = {0x05, 0x01, 0, 0, 0, 0, 0x01, 0, 0, 0};
  return write_line(file, "%c*v10W", ESC) && write_block(file, bitonal, sizeof bitonal);
}

bool write_page_start(JobStreamFile& file) {
  ZemoWriterState& s = zemo_writer_state;
  // Zeroing the count keeps blank rows from a previous page from being sent as a skip on this one.
  s.blank_rows = 0;
  write_configure_image_data(file);
  // Equal resolutions use the single ESC *t#R. Unequal ones send X and Y as separate commands.
  if (s.raster_resolution_x == s.raster_resolution_y)
    return write_line(file, "%c*t%dR", ESC, int(s.raster_resolution_x));
  return write_line(file, "%c$r%dX%c$r%dY", ESC, int(s.raster_resolution_x), ESC, int(s.raster_resolution_y));
}

bool write_position(JobStreamFile& file, int x, int y) { return write_line(file, "%c*p%dx%dY", ESC, x, y); }

bool write_raster_start(JobStreamFile& file) {
  // ESC *r1A starts the raster, and ESC *b#M sends the stored compression mode.
  return write_line(file, "%c*r1A%c*b%dM", ESC, ESC, int(zemo_writer_state.compression_mode));
}

bool write_raster_end(JobStreamFile& file) { return write_line(file, "%c*rC", ESC); }
bool write_page_end(JobStreamFile& file) { return write_line(file, "%c$E", ESC); }
bool write_job_end(JobStreamFile& file) { return write_universal_exit(file); }

namespace {
// The blank rows counted since the last printed row, as one skip.
void write_blank_rows(JobStreamFile& file) {
  ZemoWriterState& s = zemo_writer_state;
  // A run of blank rows collapses into one skip: 37 blank rows become ESC *b37Y. A count of 0
  // sends nothing.
  if (s.blank_rows > 0) {
    write_line(file, "%c*b%dY", ESC, int(s.blank_rows));
    s.blank_rows = 0;
  }
}

void write_plane(JobStreamFile& file, const uint8_t* coded, long n, bool last) {
  // Every plane but the last ends in V. The last ends in W, which completes the row.
  write_line(file, "%c*b%ld%c", ESC, n, last ? 'W' : 'V');
  write_block(file, coded, size_t(n));
}
}  // namespace

bool write_printed_row(JobStreamFile& file, const uint8_t* const planes[], int plane_count, size_t bytes_per_plane,
                       int repeat, CodedRow* coded) {
  ZemoWriterState& s = zemo_writer_state;
  write_blank_rows(file);
  // Planes side by side when the buffer has room for them all, else each at its start.
  const size_t slot = packbits_bound(bytes_per_plane);
  const bool side_by_side = coded && repeat == 1 && plane_count >= 1 && plane_count <= 3 && s.row_buffer &&
                            s.row_buffer_size / size_t(plane_count) >= slot;
  const size_t room = side_by_side ? slot : s.row_buffer ? s.row_buffer_size : 0;
  // kept is cleared first, so a row that fails partway leaves no stale kept row behind.
  if (coded) coded->kept = false;
  long n = 0;
  for (int r = 0; r < repeat; ++r) {
    for (int p = 0; p < plane_count; ++p) {
      uint8_t* at = side_by_side ? s.row_buffer + size_t(p) * slot : s.row_buffer;
      // With one plane, its coded bytes are still at the buffer's start after the first pass, so n
      // is reused. With repeat 3 the plane is coded once and written three times. With several
      // planes, each later plane overwrote the buffer, so every pass codes again.
      if (r == 0 || plane_count > 1) {
        n = packbits_row_length(planes[p], bytes_per_plane, at, room);
        // A length outside 0 to INT_MAX ends the row with false. Planes already written stay in
        // the file.
        if (n < 0 || n > INT_MAX) return false;
        if (side_by_side) coded->length[p] = n;
      }
      write_plane(file, at, n, p + 1 == plane_count);
    }
  }
  if (side_by_side) coded->kept = true, coded->plane_count = plane_count, coded->slot = slot;
  // The answer comes from the file's failure state, not from each write's result.
  return !file.failed();
}

bool write_coded_row(JobStreamFile& file, const CodedRow& coded) {
  const ZemoWriterState& s = zemo_writer_state;
  // The row is refused when nothing was kept or the buffer has since been freed. The slot offsets
  // are the ones write_printed_row recorded.
  if (!coded.kept || !s.row_buffer) return false;
  write_blank_rows(file);
  for (int p = 0; p < coded.plane_count; ++p)
    write_plane(file, s.row_buffer + size_t(p) * coded.slot, coded.length[p], p + 1 == coded.plane_count);
  return !file.failed();
}

size_t wide_string_length(const uint16_t* text) {
  // text must end in a 0 unit. The count excludes it.
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}
