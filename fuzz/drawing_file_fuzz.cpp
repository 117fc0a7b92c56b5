// A drawing file is parsed; when it parses, it is drawn into a small page raster in one of
// the three colour systems (chosen by the input's length). Picture statements are dropped:
// the fuzzer reads no files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "driver/raster.h"
#include "host/drawing.h"
#include "host/renderer.h"
#include "testing/hoststub.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plothost::Drawing drawing;
  std::string error;
  if (!plothost::parse_drawing(std::string_view(reinterpret_cast<const char*>(data), size), drawing, error)) return 0;
  std::erase_if(drawing.statements, [](const plothost::Statement& s) { return s.kind == plothost::Statement::kImage; });

  hoststub::reset();
  std::unique_ptr<RASTER_Driver> device(static_cast<RASTER_Driver*>(HD_Create_Plotter_Device()));
  int system = int(size % 3);
  device->m_back_color = size % 2 ? 0xFFFFFFFFu : 0xFF000000u;
  device->set_up_colour_system(system);
  const float area[4] = {0, 40, 0, 30};
  device->set_up_page(false, area, 0, 0);
  int w = device->m_buffer_width + 1, h = device->m_buffer_height + 1;
  if (system == 0) {
    Atil::RgbColor colours[256];
    device->m_raster_buffer.create_paletted(w, h, colours);
  } else {
    device->m_raster_buffer.create(w, h, system == 1 ? Raster_Buffer::kBits32 : Raster_Buffer::kBits1, 3);
  }
  plothost::Renderer renderer(device.get(), 25.4);
  if (renderer.load_pictures(drawing, error)) renderer.render(drawing);
  if (hoststub::refused_pixel_writes() != 0) __builtin_trap();  // a write outside the page
  return 0;
}
