// Walks over a database image: where its media list, media blocks and path lie, where a
// section lies in the image and in the file, and the unpacking of one media entry record.
#include "paramdb/quix_internal.h"

#include <cstring>

namespace quix {
namespace {

using orlw::load_u16le;
using orlw::load_u32le;

// Slot s is 1-based; its u32 size sits at byte 4 of the 8-byte slot.
uint32_t raw_size(const uint8_t* base, uint64_t table, unsigned s) {
  return load_u32le(base + table + kSlotSize * (s - 1) + 4);
}

// Image bytes taken by the kept sections of the table at `table`, excluding section 1 and 2.
uint64_t kept_tail(const uint8_t* base, uint64_t table) {
  // These are sections 17, 18, 13, 15, 16 and 19.
  uint64_t sum = 0;
  for (unsigned s : kKeptOrder)
    if (s != 1 && s != 2) sum += raw_size(base, table, s);
  return sum;
}

}  // namespace

// Builds the layout by walking it: header and table, section 1, the media list as section 2, the
// other kept sections, one media block per entry flagged with bit 3, then the NUL-terminated path.
// Each running end must stay within 32 bits.
bool view_image(const void* image, Image& img) {
  if (!image) return false;
  img = Image{};
  img.base = static_cast<uint8_t*>(const_cast<void*>(image));
  const uint8_t* b = img.base;
  constexpr uint64_t kLimit = UINT32_MAX;

  // The entry count is the count field of slot 2.
  img.entries = load_u16le(b + kDbTable + kSlotSize * 1);
  img.list = kDbSections + uint64_t(raw_size(b, kDbTable, 1));
  img.list_size = raw_size(b, kDbTable, 2);
  const uint64_t list_end = img.list + img.list_size;
  if (list_end > kLimit) return false;
  if (img.list_size == 0) {
    if (img.entries != 0) return false;
  } else {
    if (img.list_size < 8) return false;
    // The list opens with 8 bytes, the first u32 being section 2's size in the file; entries
    // follow as {u32 packed size, u32 length, packed bytes}.
    img.raw2 = load_u32le(b + img.list);
    uint64_t e = img.list + 8;
    for (unsigned i = 0; i < img.entries; ++i) {
      // Each entry must hold its 8-byte prefix and whole 46-byte head before its flags are read.
      if (e + 8 + kHeadSize > list_end) return false;
      const uint64_t p = load_u32le(b + e);
      if (load_u32le(b + e + 8 + kHeadFlags) & kMediaOwnBlock) ++img.nblocks;
      e += 8 + p;
      if (e > list_end) return false;
    }
  }
  img.blocks = list_end + kept_tail(b, kDbTable);
  uint64_t at = img.blocks;
  for (unsigned i = 0; i < img.nblocks; ++i) {
    if (at + kBlockHead + kTableSize > kLimit) return false;
    const uint64_t table = at + kBlockHead;
    // A media block spans its 6-byte head, its table, its sections 1 and 2 and its other kept
    // sections.
    at = table + kTableSize + raw_size(b, table, 1) + raw_size(b, table, 2) + kept_tail(b, table);
  }
  if (at > kLimit) return false;
  img.path = at;
  // The path may take up to 4095 bytes; img.size counts its NUL as well.
  const size_t len = strnlen(reinterpret_cast<const char*>(b + at), kMaxPath + 1);
  if (len > kMaxPath) return false;
  img.size = at + len + 1;
  return img.size <= kLimit;
}

bool slot(const Image& img, uint64_t table, unsigned s, uint16_t* count, uint32_t* size) {
  if (s < 1 || s > kSections) return false;
  auto r = img.reader();
  if (!r.seek(table + kSlotSize * (s - 1))) return false;
  const uint16_t c = r.u16le();
  r.skip(2);
  const uint32_t z = r.u32le();
  if (!r.ok()) return false;
  if (count) *count = c;
  if (size) *size = z;
  return true;
}

std::optional<uint64_t> image_section_offset(const Image& img, uint64_t table, unsigned s) {
  const bool end_of_19 = s == 0;
  // Only kept sections after the list can be placed; s = 0 asks for the end of the table's kept
  // sections, which for a media block is where the next one starts.
  if (!end_of_19 && s != 13 && (s < 15 || s > 19)) return std::nullopt;
  uint64_t at = table + kTableSize;
  for (unsigned k : kKeptOrder) {
    if (k == s) return at;
    uint32_t size;
    if (!slot(img, table, k, nullptr, &size)) return std::nullopt;
    at += size;
  }
  if (end_of_19) return at;
  return std::nullopt;
}

std::optional<uint64_t> file_section_offset(const Image& img, uint64_t table, uint64_t file_table, unsigned s,
                                            std::optional<uint32_t> raw2) {
  if (s < 1 || s > kSections) return std::nullopt;
  uint64_t at = file_table + kTableSize;
  for (unsigned k = 1; k < s; ++k) {
    uint32_t size;
    if (!slot(img, table, k, nullptr, &size)) return std::nullopt;
    // In the file, section 2 takes raw2 bytes rather than its image size; for s = 3 the result is
    // file_table + 224 + size of section 1 + raw2.
    at += (k == 2 && raw2) ? *raw2 : size;
  }
  return at;
}

std::optional<uint64_t> find_media_block(const Image& img, uint16_t id) {
  uint64_t at = img.blocks;
  for (unsigned i = 0; i < img.nblocks; ++i) {
    auto r = img.reader();
    if (!r.seek(at)) return std::nullopt;
    const uint16_t block_id = r.u16le();
    if (!r.ok()) return std::nullopt;
    if (block_id == id) return at;
    // Media blocks have no index, so each step computes the next block's start from the current
    // one's table.
    const auto next = image_section_offset(img, at + kBlockHead, 0);
    if (!next) return std::nullopt;
    at = *next;
  }
  return std::nullopt;
}

std::optional<uint64_t> media_block_file_offset(const Image& img, uint16_t id) {
  auto at = file_section_offset(img, kDbTable, kDbTable, kSections, img.raw2);
  if (!at) return std::nullopt;
  // File media blocks are counted from the offset file_section_offset gives for section 28 of the
  // database table.
  uint64_t file = *at, image = img.blocks;
  for (unsigned i = 0; i < img.nblocks; ++i) {
    auto r = img.reader();
    if (!r.seek(image)) return std::nullopt;
    const uint16_t block_id = r.u16le();
    const uint32_t b = r.u32le();
    if (!r.ok()) return std::nullopt;
    if (block_id == id) return file;
    // In the file each media block takes its 6-byte head plus b bytes, b being the u32 in that
    // head.
    file += kBlockHead + uint64_t(b);
    const auto next = image_section_offset(img, image + kBlockHead, 0);
    if (!next) return std::nullopt;
    image = *next;
  }
  return std::nullopt;
}

std::optional<uint64_t> entry_offset(const Image& img, uint16_t n) {
  if (n < 1 || n > img.entries) return std::nullopt;
  auto r = img.reader();
  uint64_t at = img.list + 8;
  // Entries have no index; each is skipped by its 8-byte prefix plus packed size.
  for (unsigned i = 1; i < n; ++i) {
    if (!r.seek(at)) return std::nullopt;
    const uint32_t p = r.u32le();
    if (!r.ok()) return std::nullopt;
    at += 8 + uint64_t(p);
  }
  if (!r.seek(at) || !r.has(8 + kHeadSize)) return std::nullopt;
  return at;
}

bool unpack_entry(const Image& img, uint16_t n, Record& rec) {
  const auto at = entry_offset(img, n);
  if (!at) return false;
  auto r = img.reader();
  r.seek(*at);
  const uint32_t p = r.u32le();
  const uint32_t length = r.u32le();
  const uint8_t* packed = r.take(p);
  // The packed data must go past the head, and the length must reach the mode records.
  if (!packed || p <= kHeadSize || length < kModesStart) return false;
  rec.bytes = zalloc(length);
  if (!rec.bytes) return false;
  rec.length = length;
  // The head is stored as is; only the bytes after it go through rle_unpack, whose output must
  // fill the rest of the record exactly.
  std::memcpy(rec.bytes.get(), packed, kHeadSize);
  const long long got = rle_unpack(packed + kHeadSize, p - kHeadSize, rec.bytes.get() + kHeadSize, length - kHeadSize);
  return got == static_cast<long long>(length - kHeadSize);
}

}  // namespace quix
