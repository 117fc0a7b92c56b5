// Header, trailer and data packets byte for byte.
#include "hex_bytes.h"
#include "mrta_test_util.h"

using namespace orlw::test;

namespace {

// Joins the expected packets, in header order, into one byte string.
std::vector<uint8_t> concat(const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out = out + p;
  return out;
}

class Packets : public OpenRecord {};

// The date packet comes from the fixed clock. 7D02 gives year 0x7D0 = 2000 and month 2, EA is day
// 29 << 3 | 2 for Tuesday, 0D2D is 13:45, and 7530 is 30000 ms.
TEST_F(Packets, FreshRecordGivesTheMinimalHeader) {
  const auto header = create(MRTALib_CreateHeader, rec);
  const auto expected = concat({
      packet(0x6B, hex("0001 0004 0003 0003 00")),
      packet(0x12, hex("0006 0003 00")),
      packet(0x12, hex("0009 7D02EA00 0D2D 7530")),
      packet(0x14, hex("00000000")),
      packet(0x15, hex("07D7 0001")),
      packet(0x17, hex("00000000")),
      packet(0x18, hex("085C 0003 00")),
      hex("CDCA1000 0018 0001 0005 00000000000000000000 002E 7B0000"),
      packet(0x18, hex("07D7 0001")),
      packet(0x18, hex("08A6 01 FFFE")),
  });
  EXPECT_EQ(header, expected);
  // Ten 20-byte heads plus 55 payload bytes give 255.
  EXPECT_EQ(header.size(), 255u);
}

TEST_F(Packets, EveryHeaderPacketKindFromAFullRecord) {
  rec.subattr_4011 = 0x12345678;
  // Only the low byte is sent, so 0x101 appears as 01.
  rec.job_00f0 = 0x101;  // low byte only
  rec.job_0130_kind = 2;
  rec.job_0130_count = 1;
  rec.job_0130_a = 0x01020304;
  rec.job_0130_b = 0x0506;
  rec.job_0130_c = 0x0708090A;
  // A job entry's length is 2 selector bytes + 1 length byte + the text, so "LPR300" gives 0009.
  set_text(rec.job_0004_text, "LPR300");
  set_text(rec.owner_name, "LPR300 owner");
  rec.ident_flag = 1;
  for (int i = 0; i < 64; ++i) rec.ident_block[i] = uint8_t(i);
  rec.job_000d = 0x105;
  rec.attr_2007 = 0x0203;
  set_text(rec.attr_2140_text, "LPR300");
  rec.attr_2158 = 201;
  rec.attr_2029 = 0x1A;
  rec.attr_2214 = 0x0123;
  rec.attr_2042 = 3;
  rec.attr_2343 = 3;
  rec.attr_2217 = 2;
  rec.attr_2355 = 7;
  rec.item_1 = 0x11;
  rec.item_2 = 0x12;
  rec.item_3 = 0x13;
  rec.item_7 = 0x17;
  rec.item_9 = 0x19;
  rec.item_4 = 0x14;
  rec.subattr_400b = 0x0B;
  rec.subattr_4014 = 0x0E;
  rec.attr_2015 = 0x15;
  rec.attr_2303 = 0x233;  // low byte only
  // This copy is compared byte for byte afterwards: creating the header only reads the record.
  const MRTALib_Attr before = rec;

  // The 64-byte ident block follows its entry "0118 0040", where 0x40 is 64.
  std::vector<uint8_t> ident;
  for (int i = 0; i < 64; ++i) ident.push_back(uint8_t(i));
  const auto expected = concat({
      packet(0x6B, hex("0005 00F0 0001 01"
                       " 0130 000D 02 0001 01020304 0506 0708090A"
                       " 0004 0009 0003 06 4C5052333030"
                       " 000D 0001 05"
                       " 0118 0040") +
                       ident),
      packet(0x12, hex("0006 0003 0C 4C5052333030206F776E6572")),
      packet(0x12, hex("0009 7D02EA00 0D2D 7530")),
      packet(0x12, hex("07D7 0203")),
      packet(0x1D, hex("00000000 4011 12345678")),
      packet(0x14, hex("00000000")),
      packet(0x15, hex("07D7 0001")),
      packet(0x17, hex("00000000")),
      packet(0x18, hex("085C 0003 06 4C5052333030")),
      packet(0x18, hex("002E 7B0000")),
      packet(0x18, hex("07D7 0001")),
      packet(0x18, hex("07FA 03")),
      packet(0x18, hex("08A9 02")),
      packet(0x18, hex("086E 01C90000")),
      packet(0x18, hex("07ED 1A FEFFFE 0000000000000000 01")),
      packet(0x18, hex("08A6 01 0123")),
      packet(0x18, hex("0927 03")),
      packet(0x18, hex("0933 07")),
      packet(0x1D, hex("00000000 4006 01 01 11")),
      packet(0x1D, hex("00000000 4006 01 02 12")),
      packet(0x1D, hex("00000000 4006 01 03 13")),
      packet(0x1D, hex("00000000 4006 01 07 17")),
      packet(0x1D, hex("00000000 4006 01 09 19")),
      packet(0x1D, hex("00000000 4006 01 04 14")),
      packet(0x1D, hex("00000000 400B 0B")),
      packet(0x1D, hex("00000000 4014 0E")),
      packet(0x18, hex("07DF 15")),
      packet(0x18, hex("08FF 33")),
  });
  const auto header = create(MRTALib_CreateHeader, rec);
  EXPECT_EQ(header, expected);
  EXPECT_EQ(std::memcmp(&before, &rec, sizeof rec), 0) << "the record must not change";
}

// The first zero unit is at bytes 4–5, so the trailing 00 43 is not sent and the text is 4 bytes
// long.
TEST_F(Packets, Utf16TextsAreMeasuredToTheFirstZeroUnit) {
  rec.text_selector = 1000;
  // "Ab" in UTF-16BE; the zero byte inside a code unit does not end the text.
  const unsigned char ab[] = {0x00, 0x41, 0x00, 0x62, 0x00, 0x00, 0x00, 0x43};
  std::memcpy(rec.job_0004_text, ab, sizeof ab);
  const auto header = create(MRTALib_CreateHeader, rec);
  // Job-attribute block: one entry, selector 03E8, 4 text bytes.
  const auto first = packet(0x6B, hex("0001 0004 0007 03E8 04 0041 0062"));
  ASSERT_GE(header.size(), first.size());
  EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + first.size()), first);
  // An empty owner name with selector 1000 drops attribute 6: the date comes next.
  EXPECT_EQ(header[first.size() + 4], 0x00);
  EXPECT_EQ(header[first.size() + 5], 0x12);
  EXPECT_EQ(header[first.size() + 20], 0x00);
  EXPECT_EQ(header[first.size() + 21], 0x09);
}

TEST_F(Packets, DateModeMinusOneSendsNoDate) {
  rec.date_mode = -1;
  const auto header = create(MRTALib_CreateHeader, rec);
  // 30 bytes are missing: the date packet's 20-byte head and its 10-byte payload.
  EXPECT_EQ(header.size(), 255u - 30u);
}

TEST_F(Packets, TrailerOfTheExampleIs87Bytes) {
  rec.trailer_mode = 2;
  // Head sizes plus payloads give 20 + 20 + 26 + 21 = 87. attr_2006 is 0 here, so no 07D6 packet
  // is sent. The 0113 packet carries attr_275, whose fresh value 1 shows as 00000001.
  const auto expected =
      hex("CDCA1000 0019 0001 0000 00000000000000000000"
          "CDCA1000 0016 0001 0000 00000000000000000000"
          "CDCA1000 0012 0001 0006 00000000000000000000 0113 00000001"
          "CDCA1000 0013 0001 0001 00000000000000000000 00");
  ASSERT_EQ(expected.size(), 87u);
  EXPECT_EQ(create(MRTALib_CreateTrailer, rec), expected);
}

TEST_F(Packets, TrailerModes) {
  struct Case {
    int16_t mode;
    uint32_t attr_2006;
    std::vector<uint8_t> expected;
  };
  // The trailer always starts with two empty packets, ops 0x19 and 0x16, and always ends with op
  // 0x13 carrying 00.
  const auto open = packet(0x19, {}) + packet(0x16, {});
  const auto end = packet(0x13, hex("00"));
  const Case cases[] = {
      {-1, 0, open + end},
      {1, 0, open + end},
      {1, 0x0A0B0C0D, open + packet(0x12, hex("07D6 0A0B0C0D")) + end},
      {2, 0x0A0B0C0D, open + packet(0x12, hex("0113 FFFFFFFE")) + packet(0x12, hex("07D6 0A0B0C0D")) + end},
  };
  for (const Case& c : cases) {
    rec.trailer_mode = c.mode;
    rec.attr_2006 = c.attr_2006;
    // With attr_275 at -2, mode 2's 0113 packet shows FFFFFFFE.
    rec.attr_275 = -2;
    EXPECT_EQ(create(MRTALib_CreateTrailer, rec), c.expected) << "mode " << c.mode;
  }
}

TEST_F(Packets, LastDataPacketOfTheExample) {
  const unsigned char tail[] = {0xAA, 0xBB, 0xCC};
  for (bool last : {true, false}) {
    const unsigned char* cursor = tail;
    unsigned left = 3;
    std::vector<uint8_t> buf(MRTALIB_MAX_DATA_PACKET);
    unsigned size = unsigned(buf.size());
    // The call returns MRTALIB_OK even when last is false, because all three bytes fit in one
    // packet.
    EXPECT_EQ(MRTALib_GetData(&cursor, &left, buf.data(), &size, last), MRTALIB_OK);
    buf.resize(size);
    // 0004 counts the flag byte plus the three data bytes.
    auto expected = hex("CDCA1000 001A 0001 0004 00000000000000000000 01 AABBCC");
    if (!last) expected[3] = 0x02;
    EXPECT_EQ(buf, expected);
    EXPECT_EQ(cursor, tail + 3);
    EXPECT_EQ(left, 0u);
  }
}

}  // namespace
