// Strict PackBits decoding of one compressed row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jobinspect {

struct UnpackError {
  size_t at = 0;  // offset of the offending header byte in the compressed bytes
  std::string message;
};

// Decodes n compressed bytes into out (replacing its content). Literal headers 0x00-0x7F and
// repeat headers 0x81-0xFE are accepted; 0x80 and 0xFF (a two-byte repeat) never come from
// the writer and are refused, as is a packet cut off by the end of the data. When max_out is
// not 0, output beyond it is refused as an overrun.
bool unpack_row(const uint8_t* src, size_t n, std::vector<uint8_t>& out, size_t max_out, UnpackError* error);

}  // namespace jobinspect
