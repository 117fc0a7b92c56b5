// An image of the imaging library: a raster of one data model, written through an image
// context, read through row providers, and pasted into from row providers.
//
// Rows are stored in pieces of about 1 KiB (a narrow row is one piece), each taken only once
// something is written into it; an untouched piece reads as the fill pixel, so a large page
// that is mostly blank costs little memory, and a drawing's lines touch the pieces they cross
// rather than whole rows. Pieces are taken one after another from blocks of 2 MiB; the blocks
// of a large image lie in huge pages where the system offers them, and come zeroed from it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "atil/atil_types.h"
#include "atil/data_model.h"

namespace Atil {

// Copies n bytes (1 to 16), all read before any is written, with a few loads and stores: the
// pixels of a dot or a short run.
inline void copyFew(uint8_t* dst, const uint8_t* src, size_t n) {
  if (n >= 8) {
    uint64_t head, tail;
    std::memcpy(&head, src, 8);
    std::memcpy(&tail, src + n - 8, 8);
    std::memcpy(dst, &head, 8);
    std::memcpy(dst + n - 8, &tail, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, src, 4);
    std::memcpy(&tail, src + n - 4, 4);
    std::memcpy(dst, &head, 4);
    std::memcpy(dst + n - 4, &tail, 4);
  } else {
    const uint8_t first = src[0], middle = src[n / 2], last = src[n - 1];
    dst[0] = first, dst[n / 2] = middle, dst[n - 1] = last;
  }
}

class ImageContext;
class RowProvider;

// The storage behind an image.
class ImageImpl {
 public:
  ImageImpl(const Size& size, const DataModel& model, const ImagePixel& fill);
  virtual ~ImageImpl();
  virtual Size size() const { return m_size; }
  virtual const DataModel& dataModel() const { return *m_model; }
  virtual void setFillPixel(const ImagePixel& pixel);  // 13
  virtual bool isValid() const;                        // 14
  // Sets every pixel to the fill pixel.
  virtual void fill();  // 21

  int bitsPerPixel() const { return m_bits; }
  // Bytes of one stored row: 1-bit rows are packed most significant bit first and padded to
  // whole 32-bit groups; 32-bit pixels are bytes red, green, blue, alpha.
  size_t rowBytes() const { return m_row_bytes; }
  // The fill pixel as pixel() answers it for a pixel never written.
  uint32_t fillPixel() const { return m_bits == 1 ? m_fill & 1u : m_bits == 8 ? m_fill & 0xFFu : m_fill; }
  // Copies row y (or the fill pixel for an untouched row) into `out`, rowBytes() long.
  void readRow(int y, uint8_t* out) const;
  // The pixel at (x, y) as ImagePixel::value() holds it; 0 outside the image.
  uint32_t pixel(int x, int y) const;
  // Writes one pixel; false (and nothing written) outside the image.
  bool setPixel(int x, int y, uint32_t value);
  // Writes count pixels (of this image's depth) from pixel `from` of src into row y from column
  // to on, all inside the image; false when a piece cannot be allocated (the rest is not written).
  bool writePixels(int y, int to, const uint8_t* src, int from, int count);
  // Writes count pixels of one value (as fillWrittenPieces; 8 or 32 bits) into row y from column
  // x on, all inside the image, taking the pieces not written before; false when a piece cannot
  // be allocated (the rest is not written).
  bool fillPixels(int y, int x, int count, uint32_t value);
  // The same with count pixels of row `row` of `source` (another image of this depth, 8 or 32
  // bits; a row outside it, a row or a piece never written reads as its fill pixel) from column
  // `from` on, read straight from its pieces.
  bool writePixelsOf(int y, int to, const ImageImpl& source, int row, int from, int count);
  // The pixels of row y from column x on that share x's piece: the piece's bytes for writing
  // (filled with the fill pixel when first written; null when no piece can be allocated), the
  // column of its first pixel and the number of its pixels from x on.
  uint8_t* writablePiece(int y, int x, int& first_column, int& count);
  // Writes count pixels (of 8 or 32 bits) from src into row y from column x on when they all lie
  // inside the image in one piece that was written before: a few stores, for the dots and short
  // runs drawn one after another into the same pieces. False, and nothing written, otherwise.
  // Writes count pixels of one value (as ImagePixel::value() holds it; 8 or 32 bits) into row y
  // from column x on, all inside the image, as far as they lie in pieces written before: stores
  // in place, for the runs of fills. The number of pixels written, from x on (0 when the row
  // is not inside the image or its first piece was never written).
  int fillWrittenPieces(int y, int x, int count, uint32_t value) {
    if (!m_valid || m_bits < 8 || y < 0 || y >= m_size.height || x < 0 || count <= 0 || count > m_size.width - x)
      return 0;
    uint8_t* const* pieces = rowPieces(y);
    if (!pieces) return 0;
    int done = 0;
    while (done < count) {
      const int at = x + done;
      const size_t k = m_row_pieces == 1 ? 0 : size_t(at) >> m_piece_shift;
      uint8_t* piece = pieces[k];
      if (!piece) break;
      const int first = int(k << m_piece_shift);
      const int n = m_row_pieces == 1 ? count - done : std::min(count - done, first + (1 << m_piece_shift) - at);
      storeRun(piece, at - first, n, value);
      done += n;
    }
    return done;
  }
  bool writeInWrittenPiece(int y, int x, const uint8_t* src, int count) {
    if (!m_valid || m_bits < 8 || y < 0 || y >= m_size.height || x < 0 || count <= 0 || count > m_size.width - x)
      return false;
    uint8_t* const* pieces = rowPieces(y);
    if (!pieces) return false;
    const size_t k = m_row_pieces == 1 ? 0 : size_t(x) >> m_piece_shift;
    const int first = int(k << m_piece_shift);
    if (m_row_pieces != 1 && x - first + count > (1 << m_piece_shift)) return false;
    uint8_t* piece = pieces[k];
    if (!piece) return false;
    const size_t bytes = m_bits == 32 ? 4 : 1, n = size_t(count) * bytes;  // 8 or 32 bits here
    uint8_t* to = piece + size_t(x - first) * bytes;
    if (n > 16) std::memcpy(to, src, n);
    else copyFew(to, src, n);
    return true;
  }

 private:
  // Stores n pixels of one value (8 or 32 bits, as the image has) into a piece from its pixel at on.
  void storeRun(uint8_t* piece, int at, int n, uint32_t value) const {
    if (m_bits == 8) {
      std::memset(piece + at, int(value & 0xFFu), size_t(n));
    } else {
      const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
      uint8_t* to = piece + size_t(at) * 4;
      for (int i = 0; i < n; ++i) std::memcpy(to + size_t(i) * 4, bytes, 4);
    }
  }
  void fillBytes(uint8_t* bytes, size_t n) const;
  uint8_t* takePiece(uint8_t*& slot);
  uint8_t** makeBand(int y);
  void releasePieces();

  // Frees a block: one mapped from the system (mapped bytes) or taken from the heap (0).
  struct FreeBlock {
    size_t mapped = 0;
    void operator()(uint8_t* block) const;
  };
  bool fillIsZero() const;
  // Row y's pieces (y inside the image) in the piece table; null before a row of its band was
  // written.
  uint8_t* const* rowPieces(int y) const {
    uint8_t** band = m_bands[size_t(y) >> kBandShift].get();
    return band ? band + (size_t(y) & (kBandRows - 1)) * m_row_pieces : nullptr;
  }

  Size m_size;
  std::unique_ptr<DataModel> m_model;
  int m_bits = 0;
  size_t m_row_bytes = 0;
  uint32_t m_fill = 0;
  bool m_valid = false;
  size_t m_piece_bytes = 0;  // a multiple of 4
  int m_piece_shift = 0;     // pixels of a piece of a row of several: 1 << m_piece_shift
  size_t m_row_pieces = 0;   // pieces of a row
  size_t m_block_bytes = 0;  // of each block pieces are taken from
  bool m_huge_blocks = false;
  std::vector<std::unique_ptr<uint8_t, FreeBlock>> m_blocks;  // a mapped block comes zeroed
  size_t m_block_used = 0;                                    // bytes of the last block taken
  // The piece table, in bands of rows, each made when a row of it is first written after a fill:
  // per row its pieces, one after another, each its bytes once written, else null. Rows read or
  // written in order find their pieces in order.
  static constexpr int kBandShift = 6;
  static constexpr size_t kBandRows = size_t(1) << kBandShift;
  struct FreeBand {
    void operator()(uint8_t** band) const { std::free(band); }
  };
  std::vector<std::unique_ptr<uint8_t*, FreeBand>> m_bands;
};

class Image {
 public:
  // The image keeps a copy of the data model. tileSize is the library's tile size code.
  Image(const Size& size, const DataModel* model, const ImagePixel& fill, int tileSize);
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Image objects come from a non-throwing allocator: `new Image(...)` yields null when
  // memory (or the platform's failure injection) says no.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  ImageImpl* impl() const { return m_impl.get(); }
  Size size() const { return m_impl ? m_impl->size() : Size(); }
  const DataModel& dataModel() const { return m_impl->dataModel(); }

  // A context for writing pixels (access 1) or reading only (access 0); the caller deletes
  // it before the image. Null when the image cannot give one.
  ImageContext* createContext(int access, int option);
  // Rows of the rectangle at `from` of `size`; parts outside the image read as the fill
  // pixel. The caller deletes the provider before the image.
  RowProvider* makeRowProvider(const Offset& from, const Size& size) const;
  // Copies the provider's rows into this image with their top-left pixel at `at`, cut to the
  // image. With respectAlpha, pixels whose palette entry (or own alpha) is 0 are left alone.
  // Both images must have the same bits per pixel; false when they differ.
  bool paste(RowProvider* rows, const Offset& at, bool respectAlpha);

 private:
  std::unique_ptr<ImageImpl> m_impl;
};

// Writes single pixels and rows into an image; writes outside the image are refused (and
// counted by the platform, so tests see them).
class ImageContext {
 public:
  ImageContext(Image& image, int access);
  virtual ~ImageContext();
  ImageContext(const ImageContext&) = delete;
  ImageContext& operator=(const ImageContext&) = delete;

  Size size() const { return m_image.size(); }
  // A write into a piece of the image written before is made here, in the caller; any other
  // (a piece to take, a write refused, 1-bit pixels) by the library.
  void put1(int x, int y, int bit);
  void put8(int x, int y, uint8_t value) {
    if (!inPlace(8, y, x, &value, 1)) put(8, x, y, value);
  }
  void put32(int x, int y, uint32_t pixel) {
    const uint8_t bytes[4] = {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16), uint8_t(pixel >> 24)};
    if (!inPlace(32, y, x, bytes, 1)) put(32, x, y, pixel);
  }
  // count pixels of one value from firstColumn of row, as putRow writes that many copies of it
  // (8- and 32-bit images: the bytes of ImagePixel::value(); 1-bit: any value but 0 sets the bit).
  void fillRow(int row, int firstColumn, int count, uint32_t value) {
    ImageImpl* impl = m_image.impl();
    const int done = m_access == 1 && impl ? impl->fillWrittenPieces(row, firstColumn, count, value) : 0;
    if (done < count) fillRowByLibrary(row, firstColumn + done, count - done, value);
  }
  // count pixels from firstColumn of row: bits packed most significant first (1-bit images),
  // bytes (8-bit) or words of bytes red, green, blue, alpha (32-bit).
  void putRow(int row, int firstColumn, int count, const void* data) {
    ImageImpl* impl = m_image.impl();
    if (!data || !impl || !inPlace(impl->bitsPerPixel(), row, firstColumn, static_cast<const uint8_t*>(data), count))
      putRowByLibrary(row, firstColumn, count, data);
  }

 private:
  bool inPlace(int bits, int y, int x, const uint8_t* src, int count) {
    ImageImpl* impl = m_image.impl();
    return m_access == 1 && impl && impl->bitsPerPixel() == bits && impl->writeInWrittenPiece(y, x, src, count);
  }
  bool put(int bits, int x, int y, uint32_t value);
  void putRowByLibrary(int row, int firstColumn, int count, const void* data);
  void fillRowByLibrary(int row, int firstColumn, int count, uint32_t value);

  Image& m_image;
  int m_access;
};

}  // namespace Atil
