// Queries over a database image: the visible media, their head values and names, and the
// values of the selected mode record and of its quality and table blocks.
#include "paramdb/quix_internal.h"

#include <cstring>

using namespace quix;

namespace {

// The visible entry of a media id in a valid image.
struct Found {
  Image img;
  uint16_t entry = 0;
};

// Fails both for an image view_image refuses and for an id with no visible entry. The Image is
// copied into the Found.
bool find(const void* image, uint16_t id, Found& f) {
  if (!view_image(image, f.img)) return false;
  f.entry = find_media(f.img, id);
  return f.entry != 0;
}

// A value of 0 reads the same as a failure.
uint16_t head16(const void* image, uint16_t id, uint16_t field) {
  Found f;
  uint16_t v = 0;
  if (!find(image, id, f) || !entry_get(f.img, f.entry, field, nullptr, &v, nullptr)) return 0;
  return v;
}

// `value` is the field id handed to quality_value, so each hint query differs only in that number.
uint16_t quality32(const void* image, uint16_t id, const QualitySelector* sel, uint16_t value, uint32_t* out) {
  Found f;
  if (!sel || !out || !find(image, id, f)) return 0;
  return uint16_t(quality_value(f.img, f.entry, sel->method, sel->flag, value, nullptr, out));
}

// Section table of the media's own block when its flags have bit 3, else the database's.
std::optional<uint64_t> media_table(const Found& f, uint16_t id) {
  // A media whose flags have kMediaOwnBlock reads its sections from its own block's table, which
  // follows the block's kBlockHead bytes. Any other media uses the database table at kDbTable.
  uint32_t flags;
  if (!entry_get(f.img, f.entry, kHeadFlags, nullptr, nullptr, &flags)) return std::nullopt;
  if (!(flags & kMediaOwnBlock)) return kDbTable;
  const auto block = find_media_block(f.img, id);
  if (!block) return std::nullopt;
  return *block + kBlockHead;
}

// table_value gives a 1-based record number, read through `number_id`. Each record in the section
// is 21 bytes after the section's 4-byte first word: u32 first, u32 second, then 13 chars with no
// terminator required. The answer is `first`, so a record whose first word is 0 looks like a
// failure.
uint32_t record(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* value, char text[13],
                unsigned section, uint16_t number_id) {
  Found f;
  if (!sel || !value || !text || !find(image, id, f)) return 0;
  uint16_t number = 0;
  if (!table_value(f.img, f.entry, sel, number_id, &number) || number < 1) return 0;
  const auto table = media_table(f, id);
  if (!table) return 0;
  uint16_t count;
  uint32_t size;
  const auto at = image_section_offset(f.img, *table, section);
  if (!at || !slot(f.img, *table, section, &count, &size)) return 0;
  // For number 3, off = 4 + 42 = 46, and the record needs 46 + 21 = 67 bytes of the section.
  const uint64_t off = 4 + 21 * uint64_t(number - 1);
  if (number > count || off + 21 > size) return 0;
  auto r = f.img.reader();
  r.seek(*at + off);
  const uint32_t first = r.u32le();
  const uint32_t second = r.u32le();
  char chars[13];
  r.bytes(chars, sizeof chars);
  if (!r.ok()) return 0;
  *value = second;
  std::memcpy(text, chars, sizeof chars);
  return first;
}

// Calls fn(value) for each u32 of a value or mask list section (17 or 18) of a table.
template <class Fn>
bool each_value(const Image& img, uint64_t table, unsigned section, Fn fn) {
  // A list section is a 4-byte word followed by `count` u32 values. It is refused unless 4 + 4 *
  // count fits its slot size. A read failure answers false after fn has already seen the earlier
  // values.
  uint16_t count;
  uint32_t size;
  const auto at = image_section_offset(img, table, section);
  if (!at || !slot(img, table, section, &count, &size)) return false;
  if (4 + 4 * uint64_t(count) > size) return false;
  auto r = img.reader();
  r.seek(*at + 4);
  for (unsigned i = 0; i < count; ++i) {
    const uint32_t v = r.u32le();
    if (!r.ok()) return false;
    fn(v);
  }
  return true;
}

// Calls fn(table offset) for the section table of every media block.
template <class Fn>
bool each_block_table(const Image& img, Fn fn) {
  uint64_t at = img.blocks;
  for (unsigned i = 0; i < img.nblocks; ++i) {
    // A false answer from fn stops the walk and fails it.
    if (!fn(at + kBlockHead)) return false;
    // The loader packs the blocks one after another, so the next block starts at the offset after
    // section 19 of this block's table.
    const auto next = image_section_offset(img, at + kBlockHead, 0);
    if (!next) return false;
    at = *next;
  }
  return true;
}

}  // namespace

// ---- Media list and head values ------------------------------------------------------------

uint16_t quix3CountMedia(const void* image) {
  Image img;
  if (!view_image(image, img)) return 0;
  unsigned count = 0;
  unsigned seen = 0;
  // A visible entry has a zero visibility byte.
  walk_entries(img, [&](orlw::ByteReader r, uint64_t head) {
    ++seen;
    r.seek(head + kHeadVisibility);
    if (r.u8() == 0 && r.ok()) ++count;
    return false;
  });
  // walk_entries stops early on an entry it cannot read. `seen` then falls short of the entry
  // count, and the whole query answers 0 rather than a partial count.
  return seen == img.entries ? uint16_t(count) : 0;
}

uint16_t quix3GetMediaIdByIndex(const void* image, uint16_t n, uint16_t* id) {
  Image img;
  if (!id || !view_image(image, img)) return 0;
  const uint16_t entry = nth_visible(img, n);
  return entry ? uint16_t(entry_get(img, entry, kHeadId, nullptr, id, nullptr)) : 0;
}

uint16_t quix3GetMediaPair(const void* image, uint16_t id, uint16_t out[2]) {
  if (!out) return 0;
  // On every failure after this point, out[0] is left 0. out[1] is written only on full success.
  out[0] = 0;
  Found f;
  if (!find(image, id, f)) return 0;
  uint8_t kind;
  uint16_t code;
  if (!entry_get(f.img, f.entry, kHeadKind, &kind, nullptr, nullptr)) return 0;
  out[0] = kind;
  if (!entry_get(f.img, f.entry, kHeadCode, nullptr, &code, nullptr)) return 0;
  out[1] = code;
  return 1;
}

uint16_t quix3GetMediaFlags(const void* image, uint16_t id, uint32_t* flags) {
  Found f;
  if (!flags || !find(image, id, f)) return 0;
  return uint16_t(entry_get(f.img, f.entry, kHeadFlags, nullptr, nullptr, flags));
}

uint16_t quix3GetMediaValue(const void* image, uint16_t id, uint16_t selector) {
  // Only selectors 0 and 1 are accepted.
  if (selector > 1) return 0;
  return head16(image, id, selector == 0 ? kHeadValue14 : kHeadClass);
}

int quix3GetMediaName(const void* image, uint16_t id, const char* code, char out[64]) {
  Found f;
  if (!code || !out || !find(image, id, f)) return 0;
  const auto table = media_table(f, id);
  if (!table) return 0;
  uint16_t count;
  uint32_t size;
  const auto list = image_section_offset(f.img, *table, 19);
  if (!list || !slot(f.img, *table, 19, &count, &size)) return 0;
  // The language list must have exactly kLanguageListSize bytes. After its first word come
  // kLanguages two-character codes.
  if (count == 0 || size != kLanguageListSize) return 0;
  auto r = f.img.reader();
  r.seek(*list + 4);
  const uint8_t* codes = r.take(2 * kLanguages);
  if (!codes) return 0;
  uint16_t k = 0;
  while (k < kLanguages && std::strncmp(reinterpret_cast<const char*>(codes + 2 * k), code, 2) != 0) ++k;
  // -1 marks a language that is not listed, which keeps it apart from the 0 of the other failures.
  if (k == kLanguages) return -1;
  uint8_t name[kNameSize];
  // The language index k goes to entry_get through its 16-bit in/out argument.
  if (!entry_get(f.img, f.entry, kHeadName, name, &k, nullptr)) return 0;
  std::memcpy(out, name, kNameSize);
  // The answer is the name's length, bounded by kNameSize.
  return int(strnlen(out, kNameSize));
}

uint16_t quix3GetMediaModes(const void* image, uint16_t id, uint16_t selector, uint32_t* mask) {
  if (!mask) return 0;
  *mask = 0;
  Found f;
  if (selector > 1 || !find(image, id, f)) return 0;
  uint32_t m;
  uint16_t count;
  // Selector 1 reads the priority mask and selector 0 the other mode mask. Neither is written to
  // *mask until the mode count is also read.
  if (!entry_get(f.img, f.entry, selector == 1 ? kHeadPriorityMask : kHeadModeMask2, nullptr, nullptr, &m)) return 0;
  if (!entry_get(f.img, f.entry, kHeadModeCount, nullptr, &count, nullptr)) return 0;
  *mask = m;
  // The answer is the mode count, so a media with no modes answers 0 even on success.
  return count;
}

uint16_t quix3SelectPriorityMode(void* image, uint16_t id, uint32_t mode) {
  Found f;
  uint32_t mask;
  if (!find(image, id, f) || !entry_get(f.img, f.entry, kHeadPriorityMask, nullptr, nullptr, &mask)) return 0;
  // The mode must share at least one bit with the priority mask. The selected mode is then written
  // into the image itself, which is why this query takes a non-const image.
  if (!(mode & mask)) return 0;
  return uint16_t(entry_set(f.img, f.entry, kHeadSelectedMode, 0, 0, mode));
}

// ---- Mode values ---------------------------------------------------------------------------

uint16_t quix3GetPriorityModeDefaults(const void* image, uint16_t id, uint32_t key, uint16_t out[3]) {
  Found f;
  Record rec;
  // The record is unpacked into working memory, and the mode records are scanned there rather than
  // in the image.
  if (!out || !find(image, id, f) || !unpack_entry(f.img, f.entry, rec)) return 0;
  auto r = rec.reader();
  r.seek(kHeadModeCount);
  const uint64_t count = r.u16le();
  for (uint64_t j = 0; j < count; ++j) {
    const uint64_t at = kModesStart + kModeSize * j;
    // Every mode record must fit inside the unpacked record. The scan stops at the first one that
    // does not and answers 0.
    if (at + kModeSize > rec.length || !r.seek(at)) return 0;
    if (r.u32le() != key) continue;
    // The three defaults are the u16 values at bytes 10, 12 and 14 of the first mode record whose
    // u32 key matches.
    r.seek(at + 10);
    const uint16_t a = r.u16le(), b = r.u16le(), c = r.u16le();
    if (!r.ok()) return 0;
    out[0] = a;
    out[1] = b;
    out[2] = c;
    return 1;
  }
  return 0;
}

uint16_t quix3GetModeParam(const void* image, uint16_t id, uint32_t* param) {
  Found f;
  if (!param || !find(image, id, f)) return 0;
  return uint16_t(mode_value(f.img, f.entry, 8, nullptr, param));
}

uint16_t quix3GetModeValue(const void* image, uint16_t id) {
  Found f;
  uint16_t v = 0;
  if (!find(image, id, f) || !mode_value(f.img, f.entry, 12, &v, nullptr)) return 0;
  return v;
}

// ---- Quality values ------------------------------------------------------------------------

uint16_t quix3GetQualityMask(const void* image, uint16_t id, uint16_t method) {
  Found f;
  return find(image, id, f) ? quality_mask(f.img, f.entry, method) : 0;
}

uint16_t quix3GetQualityValue(const void* image, uint16_t id, uint16_t method, uint16_t flag) {
  Found f;
  return find(image, id, f) ? table_quality_value(f.img, f.entry, method, flag) : 0;
}

uint16_t quix3GetQualityParams(const void* image, uint16_t id, uint16_t method, uint16_t flag, uint16_t out[6]) {
  Found f;
  if (!out || !find(image, id, f)) return 0;
  // The six parameters are fields 8, 10, ... 18. On a failure the query answers 0, and the earlier
  // elements of `out` are already written.
  for (uint16_t i = 0; i < 6; ++i)
    if (!quality_value(f.img, f.entry, method, flag, uint16_t(8 + 2 * i), &out[i], nullptr)) return 0;
  return 1;
}

uint16_t quix3PreprocHint(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint) {
  return quality32(image, id, sel, 30, hint);
}
uint16_t quix3Csc1Hint(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint) {
  return quality32(image, id, sel, 34, hint);
}

// ---- Queries no part of the driver calls ---------------------------------------------------

uint16_t quix3GetMediaValue18(const void* image, uint16_t id, uint16_t selector) {
  if (selector > 1) return 0;
  return head16(image, id, selector == 0 ? kHeadValue18 : kHeadValue20);
}

uint16_t quix3GetMediaValue22(const void* image, uint16_t id) { return head16(image, id, kHeadValue22); }

uint16_t quix3GetMediaValue30(const void* image, uint16_t id, uint16_t* value) {
  Found f;
  if (!value || !find(image, id, f)) return 0;
  return uint16_t(entry_get(f.img, f.entry, kHeadValue30, nullptr, value, nullptr));
}

uint16_t quix3GetQualityValue20(const void* image, uint16_t id, uint16_t method, uint16_t flag, uint16_t* value) {
  Found f;
  if (!value || !find(image, id, f)) return 0;
  return uint16_t(quality_value(f.img, f.entry, method, flag, 20, value, nullptr));
}

uint16_t quix3GetQualityValue22(const void* image, uint16_t id, uint16_t method, uint16_t flag) {
  Found f;
  uint16_t v = 0;
  if (!find(image, id, f) || !quality_value(f.img, f.entry, method, flag, 22, &v, nullptr)) return 0;
  return v;
}

uint16_t quix3QualityHint38(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint) {
  return quality32(image, id, sel, 38, hint);
}
uint16_t quix3QualityHint42(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint) {
  return quality32(image, id, sel, 42, hint);
}
uint16_t quix3QualityHint46(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint) {
  return quality32(image, id, sel, 46, hint);
}
uint16_t quix3QualityHint50(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint) {
  return quality32(image, id, sel, 50, hint);
}
uint16_t quix3QualityHint54(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* hint) {
  return quality32(image, id, sel, 54, hint);
}

uint16_t quix3GetTableValue(const void* image, uint16_t id, uint16_t selector, const QualitySelector* sel) {
  Found f;
  uint16_t v = 0;
  // Selector 1 reads table field 16 and selector 2 field 18.
  if (selector != 1 && selector != 2) return 0;
  if (!find(image, id, f) || !table_value(f.img, f.entry, sel, selector == 1 ? 16 : 18, &v)) return 0;
  return v;
}

uint32_t quix3GetRecord15(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* value, char text[13]) {
  return record(image, id, sel, value, text, 15, 8);
}

uint32_t quix3GetRecord16(const void* image, uint16_t id, const QualitySelector* sel, uint32_t* value, char text[13]) {
  return record(image, id, sel, value, text, 16, 10);
}

uint16_t quix3GetSection13Value(const void* image, uint32_t* value) {
  Image img;
  if (!value || !view_image(image, img)) return 0;
  uint16_t count;
  uint32_t size;
  const auto at = image_section_offset(img, kDbTable, 13);
  // Section 13 of the database table must hold at least one entry and exactly 12 bytes.
  if (!at || !slot(img, kDbTable, 13, &count, &size) || count == 0 || size != 12) return 0;
  auto r = img.reader();
  // The value is the section's last u32, at byte 8.
  r.seek(*at + 8);
  const uint32_t v = r.u32le();
  if (!r.ok()) return 0;
  *value = v;
  return 1;
}

uint16_t quix3ListValues17(const void* image, uint32_t* out) {
  Image img;
  if (!view_image(image, img)) return 0;
  // Values beyond kQuixMaxValues17 are dropped without error.
  uint32_t values[kQuixMaxValues17];
  unsigned n = 0;
  // The database's own values are all taken, repeats included; a media block adds only the
  // values not yet collected.
  auto take = [&](uint32_t v) {
    if (n < kQuixMaxValues17) values[n++] = v;
  };
  auto add_new = [&](uint32_t v) {
    for (unsigned i = 0; i < n; ++i)
      if (values[i] == v) return;
    take(v);
  };
  // The database's own list must give at least one value, otherwise the query answers 0.
  if (!each_value(img, kDbTable, 17, take) || n == 0) return 0;
  if (!each_block_table(img, [&](uint64_t table) { return each_value(img, table, 17, add_new); })) return 0;
  // A null `out` only counts. A non-null `out` must have room for every value collected, up to
  // kQuixMaxValues17.
  if (out) std::memcpy(out, values, n * sizeof values[0]);
  return uint16_t(n);
}

uint16_t quix3CombineMasks18(const void* image, uint32_t* mask) {
  Image img;
  if (!mask || !view_image(image, img)) return 0;
  // The masks of the database and of every media block are ORed together. *mask is left untouched
  // on failure.
  uint32_t all = 0;
  auto combine = [&](uint32_t v) { all |= v; };
  if (!each_value(img, kDbTable, 18, combine)) return 0;
  if (!each_block_table(img, [&](uint64_t table) { return each_value(img, table, 18, combine); })) return 0;
  *mask = all;
  // The answer is the number of set bits, so an all-zero combined mask answers 0 just as a failure
  // does.
  return uint16_t(__builtin_popcount(all));
}
