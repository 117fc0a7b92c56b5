#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "atil/image.h"
#include "atil/row_provider.h"
#include "testing/hoststub.h"

namespace {

using namespace Atil;

class AtilImage : public ::testing::Test {
 protected:
  void SetUp() override { hoststub::reset(); }
  void TearDown() override { hoststub::reset(); }

  static std::unique_ptr<Image> make(int w, int h, int bits_code, int bits, uint32_t fill = 0) {
    DataModel model(3, bits_code, bits);
    ImagePixel pixel(model.pixelType());
    pixel.setValue(fill);
    return std::unique_ptr<Image>(new Image(Size(w, h), &model, pixel, 5));
  }
  // Every row of the provider, each cut to `bytes`.
  static std::vector<std::vector<uint8_t>> rows_of(RowProvider* p, size_t bytes) {
    std::vector<std::vector<uint8_t>> rows;
    DataBuffer buffer;
    while (p->rowsRemaining() > 0) {
      p->getNextRow(buffer);
      EXPECT_GE(buffer.size(), size_t(p->size().width) * 4);
      rows.emplace_back(buffer.dataPtr(), buffer.dataPtr() + bytes);
    }
    delete p;
    return rows;
  }
};

TEST_F(AtilImage, PixelsWrittenThroughTheContextReadBackInEachDepth) {
  auto grey = make(5, 3, 1, 8);
  auto rgba = make(5, 3, 3, 32);
  auto bits = make(10, 3, 0, 1);
  for (Image* image : {grey.get(), rgba.get(), bits.get()}) {
    ASSERT_TRUE(image->impl()->isValid());
    EXPECT_EQ(image->impl()->pixel(4, 2), 0u);
  }
  std::unique_ptr<ImageContext> g(grey->createContext(1, 4)), c(rgba->createContext(1, 4)),
      b(bits->createContext(1, 4));
  g->put8(4, 2, 0xAB);
  c->put32(0, 1, 0x11223344u);
  b->put1(9, 0, 1);
  b->put1(0, 2, 1);
  EXPECT_EQ(grey->impl()->pixel(4, 2), 0xABu);
  EXPECT_EQ(rgba->impl()->pixel(0, 1), 0x11223344u);
  EXPECT_EQ(bits->impl()->pixel(9, 0), 1u);

  // 32-bit rows are bytes red, green, blue, alpha from the word's low end; 1-bit rows are
  // packed most significant bit first, padded to 32-bit groups, the padding clear.
  auto rgba_rows = rows_of(rgba->makeRowProvider(Offset(0, 0), Size(5, 3)), 20);
  EXPECT_EQ(rgba_rows[1][0], 0x44);
  EXPECT_EQ(rgba_rows[1][3], 0x11);
  auto bit_rows = rows_of(bits->makeRowProvider(Offset(0, 0), Size(10, 3)), 4);
  ASSERT_EQ(bit_rows.size(), 3u);
  EXPECT_EQ(bit_rows[0], (std::vector<uint8_t>{0x00, 0x40, 0, 0}));
  EXPECT_EQ(bit_rows[2], (std::vector<uint8_t>{0x80, 0x00, 0, 0}));
  EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
}

TEST_F(AtilImage, ContextRefusesWritesOutsideTheImageOrOfAnotherDepth) {
  auto image = make(4, 4, 1, 8);
  std::unique_ptr<ImageContext> c(image->createContext(1, 4));
  c->put8(-1, 0, 1);
  c->put8(4, 0, 1);
  c->put8(0, 4, 1);
  c->put32(0, 0, 1);
  c->putRow(1, 2, 4, "\x01\x02\x03\x04");  // two of four pixels fall outside
  EXPECT_EQ(hoststub::refused_pixel_writes(), 6);
  EXPECT_EQ(image->impl()->pixel(2, 1), 1u);
  EXPECT_EQ(image->impl()->pixel(3, 1), 2u);
  EXPECT_EQ(image->impl()->pixel(0, 0), 0u);
}

TEST_F(AtilImage, RowProviderReadsOutsideTheImageAsFillAndFillClearsWrites) {
  auto image = make(3, 2, 1, 8, 7);
  std::unique_ptr<ImageContext> c(image->createContext(1, 4));
  c->put8(0, 0, 9);
  auto rows = rows_of(image->makeRowProvider(Offset(-1, -1), Size(3, 3)), 3);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<uint8_t>{7, 7, 7}));
  EXPECT_EQ(rows[1], (std::vector<uint8_t>{7, 9, 7}));
  image->impl()->fill();
  EXPECT_EQ(image->impl()->pixel(0, 0), 7u);
}

TEST_F(AtilImage, LargeImageKeepsEachRowApartAcrossItsStorage) {
  // Rows of 80,000 bytes: a page-wide 32-bit raster, stored many rows to a block.
  constexpr int kWidth = 20000, kHeight = 300;
  auto image = make(kWidth, kHeight, 3, 32, 0x01020304u);
  ASSERT_TRUE(image->impl()->isValid());
  std::unique_ptr<ImageContext> c(image->createContext(1, 4));
  const int written[] = {0, 25, 26, 27, 150, kHeight - 1};
  for (int y : written) c->put32(kWidth - 1 - y, y, 0xA0000000u + uint32_t(y));
  for (int y = 0; y < kHeight; ++y) {
    const bool is_written = std::find(std::begin(written), std::end(written), y) != std::end(written);
    EXPECT_EQ(image->impl()->pixel(kWidth - 1 - y, y), is_written ? 0xA0000000u + uint32_t(y) : 0x01020304u) << y;
    EXPECT_EQ(image->impl()->pixel(y, y), 0x01020304u) << y;
  }
  // A reused buffer gets each row whole; past an 8-bit row (8 bytes, as stored) it is clear.
  std::unique_ptr<RowProvider> rows(image->makeRowProvider(Offset(0, 24), Size(kWidth, 4)));
  DataBuffer buffer;
  for (int y = 24; y < 28; ++y) {
    rows->getNextRow(buffer);
    const uint8_t* p = buffer.dataPtr() + size_t(kWidth - 1 - y) * 4;
    EXPECT_EQ(p[3], y == 24 ? 0x01 : 0xA0) << y;
  }
  auto grey = make(6, 2, 1, 8, 0x55);
  std::unique_ptr<RowProvider> grey_rows(grey->makeRowProvider(Offset(0, 0), Size(6, 2)));
  buffer.resize(24);
  std::fill(buffer.dataPtr(), buffer.dataPtr() + 24, 0xEE);
  grey_rows->getNextRow(buffer);
  EXPECT_EQ(std::vector<uint8_t>(buffer.dataPtr(), buffer.dataPtr() + 24),
            (std::vector<uint8_t>{0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0, 0, 0, 0,  // the stored row
                                  0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0}));
  grey_rows->getNextRow(buffer);
  grey_rows->getNextRow(buffer);  // none left: all clear
  EXPECT_EQ(std::count(buffer.dataPtr(), buffer.dataPtr() + buffer.size(), 0), 24);
  image->impl()->fill();
  EXPECT_EQ(image->impl()->pixel(kWidth - 1, 0), 0x01020304u);
  EXPECT_EQ(image->impl()->pixel(kWidth - 1 - 150, 150), 0x01020304u);
}

TEST_F(AtilImage, PasteCutsToTheImageAndHonoursPaletteAlpha) {
  RgbColor colours[256];
  colours[5].alpha = 0;
  RgbPaletteModel palette(256, colours);
  ImagePixel zero(PixelType::kIndex8);
  zero.setToZero();
  Image band(Size(3, 2), &palette, zero, 5);
  {
    std::unique_ptr<ImageContext> c(band.createContext(1, 4));
    const uint8_t rows[2][3] = {{1, 5, 2}, {3, 4, 5}};
    c->putRow(0, 0, 3, rows[0]);
    c->putRow(1, 0, 3, rows[1]);
  }
  auto page = make(4, 4, 1, 8, 9);
  std::unique_ptr<RowProvider> p(band.makeRowProvider(Offset(0, 0), Size(3, 2)));
  EXPECT_TRUE(page->paste(p.get(), Offset(2, -1), true));
  // Row 0 of the band falls above the page; of row 1 only columns 2 and 3 land.
  EXPECT_EQ(page->impl()->pixel(2, 0), 3u);
  EXPECT_EQ(page->impl()->pixel(3, 0), 4u);
  EXPECT_EQ(page->impl()->pixel(2, 1), 9u);

  p.reset(band.makeRowProvider(Offset(0, 0), Size(3, 2)));
  EXPECT_TRUE(page->paste(p.get(), Offset(0, 2), true));
  EXPECT_EQ(page->impl()->pixel(1, 2), 9u) << "index 5 has alpha 0 and is not pasted";
  EXPECT_EQ(page->impl()->pixel(2, 3), 9u);
  EXPECT_EQ(page->impl()->pixel(0, 3), 3u);
  p.reset(band.makeRowProvider(Offset(0, 0), Size(3, 2)));
  EXPECT_TRUE(page->paste(p.get(), Offset(0, 2), false));
  EXPECT_EQ(page->impl()->pixel(1, 2), 5u);

  auto wide = make(4, 4, 3, 32);
  p.reset(band.makeRowProvider(Offset(0, 0), Size(3, 2)));
  EXPECT_FALSE(wide->paste(p.get(), Offset(0, 0), false));
}

// A row written at once lands as the same pixels written one by one would, in each depth, at
// bit offsets within a byte and across the image's edges, with each pixel outside refused.
TEST_F(AtilImage, RowWritesLandAsPixelWritesDo) {
  const struct { int code, bits; } depths[] = {{0, 1}, {1, 8}, {3, 32}};
  const int kWidth = 21;
  std::vector<uint8_t> data(64 * 4);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 37 + 11);
  for (const auto& depth : depths)
    for (int first : {-9, -1, 0, 3, 8, 13, 20, 21})
      for (int count : {1, 7, 8, 9, 16, 30}) {
        hoststub::reset();
        auto by_row = make(kWidth, 2, depth.code, depth.bits, depth.bits == 1 ? 1 : 0x55);
        std::unique_ptr<ImageContext> c(by_row->createContext(1, 4));
        c->putRow(1, first, count, data.data());
        const long refused_by_row = hoststub::refused_pixel_writes();

        hoststub::reset();
        auto by_pixel = make(kWidth, 2, depth.code, depth.bits, depth.bits == 1 ? 1 : 0x55);
        std::unique_ptr<ImageContext> p(by_pixel->createContext(1, 4));
        for (int i = 0; i < count; ++i) {
          const int x = first + i;
          if (depth.bits == 1) p->put1(x, 1, (data[size_t(i >> 3)] >> (7 - (i & 7))) & 1);
          else if (depth.bits == 8) p->put8(x, 1, data[size_t(i)]);
          else
            p->put32(x, 1,
                     uint32_t(data[size_t(i) * 4]) | uint32_t(data[size_t(i) * 4 + 1]) << 8 |
                         uint32_t(data[size_t(i) * 4 + 2]) << 16 | uint32_t(data[size_t(i) * 4 + 3]) << 24);
        }
        EXPECT_EQ(refused_by_row, hoststub::refused_pixel_writes()) << depth.bits << " " << first << " " << count;
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(by_row->impl()->pixel(x, y), by_pixel->impl()->pixel(x, y))
                << depth.bits << " bits, from " << first << ", " << count << " pixels, at " << x << "," << y;
      }
}

// A row of one value lands as a row write of that many copies of it: in pieces written before
// (stored in place), in pieces never written (taken then), across the pieces' ends and the
// image's, with the same refused writes; in each depth, narrow rows of one piece and wide ones.
TEST_F(AtilImage, FilledRowsLandAsRowWritesOfCopies) {
  const struct {
    int code, bits, width;
    uint32_t value;
  } images[] = {{0, 1, 40003, 1}, {0, 1, 21, 0}, {1, 8, 4501, 0xC3}, {1, 8, 21, 0x1C3}, {3, 32, 1100, 0xA1B2C3D4u}};
  for (const auto& im : images) {
    const int piece = im.width < 100 ? im.width : im.bits == 1 ? 8192 : im.bits == 8 ? 1024 : 256;
    const int w = im.width;
    const int spans[][2] = {{piece - 3, 7}, {-5, 9},        {w - 4, 9}, {2 * piece - 1, piece + 2},
                            {0, w},         {piece + 1, 3}, {w - 1, 1}, {3 * piece % w, 1}};
    std::vector<uint8_t> copies(size_t(w + 10) * 4);
    for (size_t i = 0; i < copies.size(); ++i)
      copies[i] = im.bits == 1   ? (im.value ? 0xFF : 0)
                  : im.bits == 8 ? uint8_t(im.value)
                                 : uint8_t(im.value >> (8 * (i % 4)));
    for (const auto& span : spans) {
      hoststub::reset();
      auto filled = make(w, 3, im.code, im.bits, 0);
      auto written = make(w, 3, im.code, im.bits, 0);
      std::unique_ptr<ImageContext> f(filled->createContext(1, 4)), r(written->createContext(1, 4));
      // Row 1 has the pieces of its first columns and of the span's middle written before.
      for (ImageContext* c : {f.get(), r.get()}) {
        c->putRow(1, 0, 2, "\x05\x05\x05\x05\x05\x05\x05\x05");
        c->putRow(1, std::clamp(span[0] + span[1] / 2, 0, w - 1), 1, "\x07\x07\x07\x07");
      }
      const long before = hoststub::refused_pixel_writes();
      f->fillRow(1, span[0], span[1], im.value);
      const long refused_by_fill = hoststub::refused_pixel_writes() - before;
      r->putRow(1, span[0], span[1], copies.data());
      EXPECT_EQ(hoststub::refused_pixel_writes() - before - refused_by_fill, refused_by_fill)
          << im.bits << " bits, from " << span[0] << ", " << span[1] << " pixels";
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(filled->impl()->pixel(x, y), written->impl()->pixel(x, y))
              << im.bits << " bits, width " << w << ", from " << span[0] << ", " << span[1] << " pixels, at " << x
              << "," << y;
    }
  }
}

// Rows wider than a few KiB are stored in pieces taken as they are written. Row writes across
// the pieces' ends, single pixels, pastes and whole rows read back must hold exactly what a plain
// array of the pixels, written the same way, holds: at the last column and row, in the short
// last piece of a row, beside untouched pieces (which read as the fill pixel), and after a fill.
TEST_F(AtilImage, WideRowsKeepEveryPixelAcrossTheirPieces) {
  const struct {
    int code, bits, width;
    uint32_t fill;
  } images[] = {{0, 1, 40000, 0},   {0, 1, 40003, 1}, {1, 8, 4500, 0},
                {1, 8, 4501, 0x55}, {3, 32, 1100, 0}, {3, 32, 1100, 0x01020304u}};
  constexpr int kHeight = 3;
  std::vector<uint8_t> data(64 * 1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 37 + 11);
  auto value_at = [&](int bits, int i) -> uint32_t {
    if (bits == 1) return (data[size_t(i >> 3)] >> (7 - (i & 7))) & 1u;
    if (bits == 8) return data[size_t(i)];
    const uint8_t* p = data.data() + size_t(i) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  };
  for (const auto& im : images) {
    auto image = make(im.width, kHeight, im.code, im.bits, im.fill);
    std::unique_ptr<ImageContext> c(image->createContext(1, 4));
    const uint32_t fill = im.bits == 1 ? (im.fill & 1u) : im.bits == 8 ? (im.fill & 0xFFu) : im.fill;
    std::vector<uint32_t> model(size_t(im.width) * kHeight, fill);
    auto row_write = [&](int y, int first, int count) {
      c->putRow(y, first, count, data.data());
      for (int i = 0; i < count; ++i)
        if (first + i >= 0 && first + i < im.width)
          model[size_t(y) * size_t(im.width) + size_t(first + i)] = value_at(im.bits, i);
    };
    // The pieces' ends: 8192, 1024 or 256 pixels, and the image's own.
    const int piece = im.bits == 1 ? 8192 : im.bits == 8 ? 1024 : 256;
    const int w = im.width;
    row_write(0, piece - 3, 7);
    row_write(0, 2 * piece - 1, 2);
    row_write(1, -5, piece + 10);
    row_write(2, w - 4, 9);
    row_write(2, w - 1, 1);
    row_write(1, 3 * piece + 1, piece);
    const int singles[][2] = {{0, 0}, {w - 1, 0}, {piece, 2}, {piece - 1, 2}, {w - 1, kHeight - 1}};
    for (const auto& at : singles) {
      const uint32_t v = im.bits == 1 ? 1u - fill : im.bits == 8 ? 0xC3u : 0xA1B2C3D4u;
      if (im.bits == 1) c->put1(at[0], at[1], int(v));
      else if (im.bits == 8) c->put8(at[0], at[1], uint8_t(v));
      else c->put32(at[0], at[1], v);
      model[size_t(at[1]) * size_t(w) + size_t(at[0])] = v;
    }
    // A paste of the image's own first row onto its last, moved across a piece's end.
    std::unique_ptr<RowProvider> rows(image->makeRowProvider(Offset(0, 0), Size(piece + 6, 1)));
    ASSERT_TRUE(image->paste(rows.get(), Offset(piece - 5, kHeight - 1), false));
    for (int i = 0; i < piece + 6 && piece - 5 + i < w; ++i)
      model[size_t(kHeight - 1) * size_t(w) + size_t(piece - 5 + i)] = model[size_t(i)];

    std::unique_ptr<RowProvider> all(image->makeRowProvider(Offset(0, 0), Size(w, kHeight)));
    DataBuffer buffer;
    for (int y = 0; y < kHeight; ++y) {
      all->getNextRow(buffer);
      for (int x = 0; x < w; ++x) {
        const uint32_t expected = model[size_t(y) * size_t(w) + size_t(x)];
        ASSERT_EQ(image->impl()->pixel(x, y), expected) << im.bits << " bits, width " << w << ", at " << x << "," << y;
        uint32_t read;
        const uint8_t* p = buffer.dataPtr();
        if (im.bits == 1) read = (p[x >> 3] >> (7 - (x & 7))) & 1u;
        else if (im.bits == 8) read = p[x];
        else
          read = uint32_t(p[x * 4]) | uint32_t(p[x * 4 + 1]) << 8 | uint32_t(p[x * 4 + 2]) << 16 |
                 uint32_t(p[x * 4 + 3]) << 24;
        ASSERT_EQ(read, expected) << im.bits << " bits, width " << w << ", row read at " << x << "," << y;
      }
    }
    image->impl()->fill();
    for (int y = 0; y < kHeight; ++y)
      for (int x : {0, piece - 1, piece, w - 1}) EXPECT_EQ(image->impl()->pixel(x, y), fill) << x << "," << y;
  }
  // Per image: 5 pixels left of column 0 and 5 right of the last column.
  EXPECT_EQ(hoststub::refused_pixel_writes(), long(std::size(images)) * (5 + 5));
}

// Whole rows pasted from another image land as its pixels read one by one: rows written whole,
// in one piece only, not at all and in part, of narrow and of wide images, the pieces never
// written reading as the source's fill pixel, moved across the page's edges.
TEST_F(AtilImage, WholeRowsPasteAsTheirPixels) {
  const struct {
    int code, bits, piece;
    uint32_t source_fill, page_fill;
  } depths[] = {{1, 8, 1024, 0x5A, 0x21}, {3, 32, 256, 0xA1B2C3D4u, 0x01020304u}};
  for (const auto& depth : depths)
    for (int w : {6, 5 * depth.piece + 5}) {  // rows of one piece and of six
      SCOPED_TRACE(testing::Message() << depth.bits << " bits, width " << w);
      auto source = make(w, 4, depth.code, depth.bits, depth.source_fill);
      {
        std::unique_ptr<ImageContext> c(source->createContext(1, 4));
        std::vector<uint8_t> data(size_t(w) * 4);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 29 + 3);
        c->putRow(0, 0, w, data.data());
        const int middle = std::min(depth.piece, w - 2);
        c->putRow(1, middle, std::min(w - middle, 3), data.data() + 8);
        c->putRow(3, w - 2, 2, data.data() + 4);
      }
      const struct { int x, y; } places[] = {{0, 0}, {-depth.piece - 3, -1}, {7, 3}, {-w, 0}};
      for (const auto& at : places) {
        SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y);
        hoststub::reset();
        auto page = make(w + 10, 6, depth.code, depth.bits, depth.page_fill);
        std::unique_ptr<RowProvider> rows(source->makeRowProvider(Offset(0, 0), Size(w, 4)));
        ASSERT_TRUE(page->paste(rows.get(), Offset(at.x, at.y), false));
        EXPECT_EQ(rows->rowsRemaining(), 0);
        for (int y = 0; y < 6; ++y)
          for (int x = 0; x < w + 10; ++x) {
            const int sx = x - at.x, sy = y - at.y;
            const bool from_source = sx >= 0 && sx < w && sy >= 0 && sy < 4;
            ASSERT_EQ(page->impl()->pixel(x, y), from_source ? source->impl()->pixel(sx, sy) : depth.page_fill)
                << x << "," << y;
          }
        EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
      }
    }
}

TEST_F(AtilImage, UnusableSizesAndModelsAndInjectedFailures) {
  for (Size s : {Size(0, 5), Size(5, -1), Size(kMaxImageSide + 1, 1)})
    EXPECT_FALSE(make(s.width, s.height, 1, 8)->impl()->isValid());
  EXPECT_FALSE(make(4, 4, 1, 32)->impl()->isValid()) << "bits code and bit count disagree";
  auto huge = make(kMaxImageSide, kMaxImageSide, 3, 32);  // rows are only stored when written
  EXPECT_TRUE(huge->impl()->isValid());

  hoststub::fail_image_allocation(2);
  EXPECT_NE(make(2, 2, 1, 8), nullptr);
  EXPECT_EQ(make(2, 2, 1, 8), nullptr);
  EXPECT_NE(make(2, 2, 1, 8), nullptr);
  hoststub::set_images_invalid(true);
  EXPECT_FALSE(make(2, 2, 1, 8)->impl()->isValid());
  hoststub::reset();
  hoststub::fail_image_context(true);
  EXPECT_EQ(make(2, 2, 1, 8)->createContext(1, 4), nullptr);
}

}  // namespace
