// Extractors of the parameter blocks that stay in the database file: find the block the image
// names for a media and quality, reopen the file by the path at the end of the image, and copy
// the block out, decoding it when it is stored compressed.
#include "paramdb/quix_internal.h"

using namespace quix;

namespace quix {

// A section holds a 4-byte lead, then its blocks in turn, each a u32 word (low 31 bits the stored
// size, top bit set when compressed) followed by that many bytes; number is 1-based.
uint32_t extract_block(const Image& img, uint64_t offset, uint32_t size, uint16_t count, uint32_t number, void* buf,
                       uint32_t capacity) {
  if (number < 1 || number > count) return 0;
  File f;
  // The image ends with the NUL-terminated database path, whose length view_image bounds.
  if (!f.open(reinterpret_cast<const char*>(img.at(img.path)))) return 0;
  const uint64_t end = offset + uint64_t(size);
  if (end > f.size()) return 0;

  uint64_t pos = offset + 4;
  uint32_t word = 0;
  for (uint32_t k = 1;; ++k) {
    uint8_t w[4];
    if (pos + 4 > end || !f.read(pos, w, 4)) return 0;
    word = orlw::load_u32le(w);
    if (k == number) break;
    // Skips one block; for number 3 two words are passed, each advancing pos by 4 plus its stored
    // size.
    pos += 4 + uint64_t(word & 0x7FFFFFFFu);
  }
  const uint64_t s = word & 0x7FFFFFFFu;
  const bool compressed = (word & 0x80000000u) != 0;
  const uint64_t data = pos + 4;
  // The block's stored bytes must end inside the section.
  if (s > end - data) return 0;

  uint64_t result = s;
  if (compressed) {
    uint8_t r[4];
    // A compressed block starts with a 6-byte head whose first u32 is the decoded size; the stream
    // follows it.
    if (s < 6 || !f.read(data, r, 4)) return 0;
    result = orlw::load_u32le(r);
  }
  // result is the size the caller receives: the stored size, or the decoded size when compressed.
  if (result == 0 || result > kQuixMaxBlockSize) return 0;
  // A null buf asks only for the size, so a caller can size its buffer and call again.
  if (!buf) return uint32_t(result);
  // Too small a buffer gets 0 and nothing is written.
  if (capacity < result) return 0;

  auto* out = static_cast<uint8_t*>(buf);
  if (!compressed) return f.read(data, out, size_t(s)) ? uint32_t(s) : 0;

  // The stream and one zero byte after it, as the decoder's last refill may take it.
  const uint64_t stream = s - 6;
  auto work = zalloc(stream + 1);
  if (!work || !f.read(data + 6, work.get(), size_t(stream))) return 0;
  return lz_decode(work.get(), size_t(stream + 1), out, size_t(result)) ? uint32_t(result) : 0;
}

}  // namespace quix

namespace {

// Where a block's number comes from.
enum class Source { Table, Quality, Mode, Head };

// Names the table section that holds the block and the value id that supplies its block number.
struct Locator {
  unsigned section;
  Source source;
  uint16_t value_id;
};

// The block section `section` of the media's table (its own media block with flag bit 3,
// else the database's) and the block number read by `loc`, then the block itself.
uint32_t locate(const void* image, uint16_t id, const QualitySelector* sel, const uint16_t* method, Locator loc,
                void* buf, uint32_t capacity) {
  Image img;
  if (!view_image(image, img)) return 0;
  const uint16_t entry = find_media(img, id);
  if (!entry) return 0;
  uint32_t flags;
  // Bit 3 of the head flags tells whether the media carries its own block table.
  if (!entry_get(img, entry, kHeadFlags, nullptr, nullptr, &flags)) return 0;

  uint16_t number = 0;
  int ok = 0;
  switch (loc.source) {
    case Source::Table: ok = table_value(img, entry, sel, loc.value_id, &number); break;
    case Source::Quality:
      ok = sel ? quality_value(img, entry, sel->method, sel->flag, loc.value_id, &number, nullptr) : 0;
      break;
    case Source::Mode: {
      const uint16_t m = *method;
      // Print methods 1, 2 and 4 take their block number from mode value ids 22, 34 and 46, the
      // u16 at offsets 18, 30 and 42 of the selected mode record; any other method fails.
      const uint16_t vid = m == 1 ? 22 : m == 2 ? 34 : m == 4 ? 46 : 0;
      ok = vid ? mode_value(img, entry, vid, &number, nullptr) : 0;
      break;
    }
    case Source::Head: ok = entry_get(img, entry, loc.value_id, nullptr, &number, nullptr); break;
  }
  // Block numbers are 1-based, so 0 means none.
  if (!ok || number < 1) return 0;

  uint64_t table = kDbTable, file_table = kDbTable;
  std::optional<uint32_t> raw2 = img.raw2;
  // A media block's table lies at one place in the image and another in the file, and its section
  // 2 size comes from its own slot, so raw2 is dropped.
  if (flags & kMediaOwnBlock) {
    const auto block = find_media_block(img, id);
    const auto file = media_block_file_offset(img, id);
    if (!block || !file) return 0;
    table = *block + kBlockHead;
    file_table = *file + kBlockHead;
    raw2.reset();
  }
  uint16_t count;
  uint32_t size;
  // The slot gives the section's block count and byte size, which bound the walk in extract_block.
  if (!slot(img, table, loc.section, &count, &size) || count < 1) return 0;
  const auto offset = file_section_offset(img, table, file_table, loc.section, raw2);
  if (!offset) return 0;
  return extract_block(img, *offset, size, count, number, buf, capacity);
}

}  // namespace

uint32_t quix3GetCsc1Block(const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t capacity) {
  if (!sel) return 0;
  return locate(image, id, sel, nullptr, {3, Source::Table, 12}, buf, capacity);
}

uint32_t quix3GetCsc2Block(const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t capacity) {
  if (!sel) return 0;
  return locate(image, id, sel, nullptr, {4, Source::Table, 14}, buf, capacity);
}

uint32_t quix3GetOutGammaBlock(const void* image, uint16_t id, const QualitySelector* sel, void* buf,
                               uint32_t capacity) {
  if (!sel) return 0;
  return locate(image, id, sel, nullptr, {5, Source::Table, 20}, buf, capacity);
}

uint32_t quix3GetIndexBlock(const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t capacity) {
  if (!sel) return 0;
  return locate(image, id, sel, nullptr, {6, Source::Table, 22}, buf, capacity);
}

uint32_t quix3GetResoParamBlock(const void* image, uint16_t id, const QualitySelector* sel, void* buf,
                                uint32_t capacity) {
  if (!sel) return 0;
  // Block number from quality-block value 24, the u16 at offset 18, of the selected method and
  // quality.
  return locate(image, id, sel, nullptr, {8, Source::Quality, 24}, buf, capacity);
}

uint32_t quix3GetEdBlock(const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t capacity) {
  if (!sel) return 0;
  return locate(image, id, sel, nullptr, {9, Source::Quality, 26}, buf, capacity);
}

uint32_t quix3GetBlock7(const void* image, uint16_t id, const uint16_t* method, void* buf, uint32_t capacity) {
  if (!method) return 0;
  return locate(image, id, nullptr, method, {7, Source::Mode, 0}, buf, capacity);
}

uint32_t quix3GetBlock10(const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t capacity) {
  if (!sel) return 0;
  return locate(image, id, sel, nullptr, {10, Source::Quality, 28}, buf, capacity);
}

uint32_t quix3GetBlock11(const void* image, uint16_t id, void* buf, uint32_t capacity) {
  // The number comes from head field 24, so no selector is needed.
  return locate(image, id, nullptr, nullptr, {11, Source::Head, kHeadBlock11}, buf, capacity);
}

uint32_t quix3GetBlock12(const void* image, uint16_t id, const QualitySelector* sel, void* buf, uint32_t capacity) {
  if (!sel) return 0;
  return locate(image, id, sel, nullptr, {12, Source::Table, 24}, buf, capacity);
}

uint32_t quix3GetInGammaBlock(const void* image, void* buf, uint32_t capacity) {
  Image img;
  if (!view_image(image, img)) return 0;
  uint16_t count;
  uint32_t size;
  // Always block 1 of section 14 of the database's own table, whatever the media.
  if (!slot(img, kDbTable, 14, &count, &size) || count < 1) return 0;
  const auto offset = file_section_offset(img, kDbTable, kDbTable, 14, img.raw2);
  if (!offset) return 0;
  return extract_block(img, *offset, size, count, 1, buf, capacity);
}
