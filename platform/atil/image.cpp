/*
 * Stores an image's rows in pieces taken lazily from large blocks, and moves pixels into and out
 * of them. ImageImpl owns the piece table and blocks; ImageContext writes pixels and rows,
 * refusing and counting writes outside the image; RowProvider reads rectangles row by row;
 * Image::paste copies a provider's rows into an image. Every write reaches storage through
 * writablePiece, which makes the row's band and takes the piece on first use. Reads of a missing
 * band or piece answer the fill pixel, and fill() drops every block, so no pointer into a piece
 * outlives it.
 */
#include "atil/image.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "atil/row_provider.h"
#include "testing/failure_injection.h"

namespace Atil {

namespace {

// Bit 0 of a row is the most significant bit of its first byte, so x = 10 reads bit 5 of byte 1. A
// 32-bit pixel is assembled with red in the low byte.
uint32_t read_bits(const uint8_t* row, int bits, int x) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 8: return row[x];
    case 32: {
      const uint8_t* p = row + size_t(x) * 4;
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    default: return 0;
  }
}

void write_bits(uint8_t* row, int bits, int x, uint32_t value) {
  switch (bits) {
    case 1: {
      // Same bit order as read_bits; only the one bit changes, so its neighbours in the byte
      // survive.
      uint8_t mask = uint8_t(0x80u >> (x & 7));
      if (value & 1u) row[x >> 3] |= mask;
      else row[x >> 3] &= uint8_t(~mask);
      break;
    }
    case 8: row[x] = uint8_t(value); break;
    case 32: {
      uint8_t* p = row + size_t(x) * 4;
      p[0] = uint8_t(value);
      p[1] = uint8_t(value >> 8);
      p[2] = uint8_t(value >> 16);
      p[3] = uint8_t(value >> 24);
      break;
    }
    default: break;
  }
}

// Copies count pixels from pixel `from` of src to pixel `to` of dst, both rows of `bits` per pixel.
void copy_pixels(uint8_t* dst, int to, const uint8_t* src, int from, int count, int bits) {
  // Byte-sized pixels: copies over 16 bytes use memmove, so overlapping ranges are allowed;
  // shorter ones use copyFew, which also reads every byte before writing.
  if (bits == 8 || bits == 32) {
    const size_t bytes = size_t(bits / 8), n = size_t(count) * bytes;
    if (n > 16) std::memmove(dst + size_t(to) * bytes, src + size_t(from) * bytes, n);
    else if (n > 0) copyFew(dst + size_t(to) * bytes, src + size_t(from) * bytes, n);
    return;
  }
  if (bits != 1) return;
  int k = 0;
  if ((to & 7) == 0 && (from & 7) == 0) {  // whole bytes, then the bits of the last one
    std::memcpy(dst + (to >> 3), src + (from >> 3), size_t(count >> 3));
    k = count & ~7;
  }
  // The remaining bits, or all of them when either start is off a byte boundary, are moved one at
  // a time.
  for (; k < count; ++k) write_bits(dst, 1, to + k, read_bits(src, 1, from + k));
}

// 1-bit rows are padded to whole 32-bit words and 8-bit rows to a multiple of 4 bytes: width 33
// gives 8 bytes at 1 bit and 36 at 8 bits.
size_t row_bytes_of(int bits, int width) {
  switch (bits) {
    case 1: return (size_t(width) + 31) / 32 * 4;
    case 8: return (size_t(width) + 3) & ~size_t(3);
    case 32: return size_t(width) * 4;
    default: return 0;
  }
}

// Bytes of a piece of a wide row (a row of up to four of them is one piece), and of a block
// pieces are taken from: a huge page.
constexpr size_t kPieceBytes = 1024;
constexpr size_t kBlockBytes = size_t(2) << 20;

}  // namespace

// ---- ImageImpl ----

ImageImpl::ImageImpl(const Size& size, const DataModel& model, const ImagePixel& fill)
    : m_size(size), m_model(model.clone()), m_bits(model.bitsPerPixel()), m_fill(fill.value()) {
  // An unusable model, a side outside 1..kMaxImageSide, or the platform's injected failure leaves
  // the image invalid, with no row bytes, pieces or bands; readRow, pixel and setPixel check
  // m_valid first.
  m_valid = m_model->isUsable() && size.width > 0 && size.height > 0 && size.width <= kMaxImageSide &&
            size.height <= kMaxImageSide && !hoststub::internal::images_report_invalid();
  if (!m_valid) return;
  m_row_bytes = row_bytes_of(m_bits, size.width);
  // A row of up to 4096 bytes is kept as one piece; wider rows are cut into 1024-byte pieces. A
  // 2000-pixel 32-bit row has 8000 bytes, so it has 8 pieces.
  m_piece_bytes = m_row_bytes <= 4 * kPieceBytes ? m_row_bytes : kPieceBytes;
  m_row_pieces = (m_row_bytes + m_piece_bytes - 1) / m_piece_bytes;
  while ((size_t(1) << m_piece_shift) * size_t(m_bits) < kPieceBytes * 8) ++m_piece_shift;
  // A small image gets a single block just large enough for all its pieces; the cap keeps a block
  // at one huge page.
  const size_t all = std::min(m_piece_bytes * m_row_pieces * size_t(size.height), kBlockBytes);
  // Blocks of half a huge page or more are mapped from the system in whole huge pages.
  m_huge_blocks = all >= kBlockBytes / 2;
  m_block_bytes = m_huge_blocks ? kBlockBytes : all;
  // One band per 64 rows, rounded up; every band starts null.
  m_bands.resize((size_t(size.height) + kBandRows - 1) >> kBandShift);
}

ImageImpl::~ImageImpl() = default;

// mapped is the byte count passed to munmap; 0 means the block came from malloc.
void ImageImpl::FreeBlock::operator()(uint8_t* block) const {
  if (mapped) munmap(block, mapped);
  else std::free(block);
}

// Whether a row of the fill pixel is all zero bytes.
bool ImageImpl::fillIsZero() const { return fillPixel() == 0; }

namespace {

// bytes (whole huge pages) mapped from the system at a huge page boundary, zeroed, with huge
// pages asked for; null when the system has no room.
uint8_t* map_huge(size_t bytes) {
  // Maps one huge page more than asked, so that a boundary-aligned range of the requested size
  // fits inside. The unaligned head, and the tail past aligned + bytes, are then unmapped, leaving
  // exactly bytes mapped.
  void* p = mmap(nullptr, bytes + kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
  if (aligned > start) munmap(p, aligned - start);
  if (start + kBlockBytes > aligned) munmap(reinterpret_cast<void*>(aligned + bytes), start + kBlockBytes - aligned);
  // MADV_HUGEPAGE is advice only; the block still works if the system keeps small pages.
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
  return reinterpret_cast<uint8_t*>(aligned);
}

}  // namespace

void ImageImpl::setFillPixel(const ImagePixel& pixel) { m_fill = pixel.value(); }

bool ImageImpl::isValid() const { return m_valid; }

// Dropping every piece makes all pixels read as the current fill pixel without writing a byte.
void ImageImpl::fill() { releasePieces(); }

// The FreeBlock and FreeBand deleters release the storage. With m_blocks empty, the next takePiece
// starts a new block.
void ImageImpl::releasePieces() {
  m_blocks.clear();
  m_block_used = 0;
  for (auto& band : m_bands) band.reset();
}

// Fills n bytes of a row (a multiple of 4 for 32-bit pixels) with the fill pixel.
void ImageImpl::fillBytes(uint8_t* bytes, size_t n) const {
  switch (m_bits) {
    // At 1 bit, every bit of each byte takes the fill bit; at 8 bits, every byte takes the fill
    // byte.
    case 1: std::memset(bytes, (m_fill & 1u) ? 0xFF : 0x00, n); break;
    case 8: std::memset(bytes, int(m_fill & 0xFFu), n); break;
    case 32: {
      // A zero fill needs no pattern. Otherwise the pixel's four bytes are repeated, and a tail
      // shorter than 4 bytes is left untouched.
      if (m_fill == 0) {
        std::memset(bytes, 0, n);
        break;
      }
      uint8_t pixel[4];
      write_bits(pixel, 32, 0, m_fill);
      for (size_t at = 0; at + 4 <= n; at += 4) std::memcpy(bytes + at, pixel, 4);
      break;
    }
    default: break;
  }
}

// The next piece of the last block (a new block when it is full) for `slot`; null when no
// block can be allocated.
uint8_t* ImageImpl::takePiece(uint8_t*& slot) {
  // A new block is taken when there is none or the last cannot hold another whole piece; the rest
  // of the old block stays unused but owned.
  if (m_blocks.empty() || m_block_used + m_piece_bytes > m_block_bytes) {
    uint8_t* block = m_huge_blocks ? map_huge(m_block_bytes) : static_cast<uint8_t*>(std::malloc(m_block_bytes));
    if (!block) return nullptr;
    // The deleter records whether the block is unmapped or freed.
    m_blocks.emplace_back(block, FreeBlock{m_huge_blocks ? m_block_bytes : 0});
    m_block_used = 0;
  }
  uint8_t* piece = m_blocks.back().get() + m_block_used;
  m_block_used += m_piece_bytes;
  // A piece of a mapped block is still zero until it is first written.
  if (!m_huge_blocks || !fillIsZero()) fillBytes(piece, m_piece_bytes);
  // The piece is stored in the caller's table slot, so later writes to this part of the row find
  // it.
  return slot = piece;
}

// Row y's band of the piece table, every entry null; null when there is no room.
uint8_t** ImageImpl::makeBand(int y) {
  // The last band may be short: with height 100, band 1 holds 36 rows.
  const size_t rows = std::min(kBandRows, size_t(m_size.height) - (size_t(y) & ~(kBandRows - 1)));
  auto& band = m_bands[size_t(y) >> kBandShift];
  // calloc zeroes the table, so each piece pointer starts null. A failed calloc leaves the band
  // null, and the write fails.
  band.reset(static_cast<uint8_t**>(std::calloc(rows * m_row_pieces, sizeof(uint8_t*))));
  return band.get();
}

uint8_t* ImageImpl::writablePiece(int y, int x, int& first_column, int& count) {
  // A single-piece row uses piece 0 across its whole width. Otherwise, at 32 bits (shift 8), width
  // 2000 and x = 1900 give piece 7, first column 1792 and count 100.
  const size_t k = m_row_pieces == 1 ? 0 : size_t(x) >> m_piece_shift;
  first_column = int(k << m_piece_shift);
  count = (m_row_pieces == 1 ? m_size.width : std::min(m_size.width, first_column + (1 << m_piece_shift))) - x;
  uint8_t** band = m_bands[size_t(y) >> kBandShift].get();
  if (!band && !(band = makeBand(y))) return nullptr;
  uint8_t*& slot = band[(size_t(y) & (kBandRows - 1)) * m_row_pieces + k];
  return slot ? slot : takePiece(slot);
}

bool ImageImpl::writePixels(int y, int to, const uint8_t* src, int from, int count) {
  // A run may cross pieces, so it is written piece by piece. On a failure the loop stops, and the
  // pieces written before it keep their pixels.
  while (count > 0) {
    int first, n;
    uint8_t* piece = writablePiece(y, to, first, n);
    if (!piece) return false;
    n = std::min(n, count);
    copy_pixels(piece, to - first, src, from, n, m_bits);
    to += n, from += n, count -= n;
  }
  return true;
}

// As writePixels, but storeRun stores one value, and handles only 8- and 32-bit pixels.
bool ImageImpl::fillPixels(int y, int x, int count, uint32_t value) {
  while (count > 0) {
    int first, n;
    uint8_t* piece = writablePiece(y, x, first, n);
    if (!piece) return false;
    n = std::min(n, count);
    storeRun(piece, x - first, n, value);
    x += n, count -= n;
  }
  return true;
}

bool ImageImpl::writePixelsOf(int y, int to, const ImageImpl& source, int row, int from, int count) {
  // A row outside source, or one in a band never made, has no pieces and is copied as the source's
  // fill pixel.
  const uint8_t* const* pieces = row >= 0 && row < source.m_size.height ? source.rowPieces(row) : nullptr;
  const bool whole = source.m_row_pieces == 1;
  const int piece_pixels = whole ? source.m_size.width : 1 << source.m_piece_shift;
  // 4096 bytes holds both the largest single-piece row and a 1024-byte piece, so the fill copy
  // covers whichever the source uses.
  uint8_t fill[4 * kPieceBytes];  // a piece of the fill pixel, made when first needed
  bool filled = false;
  while (count > 0) {
    // from - first is the column within that piece, or within the fill copy, which has the same
    // layout.
    const size_t k = whole ? 0 : size_t(from) >> source.m_piece_shift;
    const int first = int(k) * piece_pixels;
    const int n = std::min(count, first + piece_pixels - from);
    const uint8_t* bytes = pieces ? pieces[k] : nullptr;
    if (!bytes) {
      if (!filled) source.fillBytes(fill, source.m_piece_bytes);
      filled = true;
      bytes = fill;
    }
    if (!writePixels(y, to, bytes, from - first, n)) return false;
    to += n, from += n, count -= n;
  }
  return true;
}

// An invalid image writes nothing into out. A row outside the image, or in a band never made,
// reads entirely as the fill pixel.
void ImageImpl::readRow(int y, uint8_t* out) const {
  if (!m_valid) return;
  if (y < 0 || y >= m_size.height) {
    fillBytes(out, m_row_bytes);
    return;
  }
  const uint8_t* const* pieces = rowPieces(y);
  if (!pieces) {
    fillBytes(out, m_row_bytes);
    return;
  }
  for (size_t k = 0, at = 0; k < m_row_pieces; ++k, at += m_piece_bytes) {
    // The last piece of a multi-piece row can reach past the row's bytes, so only what remains of
    // the row is copied.
    const size_t n = std::min(m_piece_bytes, m_row_bytes - at);
    if (pieces && pieces[k]) std::memcpy(out + at, pieces[k], n);
    else fillBytes(out + at, n);
  }
}

// An untouched piece answers fillPixel(), masked to the depth, so an 8-bit fill of 0x1234 reads as
// 0x34.
uint32_t ImageImpl::pixel(int x, int y) const {
  if (!m_valid || x < 0 || y < 0 || x >= m_size.width || y >= m_size.height) return 0;
  const size_t k = m_row_pieces == 1 ? 0 : size_t(x) >> m_piece_shift;
  const uint8_t* const* pieces = rowPieces(y);
  const uint8_t* piece = pieces ? pieces[k] : nullptr;
  if (!piece) return fillPixel();
  return read_bits(piece, m_bits, x - int(k << m_piece_shift));
}

// Unlike pixel(), this takes the band and piece when needed, and fails when none can be allocated.
bool ImageImpl::setPixel(int x, int y, uint32_t value) {
  if (!m_valid || x < 0 || y < 0 || x >= m_size.width || y >= m_size.height) return false;
  int first, count;
  uint8_t* piece = writablePiece(y, x, first, count);
  if (!piece) return false;
  // 32-bit pixels are stored with red in the low byte of value, matching read_bits.
  if (m_bits == 32) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    std::memcpy(piece + size_t(x - first) * 4, bytes, 4);
  } else {
    write_bits(piece, m_bits, x - first, value);
  }
  return true;
}

// ---- Image ----

void* Image::operator new(size_t size) noexcept {
  // With the noexcept signature, returning null makes a failing new Image(...) yield null instead
  // of throwing. A zero size still gets its own block.
  if (hoststub::internal::image_allocation_should_fail()) return nullptr;
  return std::malloc(size ? size : 1);
}

void Image::operator delete(void* p) noexcept { std::free(p); }

Image::Image(const Size& size, const DataModel* model, const ImagePixel& fill, int) {
  // A null model falls back to bitsCode -1, which is unusable, so the image exists but is invalid.
  // The last argument is ignored.
  static const DataModel unusable(0, -1, 0);
  m_impl = std::make_unique<ImageImpl>(size, model ? *model : unusable, fill);
}

Image::~Image() = default;

ImageContext* Image::createContext(int access, int) {
  // Null comes from the injected failure or from nothrow new; access is stored as given and
  // checked on each write.
  if (!m_impl || hoststub::internal::image_context_should_fail()) return nullptr;
  return new (std::nothrow) ImageContext(*this, access);
}

RowProvider* Image::makeRowProvider(const Offset& from, const Size& size) const {
  // Only a valid image, with a rectangle whose sides lie in 1..kMaxImageSide, gets a provider; the
  // rectangle may lie partly or wholly outside the image.
  if (!m_impl || !m_impl->isValid() || size.width <= 0 || size.height <= 0 || size.width > kMaxImageSide ||
      size.height > kMaxImageSide)
    return nullptr;
  return new (std::nothrow) RowProvider(*m_impl, from, size);
}

bool Image::paste(RowProvider* rows, const Offset& at, bool respectAlpha) {
  if (!rows || !m_impl || !m_impl->isValid()) return false;
  const DataModel& source = rows->dataModel();
  int bits = m_impl->bitsPerPixel();
  // Pixels are copied as raw bits, without conversion, so depths must match; the palette is
  // consulted only for alpha.
  if (source.bitsPerPixel() != bits) return false;
  const RgbColor* palette = source.colors();
  int palette_size = source.numColors();
  int width = rows->size().width;
  // The provider's columns that land inside this image.
  const long long first = std::max(0LL, -(long long)at.x);
  const long long last = std::min<long long>(width, (long long)m_impl->size().width - at.x);
  // Whole rows of another image are copied from its pieces, without reading them into a row
  // first (a paste into its own image reads each row before writing it).
  const ImageImpl* whole = !respectAlpha ? rows->wholeRowsOf() : nullptr;
  if (whole == m_impl.get()) whole = nullptr;
  DataBuffer buffer;
  // Every provider row is consumed, even rows above or below this image, so r stays the provider's
  // row number.
  for (int r = 0; rows->rowsRemaining() > 0; ++r) {
    long long y = (long long)at.y + r;
    if (whole) {
      // takeRow gives the source row, or -1 for a row outside the source, which writePixelsOf
      // reads as the source's fill.
      const int row = rows->takeRow();
      if (y >= 0 && y < m_impl->size().height && first < last)
        m_impl->writePixelsOf(int(y), int(at.x + first), *whole, row, int(first), int(last - first));
      continue;
    }
    rows->getNextRow(buffer);
    if (y < 0 || y >= m_impl->size().height || first >= last) continue;
    const uint8_t* from = buffer.dataPtr();
    // Without respectAlpha, and always for 1-bit images, the clipped span goes in as one write.
    if (!respectAlpha || bits == 1) {
      m_impl->writePixels(int(y), int(at.x + first), from, int(first), int(last - first));
      continue;
    }
    for (long long k = first; k < last; ++k) {
      uint32_t v = read_bits(from, bits, int(k));
      // An 8-bit pixel is skipped when its palette entry has alpha 0; an index past the palette,
      // or a model without one, never skips. A 32-bit pixel is skipped when its top (alpha) byte
      // is 0.
      if (bits == 8 && palette && int(v) < palette_size && palette[v].alpha == 0) continue;
      if (bits == 32 && (v >> 24) == 0) continue;
      m_impl->setPixel(int(at.x + k), int(y), v);
    }
  }
  return true;
}

// ---- ImageContext ----

ImageContext::ImageContext(Image& image, int access) : m_image(image), m_access(access) {}
ImageContext::~ImageContext() = default;

bool ImageContext::put(int bits, int x, int y, uint32_t value) {
  ImageImpl* impl = m_image.impl();
  // The write is refused, and counted, for a read-only context, a depth that differs, or a failed
  // setPixel (outside the image, or no piece).
  if (m_access != 1 || !impl || impl->bitsPerPixel() != bits || !impl->setPixel(x, y, value)) {
    hoststub::internal::count_refused_pixel_write();
    return false;
  }
  return true;
}

void ImageContext::put1(int x, int y, int bit) { put(1, x, y, bit ? 1u : 0u); }

void ImageContext::putRowByLibrary(int row, int firstColumn, int count, const void* data) {
  ImageImpl* impl = m_image.impl();
  if (!impl || !data || count <= 0) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // The pixels that land inside the image go in as one copy; each of the others is refused.
  const long long first = std::max(0LL, -(long long)firstColumn);
  const long long last = std::min<long long>(count, (long long)impl->size().width - firstColumn);
  const bool inside = m_access == 1 && impl->isValid() && row >= 0 && row < impl->size().height && first < last;
  const long long written =
      inside && impl->writePixels(row, int(firstColumn + first), bytes, int(first), int(last - first)) ? last - first
                                                                                                       : 0;
  // When nothing lands or the copy fails, every pixel of the row counts as refused.
  for (long long i = written; i < count; ++i) hoststub::internal::count_refused_pixel_write();
}

void ImageContext::fillRowByLibrary(int row, int firstColumn, int count, uint32_t value) {
  ImageImpl* impl = m_image.impl();
  if (!impl || count <= 0) return;
  // 8- and 32-bit rows are filled in place by fillPixels, which stores the value once per pixel.
  if (impl->bitsPerPixel() >= 8) {
    // As putRowByLibrary writes that many copies: those inside the image in place, each of the
    // others refused.
    const long long first = std::max(0LL, -(long long)firstColumn);
    const long long last = std::min<long long>(count, (long long)impl->size().width - firstColumn);
    const bool inside = m_access == 1 && impl->isValid() && row >= 0 && row < impl->size().height && first < last;
    const long long written =
        inside && impl->fillPixels(row, int(firstColumn + first), int(last - first), value) ? last - first : 0;
    for (long long i = written; i < count; ++i) hoststub::internal::count_refused_pixel_write();
    return;
  }
  // As many copies of the pixel as a piece holds, written as rows of that length.
  constexpr int kChunk = int(kPieceBytes);
  // Other depths build one chunk of up to 1024 copies and pass it to putRowByLibrary chunk by
  // chunk, so the fill is clipped and counted as putRow would be.
  alignas(8) uint8_t pixels[kPieceBytes * 4];
  const int bits = impl->bitsPerPixel();
  const int filled = std::min(count, kChunk);
  // At 1 bit, any nonzero value sets every bit; the bytes cover the filled bits rounded up to a
  // whole byte.
  if (bits == 1) std::memset(pixels, value ? 0xFF : 0x00, size_t((filled + 7) / 8));
  else if (bits == 8) std::memset(pixels, int(value & 0xFFu), size_t(filled));
  else
    for (int k = 0; k < filled; ++k) write_bits(pixels, 32, k, value);
  // Every pixel has the same value, so the same chunk serves every pass; the last pass may be
  // shorter.
  for (; count > 0; firstColumn += kChunk, count -= kChunk)
    putRowByLibrary(row, firstColumn, std::min(count, kChunk), pixels);
}

// ---- RowProvider ----

RowProvider::RowProvider(const ImageImpl& image, const Offset& from, const Size& size)
    : m_image(image),
      m_from(from),
      m_size(size),
      m_fill_value(image.isValid() ? image.fillPixel() : 0),
      m_source_row(image.rowBytes()) {}

RowProvider::~RowProvider() = default;

const DataModel& RowProvider::dataModel() const { return m_image.dataModel(); }

// Rows can be copied straight from the pieces only when the provider spans the full width from
// column 0 at 8 or 32 bits, so provider and image columns agree.
const ImageImpl* RowProvider::wholeRowsOf() const {
  const int bits = m_image.bitsPerPixel();
  return m_from.x == 0 && m_size.width == m_image.size().width && (bits == 8 || bits == 32) ? &m_image : nullptr;
}

// Advances one row as getNextRow does, but reads nothing. It returns the image row, or -1 when
// that row lies outside the image or the provider is exhausted.
int RowProvider::takeRow() {
  if (m_next >= m_size.height) return -1;
  const long long y = (long long)m_from.y + m_next++;
  return y >= 0 && y < m_image.size().height ? int(y) : -1;
}

void RowProvider::getNextRow(DataBuffer& into) {
  int bits = m_image.bitsPerPixel();
  size_t out_bytes = row_bytes_of(bits, m_size.width);
  const size_t wide = size_t(m_size.width) * 4;
  // The buffer is at least four bytes per pixel wide at any depth: 10 pixels at 1 bit get 40
  // bytes, of which the row uses 4.
  const size_t total = out_bytes > wide ? out_bytes : wide;
  // A buffer of the right size is reused: the row covers its first out_bytes, the padding is
  // cleared here.
  if (into.size() != total) into.resize(total);
  else if (m_next >= m_size.height) std::memset(into.dataPtr(), 0, total);
  else std::memset(into.dataPtr() + out_bytes, 0, total - out_bytes);
  // Past the last row, nothing is read into the buffer.
  if (m_next >= m_size.height) return;
  long long y = (long long)m_from.y + m_next++;
  int image_width = m_image.size().width;
  uint8_t* out = into.dataPtr();
  // Here the provider row matches the image row, so readRow writes exactly out_bytes.
  if (m_from.x == 0 && m_size.width == image_width && bits != 1) {  // whole rows go straight out
    m_image.readRow(y >= 0 && y < m_image.size().height ? int(y) : -1, out);
    return;
  }
  // A row outside the image is passed as -1, which readRow fills with the fill pixel.
  m_image.readRow(y >= 0 && y < m_image.size().height ? int(y) : -1, m_source_row.data());
  if (m_from.x == 0 && m_size.width <= image_width) {
    std::memcpy(out, m_source_row.data(), out_bytes < m_source_row.size() ? out_bytes : m_source_row.size());
    if (bits == 1 && (m_size.width & 7)) {  // keep the bits past the width clear
      // At width 10, keep is 0xC0, which keeps pixels 8 and 9 of byte 1; every later byte is
      // cleared.
      uint8_t keep = uint8_t(0xFF00u >> (m_size.width & 7));
      out[m_size.width >> 3] &= keep;
      for (size_t b = size_t(m_size.width >> 3) + 1; b < out_bytes; ++b) out[b] = 0;
    }
    return;
  }
  // For an offset or wider rectangle, pixels are copied one by one. Columns outside the image take
  // the fill value captured when the provider was made.
  for (int k = 0; k < m_size.width; ++k) {
    long long x = (long long)m_from.x + k;
    uint32_t v = x >= 0 && x < image_width ? read_bits(m_source_row.data(), bits, int(x)) : m_fill_value;
    write_bits(out, bits, k, v);
  }
}

}  // namespace Atil
