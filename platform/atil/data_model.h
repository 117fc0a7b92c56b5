// How an image's pixels are laid out: the data model, and the palette model of indexed images.
#pragma once

#include <array>

#include "atil/atil_types.h"

namespace Atil {

class DataModel {
 public:
  // bitsCode 0, 1 or 3 with bitCount 1, 8 or 32; any other pair makes an unusable model.
  DataModel(int dataType, int bitsCode, int bitCount);
  virtual ~DataModel();                 // 0
  virtual DataModel* clone() const;     // 1
  virtual int dataType() const;         // 2
  virtual PixelType pixelType() const;  // 3
  virtual int bitsPerPixel() const;
  virtual bool isUsable() const;
  // Indexed models answer their palette; others none.
  virtual int numColors() const { return 0; }
  virtual const RgbColor* colors() const { return nullptr; }

 protected:
  int m_dataType;
  int m_bitsCode;
  int m_bitCount;
};

// An 8-bit model whose pixels index a palette of up to 256 colours.
class RgbPaletteModel : public DataModel {
 public:
  RgbPaletteModel(int numColors, const RgbColor* colors);
  DataModel* clone() const override;
  PixelType pixelType() const override { return PixelType::kIndex8; }
  int numColors() const override { return m_count; }
  const RgbColor* colors() const override { return m_colors.data(); }

 private:
  int m_count;
  std::array<RgbColor, 256> m_colors{};
};

class ImagePixel {
 public:
  explicit ImagePixel(PixelType type) : m_type(type) {}
  void setToZero() { m_value = 0; }
  PixelType type() const { return m_type; }
  // The pixel as a word: the bit, the byte, or bytes red, green, blue, alpha from the low end.
  uint32_t value() const { return m_value; }
  void setValue(uint32_t v) { m_value = v; }

 private:
  PixelType m_type;
  uint32_t m_value = 0xFFFFFFFFu;
};

}  // namespace Atil
