// The page raster the device draws into: an image of the imaging library with a write
// context, in one of three pixel sizes (1, 8 or 32 bits).
#pragma once

#include "atil/atil_types.h"
#include "atil/data_model.h"
#include "atil/image.h"
#include "atil/row_provider.h"

class Raster_Buffer {
 public:
  // Bits-per-pixel codes of create().
  static constexpr int kBits1 = 0, kBits8 = 1, kBits32 = 3;

  // Writes drawn but not yet made (the device's batch of fill dots): written before the image
  // is read through a row provider, forgotten when the image goes or a new one is made.
  class Pending {
   public:
    virtual void write_pending() = 0;
    virtual void drop_pending() = 0;

   protected:
    ~Pending() = default;
  };

  Raster_Buffer() = default;
  virtual ~Raster_Buffer();
  void set_pending(Pending* pending) { m_pending = pending; }
  Raster_Buffer(const Raster_Buffer&) = delete;
  Raster_Buffer& operator=(const Raster_Buffer&) = delete;

  // A fresh image of width x height, every pixel zero, with a write context. A size that is
  // not positive or exceeds what an image can hold, or an unknown bits code, leaves the
  // buffer empty.
  void create(int width, int height, int bits_code, int data_type);
  // The same with an 8-bit model whose palette holds the 256 colours given.
  void create_paletted(int width, int height, const Atil::RgbColor colours[256]);
  bool is_valid() const;
  // Deletes the context and the image (forgetting the writes pending); the buffer is empty
  // afterwards.
  void release_image();
  // Rows of the image from (x, y), of the buffer's size, once the writes pending are made; the
  // caller deletes the provider before the image goes. Null when there is no image.
  Atil::RowProvider* make_row_provider(int x, int y) const;

  int width() const { return m_size.width; }
  int height() const { return m_size.height; }
  Atil::Image* image() const { return m_image; }
  Atil::ImageContext* context() const { return m_context; }
  // Bits of the image's pixels (1, 8 or 32), noted when it is made; 0 without an image.
  int bits_per_pixel() const { return m_bits; }

 private:
  void create_with(int width, int height, Atil::DataModel* model);

  Atil::Size m_size;
  Atil::DataModel* m_data_model = nullptr;
  Atil::Image* m_image = nullptr;
  Atil::ImageContext* m_context = nullptr;
  int m_bits = 0;
  Pending* m_pending = nullptr;
};
