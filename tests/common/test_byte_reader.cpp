/*
 * Checks a bounds-checked reader of little- and big-endian values, the overflow-proof range test,
 * a writer whose output the reader reads back, and a UTF-8 decoder and encoder. A reader walks a
 * fixed buffer from position 0, and each read moves the position on. A read that does not fit
 * fails the reader for good: that read and every later read yield 0, and the position stays put.
 * The writer case builds bytes, overwrites four of them in place, and reads the result back
 * through a reader.
 */
#include "common/byte_reader.h"
#include "common/byte_writer.h"

#include <gtest/gtest.h>

using orlw::ByteReader;

TEST(ByteReader, ReadsBothByteOrders) {
  const uint8_t b[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  ByteReader r(b, sizeof b);
  // 0x01 then 0x02 read little-endian give 0x0201; the next pair read big-endian gives 0x0304.
  EXPECT_EQ(r.u16le(), 0x0201);
  EXPECT_EQ(r.u16be(), 0x0304);
  EXPECT_EQ(r.u32le(), 0x08070605u);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, ShortReadFailsStickyAndYieldsZero) {
  const uint8_t b[] = {0xFF, 0xFF, 0xFF};
  ByteReader r(b, sizeof b);
  EXPECT_EQ(r.u32be(), 0u);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.u8(), 0);  // stays failed although a byte remains
  // The failed four-byte read took nothing, so the position is still 0.
  EXPECT_EQ(r.pos(), 0u);
}

TEST(ByteReader, SeekSkipAndSubRespectBounds) {
  uint8_t b[16] = {};
  b[12] = 0x2A;
  ByteReader r(b, sizeof b);
  EXPECT_TRUE(r.seek(16));
  EXPECT_FALSE(ByteReader(b, sizeof b).seek(17));
  ByteReader s(b, sizeof b);
  EXPECT_TRUE(s.skip(8));
  ByteReader inner = s.sub(8);
  EXPECT_TRUE(inner.ok());
  EXPECT_EQ(inner.size(), 8u);
  inner.skip(4);
  EXPECT_EQ(inner.u8(), 0x2A);
  EXPECT_FALSE(s.sub(1).ok());
  // A skip this large must be refused, not wrapped around to a small position.
  EXPECT_FALSE(ByteReader(b, sizeof b).skip(UINT64_MAX));
}

TEST(RangeFits, RejectsOverflowingRanges) {
  EXPECT_TRUE(orlw::range_fits(0, 10, 10));
  EXPECT_TRUE(orlw::range_fits(10, 0, 10));
  EXPECT_FALSE(orlw::range_fits(11, 0, 10));
  EXPECT_FALSE(orlw::range_fits(4, 7, 10));
  // Offset plus length overflows 64 bits here, so the wrapped sum must not pass as small.
  EXPECT_FALSE(orlw::range_fits(UINT64_MAX, 2, 10));
  EXPECT_FALSE(orlw::range_fits(2, UINT64_MAX, 10));
}

TEST(ByteWriter, RoundTripsThroughTheReader) {
  orlw::ByteWriter w;
  w.u32be(0xDEADBEEF);
  w.u16le(0x1234);
  // Only the first four characters are written, which is why "ABCD" is read back below.
  w.fixed_text("ABCDEFG", 4);
  // This overwrites the big-endian word written first, so the first read sees 0x01020304 rather
  // than 0xDEADBEEF.
  w.patch_u32le(0, 0x01020304);
  ByteReader r(w.bytes().data(), w.size());
  EXPECT_EQ(r.u32le(), 0x01020304u);
  EXPECT_EQ(r.u16le(), 0x1234);
  char t[4];
  r.bytes(t, 4);
  EXPECT_EQ(std::string(t, 4), "ABCD");
  EXPECT_TRUE(r.ok());
}

#include "common/utf8.h"

TEST(Utf8, DecodesAndRefusesWhatIsNotUtf8) {
  const struct {
    std::string bytes;
    bool ok;
    uint32_t c;
  } cases[] = {
      {"A", true, 0x41},
      {"\xC3\xB3", true, 0xF3},        // ó
      {"\xE3\x83\x8E", true, 0x30CE},  // ノ
      {"\xF0\x9F\x96\xA8", true, 0x1F5A8},
      {"\xC0\xAF", false, 0},          // overlong '/'
      {"\xED\xA0\x80", false, 0},      // surrogate
      {"\xF4\x90\x80\x80", false, 0},  // beyond U+10FFFF
      {"\xE3\x83", false, 0},          // cut short
      {"\x80", false, 0},              // continuation byte first
  };
  for (const auto& c : cases) {
    size_t i = 0;
    uint32_t code = 0;
    EXPECT_EQ(orlw::utf8::next(c.bytes, i, code), c.ok) << c.bytes;
    if (c.ok) {
      EXPECT_EQ(code, c.c);
      EXPECT_EQ(i, c.bytes.size());
      std::string back;
      orlw::utf8::append(back, code);
      EXPECT_EQ(back, c.bytes);
    } else {
      // A refused sequence leaves the index where it was.
      EXPECT_EQ(i, 0u);
    }
  }
  std::string replaced;
  // A surrogate cannot be encoded, so append writes U+FFFD in its place.
  orlw::utf8::append(replaced, 0xD800);
  EXPECT_EQ(replaced, "\xEF\xBF\xBD");
}
