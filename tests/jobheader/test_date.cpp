// The date of attribute 9: the record check of modes 2 and 3, and the encoding of each mode.
#include "hex_bytes.h"
#include "mrta_test_util.h"

#include <cstdlib>
#include <ctime>

using namespace orlw::test;

namespace {

// Runs a test under a fixed time zone and puts the old one back.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

class Date : public OpenRecord {
 protected:
  void set_date(int mode, int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    rec.date_mode = int16_t(mode);
    rec.year = uint16_t(y);
    rec.month = uint16_t(mo);
    rec.day = uint16_t(d);
    rec.hour = uint16_t(h);
    rec.minute = uint16_t(mi);
    rec.second = uint16_t(s);
  }
  // The 8 date bytes of the header (attribute 9 follows the 29-byte job-attribute packet and
  // the 25-byte attribute-6 packet of a fresh record).
  std::vector<uint8_t> date_bytes() {
    const auto header = create(MRTALib_CreateHeader, rec);
    EXPECT_EQ(header[54 + 21], 0x09);
    return std::vector<uint8_t>(header.begin() + 54 + 22, header.begin() + 54 + 30);
  }
};

TEST_F(Date, RecordCheckOfGivenDates) {
  struct Case {
    int mode, y, mo, d, h, mi, s;
    int expected;
  };
  const Case cases[] = {
      {2, 2001, 2, 29, 0, 0, 0, MRTALIB_BAD_DAY},
      {2, 2000, 2, 29, 0, 0, 0, MRTALIB_OK},
      {2, 1972, 2, 29, 0, 0, 0, MRTALIB_OK},
      {3, 2036, 2, 7, 0, 0, 0, MRTALIB_OK},
      {3, 2036, 2, 7, 0, 0, 1, MRTALIB_BAD_YEAR},
      {2, 2036, 2, 8, 0, 0, 0, MRTALIB_BAD_YEAR},
      {2, 2036, 3, 1, 0, 0, 0, MRTALIB_BAD_YEAR},
      {2, 1970, 1, 1, 23, 59, 59, MRTALIB_BAD_YEAR},
      {2, 1970, 1, 2, 0, 0, 0, MRTALIB_OK},
      {2, 1969, 12, 31, 0, 0, 0, MRTALIB_BAD_YEAR},
      {2, 2037, 1, 1, 0, 0, 0, MRTALIB_BAD_YEAR},
      {2, 2010, 2, 30, 0, 0, 0, MRTALIB_BAD_DAY},
      {2, 2010, 4, 31, 0, 0, 0, MRTALIB_BAD_DAY},
      {2, 2010, 11, 31, 0, 0, 0, MRTALIB_BAD_DAY},
      {2, 2010, 12, 31, 0, 0, 0, MRTALIB_OK},
      {2, 2010, 1, 0, 0, 0, 0, MRTALIB_BAD_DAY},
      {2, 2010, 1, 32, 0, 0, 0, MRTALIB_BAD_DAY},
      {2, 2010, 0, 1, 0, 0, 0, MRTALIB_BAD_MONTH},
      {2, 2010, 13, 1, 0, 0, 0, MRTALIB_BAD_MONTH},
      {2, 2010, 1, 1, 24, 0, 0, MRTALIB_BAD_HOUR},
      {2, 2010, 1, 1, 0, 60, 0, MRTALIB_BAD_MINUTE},
      {2, 2010, 1, 1, 0, 0, 60, MRTALIB_BAD_SECOND},
      {2, 2010, 0, 0, 99, 99, 99, MRTALIB_BAD_DAY},  // day is looked at first
      {0, 2010, 1, 1, 0, 0, 0, MRTALIB_BAD_DATE_MODE},
      {4, 2010, 1, 1, 0, 0, 0, MRTALIB_BAD_DATE_MODE},
      {1, 0, 0, 0, 99, 99, 99, MRTALIB_OK},  // the fields are not looked at
      {-1, 0, 0, 0, 99, 99, 99, MRTALIB_OK},
  };
  ZoneGuard zone("UTC0");
  for (const Case& c : cases) {
    set_date(c.mode, c.y, c.mo, c.d, c.h, c.mi, c.s);
    unsigned size = 0;
    const int rc = MRTALib_CreateHeader(&rec, nullptr, &size);
    EXPECT_EQ(rc, c.expected == MRTALIB_OK ? MRTALIB_BUFFER_TOO_SMALL : c.expected)
        << "mode " << c.mode << " " << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
  }
}

TEST_F(Date, ModeOneReadsTheClockInUtc) {
  ZoneGuard zone("XXX-5");  // local time must not matter
  EXPECT_EQ(date_bytes(), hex("7D 02 EA 00 0D 2D 7530"));
}

TEST_F(Date, SundayCarriesSeven) {
  ZoneGuard zone("UTC0");
  set_date(2, 2024, 3, 3, 23, 59, 59);
  // 2024 = 0x7E8; day 3 << 3 | 7 = 0x1F; 59 s = 59000 ms = 0xE678.
  EXPECT_EQ(date_bytes(), hex("7E 83 1F 00 17 3B E678"));
}

TEST_F(Date, ModeTwoKeepsLocalFieldsAndModeThreeConvertsToUtc) {
  ZoneGuard zone("XXX-2");  // two hours ahead of UTC, no daylight saving
  set_date(2, 2000, 2, 29, 1, 30, 0);
  EXPECT_EQ(date_bytes(), hex("7D 02 EA 00 01 1E 0000"));
  set_date(3, 2000, 2, 29, 1, 30, 0);
  // 23:30 UTC of the Monday before.
  EXPECT_EQ(date_bytes(), hex("7D 02 E1 00 17 1E 0000"));
}

TEST_F(Date, ModeTwoNormalisesATimeInTheSpringGap) {
  // Central European rules: 2010-03-28 02:30 local does not exist.
  ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
  set_date(2, 2010, 3, 28, 2, 30, 0);
  const auto bytes = date_bytes();
  // 2010 = 0x7DA; the hour moves off 2 one way or the other, the day stays a Sunday the 28th.
  EXPECT_EQ(bytes[0], 0x7D);
  EXPECT_EQ(bytes[1], 0xA3);
  EXPECT_EQ(bytes[2], (28 << 3) | 7);
  EXPECT_NE(bytes[4], 2);
  EXPECT_EQ(bytes[5], 30);
}

}  // namespace
