// Helpers for the job-header tests: an open record with a fixed clock, and the two-call
// output convention run to completion.
#pragma once

#include "jobheader/mrtalib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace orlw::test {

// 2000-02-29 13:45:30 UTC, a Tuesday.
inline std::time_t leap_day_clock() { return 951831930; }

class OpenRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_clock_ = mrtalib_set_clock(leap_day_clock);
    ASSERT_EQ(MRTALib_Open(&rec), MRTALIB_OK);
  }
  void TearDown() override {
    MRTALib_Close();
    mrtalib_set_clock(previous_clock_);
  }
  static void set_text(unsigned char (&field)[40], const std::string& text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
  }

  MRTALib_Attr rec{};
  MRTALib_ClockFn previous_clock_ = nullptr;
};

using CreateFn = int (*)(const MRTALib_Attr*, void*, unsigned*);

// Size query, then a buffer of exactly that size; both answers are checked.
inline std::vector<uint8_t> create(CreateFn fn, const MRTALib_Attr& rec) {
  unsigned size = 0;
  EXPECT_EQ(fn(&rec, nullptr, &size), MRTALIB_BUFFER_TOO_SMALL);
  std::vector<uint8_t> out(size);
  unsigned cap = size;
  EXPECT_EQ(fn(&rec, out.data(), &cap), MRTALIB_OK);
  EXPECT_EQ(cap, size);
  return out;
}

// A packet as it must appear: head with the op and payload length, then the payload.
inline std::vector<uint8_t> packet(uint16_t op, const std::vector<uint8_t>& payload, uint8_t flags = 0) {
  std::vector<uint8_t> p = {0xCD,
                            0xCA,
                            0x10,
                            flags,
                            uint8_t(op >> 8),
                            uint8_t(op),
                            0x00,
                            0x01,
                            uint8_t(payload.size() >> 8),
                            uint8_t(payload.size())};
  p.resize(20, 0);
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

}  // namespace orlw::test
