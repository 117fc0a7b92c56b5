// Greyscale preprocessing from arbitrary settings, flag word and format type, then a line. A
// create that answers another size than the size query, or any out-of-bounds access, is a
// finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/grey_preproc.h"
#include "common/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orlw::ByteReader r(data, size);
  int8_t s[7];
  for (auto& v : s) v = r.i8();
  const uint8_t curve_given = r.u8();
  const uint32_t flags = r.u32le();
  const uint32_t type = r.u32le();
  const uint16_t curve_seed = r.u16le();
  if (!r.ok()) return 0;

  static std::vector<uint16_t> curve(4096);
  for (uint32_t j = 0; j < 4096; ++j) curve[j] = uint16_t(65535 - j * 16 + curve_seed * j);
  const uint16_t* curve_ptr = (curve_given & 2) ? curve.data() : nullptr;
  const uint16_t* const* cur = (curve_given & 1) ? &curve_ptr : nullptr;

  const uint32_t need = hbc_create_preproc(s[0], s[1], s[2], s[3], s[4], s[5], s[6], cur, flags, nullptr);
  if (!need) return 0;
  std::vector<uint64_t> block((need + 7) / 8);
  if (hbc_create_preproc(s[0], s[1], s[2], s[3], s[4], s[5], s[6], cur, flags, block.data()) != need) __builtin_trap();
  auto* obj = reinterpret_cast<hbc_gray_preproc*>(block.data());
  hbc_set_preproc_format(obj, type);

  const unsigned layout = (type >= 1 && type <= 3) ? type : (type >= 10 && type <= 13) ? type - 10 : 0;
  const size_t samples = layout < 2 ? 3 : 4;
  const size_t in_px = samples * ((flags & 1) ? 2 : 1);
  const size_t out_px = (obj->channels == 1 ? 1 : samples) * ((flags & 2) ? 2 : 1);
  const uint32_t count = uint32_t(r.remaining() / in_px);
  std::vector<uint8_t> in(data + r.pos(), data + r.pos() + count * in_px);
  std::vector<uint8_t> out(count * out_px);
  // Twice: the second line starts from the first one's cache.
  hbc_xform_preproc(obj, in.data(), count, out.data());
  hbc_xform_preproc(obj, in.data(), count, out.data());
  return 0;
}
