// Container bytes in; every lookup of the names t0..t3 runs both calls, the second with an
// output of exactly the answered size or, by the input's last byte, a shorter one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/colour.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  std::vector<uint8_t> bytes(data, data + size);
  const ctab_buffer in{uint32_t(bytes.size()), bytes.data()};
  for (const char* name : {"t0", "t1", "t2", "t3"}) {
    ctab_buffer out{0, nullptr};
    if (!hbc2_extract_table(&in, &out, name)) continue;
    const uint32_t want = (data[size - 1] & 1) && out.size ? out.size - 1 : out.size;
    std::vector<uint8_t> table(want);
    out.bytes = table.data();
    out.size = want;
    hbc2_extract_table(&in, &out, name);
  }
  return 0;
}
