/*
 * Writes PNG pictures through libpng into a file opened by path, a caller's descriptor, or an
 * in-memory string, and open chooses which. open resets the writer, and start sets up libpng with
 * that sink and the header. row then hands over one row at a time, and finish writes the end and
 * closes or flushes the sink. A libpng error jumps back into the method that called it, whose
 * setjmp turns it into fail. fail keeps the first reason in error_ and, through abandon, drops
 * libpng's state and any file. write_file and encode run the whole sequence over one block of
 * rows.
 */
#include "pngwrite/png_writer.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

namespace pngwrite {
namespace {

// Fast enough for the long roll pages of the previews, and still a good deal smaller than none.
constexpr int kCompressionLevel = 3;
// Bytes gathered before a write to a descriptor: libpng hands over a few bytes at a time.
constexpr size_t kDescriptorBuffer = size_t(64) << 10;

// libpng's errors end in a jump back into the call that failed, with the message kept.
void keep_error(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  // The jump lands in the setjmp of whichever of start, row or finish is running. Because fail
  // keeps only the first reason, libpng's own message stays in error_ over that method's general
  // one.
  png_longjmp(png, 1);
}

// The memory sink: libpng's output grows memory_, which bytes() later hands back.
void append(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Nothing to flush: the memory sink has no buffer, and the descriptor's buffer is written out by
// finish.
void no_flush(png_structp) {}

}  // namespace

size_t row_bytes(Pixels pixels, uint32_t width) {
  switch (pixels) {
    // Rounded up to whole bytes: a width of 10 gives (10 + 7) / 8 = 2 bytes, the last 6 bits
    // unused.
    case Pixels::grey1: return (size_t(width) + 7) / 8;
    case Pixels::grey8: return width;
    case Pixels::rgb8: return size_t(width) * 3;
    case Pixels::rgba8: return size_t(width) * 4;
  }
  return 0;
}

Writer::~Writer() { abandon(); }

bool Writer::fail(const std::string& why) {
  if (error_.empty()) error_ = why;
  abandon();
  return false;
}

void Writer::abandon() {
  // png_ is set only after a successful create, and info_ may still be null if the info struct
  // failed, hence the null passed instead.
  if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
  if (file_) std::fclose(file_);
  png_ = nullptr;
  info_ = nullptr;
  file_ = nullptr;
  // The descriptor is only forgotten, never closed, because it stays the caller's; whatever is
  // still in pending_ is dropped unwritten.
  fd_ = -1;
  pending_.clear();
}

bool Writer::open(const std::string& path, uint32_t width, uint32_t height, Pixels pixels) {
  abandon();
  memory_.clear();
  error_.clear();
  if (!path.empty()) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return fail(std::strerror(errno));
  }
  return start(width, height, pixels);
}

bool Writer::open(int fd, uint32_t width, uint32_t height, Pixels pixels) {
  abandon();
  memory_.clear();
  error_.clear();
  if (fd < 0) return fail(std::strerror(EBADF));
  fd_ = fd;
  return start(width, height, pixels);
}

bool Writer::start(uint32_t width, uint32_t height, Pixels pixels) {
  png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error_, keep_error, nullptr);
  if (!png_) return fail("no memory for the PNG writer");
  info_ = png_create_info_struct(png_);
  if (!info_) return fail("no memory for the PNG writer");
  // Every libpng call below that fails lands here, including png_write_info.
  if (setjmp(png_jmpbuf(png_))) return fail("cannot write the PNG header");
  if (file_) png_init_io(png_, file_);
  else if (fd_ >= 0) png_set_write_fn(png_, this, put, no_flush);
  else png_set_write_fn(png_, &memory_, append, no_flush);
  png_set_user_limits(png_, 0x7FFFFFFF, 0x7FFFFFFF);  // long roll pages exceed the default
  const int colour_type = pixels == Pixels::rgb8    ? PNG_COLOR_TYPE_RGB
                          : pixels == Pixels::rgba8 ? PNG_COLOR_TYPE_RGB_ALPHA
                                                    : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png_, info_, width, height, pixels == Pixels::grey1 ? 1 : 8, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png_, kCompressionLevel);
  png_write_info(png_, info_);
  return true;
}

void Writer::put(png_struct_def* png, unsigned char* data, size_t length) {
  Writer& writer = *static_cast<Writer*>(png_get_io_ptr(png));
  writer.pending_.append(reinterpret_cast<const char*>(data), length);
  // A full buffer that cannot be written raises a libpng error, which jumps back to the setjmp of
  // the row or finish that caused the output.
  if (writer.pending_.size() >= kDescriptorBuffer && !writer.drain()) png_error(png, std::strerror(errno));
}

bool Writer::drain() {
  size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    // A write broken by a signal before any byte moved is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that moved nothing is reported as an input/output error, so errno always names a
      // reason for fail.
      if (n == 0) errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  pending_.clear();
  return true;
}

bool Writer::row(const uint8_t* bytes) {
  if (!png_) return fail("the PNG is not open");
  if (setjmp(png_jmpbuf(png_))) return fail("cannot write a PNG row");
  png_write_row(png_, bytes);
  return true;
}

bool Writer::finish() {
  if (!png_) return fail("the PNG is not open");
  if (setjmp(png_jmpbuf(png_))) return fail("cannot end the PNG");
  png_write_end(png_, info_);
  // After this, png_ is null, so a later abandon or destructor does not destroy the struct a
  // second time.
  png_destroy_write_struct(&png_, &info_);
  png_ = nullptr;
  info_ = nullptr;
  if (file_) {
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) return fail(std::strerror(errno));
  }
  if (fd_ >= 0) {
    // The buffered tail is written only now, so a descriptor can fail here even though every row
    // succeeded.
    if (!drain()) return fail(std::strerror(errno));
    fd_ = -1;
  }
  return true;
}

namespace {

bool write_rows(Writer& writer, const std::string& path, uint32_t width, uint32_t height, Pixels pixels,
                const uint8_t* rows) {
  if (!writer.open(path, width, height, pixels)) return false;
  const size_t stride = row_bytes(pixels, width);
  for (uint32_t y = 0; y < height; ++y)
    if (!writer.row(rows + size_t(y) * stride)) return false;
  return writer.finish();
}

}  // namespace

bool write_file(const std::string& path, uint32_t width, uint32_t height, Pixels pixels, const uint8_t* rows,
                std::string& error) {
  Writer writer;
  if (write_rows(writer, path, width, height, pixels, rows)) return true;
  error = writer.error();
  return false;
}

std::string encode(uint32_t width, uint32_t height, Pixels pixels, const uint8_t* rows) {
  Writer writer;
  // An empty string is the only failure signal here: writer.error() is not passed on.
  if (!write_rows(writer, std::string(), width, height, pixels, rows)) return std::string();
  return writer.bytes();
}

}  // namespace pngwrite
