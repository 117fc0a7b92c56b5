/*
 * Maps a data model's bits code and bit count to a pixel type, from which its depth and usability
 * follow. The palette model fixes the type at indexed 8-bit and keeps up to 256 colours.
 */
#include "atil/data_model.h"

#include <algorithm>

namespace Atil {

DataModel::DataModel(int dataType, int bitsCode, int bitCount)
    : m_dataType(dataType), m_bitsCode(bitsCode), m_bitCount(bitCount) {}

DataModel::~DataModel() = default;

DataModel* DataModel::clone() const { return new DataModel(*this); }

int DataModel::dataType() const { return m_dataType; }

// Only the three pairs below are recognised. bitsCode 2, or bitsCode 1 with 32 bits, gives
// kUnknown and so 0 bits per pixel.
PixelType DataModel::pixelType() const {
  if (m_bitsCode == 0 && m_bitCount == 1) return PixelType::kBitonal;
  if (m_bitsCode == 1 && m_bitCount == 8) return PixelType::kGray8;
  if (m_bitsCode == 3 && m_bitCount == 32) return PixelType::kRgba32;
  return PixelType::kUnknown;
}

int DataModel::bitsPerPixel() const { return bits_per_pixel(pixelType()); }

bool DataModel::isUsable() const { return pixelType() != PixelType::kUnknown; }

// numColors is clamped to 0..256, and entries past m_count stay default opaque black.
RgbPaletteModel::RgbPaletteModel(int numColors, const RgbColor* colors)
    : DataModel(0, 1, 8), m_count(std::clamp(numColors, 0, 256)) {
  if (colors) std::copy(colors, colors + m_count, m_colors.begin());
}

DataModel* RgbPaletteModel::clone() const { return new RgbPaletteModel(*this); }

}  // namespace Atil
