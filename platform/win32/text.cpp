/*
 * Converts text between wide strings and byte strings for the Windows layer. General text goes to
 * and from UTF-8, with any byte that is not UTF-8 read as U+FFFD. Paths have their own wide form
 * that keeps such bytes: each becomes a surrogate from U+DC80 to U+DCFF, and native_path turns it
 * back into the same byte and backslashes into slashes. Code-page text goes through iconv, with
 * UTF-32LE as the form in between, and only for the code pages iconv_name knows.
 */
#include "win32/text.h"

#include "common/utf8.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace wintext {

std::string to_utf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  // Each wide character is appended as one code point.
  for (wchar_t wc : text) orlw::utf8::append(out, uint32_t(wc));
  return out;
}

namespace {

// Where the wide form of a path keeps a byte that is not UTF-8; UTF-8 never decodes to these
// (they are surrogates), so no character of a path is taken for one.
constexpr uint32_t kPathByteBase = 0xDC00;
// Bytes below 0x80 are ASCII and always valid UTF-8, so only bytes 0x80 to 0xFF take this form,
// giving U+DC80 to U+DCFF.
constexpr uint32_t kPathByteFirst = 0xDC80, kPathByteLast = 0xDCFF;

// UTF-8 decoded; each byte that is not UTF-8 becomes the character `invalid` makes of it.
template <class Invalid>
std::wstring decode(const std::string& text, Invalid invalid) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  uint32_t c = 0;
  while (i < text.size()) {
    if (orlw::utf8::next(text, i, c)) {
      out += wchar_t(c);
    } else {
      // On failure only one byte is consumed, so decoding starts again at the next byte.
      out += invalid(uint8_t(text[i]));
      ++i;
    }
  }
  return out;
}

}  // namespace

// A byte that is not UTF-8 stands for itself as U+FFFD.
std::wstring from_utf8(const std::string& text) {
  return decode(text, [](uint8_t) { return wchar_t(0xFFFD); });
}

std::string native_path(const std::wstring& path) {
  std::string out;
  out.reserve(path.size());
  for (wchar_t wc : path) {
    const uint32_t c = uint32_t(wc);
    // A round trip keeps the path's bytes: byte 0xE9 that is not part of any UTF-8 sequence
    // becomes U+DCE9 in wide_path, and U+DCE9 gives back 0xE9 here.
    if (c >= kPathByteFirst && c <= kPathByteLast) out += char(c - kPathByteBase);
    else if (c == '\\') out += '/';
    else orlw::utf8::append(out, c);
  }
  return out;
}

std::wstring wide_path(const std::string& path) {
  return decode(path, [](uint8_t byte) { return wchar_t(kPathByteBase + byte); });
}

std::string native_path(const wchar_t* path) { return native_path(std::wstring(path ? path : L"")); }

namespace {

const char* iconv_name(unsigned code_page) {
  switch (code_page) {
    case 1252: return "CP1252";
    case 932: return "CP932";
    case 65001: return "UTF-8";
    // Any other code page has no name, so decode and encode fail for it.
    default: return nullptr;
  }
}

bool convert(const char* to, const char* from, const char* in, size_t in_size, std::vector<char>& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return false;
  // Four output bytes for each input byte, plus a margin, covers decoding to UTF-32LE, where one
  // input byte yields at most one character; a conversion needing more space fails rather than
  // growing the buffer.
  out.assign(in_size * 4 + 16, 0);
  char* src = const_cast<char*>(in);
  size_t src_left = in_size;
  char* dst = out.data();
  size_t dst_left = out.size();
  size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  // Invalid or incomplete input makes iconv answer -1, and all of the input must have been
  // consumed.
  bool ok = r != size_t(-1) && src_left == 0;
  if (ok) {  // flush shift state
    // A call with no input writes any closing shift sequence the target encoding needs.
    ok = iconv(cd, nullptr, nullptr, &dst, &dst_left) != size_t(-1);
  }
  iconv_close(cd);
  if (!ok) return false;
  // The buffer is trimmed to the bytes actually written.
  out.resize(out.size() - dst_left);
  return true;
}

}  // namespace

bool decode(unsigned code_page, const std::string& bytes, std::wstring& out) {
  const char* name = iconv_name(code_page);
  if (!name) return false;
  std::vector<char> buffer;
  if (!convert("UTF-32LE", name, bytes.data(), bytes.size(), buffer)) return false;
  out.clear();
  // The bytes are read back four at a time, little-endian; a trailing group of fewer than four
  // bytes is dropped.
  for (size_t i = 0; i + 3 < buffer.size(); i += 4) {
    uint32_t c = uint32_t(uint8_t(buffer[i])) | uint32_t(uint8_t(buffer[i + 1])) << 8 |
                 uint32_t(uint8_t(buffer[i + 2])) << 16 | uint32_t(uint8_t(buffer[i + 3])) << 24;
    out += wchar_t(c);
  }
  return true;
}

bool encode(unsigned code_page, const std::wstring& text, std::string& out) {
  const char* name = iconv_name(code_page);
  if (!name) return false;
  std::vector<char> in;
  in.reserve(text.size() * 4);
  for (wchar_t wc : text) {
    uint32_t c = uint32_t(wc);
    // Each character is written as four little-endian bytes, to match the UTF-32LE that convert is
    // told it reads.
    in.push_back(char(c));
    in.push_back(char(c >> 8));
    in.push_back(char(c >> 16));
    in.push_back(char(c >> 24));
  }
  std::vector<char> buffer;
  if (!convert(name, "UTF-32LE", in.data(), in.size(), buffer)) return false;
  out.assign(buffer.begin(), buffer.end());
  return true;
}

}  // namespace wintext
