// Multibyte text to the UTF-16 big-endian form of selector-1000 fields.
#include "jobheader/mrtalib.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

const char* charset_of(int code_page) {
  switch (code_page) {
    case 936: return "CP936";
    case 949: return "CP949";
    case 1251: return "CP1251";
    default: return "CP1252";  // the ANSI code page of the build
  }
}

}  // namespace

int MRTALib_ConvertText(int code_page, const char* text, unsigned char* out, unsigned* size) {
  if (!text || !size || (*size != 0 && !out)) return MRTALIB_BAD_POINTER;
  if (static_cast<const void*>(text) == static_cast<const void*>(out))
    return MRTALIB_CONVERT_BAD_PARAMETER;

  const size_t in_len = std::strlen(text);
  // One input byte never yields more than two UTF-16 units.
  const size_t cap = in_len * 4 + 4;
  auto* work = static_cast<char*>(std::malloc(cap));
  if (!work) return MRTALIB_NO_MEMORY;

  iconv_t cd = iconv_open("UTF-16BE", charset_of(code_page));
  if (cd == iconv_t(-1)) {
    std::free(work);
    return MRTALIB_CONVERT_FAILED;
  }
  char* in = const_cast<char*>(text);
  size_t in_left = in_len;
  char* dst = work;
  size_t dst_left = cap;
  int rc = MRTALIB_OK;
  if (iconv(cd, &in, &in_left, &dst, &dst_left) == size_t(-1))
    rc = (errno == EILSEQ || errno == EINVAL) ? MRTALIB_CONVERT_NO_MAPPING : MRTALIB_CONVERT_FAILED;
  iconv_close(cd);
  if (rc != MRTALIB_OK) {
    std::free(work);
    return rc;
  }
  const unsigned need = unsigned(cap - dst_left);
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
