// The mpht tone correction on arbitrary records and settings: size call, then a build into a
// buffer of exactly the answered size (or, when asked, a slightly different one). Input: byte 0
// brightness, byte 1 contrast, byte 2 size change, then the record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/colour.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int8_t brightness = int8_t(data[0]), contrast = int8_t(data[1]);
  const int delta = int8_t(data[2]) % 4;
  // The record in its own allocation, so a read past its end is caught.
  std::vector<uint8_t> record(data + 3, data + size);
  ctab_buffer in{uint32_t(record.size()), record.empty() ? nullptr : record.data()};
  ctab_buffer out{0, nullptr};
  if (!mpht_correct(&in, &out, brightness, contrast)) return 0;
  if (out.size > (1u << 20)) __builtin_trap();
  std::vector<uint8_t> table(size_t(int64_t(out.size) + delta > 0 ? int64_t(out.size) + delta : 1));
  out.bytes = table.data();
  out.size = uint32_t(table.size());
  const int built = mpht_correct(&in, &out, brightness, contrast);
  if (built && delta != 0) __builtin_trap();  // only the exact size builds
  return 0;
}
