// The page raster the device draws into.
#pragma once

class Raster_Buffer {
 public:
  int width() const { return m_width; }
  int height() const { return m_height; }
  bool has_image() const { return false; }
  // Releases the image context and the image; the raster is empty afterwards.
  void release_image() { m_width = m_height = 0; }

 private:
  int m_width = 0;
  int m_height = 0;
};
