// hbc2 preprocessing from arbitrary settings: any balance, curves, settings and flag word, then
// a line in any layout, with or without a mask. A create that answers more bytes than the size
// query, or any out-of-bounds access in the build or the line, is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "colour/colour.h"
#include "common/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orlw::ByteReader r(data, size);
  const uint8_t present = r.u8();  // bit 0 balance, bits 1..4 curves [0]..[3], bit 5 mask
  int16_t balance[3];
  for (auto& b : balance) b = r.i16le();
  const int8_t saturation = r.i8(), contrast = r.i8(), brightness = r.i8(), temperature = r.i8();
  const uint32_t flags = r.u32le();
  const uint8_t layout = r.u8();
  const uint16_t curve_seed = r.u16le();
  if (!r.ok()) return 0;

  // Curves: ramps bent by the seed, including values at both ends of the range.
  static std::vector<uint16_t> curves[4];
  const uint16_t* curve_ptrs[4] = {};
  for (int c = 0; c < 4; ++c) {
    if (!(present & (2 << c))) continue;
    curves[c].resize(4096);
    for (uint32_t j = 0; j < 4096; ++j) curves[c][j] = uint16_t(j * 16 * (c + 1) + curve_seed * j);
    curve_ptrs[c] = curves[c].data();
  }
  const int16_t* bal = (present & 1) ? balance : nullptr;
  const uint16_t* const* cur = (present & 0x1E) ? curve_ptrs : nullptr;

  const uint32_t need = hbc2_create_preproc(bal, cur, saturation, contrast, brightness, temperature, flags, nullptr);
  if (!need) return 0;
  std::vector<uint64_t> block((need + 7) / 8);
  const uint32_t used =
      hbc2_create_preproc(bal, cur, saturation, contrast, brightness, temperature, flags, block.data());
  if (used == 0 || used > need) __builtin_trap();
  auto* obj = reinterpret_cast<hbc2_preproc*>(block.data());
  hbc2_set_preproc_format(obj, layout);

  // The rest of the input is the line; the buffers are sized exactly, so ASan sees any overrun.
  const size_t samples = (layout == 0 || layout == 1) ? 3 : 4;
  const size_t in_px = samples * ((flags & 1) ? 2 : 1), out_px = samples * ((flags & 2) ? 2 : 1);
  const size_t rest = r.remaining();
  const bool masked = present & 0x20;
  const uint32_t count = uint32_t(masked ? rest / (in_px + 1) : rest / in_px);
  std::vector<uint8_t> in(data + r.pos(), data + r.pos() + count * in_px);
  std::vector<uint8_t> mask;
  if (masked) mask.assign(data + r.pos() + count * in_px, data + r.pos() + count * in_px + (count + 7) / 8);
  std::vector<uint8_t> out(count * out_px);
  hbc_xform_preproc3(obj, in.data(), masked ? mask.data() : nullptr, count, out.data());
  return 0;
}
