// Accessors under every query: head fields of an entry, finding the visible entry of a media,
// and the values of the selected mode record, its method blocks, quality blocks and table
// blocks, addressed by value id.
#include "paramdb/quix_internal.h"

#include <cstring>

namespace quix {
namespace {

// Answers queries about one media entry of a loaded image, picked by its 1-based entry number.
// Head fields are read straight from the image, while mode, quality and table values come from the
// entry's unpacked record: choose_mode finds the selected mode record, and method_block,
// offered_quality and quality_place go down to a method block and then to a quality or table block
// inside it. Each value id is a byte offset into its area, shifted by a fixed amount per area, and
// the width functions both size it and reject ids that do not start a value. Every accessor
// returns 0 on failure, such as an unknown id, a missing out pointer, an unoffered method or flag,
// or bytes past the record.
enum class Width { None, U8, U16, U32, Name };

// Ids are byte offsets into the head; an id inside a wider field, such as 8 within the u32 flags
// at 6, gives None and entry_get refuses it.
Width head_width(uint16_t id) {
  switch (id) {
    case 0:
    case 4:
    case 14:
    case 16:
    case 18:
    case 20:
    case 22:
    case 24:
    case 30:
    case 32: return Width::U16;
    case 2:
    case 3: return Width::U8;
    case 6:
    case 10:
    case 26:
    case 34:
    case 38:
    case 42: return Width::U32;
    case 46: return Width::Name;
    default: return Width::None;
  }
}

// mode_value reads at id - 4, so id 4 is the u32 key at offset 0 that choose_mode matches, id 12
// the offered-method mask at offset 8, and id 22 a u16 at offset 18.
Width mode_width(uint16_t id) {
  switch (id) {
    case 4:
    case 8: return Width::U32;
    case 12:
    case 14:
    case 16:
    case 18:
    case 20:
    case 22:
    case 32:
    case 34:
    case 44:
    case 46: return Width::U16;
    default: return Width::None;
  }
}

// quality_value reads at id - 6, so the even ids 6 to 28 are twelve u16 at offsets 0 to 22, and
// ids 30 to 54 are seven u32 at offsets 24 to 48 of the 60-byte block.
Width quality_width(uint16_t id) {
  if (id >= 6 && id <= 28 && id % 2 == 0) return Width::U16;
  switch (id) {
    case 30:
    case 34:
    case 38:
    case 42:
    case 46:
    case 50:
    case 54: return Width::U32;
    default: return Width::None;
  }
}

// table_value reads at the id itself, so these are the ten u16 at offsets 6 to 24 of a table
// block.
bool table_id(uint16_t id) { return id >= 6 && id <= 24 && id % 2 == 0; }

// Stores the value at `off` of the reader into the out of its width.
int store(orlw::ByteReader r, uint64_t off, Width w, uint16_t* out16, uint32_t* out32) {
  if (!r.seek(off)) return 0;
  if (w == Width::U16) {
    const uint16_t v = r.u16le();
    if (!r.ok()) return 0;
    *out16 = v;
    return 1;
  }
  const uint32_t v = r.u32le();
  if (!r.ok()) return 0;
  *out32 = v;
  return 1;
}

// Fails a call when the pointer its width needs is null, e.g. a U32 id with only out16 given.
bool out_given(Width w, const uint16_t* out16, const uint32_t* out32) {
  return (w == Width::U16 && out16) || (w == Width::U32 && out32);
}

// Method block of a print method in the mode record at `mode`, when the method is offered.
std::optional<uint64_t> method_block(const Record& rec, uint64_t mode, uint16_t method) {
  // Method 4 gives index 2, so its block is at mode + 68 + 690 * 2 = mode + 1448; the three
  // 690-byte blocks end exactly at the mode record's 2138 bytes.
  const int mi = method_index(method);
  if (mi < 0) return std::nullopt;
  auto r = rec.reader();
  r.seek(mode + 8);
  const uint16_t mask = r.u16le();
  if (!r.ok() || !(mask & method)) return std::nullopt;
  return mode + kMethodBlocks + kMethodSize * uint64_t(mi);
}

// Index of a quality flag in a method block, when the flag is offered.
int offered_quality(const Record& rec, uint64_t block, uint16_t flag) {
  const int qi = quality_index(flag);
  if (qi < 0) return -1;
  auto r = rec.reader();
  r.seek(block);
  // A method block opens with a u16 mask of offered quality flags, the same one quality_mask
  // returns.
  const uint16_t mask = r.u16le();
  if (!r.ok() || !(mask & flag)) return -1;
  return qi;
}

// The quality block (table = false) or table block (table = true) of a method and flag.
std::optional<uint64_t> quality_place(const Image& img, uint16_t n, uint16_t method, uint16_t flag, bool table,
                                      Record& rec) {
  if (!unpack_entry(img, n, rec)) return std::nullopt;
  const auto mode = choose_mode(rec);
  if (!mode) return std::nullopt;
  const auto block = method_block(rec, *mode, method);
  if (!block) return std::nullopt;
  const int qi = offered_quality(rec, *block, flag);
  if (qi < 0) return std::nullopt;
  // Four 60-byte quality blocks start at offset 2 and four 96-byte table blocks at 302; flag 2
  // with table true gives block + 302 + 96 = block + 398.
  return table ? *block + kTableBlocks + kTableBlockSize * uint64_t(qi)
               : *block + kQualityBlocks + kQualitySize * uint64_t(qi);
}

}  // namespace

std::optional<uint64_t> choose_mode(const Record& rec) {
  auto r = rec.reader();
  // The record begins with the head copied from the image, so head ids are offsets into it without
  // the 8-byte entry prefix.
  r.seek(kHeadModeCount);
  const uint64_t count = r.u16le();
  r.seek(kHeadSelectedMode);
  const uint32_t selected = r.u32le();
  // A count of 0 or 1 means record 0 whatever its key, when the record holds it.
  const uint64_t records = count < 2 ? 1 : count;
  // Every counted record must fit; a count of 3 needs 1346 + 3 * 2138 = 7760 bytes.
  if (!r.ok() || kModesStart + kModeSize * records > rec.length) return std::nullopt;
  if (count < 2) return kModesStart;
  for (uint64_t j = 0; j < count; ++j) {
    const uint64_t at = kModesStart + kModeSize * j;
    r.seek(at);
    // The first mode record whose leading u32 equals the head's selected key wins; no match gives
    // no mode.
    if (r.u32le() == selected && r.ok()) return at;
  }
  return std::nullopt;
}

int entry_get(const Image& img, uint16_t n, uint16_t id, uint8_t* out8, uint16_t* io16, uint32_t* out32) {
  const Width w = head_width(id);
  if (w == Width::None) return 0;
  const auto at = entry_offset(img, n);
  if (!at) return 0;
  // Each entry opens with two u32, its packed size and unpacked length, before the head.
  const uint64_t head = *at + 8;
  auto r = img.reader();
  switch (w) {
    case Width::U8:
      if (!out8 || !r.seek(head + id)) return 0;
      *out8 = r.u8();
      return r.ok() ? 1 : 0;
    case Width::U16:
    case Width::U32:
      if (!out_given(w, io16, out32)) return 0;
      return store(r, head + id, w, io16, out32);
    case Width::Name: {
      // For a name, io16 carries the language index in and out8 receives the 64 bytes at 46 + 64 *
      // index of the record; index 19 ends at 1326, before the modes at 1346.
      if (!out8 || !io16 || *io16 >= kLanguages) return 0;
      Record rec;
      if (!unpack_entry(img, n, rec)) return 0;
      auto rr = rec.reader();
      return rr.seek(kNamesArea + kNameSize * uint64_t(*io16)) && rr.bytes(out8, kNameSize) ? 1 : 0;
    }
    default: return 0;
  }
}

int entry_set(const Image& img, uint16_t n, uint16_t id, uint8_t v8, uint16_t, uint32_t v32) {
  // Only the fields the filters and the mode selection own; flags or the mode count would
  // no longer match the media blocks and the record layout.
  if (id != kHeadVisibility && id != kHeadFilterMask && id != kHeadSelectedMode) return 0;
  const auto at = entry_offset(img, n);
  if (!at) return 0;
  const uint64_t field = *at + 8 + id;
  const uint64_t width = id == kHeadVisibility ? 1 : 4;
  // Writes go straight into the image; since unpack_entry copies the head from it on every call, a
  // new selected key steers the next mode query.
  if (!orlw::range_fits(field, width, img.size)) return 0;
  if (width == 1) {
    *img.at(field) = v8;
  } else {
    orlw::store_u32le(img.at(field), v32);
  }
  return 1;
}

uint16_t nth_visible(const Image& img, uint16_t n) {
  if (n == 0) return 0;
  unsigned seen = 0;
  return walk_entries(img, [&](orlw::ByteReader r, uint64_t head) {
    r.seek(head + kHeadVisibility);
    // The short-circuit raises seen only for visible entries, those whose visibility byte is 0;
    // with n = 2 the second such entry answers true.
    return r.u8() == 0 && r.ok() && ++seen == n;
  });
}

uint16_t find_media(const Image& img, uint16_t id) {
  return walk_entries(img, [&](orlw::ByteReader r, uint64_t head) {
    r.seek(head + kHeadId);
    const uint16_t got = r.u16le();
    r.seek(head + kHeadVisibility);
    // Entries hidden by any filter are passed over, so the result depends on earlier filter calls.
    return got == id && r.u8() == 0 && r.ok();
  });
}

int mode_value(const Image& img, uint16_t n, uint16_t id, uint16_t* out16, uint32_t* out32) {
  const Width w = mode_width(id);
  if (w == Width::None || !out_given(w, out16, out32)) return 0;
  Record rec;
  if (!unpack_entry(img, n, rec)) return 0;
  const auto mode = choose_mode(rec);
  if (!mode) return 0;
  return store(rec.reader(), *mode + id - 4, w, out16, out32);
}

int quality_value(const Image& img, uint16_t n, uint16_t method, uint16_t flag, uint16_t id, uint16_t* out16,
                  uint32_t* out32) {
  const Width w = quality_width(id);
  if (w == Width::None || !out_given(w, out16, out32)) return 0;
  Record rec;
  const auto block = quality_place(img, n, method, flag, false, rec);
  if (!block) return 0;
  return store(rec.reader(), *block + id - 6, w, out16, out32);
}

uint16_t quality_mask(const Image& img, uint16_t n, uint16_t method) {
  Record rec;
  if (!unpack_entry(img, n, rec)) return 0;
  const auto mode = choose_mode(rec);
  if (!mode) return 0;
  const auto block = method_block(rec, *mode, method);
  if (!block) return 0;
  uint16_t mask = 0;
  return store(rec.reader(), *block, Width::U16, &mask, nullptr) ? mask : 0;
}

uint16_t table_quality_value(const Image& img, uint16_t n, uint16_t method, uint16_t flag) {
  Record rec;
  const auto block = quality_place(img, n, method, flag, true, rec);
  if (!block) return 0;
  uint16_t v = 0;
  // Offset 4 of the table block, below the ids table_value accepts.
  return store(rec.reader(), *block + 4, Width::U16, &v, nullptr) ? v : 0;
}

int table_value(const Image& img, uint16_t n, const QualitySelector* sel, uint16_t id, uint16_t* out) {
  if (!sel || !out || !table_id(id)) return 0;
  Record rec;
  const auto block = quality_place(img, n, sel->method, sel->flag, true, rec);
  if (!block) return 0;
  return store(rec.reader(), *block + id, Width::U16, out, nullptr);
}

}  // namespace quix
