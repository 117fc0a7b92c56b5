/*
 * Builds and tears down the imaging library's image behind a Raster_Buffer. create and
 * create_paletted check the size and pick a data model, and create_with makes a zero-filled image
 * from it with a write context. release_image deletes the context and the image and tells the
 * Pending hook to drop its writes. make_row_provider has the hook write them first.
 */
#include "driver/device/raster_buffer.h"

#include <new>

namespace {
constexpr int kTileSizeCode = 5;
constexpr int kWriteAccess = 1;

bool fits(int width, int height) {
  // Sides must be positive and at most Atil::kMaxImageSide.
  return width > 0 && height > 0 && width <= Atil::kMaxImageSide && height <= Atil::kMaxImageSide;
}
}  // namespace

Raster_Buffer::~Raster_Buffer() { release_image(); }

void Raster_Buffer::create(int width, int height, int bits_code, int data_type) {
  release_image();
  // Only kBits1, kBits8 and kBits32 map to a bit count. Any other code gives 0 and leaves the
  // buffer empty.
  int bit_count = bits_code == kBits1 ? 1 : bits_code == kBits8 ? 8 : bits_code == kBits32 ? 32 : 0;
  if (bit_count == 0 || !fits(width, height)) return;
  create_with(width, height, new (std::nothrow) Atil::DataModel(data_type, bits_code, bit_count));
}

void Raster_Buffer::create_paletted(int width, int height, const Atil::RgbColor colours[256]) {
  release_image();
  if (!fits(width, height)) return;
  create_with(width, height, new (std::nothrow) Atil::RgbPaletteModel(256, colours));
}

void Raster_Buffer::create_with(int width, int height, Atil::DataModel* model) {
  m_data_model = model;
  // A failed nothrow allocation leaves the buffer empty.
  if (!m_data_model) return;
  m_size = Atil::Size(width, height);
  Atil::ImagePixel zero(m_data_model->pixelType());
  zero.setToZero();
  m_image = new Atil::Image(m_size, m_data_model, zero, kTileSizeCode);
  if (m_image && m_image->impl()) {
    m_image->impl()->setFillPixel(zero);
    m_image->impl()->fill();
  }
  delete m_data_model;
  m_data_model = nullptr;
  // m_bits stays 0 when the image has no implementation.
  if (m_image && m_image->impl()) m_bits = m_image->dataModel().bitsPerPixel();
  if (m_image) m_context = m_image->createContext(kWriteAccess, 4);
}

bool Raster_Buffer::is_valid() const { return m_image && m_image->impl() && m_image->impl()->isValid(); }

void Raster_Buffer::release_image() {
  // Pending writes are dropped even when there is no image.
  if (m_pending) m_pending->drop_pending();
  delete m_context;
  m_context = nullptr;
  m_data_model = nullptr;
  delete m_image;
  m_image = nullptr;
  m_bits = 0;
}

Atil::RowProvider* Raster_Buffer::make_row_provider(int x, int y) const {
  if (!m_image) return nullptr;
  // Pending writes are made before the rows are read, so the provider sees them.
  if (m_pending) m_pending->write_pending();
  return m_image->makeRowProvider(Atil::Offset(x, y), m_size);
}
