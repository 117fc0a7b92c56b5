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

// Bytes of a file, a path or an argument as a message shows them: UTF-8 characters as they are,
// control characters and bytes that are no UTF-8 as \xNN, so a message is never cut short,
// garbled or broken into lines of its own.
inline std::string printable(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  for (size_t i = 0; i < bytes.size();) {
    const size_t start = i;
    uint32_t c = 0;
    if (next(bytes, i, c) && c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
      shown.append(bytes.substr(start, i - start));
      continue;
    }
    i = start + 1;
    const auto byte = static_cast<unsigned char>(bytes[start]);
    shown += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 15]};
  }
  return shown;
}

}  // namespace orlw::utf8
