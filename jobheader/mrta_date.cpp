// Date check and date-time encoding of attribute 9, with the clock seam of date mode 1.
#include "jobheader/mrta_internal.h"

#include <ctime>

namespace {

std::time_t system_clock() { return std::time(nullptr); }
// The clock that date mode 1 reads; mrtalib_set_clock replaces it and restores system_clock for a
// null, so it is never null.
MRTALib_ClockFn g_clock = system_clock;

bool is_leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Packs a broken-down time into 8 bytes: 12-bit year, 4-bit month, 5-bit day with a 3-bit weekday
// (Sunday as 7), a zero byte, hour, minute, then the seconds as milliseconds big-endian. For
// example, Friday 2024-03-15 has year 0x7E8, giving out[0]=0x7E, out[1]=0x83 and
// out[2]=(15<<3)|5=0x7D.
void encode_tm(const std::tm& tm, uint8_t out[8]) {
  const unsigned year = unsigned(tm.tm_year + 1900);
  const unsigned month = unsigned(tm.tm_mon + 1);
  const unsigned weekday = tm.tm_wday == 0 ? 7u : unsigned(tm.tm_wday);
  // At most 59 seconds, so 59000 ms, which fits the two bytes of out[6] and out[7].
  const unsigned ms = unsigned(tm.tm_sec) * 1000u;
  out[0] = uint8_t(year >> 4);
  out[1] = uint8_t(((year << 4) | month) & 0xFF);
  out[2] = uint8_t((unsigned(tm.tm_mday) << 3) | weekday);
  out[3] = 0;
  out[4] = uint8_t(tm.tm_hour);
  out[5] = uint8_t(tm.tm_min);
  out[6] = uint8_t(ms >> 8);
  out[7] = uint8_t(ms);
}

}  // namespace

MRTALib_ClockFn mrtalib_set_clock(MRTALib_ClockFn clock) {
  MRTALib_ClockFn before = g_clock;
  g_clock = clock ? clock : system_clock;
  return before;
}

namespace orlw::mrta {

// Modes -1 and 1 skip the field checks because they never read the date fields; otherwise the
// first failing check decides the code.
int check_date(const MRTALib_Attr& a) {
  if (a.date_mode == -1 || a.date_mode == 1) return MRTALIB_OK;
  if (a.date_mode != 2 && a.date_mode != 3) return MRTALIB_BAD_DATE_MODE;
  if (a.day == 0 || a.day > 31) return MRTALIB_BAD_DAY;
  if (a.month == 0 || a.month > 12) return MRTALIB_BAD_MONTH;
  if (a.year < 1970 || a.year > 2036) return MRTALIB_BAD_YEAR;
  if (a.hour > 23) return MRTALIB_BAD_HOUR;
  if (a.minute > 59) return MRTALIB_BAD_MINUTE;
  if (a.second > 59) return MRTALIB_BAD_SECOND;
  // The time the run-time library can hold: 1970-01-02 00:00:00 .. 2036-02-07 00:00:00.
  if (a.year == 1970 && a.month == 1 && a.day == 1) return MRTALIB_BAD_YEAR;
  // In 2036 only dates up to 7 February 00:00:00 pass, so 2036-02-07 00:00:01 answers 1014.
  if (a.year == 2036) {
    if (a.month > 2) return MRTALIB_BAD_YEAR;
    if (a.month == 2 && a.day > 7) return MRTALIB_BAD_YEAR;
    if (a.month == 2 && a.day == 7 && (a.hour || a.minute || a.second)) return MRTALIB_BAD_YEAR;
  }
  // 29 February passes only in leap years: 2024 and 2000 (by the 400 rule) pass, 2023 does not.
  if (a.month == 2 && (a.day > 29 || (a.day == 29 && !is_leap(a.year)))) return MRTALIB_BAD_DAY;
  if ((a.month == 4 || a.month == 6 || a.month == 9 || a.month == 11) && a.day == 31) return MRTALIB_BAD_DAY;
  return MRTALIB_OK;
}

// Mode 1 encodes the clock's instant in UTC. Modes 2 and 3 read the fields as local time through
// mktime, and mode 3 then expresses that instant in UTC. The fields are expected to have passed
// check_date.
int encode_date(const MRTALib_Attr& a, uint8_t out[8]) {
  std::tm tm{};
  if (a.date_mode == 1) {
    const std::time_t now = g_clock();
    if (!gmtime_r(&now, &tm)) return MRTALIB_BAD_YEAR;
    encode_tm(tm, out);
    return MRTALIB_OK;
  }
  tm.tm_year = int(a.year) - 1900;
  tm.tm_mon = int(a.month) - 1;
  tm.tm_mday = a.day;
  tm.tm_hour = a.hour;
  tm.tm_min = a.minute;
  tm.tm_sec = a.second;
  // -1 lets mktime decide whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);  // normalises tm as local time
  if (t == std::time_t(-1)) return MRTALIB_BAD_YEAR;
  if (a.date_mode == 3 && !gmtime_r(&t, &tm)) return MRTALIB_BAD_YEAR;
  encode_tm(tm, out);
  return MRTALIB_OK;
}

}  // namespace orlw::mrta
