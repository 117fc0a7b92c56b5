// The loader: checks a database file and builds the database image from it (header, the
// database-wide section table, the kept sections with the media list run-length packed, the
// media blocks' tables and kept sections, and the path). The same walk measures the image
// when the caller gives no block and fills it when it does.
#include "paramdb/quix_internal.h"

#include <cstring>
#include <vector>

namespace quix {
namespace {

using orlw::ByteReader;
using orlw::range_fits;

struct Table {
  uint8_t raw[kTableSize];
  uint16_t count[kSections + 1];
  uint32_t size[kSections + 1];
  uint64_t offset[kSections + 2];  // file offset of each section; [29] is the end of 28
};

// Reads a section table at file position `pos` and places its sections after it. The
// sections must all lie inside the file.
bool read_table(File& f, uint64_t pos, Table& t) {
  if (!f.read(pos, t.raw, kTableSize)) return false;
  ByteReader r(t.raw, kTableSize);
  uint64_t at = pos + kTableSize;
  for (unsigned s = 1; s <= kSections; ++s) {
    t.count[s] = r.u16le();
    r.skip(2);
    t.size[s] = r.u32le();
    t.offset[s] = at;
    at += t.size[s];
  }
  t.offset[kSections + 1] = at;
  return r.ok() && at <= f.size();
}

// The sections the image keeps must be present.
bool kept_sections_present(const Table& t) {
  for (unsigned s : kKeptNonEmpty)
    if (t.size[s] == 0) return false;
  return true;
}

// Bounded writer into the caller's image; without a block it only counts.
class Out {
 public:
  Out(uint8_t* base, uint64_t cap) : base_(base), cap_(cap) {}
  bool measuring() const { return base_ == nullptr; }
  uint64_t pos() const { return pos_; }
  uint64_t room() const { return pos_ <= cap_ ? cap_ - pos_ : 0; }
  uint8_t* cursor() const { return base_ + pos_; }

  bool put(const void* p, size_t n) {
    if (!advance(n)) return false;
    if (base_ && n) std::memcpy(base_ + pos_ - n, p, n);
    return true;
  }
  bool put_u32(uint32_t v) {
    uint8_t b[4];
    orlw::store_u32le(b, v);
    return put(b, 4);
  }
  bool patch_u32(uint64_t at, uint32_t v) {
    if (base_) {
      if (!range_fits(at, 4, cap_)) return false;
      orlw::store_u32le(base_ + at, v);
    }
    return true;
  }
  // Copies n file bytes at `offset` into the image.
  bool from_file(File& f, uint64_t offset, uint32_t n) {
    if (!advance(n)) return false;
    return base_ ? f.read(offset, base_ + pos_ - n, n) : range_fits(offset, n, f.size());
  }
  bool advance(uint64_t n) {
    uint64_t end;
    if (!orlw::checked_add(pos_, n, end) || end > UINT32_MAX) return false;
    if (base_ && end > cap_) return false;
    pos_ = end;
    return true;
  }

 private:
  uint8_t* base_;
  uint64_t cap_;
  uint64_t pos_ = 0;
};

bool read_header(File& f, Out& out) {
  uint8_t h[kHeaderSize];
  if (!f.read(0, h, kHeaderSize)) return false;
  // The magic field is text up to its first zero; bytes 5 to 8 are not examined.
  if (std::memcmp(h, "quix", 5) != 0) return false;
  if (std::memcmp(h + 9, "3.0", 3) != 0) return false;
  return out.put(h, kHeaderSize);
}

// One media entry of the file's media list, as the walk found it.
struct Entry {
  uint64_t offset;  // of the record (after its length word)
  uint32_t length;
  uint32_t flags;
};

// Walks the media list of section 2 and checks that its entries fill it exactly, each record
// long enough for its head, names and mode records.
bool walk_media_list(File& f, const Table& t, std::vector<Entry>& entries) {
  const uint64_t start = t.offset[2], end = start + t.size[2];
  if (t.size[2] == 0) return t.count[2] == 0;
  uint64_t pos = start + 4;
  if (pos > end) return false;
  entries.reserve(t.count[2]);
  for (unsigned i = 0; i < t.count[2]; ++i) {
    uint8_t lw[4], head[kHeadSize];
    if (end - pos < 4 || !f.read(pos, lw, 4)) return false;
    const uint32_t length = orlw::load_u32le(lw);
    pos += 4;
    if (length < kModesStart || length > end - pos) return false;
    if (!f.read(pos, head, kHeadSize)) return false;
    const uint64_t modes = orlw::load_u16le(head + kHeadModeCount);
    if (length < kModesStart + kModeSize * modes) return false;
    entries.push_back({pos, length, orlw::load_u32le(head + kHeadFlags)});
    pos += length;
  }
  return pos == end;
}

// Writes the packed media list: raw size, the list's first word, then per entry P, L and the
// head, the record's run-length code and a zero byte. Answers the packed size P2.
bool pack_media_list(File& f, const Table& t, const std::vector<Entry>& entries, Out& out, uint32_t* packed) {
  if (t.size[2] == 0) {
    *packed = 0;
    return true;
  }
  const uint64_t start = out.pos();
  uint8_t first[4];
  if (!f.read(t.offset[2], first, 4)) return false;
  if (!out.put_u32(t.size[2]) || !out.put(first, 4)) return false;
  for (const Entry& e : entries) {
    auto raw = zalloc(e.length);
    if (!raw || !f.read(e.offset, raw.get(), e.length)) return false;
    const uint64_t words = out.pos();
    if (!out.advance(8) || !out.put(raw.get(), kHeadSize)) return false;
    const size_t n = e.length - kHeadSize;
    size_t code;
    if (out.measuring()) {
      code = rle_pack(nullptr, 0, raw.get() + kHeadSize, n);
    } else {
      code = rle_pack(out.cursor(), out.room(), raw.get() + kHeadSize, n);
    }
    if (code == 0 || !out.advance(code - 1)) return false;
    const uint8_t zero = 0;
    if (!out.put(&zero, 1)) return false;
    const uint64_t p = kHeadSize + code;
    if (p > UINT32_MAX || !out.patch_u32(words, uint32_t(p)) || !out.patch_u32(words + 4, e.length)) return false;
  }
  const uint64_t size = out.pos() - start;
  if (size > UINT32_MAX) return false;
  *packed = uint32_t(size);
  return true;
}

// Kept sections after the media list: 17, 18, 13, 15, 16, 19.
bool put_kept_tail(File& f, const Table& t, Out& out) {
  for (unsigned s : kKeptOrder) {
    if (s == 1 || s == 2) continue;
    if (!out.from_file(f, t.offset[s], t.size[s])) return false;
  }
  return true;
}

// Media blocks follow one another from the start of section 28; a block holds its id, its
// length b, its table and its sections, and must lie inside section 28.
bool put_media_blocks(File& f, const Table& db, unsigned blocks, Out& out) {
  uint64_t pos = db.offset[28];
  const uint64_t end = db.offset[28] + db.size[28];
  for (unsigned i = 0; i < blocks; ++i) {
    uint8_t head[kBlockHead];
    if (pos + kBlockHead > end || !f.read(pos, head, kBlockHead)) return false;
    const uint64_t b = orlw::load_u32le(head + 2);
    if (b < kTableSize || b > end - pos - kBlockHead) return false;
    Table t;
    if (!read_table(f, pos + kBlockHead, t)) return false;
    if (t.offset[kSections + 1] != pos + kBlockHead + b) return false;
    if (t.size[2] != 0 || !kept_sections_present(t)) return false;
    if (!out.put(head, kBlockHead) || !out.put(t.raw, kTableSize)) return false;
    if (!out.from_file(f, t.offset[1], t.size[1]) || !put_kept_tail(f, t, out)) return false;
    pos += kBlockHead + b;
  }
  return true;
}

bool build(File& f, const char* path, Out& out) {
  if (!read_header(f, out)) return false;
  Table db;
  if (!read_table(f, kDbTable, db)) return false;
  // The arithmetic of the queries assumes these; a file that breaks them is refused.
  if (!kept_sections_present(db) || db.size[19] != kLanguageListSize) return false;
  for (unsigned s = 20; s <= 27; ++s)
    if (db.size[s] != 0) return false;

  std::vector<Entry> entries;
  if (!walk_media_list(f, db, entries)) return false;

  const uint64_t table_at = out.pos();
  if (!out.put(db.raw, kTableSize)) return false;
  if (!out.from_file(f, db.offset[1], db.size[1])) return false;
  uint32_t packed = 0;
  if (!pack_media_list(f, db, entries, out, &packed)) return false;
  if (!out.patch_u32(table_at + kSlotSize * 1 + 4, packed)) return false;
  if (!put_kept_tail(f, db, out)) return false;

  unsigned blocks = 0;
  for (const Entry& e : entries)
    if (e.flags & kMediaOwnBlock) ++blocks;
  if (!put_media_blocks(f, db, blocks, out)) return false;

  const size_t len = strnlen(path, kMaxPath + 1);
  if (len > kMaxPath) return false;
  const uint8_t zero = 0;
  return out.put(path, len) && out.put(&zero, 1);
}

}  // namespace

}  // namespace quix

uint32_t quix_load_file(const char* path, void* image, uint32_t capacity) {
  if (!path) return 0;
  quix::File f;
  if (!f.open(path)) return 0;
  quix::Out out(static_cast<uint8_t*>(image), image ? capacity : 0);
  if (!quix::build(f, path, out)) return 0;
  return uint32_t(out.pos());
}

uint16_t quix3GetHeaderInfo(const void* image, QuixHeaderInfo* info) {
  if (!image || !info) return 0;
  const auto* h = static_cast<const uint8_t*>(image);
  std::memset(info, 0, sizeof *info);
  std::memcpy(info->magic, h + 0, 9);
  std::memcpy(info->format_version, h + 9, 3);
  std::memcpy(info->version_text1, h + 12, 3);
  std::memcpy(info->version_text2, h + 15, 8);
  std::memcpy(info->version_text3, h + 23, 2);
  std::memcpy(info->version_text4, h + 25, 3);
  return 1;
}
