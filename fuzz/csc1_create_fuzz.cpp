// Input: flags byte, layout byte, then a csc1 record. A record that builds converts one line
// of pixels taken from the input, with a mask.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "colour/colour.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t flags = data[0], layout = data[1];
  std::vector<uint8_t> record(data + 2, data + size);
  const uint32_t need = hbc2_create_csc1(uint32_t(record.size()), record.data(), flags, nullptr);
  if (need == 0 || need > (16u << 20)) return 0;
  std::vector<uint8_t> block(need);
  if (hbc2_create_csc1(uint32_t(record.size()), record.data(), flags, block.data()) != need) return 0;
  hbc2_set_csc1_format(block.data(), layout);

  constexpr uint32_t kPixels = 64;
  std::vector<uint8_t> in(kPixels * 8), out(kPixels * 8), mask(kPixels / 8);
  for (size_t i = 0; i < in.size(); ++i) in[i] = data[i % size] ^ uint8_t(i * 29);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = data[(i * 7) % size];
  hbc2_xform_csc1(block.data(), in.data(), nullptr, kPixels, out.data());
  hbc2_xform_csc1(block.data(), in.data(), mask.data(), kPixels, out.data());
  return 0;
}
