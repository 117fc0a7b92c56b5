// Reading an image row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "atil/atil_types.h"
#include "atil/data_model.h"

namespace Atil {

class ImageImpl;

// One row's bytes. A provider makes it at least four bytes per pixel of its width, padded
// with zeros, so a reader may take 1-bit rows in 32-bit groups.
class DataBuffer {
 public:
  DataBuffer() = default;
  uint8_t* dataPtr() { return m_bytes.data(); }
  const uint8_t* dataPtr() const { return m_bytes.data(); }
  size_t size() const { return m_bytes.size(); }
  void resize(size_t bytes) { m_bytes.assign(bytes, 0); }

 private:
  std::vector<uint8_t> m_bytes;
};

class RowProvider {
 public:
  RowProvider(const ImageImpl& image, const Offset& from, const Size& size);
  virtual ~RowProvider();
  virtual const DataModel& dataModel() const;
  virtual Size size() const { return m_size; }
  virtual int rowsRemaining() const { return m_size.height - m_next; }
  // Fills `into` with the next row (top first); a provider with no rows left leaves it empty
  // of pixels (all zero).
  virtual void getNextRow(DataBuffer& into);

  // The image when this provider reads whole rows of it (from column 0, the image's width) of 8
  // or 32 bits, so a reader may take its rows in place; null otherwise.
  const ImageImpl* wholeRowsOf() const;
  // Takes the next row without reading it: its row of the image, or -1 when it lies outside
  // the image (and reads as the fill pixel).
  int takeRow();

 private:
  const ImageImpl& m_image;
  Offset m_from;
  Size m_size;
  int m_next = 0;
  uint32_t m_fill_value = 0;          // the image's fill pixel when the provider was made
  std::vector<uint8_t> m_source_row;  // a row of the image, for rows read in part (made with the provider)
};

}  // namespace Atil
