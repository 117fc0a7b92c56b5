#include "colour/colour.h"

#include <cstring>

#include "colour/csc2_unpack.h"
#include "common/byte_reader.h"

namespace {

using orlw::load_u16be;
using orlw::load_u32be;

constexpr uint32_t kMagicCTSI = 0x43545349;   // "CTSI"
constexpr uint32_t kMagicHBC2 = 0x48424332;   // "HBC2"
constexpr uint32_t kVersionMin = 0x30303330;  // "0030"
constexpr uint32_t kVersionMax = 0x3030337A;  // "003z"
constexpr uint32_t kEntrySize = 40;
constexpr uint32_t kNameCompare = 31;

// The header proper needs 32 bytes, but the entry count behind it is read next, and the
// directory check asks for 40 bytes even without entries: ask for them before any read.
bool ctab_check_header(const uint8_t* c, uint32_t size) {
  if (size < kEntrySize) return false;
  return load_u32be(c) == kMagicCTSI && load_u32be(c + 4) == kMagicHBC2 && load_u32be(c + 8) >= kVersionMin &&
         load_u32be(c + 8) <= kVersionMax && c[31] == 0x1A;
}

bool ctab_find_table(const uint8_t* c, uint32_t size, const char* name, uint32_t& offset, uint32_t& length) {
  const uint32_t count = load_u16be(c + 32);
  if (uint64_t(kEntrySize) * (uint64_t(count) + 1) > size) return false;
  for (uint32_t e = 0; e < count; ++e) {
    const uint8_t* entry = c + kEntrySize * (e + 1);
    if (std::strncmp(reinterpret_cast<const char*>(entry), name, kNameCompare) == 0) {
      offset = load_u32be(entry + 32);
      length = load_u32be(entry + 36);
      return true;
    }
  }
  return false;
}

}  // namespace

int hbc2_extract_table(const ctab_buffer* container, ctab_buffer* out, const char* name) {
  if (!container || !container->bytes || container->size == 0 || !out || !name) return 0;
  const uint8_t* c = container->bytes;
  const uint32_t csize = container->size;
  if (!ctab_check_header(c, csize)) return 0;

  uint32_t offset = 0, stored = 0;
  if (!ctab_find_table(c, csize, name, offset, stored)) return 0;
  if (!orlw::range_fits(offset, stored, csize)) return 0;
  const uint8_t* table = c + offset;

  csc2::Header h;
  uint32_t size = stored;
  switch (csc2::check_record(table, stored, h)) {
    case csc2::Check::kNotCsc2: break;
    case csc2::Check::kOk: size = h.unpacked_size; break;
    default: return 0;
  }

  if (!out->bytes) {
    out->size = size;
    return 1;
  }
  if (size == stored) {
    // Every table but a csc2 record, and a csc2 record that happens to be as long as its
    // unpacked form, is handed over as stored.
    if (out->size < size) return 0;
    if (size) std::memcpy(out->bytes, table, size);
  } else if (csc2::layout_of_key(h.layout_key) == 0 || !csc2::unpack(h, out->bytes, out->size)) {
    return 0;
  }
  out->size = size;
  return 1;
}
