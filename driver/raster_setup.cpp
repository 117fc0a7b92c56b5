// Renderer set-up: the colour system with its palette and image action, and the page and
// drawing-buffer geometry with its dot action.
#include <algorithm>
#include <cmath>

#include "driver/error_texts.h"
#include "driver/output_colours.h"
#include "driver/raster.h"
#include "driver/rasterdraw.h"
#include "heidi/ht_color_cube.h"
#include "heidi/ht_exception.h"
#include "ui/mfcdll1.h"

namespace {

// The grey ramp starts here. The 6×6×6 cube fills entries 1 through 216, and entry 0 is the
// background, so the ramp follows directly after them.
constexpr int kGreyRampFirst = 217;

template <class F>
HT_Action_Function as_action(F f) {
  // The host calls each action through one generic pointer type with the arguments that belong to
  // that action, so every function must match its action's real signature.
  return reinterpret_cast<HT_Action_Function>(f);
}

// Because this never returns, callers such as the refuse lambda need no value after it.
[[noreturn]] void throw_device_init(const wchar_t* function, int text_id) {
  throw HT_Severe_Error(get_resource_instance(), orlw::kErrDeviceInit, function,
                        orlw::load_error_text(text_id).c_str(), orlw::kWorkfileRaster);
}

// Entry 0 is the background: red in bits 0-7 of the background colour, blue in bits 16-23.
void set_background(HT_Palette& palette, uint32_t back_color) {
  // Each shift is narrowed to its low byte. Alpha is always opaque.
  palette.entry_helper(0).set_color(uint8_t(back_color >> 16), uint8_t(back_color >> 8), uint8_t(back_color), 255);
}

void set_grey_ramp(HT_Palette& palette) {
  // Entry 217 + k gets grey level 7k, capped at 255. So entry 217 is 0, entry 218 is 7 and entry
  // 227 is 70, up to the last palette entry.
  for (int k = 0; kGreyRampFirst + k < HT_Palette::kSize; ++k) {
    uint8_t level = uint8_t(std::min(7 * k, 255));
    palette.entry_helper(kGreyRampFirst + k).set_color(level, level, level, 255);
  }
}

}  // namespace

// Colour system 0 draws 8-bit indexes: a background, the cube, the grey ramp, and a copy of the
// palette into output_colour_table. System 1 draws RGB32 images without a palette. System 2 draws
// bitonal images with the background and the ramp only. Any other value throws.
void RASTER_Driver::set_up_colour_system(int color_system) {
  HT_Color_Cube cube(HT_Int_RGB{2, 2, 2}, 1.0f, 0);
  m_color_system = color_system;
  m_current_options.set_color_system(m_color_system);
  switch (m_color_system) {
    case 0:
      set_background(m_palette, m_back_color);
      cube.set_dimensions(6, 6, 6);
      cube.set_first_index(1);
      if (!m_palette.install(cube)) throw_device_init(L"RASTER_Driver::spd_initialize_palette", orlw::kErrPaletteInstall);
      set_grey_ramp(m_palette);
      for (int i = 0; i < HT_Palette::kSize; ++i) {
        // Each entry holds red in bits 16-23, green in bits 8-15 and blue in bits 0-7. Those bytes
        // become columns 0, 1 and 2 of the table row.
        uint32_t e = m_palette.entry(i);
        output_colour_table[i][0] = int((e >> 16) & 0xFF);
        output_colour_table[i][1] = int((e >> 8) & 0xFF);
        output_colour_table[i][2] = int(e & 0xFF);
      }
      m_requested_options.set_palette(m_palette);
      set_action(HT_ACTION_DRAW_INDEX8_IMAGE, as_action(&raster_plotter_draw_index8_image));
      break;
    case 1:
      set_action(HT_ACTION_DRAW_RGB32_IMAGE, as_action(&raster_plotter_draw_rgb32_image));
      break;
    case 2:
      set_background(m_palette, m_back_color);
      set_grey_ramp(m_palette);
      m_requested_options.set_palette(m_palette);
      set_action(HT_ACTION_DRAW_DCI_BITONAL_IMAGE, as_action(&raster_plotter_draw_bitonal_image));
      break;
    default:
      throw_device_init(L"raster_plotter_draw_dci_dot", orlw::kErrColorSystem);
  }
}

void RASTER_Driver::set_up_page(bool scaled, const float area[4], float dpi_x, float dpi_y) {
  // Outside values are checked before any conversion to int: an area or resolution that
  // yields no page, or a page larger than an image can be, is refused.
  constexpr double kLimit = double(Atil::kMaxImageSide);
  auto refuse = [] { throw_device_init(L"RASTER_Driver::establish_configuration", orlw::kErrImageCreation); };
  // These checks come before any conversion to int, because converting a float out of int's range
  // is undefined.
  if (scaled && !(std::isfinite(dpi_x) && std::isfinite(dpi_y) && std::fabs(dpi_x) < kLimit && std::fabs(dpi_y) < kLimit))
    refuse();
  float v[4];
  for (int i = 0; i < 4; ++i) {
    double dpi = i < 2 ? dpi_x : dpi_y;
    // Millimetres become dots: 210 mm at 300 dpi gives 210 / 25.4 × 300 ≈ 2480.3. An unscaled area
    // is taken as already in dots.
    v[i] = scaled ? float(double(area[i]) / double(25.4f) * dpi) : area[i];
    if (!std::isfinite(v[i]) || std::fabs(v[i]) > kLimit) refuse();
  }
  // floor(v + 0.5) rounds to the nearest whole dot, with halves going up.
  long long X0 = (long long)std::floor(double(v[0]) + 0.5), X1 = (long long)std::floor(double(v[1]) + 0.5);
  long long Y0 = (long long)std::floor(double(v[2]) + 0.5), Y1 = (long long)std::floor(double(v[3]) + 0.5);
  // Scaled, with X0 = 0, X1 = 2480, Y0 = 0 and Y1 = 3508: width = 2479 and height = 3507 + 2 =
  // 3509. This gives a page width of 2480, a buffer width of 2489 and a buffer height of 3509.
  long long width = X1 - X0, height = Y1 - Y0;
  if (scaled) {
    --width;
    --height;
  }
  height += 2;
  // The page raster holds (width + 10 + 1) x (height + 1) pixels.
  if (width < 0 || height < 2 || width + 11 > Atil::kMaxImageSide || height + 1 > Atil::kMaxImageSide) refuse();

  // An unscaled page always uses 100. A scaled one truncates dpi_x.
  m_resolution = scaled ? int(dpi_x) : 100;
  m_page_width = int(width + 1);
  m_page_height = int(height);
  m_buffer_width = int(width + 10);
  m_buffer_height = int(height);
  m_origin_x = 0;
  m_origin_y = 0;
  // Resolutions above 400 get their own dot action.
  set_action(HT_ACTION_DRAW_DCI_DOT, m_resolution > 400 ? as_action(&raster_plotter_draw_over400dpi_dci_dot)
                                                        : as_action(&raster_plotter_draw_dci_dot));
  m_current_options.set_pattern_scale(m_resolution / 2.0);
  m_plotter_options.set_fat_dots_as_squares(false);
  m_current_options.set_color_system(m_color_system);
  m_current_options.set_window_size(m_buffer_width, m_buffer_height);
  // The bitonal format is 3 when any of the background's low 24 bits are set, and 1 for a zero
  // background.
  if (m_color_system == 2) m_current_options.set_bitonal_format((m_back_color & 0x00FFFFFFu) != 0 ? 3 : 1);
}
