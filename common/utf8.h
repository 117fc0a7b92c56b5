// UTF-8, the encoding of the project's text files and of Linux paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orlw::utf8 {

// Appends code point c; what is no character (a surrogate, beyond U+10FFFF) becomes U+FFFD.
inline void append(std::string& out, uint32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Decodes the character at bytes[i] into c and moves i past it. False, with i unmoved, for
// bytes that are not UTF-8: a bad lead or continuation byte, a sequence cut short, an overlong
// form, a surrogate or a code point beyond U+10FFFF.
inline bool next(std::string_view bytes, size_t& i, uint32_t& c) {
  if (i >= bytes.size()) return false;
  const uint8_t b = uint8_t(bytes[i]);
  size_t extra;
  if (b < 0x80) {
    c = b;
    extra = 0;
  } else if ((b & 0xE0) == 0xC0) {
    c = b & 0x1F;
    extra = 1;
  } else if ((b & 0xF0) == 0xE0) {
    c = b & 0x0F;
    extra = 2;
  } else if ((b & 0xF8) == 0xF0) {
    c = b & 0x07;
    extra = 3;
  } else return false;
  if (extra > bytes.size() - i - 1) return false;
  for (size_t k = 1; k <= extra; ++k) {
    const uint8_t more = uint8_t(bytes[i + k]);
    if ((more & 0xC0) != 0x80) return false;
    c = (c << 6) | (more & 0x3F);
  }
  static constexpr uint32_t kLowest[4] = {0, 0x80, 0x800, 0x10000};
  if (c < kLowest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  i += extra + 1;
  return true;
}

}  // namespace orlw::utf8
