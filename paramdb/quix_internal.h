// Internal pieces of the parameter database library: the run-length code of the image's media
// list, the block decoder, the file primitives and the walks over a database image. Only
// paramdb/ and its tests use them.
#pragma once

#include "common/byte_reader.h"
#include "paramdb/quix.h"
#include "paramdb/quix_format.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

namespace quix {

// ---- Run-length code of the media records --------------------------------------------------

// Packs src[0..n) into dst (capacity cap; a null dst only measures). Answers the number of
// bytes written plus one (n = 0 gives 1), or 0 when dst is too small.
size_t rle_pack(uint8_t* dst, size_t cap, const uint8_t* src, size_t n);
// Unpacks a code of `len` bytes as rle_pack reported it (written plus one) into dst (capacity
// cap). Answers the number of bytes produced, or -1 for a code that is cut short or does not
// fit the capacity.
long long rle_unpack(const uint8_t* src, size_t len, uint8_t* dst, size_t cap);
// Upper bound of rle_pack's result for n input bytes.
inline uint64_t rle_worst(uint64_t n) { return 3 * n + 1; }

// ---- Block decoder ---------------------------------------------------------------------------

// Decodes a compressed block stream of `len` bytes (the stream and the zero byte after it) into
// out[0..n). A stream that ends early with its end token leaves zeros. False for a corrupt
// stream: a distance outside the output produced so far, or a read past the stream.
bool lz_decode(const uint8_t* stream, size_t len, uint8_t* out, size_t n);

// ---- File primitives ------------------------------------------------------------------------

// A database file opened read-only for the length of one call; closed on every path.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();
  bool open(const char* path);
  uint64_t size() const { return size_; }
  // Reads exactly n bytes at an absolute offset; false when they are not all in the file.
  bool read(uint64_t offset, void* dst, size_t n);

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// Zero-filled working memory; null when it cannot be had.
inline std::unique_ptr<uint8_t[]> zalloc(uint64_t n) {
  if (n > SIZE_MAX) return nullptr;
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size_t(n ? n : 1)]());
}

// ---- Database image -------------------------------------------------------------------------

// Where the parts of a database image lie. The loader built the image and vouches for its
// structure; the queries still read it through bounds-checked readers over `size` bytes.
struct Image {
  uint8_t* base = nullptr;
  uint64_t size = 0;       // through the zero after the path
  uint16_t entries = 0;    // media entries (database slot 2's count)
  uint64_t list = 0;       // start of the packed media list
  uint64_t list_size = 0;  // its packed size (database slot 2's size)
  uint32_t raw2 = 0;       // raw size of section 2 in the file
  uint64_t blocks = 0;     // first media block
  uint16_t nblocks = 0;    // media blocks: the entries with flag bit 3
  uint64_t path = 0;       // the file's path, zero-terminated

  orlw::ByteReader reader() const { return orlw::ByteReader(base, size_t(size)); }
  uint8_t* at(uint64_t off) const { return base + off; }
};

// Works out the layout of an image; false for a null image or one the walk cannot follow.
bool view_image(const void* image, Image& img);

// Count and size of slot s (1..28) of the section table at image offset `table`.
bool slot(const Image& img, uint64_t table, unsigned s, uint16_t* count, uint32_t* size);
// Image offset of kept section s (13, 15..19, or 0 for the end of 19) of the table at image
// offset `table`.
std::optional<uint64_t> image_section_offset(const Image& img, uint64_t table, unsigned s);
// File offset of section s of the table at image offset `table` whose file position is
// `file_table`; raw2 replaces slot 2's size when given (the database-wide table).
std::optional<uint64_t> file_section_offset(const Image& img, uint64_t table, uint64_t file_table, unsigned s,
                                            std::optional<uint32_t> raw2);
// Image offset of the media block of a media id.
std::optional<uint64_t> find_media_block(const Image& img, uint16_t id);
// File offset of the head of the media block of a media id.
std::optional<uint64_t> media_block_file_offset(const Image& img, uint16_t id);

// Image offset of entry n (1..entries): its u32 P word.
std::optional<uint64_t> entry_offset(const Image& img, uint16_t n);

// Calls fn(reader, image offset of the head) for each entry in list order until fn answers
// true; answers that entry's number, or 0.
template <class Fn>
uint16_t walk_entries(const Image& img, Fn fn) {
  auto r = img.reader();
  uint64_t at = img.list + 8;
  for (unsigned i = 1; i <= img.entries; ++i) {
    if (!r.seek(at) || !r.has(8 + kHeadSize)) return 0;
    const uint32_t p = r.u32le();
    if (fn(r, at + 8)) return uint16_t(i);
    at += 8 + uint64_t(p);
  }
  return 0;
}

// One media entry record unpacked into working memory.
struct Record {
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t length = 0;
  orlw::ByteReader reader() const { return orlw::ByteReader(bytes.get(), length); }
};
bool unpack_entry(const Image& img, uint16_t n, Record& rec);

// ---- Accessors under every query ------------------------------------------------------------

int entry_get(const Image& img, uint16_t n, uint16_t id, uint8_t* out8, uint16_t* io16, uint32_t* out32);
int entry_set(const Image& img, uint16_t n, uint16_t id, uint8_t v8, uint16_t v16, uint32_t v32);
uint16_t nth_visible(const Image& img, uint16_t n);
// Entry number of the first visible entry with the media id, or 0.
uint16_t find_media(const Image& img, uint16_t id);
int mode_value(const Image& img, uint16_t n, uint16_t id, uint16_t* out16, uint32_t* out32);
int quality_value(const Image& img, uint16_t n, uint16_t method, uint16_t flag, uint16_t id, uint16_t* out16,
                  uint32_t* out32);
uint16_t quality_mask(const Image& img, uint16_t n, uint16_t method);
uint16_t table_quality_value(const Image& img, uint16_t n, uint16_t method, uint16_t flag);
int table_value(const Image& img, uint16_t n, const QualitySelector* sel, uint16_t id, uint16_t* out);

// Offset of the mode record the value queries read: record 0 for a mode count of 0 or 1, or
// the first whose key is the selected mode.
std::optional<uint64_t> choose_mode(const Record& rec);

// ---- Block extraction ------------------------------------------------------------------------

// Block `number` (1..count) of the block section at file offset `offset` (size `size`).
uint32_t extract_block(const Image& img, uint64_t offset, uint32_t size, uint16_t count, uint32_t number, void* buf,
                       uint32_t capacity);

}  // namespace quix
