// Multibyte text to the UTF-16 big-endian form of selector-1000 fields.
#include "jobheader/mrtalib.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "win32/windows.h"

namespace {

// The code pages taken as given; every other value means the system's ANSI code page.
const char* charset_of(int code_page) {
  switch (code_page) {
    case 936: return "CP936";
    case 949: return "CP949";
    case 1251: return "CP1251";
    default: return nullptr;
  }
}

// Converts through iconv into work (capacity cap); stores the bytes produced in *produced.
int convert_given(const char* charset, const char* text, char* work, size_t cap, size_t* produced) {
  iconv_t cd = iconv_open("UTF-16BE", charset);
  if (cd == iconv_t(-1)) return MRTALIB_CONVERT_FAILED;
  char* in = const_cast<char*>(text);
  size_t in_left = std::strlen(text);
  char* dst = work;
  size_t dst_left = cap;
  int rc = MRTALIB_OK;
  if (iconv(cd, &in, &in_left, &dst, &dst_left) == size_t(-1))
    rc = (errno == EILSEQ || errno == EINVAL) ? MRTALIB_CONVERT_NO_MAPPING : MRTALIB_CONVERT_FAILED;
  iconv_close(cd);
  *produced = cap - dst_left;
  return rc;
}

int convert_failure() {
  switch (GetLastError()) {
    case ERROR_INVALID_PARAMETER: return MRTALIB_CONVERT_BAD_PARAMETER;
    case ERROR_INSUFFICIENT_BUFFER: return MRTALIB_BUFFER_TOO_SMALL;
    case ERROR_NO_UNICODE_TRANSLATION: return MRTALIB_CONVERT_NO_MAPPING;
    default: return MRTALIB_CONVERT_FAILED;
  }
}

// Converts with the system's ANSI code page, as the platform's CP_ACP conversion does, and
// stores the UTF-16 code units high byte first into work (capacity cap), without the terminator.
int convert_system(const char* text, char* work, size_t cap, size_t* produced) {
  const DWORD flags = MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;
  SetLastError(ERROR_SUCCESS);
  const int chars = MultiByteToWideChar(CP_ACP, flags, text, -1, nullptr, 0);
  if (chars <= 0) return convert_failure();
  auto* wide = static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * size_t(chars)));
  if (!wide) return MRTALIB_NO_MEMORY;
  if (MultiByteToWideChar(CP_ACP, flags, text, -1, wide, chars) != chars) {
    std::free(wide);
    return convert_failure();
  }
  size_t n = 0;
  auto unit = [&](uint32_t u) {
    if (n + 2 > cap) return false;
    work[n++] = char(u >> 8);
    work[n++] = char(u);
    return true;
  };
  int rc = MRTALIB_OK;
  for (int i = 0; i + 1 < chars && rc == MRTALIB_OK; ++i) {  // the terminator is not stored
    const uint32_t c = uint32_t(wide[i]);
    const bool ok = c < 0x10000 ? unit(c) : unit(0xD800 + ((c - 0x10000) >> 10)) && unit(0xDC00 + (c & 0x3FF));
    if (!ok) rc = MRTALIB_CONVERT_FAILED;
  }
  std::free(wide);
  *produced = n;
  return rc;
}

}  // namespace

int MRTALib_ConvertText(int code_page, const char* text, unsigned char* out, unsigned* size) {
  if (!text || !size || (*size != 0 && !out)) return MRTALIB_BAD_POINTER;
  if (static_cast<const void*>(text) == static_cast<const void*>(out)) return MRTALIB_CONVERT_BAD_PARAMETER;

  const size_t in_len = std::strlen(text);
  // One input byte never yields more than two UTF-16 units.
  const size_t cap = in_len * 4 + 4;
  auto* work = static_cast<char*>(std::malloc(cap));
  if (!work) return MRTALIB_NO_MEMORY;

  size_t produced = 0;
  const char* charset = charset_of(code_page);
  int rc = charset ? convert_given(charset, text, work, cap, &produced) : convert_system(text, work, cap, &produced);
  if (rc != MRTALIB_OK) {
    std::free(work);
    return rc;
  }
  const unsigned need = unsigned(produced);
  if (out && *size >= need) {
    std::memcpy(out, work, need);
    *size = need;
  } else {
    *size = need;
    rc = MRTALIB_BUFFER_TOO_SMALL;
  }
  std::free(work);
  return rc;
}
