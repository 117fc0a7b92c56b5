// A device ready to draw, as job preparation leaves it: colour system and palette set up,
// page geometry from an area in pixels (100 dpi), and a page raster of the buffer's size.
#pragma once

#include "driver/device/raster_driver.h"

namespace testenv {

// The drawing buffer then holds (width + 11) x (height + 3) pixels: columns 0..width + 10,
// rows 0..height + 2.
inline void prepare_page(RASTER_Driver& device, int color_system, int width, int height,
                         uint32_t back_color = 0xFFFFFFFFu) {
  device.m_config.m_back_color = back_color;
  device.set_up_colour_system(color_system);
  const float area[4] = {0, float(width), 0, float(height)};
  device.set_up_page(false, area, 0, 0);
  int w = device.m_page.m_buffer_width + 1, h = device.m_page.m_buffer_height + 1;
  if (color_system == 0) {
    Atil::RgbColor colours[256];
    for (int i = 0; i < 256; ++i) {
      uint32_t e = device.m_page.m_palette.entry(i);
      colours[i] = Atil::RgbColor(uint8_t(e >> 16), uint8_t(e >> 8), uint8_t(e), 255);
    }
    device.m_raster_buffer.create_paletted(w, h, colours);
  } else {
    device.m_raster_buffer.create(w, h, color_system == 1 ? Raster_Buffer::kBits32 : Raster_Buffer::kBits1, 3);
  }
}

}  // namespace testenv
