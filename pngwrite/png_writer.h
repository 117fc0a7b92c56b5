// The one PNG writer of the build, on libpng: the pictures of windows, jobinspect's previews,
// plothost's pictures and the sample photograph. Rows go in one at a time, top row first, into
// a file, an open descriptor or memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct png_struct_def;
struct png_info_def;

namespace pngwrite {

// How the bytes of a row hold its pixels.
enum class Pixels {
  grey1,  // a bit a pixel, the first pixel in the top bit; 0 is black
  grey8,  // a byte a pixel
  rgb8,   // red, green, blue
  rgba8,  // red, green, blue, alpha
};

// Bytes of a row of `width` pixels.
size_t row_bytes(Pixels pixels, uint32_t width);

// One PNG being written. Each call answers false once libpng or the file failed, with the
// reason in error(); the picture is then unusable.
class Writer {
 public:
  Writer() = default;
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Starts a picture of width x height pixels in the file at `path`, or in memory (bytes())
  // when `path` is empty.
  bool open(const std::string& path, uint32_t width, uint32_t height, Pixels pixels);
  // Starts a picture written to the open descriptor `fd`, which stays the caller's: finish()
  // writes out what is buffered and leaves it open. A write that fails gives the system's
  // error.
  bool open(int fd, uint32_t width, uint32_t height, Pixels pixels);
  // The next row: row_bytes(pixels, width) bytes.
  bool row(const uint8_t* bytes);
  // Ends the picture after its last row and closes the file (not a descriptor given to open).
  bool finish();

  const std::string& bytes() const { return memory_; }
  const std::string& error() const { return error_; }

 private:
  bool start(uint32_t width, uint32_t height, Pixels pixels);
  bool fail(const std::string& why);
  void abandon();
  // The descriptor's buffer: written out when full and at the end.
  static void put(png_struct_def* png, unsigned char* data, size_t length);
  bool drain();

  std::FILE* file_ = nullptr;
  int fd_ = -1;
  std::string pending_;
  png_struct_def* png_ = nullptr;
  png_info_def* info_ = nullptr;
  std::string memory_;
  std::string error_;
};

// A whole picture: `rows` holds `height` rows of row_bytes(pixels, width) bytes each.
bool write_file(const std::string& path, uint32_t width, uint32_t height, Pixels pixels, const uint8_t* rows,
                std::string& error);
// The PNG file's bytes of a whole picture; empty when it cannot be written (no pixels).
std::string encode(uint32_t width, uint32_t height, Pixels pixels, const uint8_t* rows);

}  // namespace pngwrite
