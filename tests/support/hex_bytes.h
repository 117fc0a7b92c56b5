// Byte fixtures written as hex text: "CD CA 10 00" (blanks and line breaks ignored).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace orlw::test {

// Reads two hex digits per byte, high digit first. Blanks, tabs and line breaks are skipped
// anywhere, even between the two digits of one byte, so "C D" gives 0xCD. Any other character, or
// a last digit left without a partner, throws invalid_argument. Empty text gives an empty vector.
inline std::vector<uint8_t> hex(std::string_view text) {
  std::vector<uint8_t> out;
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c == ' ' || c == '\n' || c == '\t') continue;
    else throw std::invalid_argument("bad hex fixture");
    if (high < 0) {
      high = v;
      continue;
    }
    // Joins the held high digit with this one, e.g. "1B": 1 << 4 | 11 = 0x1B.
    out.push_back(uint8_t(high << 4 | v));
    high = -1;
  }
  if (high >= 0) throw std::invalid_argument("odd hex fixture");
  return out;
}

// Takes the left vector by value and appends to that copy, so hex("01") + hex("02") gives {0x01,
// 0x02}.
inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace orlw::test
