// Renderer set-up: the colour system with its palette and image action, and the page and
// drawing-buffer geometry with its dot action.
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "app/application.h"
#include "driver/device/draw_actions.h"
#include "driver/device/output_colours.h"
#include "driver/device/raster_driver.h"
#include "driver/error_texts.h"
#include "heidi/ht_color_cube.h"
#include "heidi/ht_exception.h"
#include "plotcfg/ht_plotter_definition.h"

namespace {

constexpr int kGreyRampFirst = 217;

// The most the page raster may take, counted at 4 bytes a pixel whatever the colour system:
// 32-bit pages take that much, and the page output reads every row at that size. 4 GiB holds
// the largest medium of the property files, 44 x 62 inches, at 600 dpi (3.7 GiB); a larger
// page is refused when it is set up, before any raster is made.
constexpr unsigned long long kMaxPageRasterBytes = 4ull << 30;

template <class F>
HT_Action_Function as_action(F f) {
  return reinterpret_cast<HT_Action_Function>(f);
}

[[noreturn]] void throw_device_init(const wchar_t* function, int text_id) {
  throw HT_Severe_Error(get_resource_instance(), orlw::kErrDeviceInit, function, orlw::load_error_text(text_id).c_str(),
                        orlw::kWorkfileRaster);
}

// Entry 0 is the background: red in bits 0-7 of the background colour, blue in bits 16-23.
void set_background(HT_Palette& palette, uint32_t back_color) {
  palette.entry_helper(0).set_color(uint8_t(back_color >> 16), uint8_t(back_color >> 8), uint8_t(back_color), 255);
}

void set_grey_ramp(HT_Palette& palette) {
  for (int k = 0; kGreyRampFirst + k < HT_Palette::kSize; ++k) {
    uint8_t level = uint8_t(std::min(7 * k, 255));
    palette.entry_helper(kGreyRampFirst + k).set_color(level, level, level, 255);
  }
}

[[noreturn]] void throw_missing(const wchar_t* method) {
  throw HT_Error(get_resource_instance(), orlw::kErrNullPointer, method, L".\\raster", orlw::kWorkfileRaster);
}

}  // namespace

void RASTER_Driver::spd_initialize_palette() {
  HT_Plotter_Capabilities* caps = m_definition ? m_definition->get_plotter_capabilities() : nullptr;
  HT_Plotter_Configuration* config = m_definition ? m_definition->get_plotter_configuration() : nullptr;
  const HT_ResColorMem_Capabilities* rcm_caps = caps ? caps->get_res_color_mem_capabilities() : nullptr;
  const HT_ResColorMem_Configuration* rcm = config ? config->get_res_color_mem_configuration() : nullptr;
  const HT_ResColorMem_Entry* entry = rcm_caps && rcm ? rcm_caps->get_entry(rcm->get_selected_index()) : nullptr;
  // A configuration without the selected colour setting has no colour system to set up.
  if (!entry) throw_missing(L"RASTER_Driver::spd_initialize_palette");
  set_up_colour_system(entry->get_color_system());
}

int RASTER_Driver::establish_configuration() {
  const wchar_t* self = L"RASTER_Driver::establish_configuration";
  HT_Plotter_Configuration* config = m_definition ? m_definition->get_plotter_configuration() : nullptr;
  HT_Plotter_Capabilities* caps = m_definition ? m_definition->get_plotter_capabilities() : nullptr;
  const HT_Media_Configuration* media = config ? config->get_media_configuration() : nullptr;
  const HT_Media_Capabilities* media_caps = caps ? caps->get_media_capabilities() : nullptr;
  const HT_Media_Size* size = media && media_caps ? media_caps->find_size(media->get_size_name()) : nullptr;
  if (!size) throw_missing(self);
  const HT_Media_Description* description = nullptr;
  for (const HT_Media_Description& d : media_caps->get_descriptions())
    if (std::wcscmp(d.get_name(), size->get_description_name()) == 0) {
      description = &d;
      break;
    }
  if (!description) throw_missing(self);
  bool scaled = description->get_flag() != 0;
  const HT_ResColorMem_Capabilities* rcm_caps = caps->get_res_color_mem_capabilities();
  if (!rcm_caps) throw_missing(self);
  const HT_ResColorMem_Configuration* rcm = config->get_res_color_mem_configuration();
  if (!rcm) throw_missing(self);
  float dpi_x = 0, dpi_y = 0;
  if (scaled) {
    const HT_ResColorMem_Entry* entry = rcm_caps->get_entry(rcm->get_selected_index());
    const HT_Resolution* resolution = entry ? entry->get_resolution(rcm->get_selected_resolution_index()) : nullptr;
    if (!resolution) throw_missing(self);
    dpi_x = resolution->get_resolution_xy()[0];
    dpi_y = resolution->get_resolution_xy()[1];
  }
  HT_Printable_Area a = media->get_printable_area();
  const float area[4] = {a.x_min, a.x_max, a.y_min, a.y_max};
  set_up_page(scaled, area, dpi_x, dpi_y);
  return 0;
}

void RASTER_Driver::set_up_colour_system(int color_system) {
  HT_Color_Cube cube(HT_Int_RGB{2, 2, 2}, 1.0f, 0);
  m_page.m_color_system = color_system;
  m_current_options.set_color_system(m_page.m_color_system);
  switch (m_page.m_color_system) {
    case 0:
      set_background(m_page.m_palette, m_config.m_back_color);
      cube.set_dimensions(6, 6, 6);
      cube.set_first_index(1);
      if (!m_page.m_palette.install(cube))
        throw_device_init(L"RASTER_Driver::spd_initialize_palette", orlw::kErrPaletteInstall);
      set_grey_ramp(m_page.m_palette);
      for (int i = 0; i < HT_Palette::kSize; ++i) {
        uint32_t e = m_page.m_palette.entry(i);
        output_colour_table[i][0] = int((e >> 16) & 0xFF);
        output_colour_table[i][1] = int((e >> 8) & 0xFF);
        output_colour_table[i][2] = int(e & 0xFF);
      }
      m_requested_options.set_palette(m_page.m_palette);
      set_action(HT_ACTION_DRAW_INDEX8_IMAGE, as_action(&raster_plotter_draw_index8_image));
      break;
    case 1: set_action(HT_ACTION_DRAW_RGB32_IMAGE, as_action(&raster_plotter_draw_rgb32_image)); break;
    case 2:
      set_background(m_page.m_palette, m_config.m_back_color);
      set_grey_ramp(m_page.m_palette);
      m_requested_options.set_palette(m_page.m_palette);
      set_action(HT_ACTION_DRAW_DCI_BITONAL_IMAGE, as_action(&raster_plotter_draw_bitonal_image));
      break;
    default: throw_device_init(L"raster_plotter_draw_dci_dot", orlw::kErrColorSystem);
  }
}

void RASTER_Driver::set_up_page(bool scaled, const float area[4], float dpi_x, float dpi_y) {
  // Outside values are checked before any conversion to int: an area or resolution that
  // yields no page, or a page larger than an image can be or than the page raster may take,
  // is refused.
  constexpr double kLimit = double(Atil::kMaxImageSide);
  auto refuse = [] { throw_device_init(L"RASTER_Driver::establish_configuration", orlw::kErrImageCreation); };
  if (scaled &&
      !(std::isfinite(dpi_x) && std::isfinite(dpi_y) && std::fabs(dpi_x) < kLimit && std::fabs(dpi_y) < kLimit))
    refuse();
  float v[4];
  for (int i = 0; i < 4; ++i) {
    double dpi = i < 2 ? dpi_x : dpi_y;
    v[i] = scaled ? float(double(area[i]) / double(25.4f) * dpi) : area[i];
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > kLimit) refuse();
  }
  long long X0 = (long long)std::floor(double(v[0]) + 0.5), X1 = (long long)std::floor(double(v[1]) + 0.5);
  long long Y0 = (long long)std::floor(double(v[2]) + 0.5), Y1 = (long long)std::floor(double(v[3]) + 0.5);
  long long width = X1 - X0, height = Y1 - Y0;
  if (scaled) {
    --width;
    --height;
  }
  height += 2;
  // The page raster holds (width + 10 + 1) x (height + 1) pixels.
  if (width < 0 || height < 2 || width + 11 > Atil::kMaxImageSide || height + 1 > Atil::kMaxImageSide) refuse();
  if (4ull * (unsigned long long)(width + 11) * (unsigned long long)(height + 1) > kMaxPageRasterBytes) refuse();

  m_page.m_resolution = scaled ? int(dpi_x) : 100;
  m_page.m_page_width = int(width + 1);
  m_page.m_page_height = int(height);
  m_page.m_buffer_width = int(width + 10);
  m_page.m_buffer_height = int(height);
  m_page.m_origin_x = 0;
  m_page.m_origin_y = 0;
  set_action(HT_ACTION_DRAW_DCI_DOT, m_page.m_resolution > 400 ? as_action(&raster_plotter_draw_over400dpi_dci_dot)
                                                               : as_action(&raster_plotter_draw_dci_dot));
  m_current_options.set_pattern_scale(m_page.m_resolution / 2.0);
  m_plotter_options.set_fat_dots_as_squares(false);
  m_current_options.set_color_system(m_page.m_color_system);
  m_current_options.set_window_size(m_page.m_buffer_width, m_page.m_buffer_height);
  if (m_page.m_color_system == 2)
    m_current_options.set_bitonal_format((m_config.m_back_color & 0x00FFFFFFu) != 0 ? 3 : 1);
}
