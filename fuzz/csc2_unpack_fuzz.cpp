// A csc2 record in; the target puts it into a container and extracts it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/colour.h"
#include "tools/tablegen/table_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> container = tablegen::write_container({{"t0", std::vector<uint8_t>(data, data + size)}});
  const ctab_buffer in{uint32_t(container.size()), container.data()};
  ctab_buffer out{0, nullptr};
  if (!hbc2_extract_table(&in, &out, "t0")) return 0;
  std::vector<uint8_t> table(out.size);
  out.bytes = table.data();
  hbc2_extract_table(&in, &out, "t0");
  return 0;
}
