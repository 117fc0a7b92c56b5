// The tables of a colour-table container: as the colour engine hands them out (csc2 records
// unpacked), and as the container stores them.
#pragma once

#include "colour/colour.h"
#include "common/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orlw::test {

// The named table through the engine's two calls, or empty when either refuses or the second
// answers another size than the first.
inline std::vector<uint8_t> extract_table(const std::vector<uint8_t>& container, const char* name) {
  const ctab_buffer in{uint32_t(container.size()), const_cast<uint8_t*>(container.data())};
  ctab_buffer out{0, nullptr};
  if (hbc2_extract_table(&in, &out, name) != 1 || out.size == 0) return {};
  std::vector<uint8_t> table(out.size);
  out.bytes = table.data();
  if (hbc2_extract_table(&in, &out, name) != 1 || out.size != table.size()) return {};
  return table;
}

// The named table read from the container's directory, without the engine: a 16-bit count at
// 32, then 40-byte entries from 40 (name, big-endian offset and size).
inline std::vector<uint8_t> stored_table(const std::vector<uint8_t>& container, const std::string& name) {
  const uint16_t count = orlw::load_u16be(&container.at(32));
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = &container.at(40 + 40 * i);
    if (std::string(reinterpret_cast<const char*>(entry), strnlen(reinterpret_cast<const char*>(entry), 32)) != name)
      continue;
    const uint32_t offset = orlw::load_u32be(entry + 32), size = orlw::load_u32be(entry + 36);
    return std::vector<uint8_t>(container.begin() + offset, container.begin() + offset + size);
  }
  ADD_FAILURE() << "no table " << name;
  return {};
}

}  // namespace orlw::test
