// Result codes, the two-call output convention and the cutting of data packets.
#include "hex_bytes.h"
#include "mrta_test_util.h"
#include "testing/hoststub.h"

using namespace orlw::test;

namespace {

// Calls Close first so the test does not depend on what earlier tests left open. While closed,
// each entry answers MRTALIB_NOT_OPEN, and the size is still 0 afterwards. After a successful
// Open, the size query answers MRTALIB_BUFFER_TOO_SMALL; after Close the library refuses again.
TEST(EntriesClosed, ClosedLibraryAnswers101) {
  MRTALib_Close();
  MRTALib_Attr rec{};
  unsigned size = 0;
  EXPECT_EQ(MRTALib_CreateHeader(&rec, nullptr, &size), MRTALIB_NOT_OPEN);
  EXPECT_EQ(MRTALib_CreateTrailer(&rec, nullptr, &size), MRTALIB_NOT_OPEN);
  EXPECT_EQ(MRTALib_GetData(nullptr, nullptr, nullptr, &size, false), MRTALIB_NOT_OPEN);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(MRTALib_Open(nullptr), MRTALIB_BAD_POINTER);
  ASSERT_EQ(MRTALib_Open(&rec), MRTALIB_OK);
  EXPECT_EQ(MRTALib_CreateHeader(&rec, nullptr, &size), MRTALIB_BUFFER_TOO_SMALL);
  MRTALib_Close();
  EXPECT_EQ(MRTALib_CreateHeader(&rec, nullptr, &size), MRTALIB_NOT_OPEN);
}

TEST(EntriesClosed, OpenFillsEveryDefaultAndMayBeRepeated) {
  MRTALib_Attr rec;
  // Filling every byte with 0x5A means each value checked below must have been written by Open,
  // not left from zero-initialisation.
  std::memset(&rec, 0x5A, sizeof rec);
  ASSERT_EQ(MRTALib_Open(&rec), MRTALIB_OK);
  // attr_2042 is changed between the two Opens, and the loop below expects -1, so a repeated Open
  // puts the defaults back over what the caller set.
  rec.attr_2042 = 3;
  ASSERT_EQ(MRTALib_Open(&rec), MRTALIB_OK);
  EXPECT_EQ(rec.subattr_4011, 0xFFFFFFFFu);
  EXPECT_EQ(rec.text_selector, 3);
  EXPECT_EQ(rec.device_text_selector, 3);
  EXPECT_EQ(rec.job_0130_count, 0);
  EXPECT_EQ(rec.attr_2214, 0xFFFE);
  EXPECT_EQ(rec.attr_2007, 0);
  EXPECT_EQ(rec.attr_275, 1);
  EXPECT_EQ(rec.attr_2006, 0u);
  EXPECT_EQ(rec.date_mode, 1);
  EXPECT_EQ(rec.day, 2);
  EXPECT_EQ(rec.month, 1);
  EXPECT_EQ(rec.year, 1970);
  // Each of these fields defaults to -1. Other tests treat -1 as absent: a job_0130_kind of -1
  // skips the entry, and a date_mode of -1 sends no date.
  for (int16_t f :
       {rec.job_00f0,     rec.job_0130_kind, rec.ident_flag, rec.job_000d,  rec.attr_2158,    rec.attr_2029,
        rec.attr_2042,    rec.attr_2343,     rec.attr_2217,  rec.attr_2355, rec.trailer_mode, rec.item_1,
        rec.item_2,       rec.item_3,        rec.item_7,     rec.item_9,    rec.item_4,       rec.subattr_400b,
        rec.subattr_4014, rec.attr_2015,     rec.attr_2303})
    EXPECT_EQ(f, -1);
  for (unsigned char c : rec.owner_name) EXPECT_EQ(c, 0);
  for (unsigned char c : rec.ident_block) EXPECT_EQ(c, 0);
  MRTALib_Close();
}

// Each test starts from a record already opened under the fixed leap-day clock.
class Entries : public OpenRecord {};

// A null buffer is a size query only when the size is 0. Here the size is 10, so the calls are
// refused as MRTALIB_BAD_POINTER, and 10 is still there afterwards.
TEST_F(Entries, NullPointersAnswer104AndLeaveTheSize) {
  unsigned size = 10;
  EXPECT_EQ(MRTALib_CreateHeader(nullptr, nullptr, &size), MRTALIB_BAD_POINTER);
  EXPECT_EQ(MRTALib_CreateHeader(&rec, nullptr, nullptr), MRTALIB_BAD_POINTER);
  EXPECT_EQ(MRTALib_CreateHeader(&rec, nullptr, &size), MRTALIB_BAD_POINTER);
  EXPECT_EQ(MRTALib_CreateTrailer(&rec, nullptr, &size), MRTALIB_BAD_POINTER);
  EXPECT_EQ(size, 10u);
}

// A capacity one byte short of the full size is refused, the needed size is written back, and
// every whole packet before the last is already in the buffer. For the 87-byte trailer, bytes 0 to
// 65 match and byte 66 keeps its 0xEE fill.
TEST_F(Entries, ShortBufferKeepsTheWholePacketsThatFitted) {
  for (CreateFn fn : {MRTALib_CreateHeader, MRTALib_CreateTrailer}) {
    // Mode 2 gives the trailer its four-packet form, which ends with the 21-byte op-19 packet.
    rec.trailer_mode = 2;
    const auto full = create(fn, rec);
    // The last packet of either sequence: op 24 attribute 2214 (25 bytes) or op 19 (21 bytes).
    const size_t last = fn == MRTALib_CreateHeader ? 25 : 21;
    std::vector<uint8_t> buf(full.size(), 0xEE);
    unsigned size = unsigned(full.size() - 1);
    EXPECT_EQ(fn(&rec, buf.data(), &size), MRTALIB_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, full.size());
    EXPECT_TRUE(std::equal(full.begin(), full.end() - last, buf.begin()));
    EXPECT_EQ(buf[full.size() - last], 0xEE) << "nothing of the packet that did not fit";
  }
}

TEST_F(Entries, TextLimitsUseTheTextsOwnSelector) {
  struct Case {
    int16_t selector;
    size_t bytes;  // text length; UTF-16 texts are 'A' code units
    int expected;
  };
  // Selector 3 measures to the first zero byte and allows 32 bytes. Selector 1000 writes
  // big-endian 0x0041 units and also allows 32 bytes, which is 16 units, so 34 bytes is over the
  // limit.
  const Case cases[] = {
      {3, 32, MRTALIB_OK},
      {3, 33, MRTALIB_OWNER_NAME_TOO_LONG},
      {3, 40, MRTALIB_OWNER_NAME_TOO_LONG},  // no terminator inside the field
      {1000, 32, MRTALIB_OK},
      {1000, 34, MRTALIB_OWNER_NAME_TOO_LONG},
      {1000, 40, MRTALIB_OWNER_NAME_TOO_LONG},
  };
  for (const Case& c : cases) {
    // Reopening clears owner_name, so a longer text from the previous case cannot run on past this
    // case's bytes.
    MRTALib_Open(&rec);
    rec.text_selector = c.selector;
    for (size_t i = 0; i < c.bytes; ++i) rec.owner_name[i] = c.selector == 1000 ? (i % 2 ? 'A' : 0) : 'A';
    unsigned size = 0;
    const int rc = MRTALib_CreateHeader(&rec, nullptr, &size);
    EXPECT_EQ(rc, c.expected == MRTALIB_OK ? MRTALIB_BUFFER_TOO_SMALL : c.expected)
        << "selector " << c.selector << ", " << c.bytes << " bytes";
  }
  // Each text field answers its own code, in the order of the record check.
  MRTALib_Open(&rec);
  // All three texts are one byte over the limit. They are reported in check order: job_0004_text,
  // then owner_name, then attr_2140_text as the device text. Cutting one at a time uncovers the
  // next.
  std::memset(rec.attr_2140_text, 'B', 33);
  std::memset(rec.owner_name, 'B', 33);
  std::memset(rec.job_0004_text, 'B', 33);
  unsigned size = 0;
  EXPECT_EQ(MRTALib_CreateHeader(&rec, nullptr, &size), MRTALIB_JOB_TEXT_TOO_LONG);
  // A zero at index 32 ends the text at exactly 32 bytes, the most selector 3 allows.
  rec.job_0004_text[32] = 0;
  EXPECT_EQ(MRTALib_CreateHeader(&rec, nullptr, &size), MRTALIB_OWNER_NAME_TOO_LONG);
  rec.owner_name[32] = 0;
  EXPECT_EQ(MRTALib_CreateHeader(&rec, nullptr, &size), MRTALIB_DEVICE_TEXT_TOO_LONG);
  rec.device_text_selector = 1000;  // 'BB' units, 40 bytes with no zero unit
  EXPECT_EQ(MRTALib_CreateHeader(&rec, nullptr, &size), MRTALIB_DEVICE_TEXT_TOO_LONG);
  // Every call above was refused before any size was stored, so the 0 passed in is still there.
  EXPECT_EQ(size, 0u);
}

TEST_F(Entries, TrailerModeIsCheckedByBothCreateCalls) {
  // 0, 3 and -2 are refused by both calls, while -1, 1 and 2 pass (see TrailerModes).
  for (int16_t mode : {0, 3, -2}) {
    rec.trailer_mode = mode;
    unsigned size = 0;
    EXPECT_EQ(MRTALib_CreateHeader(&rec, nullptr, &size), MRTALIB_BAD_TRAILER_MODE);
    EXPECT_EQ(MRTALib_CreateTrailer(&rec, nullptr, &size), MRTALIB_BAD_TRAILER_MODE);
  }
}

TEST_F(Entries, MoreThanOneTripleIsRefused) {
  // A job_0130_count above 1 with the entry present is refused with MRTALIB_BAD_POINTER.
  rec.job_0130_kind = 2;
  rec.job_0130_count = 2;
  unsigned size = 0;
  EXPECT_EQ(MRTALib_CreateHeader(&rec, nullptr, &size), MRTALIB_BAD_POINTER);
  rec.job_0130_kind = -1;  // the count is not looked at when the entry is absent
  EXPECT_EQ(MRTALib_CreateHeader(&rec, nullptr, &size), MRTALIB_BUFFER_TOO_SMALL);
}

TEST_F(Entries, DataSizeQueryAndShortBuffers) {
  unsigned size = 0;
  EXPECT_EQ(MRTALib_GetData(nullptr, nullptr, nullptr, &size, false), MRTALIB_BUFFER_TOO_SMALL);
  // 65555 is the largest packet: 20 head bytes, one flag byte and 65534 data bytes.
  EXPECT_EQ(size, 65555u);
  EXPECT_EQ(MRTALib_GetData(nullptr, nullptr, nullptr, nullptr, false), MRTALIB_BAD_POINTER);

  const unsigned char bytes[] = {1, 2, 3};
  const unsigned char* cursor = bytes;
  unsigned left = 3;
  std::vector<uint8_t> buf(64);
  // Capacity 21 holds the head and flag but no data byte, so the call is refused and nothing is
  // consumed: the cursor and left are unchanged.
  size = 21;
  EXPECT_EQ(MRTALib_GetData(&cursor, &left, buf.data(), &size, true), MRTALIB_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 65555u);
  EXPECT_EQ(cursor, bytes);
  EXPECT_EQ(left, 3u);

  size = 22;
  // A nonzero capacity with a null buffer, or a null *cursor, is refused.
  EXPECT_EQ(MRTALib_GetData(&cursor, &left, nullptr, &size, true), MRTALIB_BAD_POINTER);
  const unsigned char* none = nullptr;
  EXPECT_EQ(MRTALib_GetData(&none, &left, buf.data(), &size, true), MRTALIB_BAD_POINTER);

  // A capacity of 22 makes packets of one data byte; only the very last is flagged 00.
  std::vector<uint8_t> flags;
  int rc;
  // Each call with capacity 22 carries one data byte at index 21, with the flag at index 3. Three
  // bytes give three packets flagged 02, 02 and 00, and the return is MRTALIB_MORE_DATA until the
  // last one.
  do {
    size = 22;
    rc = MRTALib_GetData(&cursor, &left, buf.data(), &size, true);
    ASSERT_EQ(size, 22u);
    EXPECT_EQ(buf[21], bytes[flags.size()]);
    flags.push_back(buf[3]);
  } while (rc == MRTALIB_MORE_DATA);
  EXPECT_EQ(rc, MRTALIB_OK);
  EXPECT_EQ(flags, (std::vector<uint8_t>{2, 2, 0}));
}

TEST_F(Entries, WholePacketAndTheLastFlag) {
  std::vector<uint8_t> stream(65534 + 10);
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = uint8_t(i * 7);
  std::vector<uint8_t> buf(70000);

  struct Case {
    unsigned bytes;
    bool last;
    std::vector<uint8_t> flags;
  };
  // A 65534-byte stream fits one packet. At 65544 bytes it splits into 65534 + 10, and only the
  // final packet of a last piece carries 00.
  const Case cases[] = {
      {65534, true, {0x00}},
      {65534, false, {0x02}},
      {65544, true, {0x02, 0x00}},
      {0, true, {0x00}},  // an empty last piece still ends the job
  };
  for (const Case& c : cases) {
    const unsigned char* cursor = stream.data();
    unsigned left = c.bytes;
    std::vector<uint8_t> flags;
    std::vector<uint8_t> joined;
    int rc;
    do {
      // The capacity is above the maximum, yet each packet is capped at 65555 bytes.
      unsigned size = 100000;  // above 65555: a full packet at most
      rc = MRTALib_GetData(&cursor, &left, buf.data(), &size, c.last);
      ASSERT_LE(size, 65555u);
      ASSERT_EQ(buf[20], 0x01);
      // The length field counts the 0x01 byte plus the data, so three data bytes give a length of
      // 4 and a size of 24.
      EXPECT_EQ(size - 21, unsigned(buf[8] << 8 | buf[9]) - 1);
      flags.push_back(buf[3]);
      joined.insert(joined.end(), buf.begin() + 21, buf.begin() + size);
    } while (rc == MRTALIB_MORE_DATA);
    EXPECT_EQ(rc, MRTALIB_OK);
    EXPECT_EQ(flags, c.flags) << c.bytes << " bytes";
    // The data joined from all packets must equal the stream in order, with nothing lost or
    // repeated.
    EXPECT_TRUE(std::equal(joined.begin(), joined.end(), stream.begin()));
    EXPECT_EQ(joined.size(), c.bytes);
  }
}

// 936, 949 and 1251 are taken as given; any other code page means the system's ANSI code page
// (the host's setting: 1252, or 932 under the Japanese build).
TEST(ConvertText, CodePagesToUtf16BigEndian) {
  // Sizes are in bytes of UTF-16BE, two per character: "Ab" under 1252 gives 4 bytes.
  struct Case {
    unsigned system;
    int cp;
    std::string text;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {1252, 1252, "Ab", hex("0041 0062")},
      {1252, 0, "\xE9\x80", hex("00E9 20AC")},
      {1252, 1251, "\xC0\xFF", hex("0410 044F")},
      {1252, 936, "\xC4\xE3", hex("4F60")},  // one double-byte character
      {1252, 949, "\xB0\xA1", hex("AC00")},
      {1252, 1252, "", {}},
      {1252, 932, "\x82\xA0", hex("201A 00A0")},  // 932 is no given code page: the system's
      {932, 0, "\x82\xA0", hex("3042")},          // hiragana a
      {932, 1252, "A\x83\x7C\x83\x58", hex("0041 30DD 30B9")},
      {932, 936, "\xC4\xE3", hex("4F60")},
      {932, 1251, "\xC0\xFF", hex("0410 044F")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "system " << c.system << ", code page " << c.cp);
    hoststub::set_ansi_code_page(c.system);
    unsigned size = 0;
    // Even an empty text answers the size query with MRTALIB_BUFFER_TOO_SMALL and a size of 0.
    EXPECT_EQ(MRTALib_ConvertText(c.cp, c.text.c_str(), nullptr, &size), MRTALIB_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, c.expected.size());
    // The buffer is 4 bytes larger than needed and filled with 0xEE. cap reports the bytes
    // written, so trimming to it checks the exact length.
    std::vector<uint8_t> out(size + 4, 0xEE);
    unsigned cap = unsigned(out.size());
    EXPECT_EQ(MRTALib_ConvertText(c.cp, c.text.c_str(), out.data(), &cap), MRTALIB_OK);
    out.resize(cap);
    EXPECT_EQ(out, c.expected);
  }
  // Resets the code page so that later tests do not run under the last case's system code page,
  // 932.
  hoststub::reset();
}

TEST(ConvertText, Failures) {
  unsigned size = 0;
  // Null text or a null size pointer is refused, and so is a nonzero size with no output.
  EXPECT_EQ(MRTALib_ConvertText(1252, nullptr, nullptr, &size), MRTALIB_BAD_POINTER);
  EXPECT_EQ(MRTALib_ConvertText(1252, "a", nullptr, nullptr), MRTALIB_BAD_POINTER);
  size = 4;
  EXPECT_EQ(MRTALib_ConvertText(1252, "a", nullptr, &size), MRTALIB_BAD_POINTER);
  char same[8] = "abc";
  // Output that overlaps the input text is refused with its own code.
  EXPECT_EQ(MRTALib_ConvertText(1252, same, reinterpret_cast<unsigned char*>(same), &size),
            MRTALIB_CONVERT_BAD_PARAMETER);
  // A lead byte with no trail byte has no Unicode equivalent.
  size = 0;
  EXPECT_EQ(MRTALib_ConvertText(936, "a\xC4", nullptr, &size), MRTALIB_CONVERT_NO_MAPPING);
  hoststub::set_ansi_code_page(932);
  EXPECT_EQ(MRTALib_ConvertText(0, "a\x82", nullptr, &size), MRTALIB_CONVERT_NO_MAPPING);
  hoststub::reset();
  unsigned char out[2];
  size = 2;
  // "abc" needs 6 bytes, so capacity 2 is refused and 6 is written back.
  EXPECT_EQ(MRTALib_ConvertText(1252, "abc", out, &size), MRTALIB_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 6u);
}

}  // namespace
