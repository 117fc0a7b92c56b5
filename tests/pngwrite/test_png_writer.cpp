// The PNG writer: every pixel layout comes back exactly through a PNG reader, in a file, in
// memory, through a descriptor and row by row alike, and what cannot be written is refused with
// its reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pngwrite/png_writer.h"
#include "test_env.h"

namespace {

using pngwrite::Pixels;

struct Decoded {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // in `format`, top row first
};

// Decodes with libpng's reader into `format` (8 bits a channel).
Decoded decode(const std::string& png, uint32_t format) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Decoded out;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    ADD_FAILURE() << image.message;
    return out;
  }
  image.format = format;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << image.message;
    return Decoded{};
  }
  out.width = image.width;
  out.height = image.height;
  return out;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(PngWriter, EveryPixelLayoutComesBackExactly) {
  const struct {
    Pixels pixels;
    uint32_t width, height;
    uint32_t format;    // what the reader decodes it to
    int depth, colour;  // of the header
  } cases[] = {
      {Pixels::grey1, 13, 5, PNG_FORMAT_GRAY, 1, PNG_COLOR_TYPE_GRAY},  // a row ends inside a byte
      {Pixels::grey8, 7, 3, PNG_FORMAT_GRAY, 8, PNG_COLOR_TYPE_GRAY},
      {Pixels::rgb8, 9, 4, PNG_FORMAT_RGB, 8, PNG_COLOR_TYPE_RGB},
      {Pixels::rgba8, 3, 2, PNG_FORMAT_RGBA, 8, PNG_COLOR_TYPE_RGB_ALPHA},
      {Pixels::rgba8, 200, 100, PNG_FORMAT_RGBA, 8, PNG_COLOR_TYPE_RGB_ALPHA},  // many compressed chunks
  };
  testenv::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " depth " + std::to_string(c.depth));
    const size_t stride = pngwrite::row_bytes(c.pixels, c.width);
    std::vector<uint8_t> rows(stride * c.height);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t((i * 2654435761u) >> 13);

    const std::string png = pngwrite::encode(c.width, c.height, c.pixels, rows.data());
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(png[24], char(c.depth));
    EXPECT_EQ(png[25], char(c.colour));

    const Decoded back = decode(png, c.format);
    ASSERT_EQ(back.width, c.width);
    ASSERT_EQ(back.height, c.height);
    for (uint32_t y = 0; y < c.height; ++y) {
      for (uint32_t x = 0; x < c.width; ++x) {
        if (c.pixels == Pixels::grey1) {
          const bool white = (rows[y * stride + x / 8] >> (7 - x % 8)) & 1;
          ASSERT_EQ(back.pixels[y * c.width + x], white ? 255 : 0) << x << "," << y;
        } else {
          const size_t n = stride / c.width;
          for (size_t k = 0; k < n; ++k)
            ASSERT_EQ(back.pixels[(y * c.width + x) * n + k], rows[y * stride + x * n + k]) << x << "," << y;
        }
      }
    }

    // The same bytes in a file, and row by row.
    const std::string path = (dir.path() / "picture.png").string();
    std::string error;
    ASSERT_TRUE(pngwrite::write_file(path, c.width, c.height, c.pixels, rows.data(), error)) << error;
    EXPECT_EQ(read_file(path), png);
    pngwrite::Writer writer;
    ASSERT_TRUE(writer.open("", c.width, c.height, c.pixels)) << writer.error();
    for (uint32_t y = 0; y < c.height; ++y) ASSERT_TRUE(writer.row(rows.data() + y * stride)) << writer.error();
    ASSERT_TRUE(writer.finish()) << writer.error();
    EXPECT_EQ(writer.bytes(), png);
  }
}

TEST(PngWriter, RefusesWhatCannotBeWrittenWithTheReason) {
  const std::vector<uint8_t> rows(16, 0x80);
  testenv::TempDir dir;
  std::string error;
  EXPECT_FALSE(pngwrite::write_file((dir.path() / "no" / "such" / "folder.png").string(), 2, 2, Pixels::rgba8,
                                    rows.data(), error));
  EXPECT_EQ(error, "No such file or directory");

  // A picture without pixels is no PNG; the writer keeps libpng's reason, and the first one.
  EXPECT_TRUE(pngwrite::encode(0, 1, Pixels::grey8, rows.data()).empty());
  pngwrite::Writer writer;
  EXPECT_FALSE(writer.open("", 1, 0, Pixels::grey8));
  const std::string reason = writer.error();
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(writer.row(rows.data()));
  EXPECT_FALSE(writer.finish());
  EXPECT_EQ(writer.error(), reason);

  pngwrite::Writer unopened;
  EXPECT_FALSE(unopened.row(rows.data()));
  EXPECT_EQ(unopened.error(), "the PNG is not open");
}

// Rows of noise, so that the compressed picture is about as large as its pixels.
std::vector<uint8_t> noise(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = 12345;
  for (uint8_t& b : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = uint8_t(x);
  }
  return bytes;
}

// Written to a descriptor: the bytes of the picture in memory, a small one and one of many
// buffers; the descriptor stays open and its file offset ends after the picture. A descriptor
// that cannot take the bytes fails the picture with the system's error, at the end for a small
// picture and within its rows for a large one.
TEST(PngWriter, DescriptorGetsThePictureAndTheSystemsError) {
  testenv::TempDir dir;
  const struct { uint32_t width, height; } sizes[] = {{5, 3}, {512, 256}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const size_t stride = pngwrite::row_bytes(Pixels::rgb8, size.width);
    const std::vector<uint8_t> rows = noise(stride * size.height);
    const std::string png = pngwrite::encode(size.width, size.height, Pixels::rgb8, rows.data());

    const std::string path = (dir.path() / "descriptor.png").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "head", 4), 4);  // written from where the descriptor stands
    pngwrite::Writer writer;
    ASSERT_TRUE(writer.open(fd, size.width, size.height, Pixels::rgb8)) << writer.error();
    for (uint32_t y = 0; y < size.height; ++y) ASSERT_TRUE(writer.row(rows.data() + y * stride)) << writer.error();
    ASSERT_TRUE(writer.finish()) << writer.error();
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), off_t(4 + png.size()));
    EXPECT_EQ(::close(fd), 0) << "the descriptor stays open";
    EXPECT_EQ(read_file(path), "head" + png);

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    pngwrite::Writer failing;
    bool ok = failing.open(full, size.width, size.height, Pixels::rgb8);
    uint32_t rows_taken = 0;
    for (uint32_t y = 0; ok && y < size.height; ++y, ++rows_taken) ok = failing.row(rows.data() + y * stride);
    if (ok) ok = failing.finish();
    EXPECT_FALSE(ok);
    EXPECT_EQ(failing.error(), std::strerror(ENOSPC));
    if (size.width > 100) {
      EXPECT_LT(rows_taken, size.height) << "a large picture fails within its rows";
    }
    EXPECT_EQ(::close(full), 0);
  }
}

}  // namespace
