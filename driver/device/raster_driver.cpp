/*
 * Creates the device, registers its drawing actions with the host and tears its state down. It
 * answers the renderer's small queries and builds the plotter output once an error handler is set.
 */
#include "driver/device/raster_driver.h"

#include "app/application.h"
#include "driver/device/draw_actions.h"
#include "driver/device/draw_internal.h"
#include "driver/error_texts.h"
#include "heidi/ht_exception.h"
#include "plotcfg/ht_class_factory.h"
#include "plotcfg/ht_plotter_definition.h"

namespace orlw {

std::wstring load_error_text(int id) {
  wchar_t buffer[4096];
  // LoadStringW answers the number of characters copied, at most 4095 here. 0, for a missing text,
  // gives an empty string.
  int n = LoadStringW(get_resource_instance(), UINT(id), buffer, 4096);
  return n > 0 ? std::wstring(buffer, size_t(n)) : std::wstring();
}

}  // namespace orlw

// The exported entry the host calls to make each device; the caller owns the device it gets.
extern "C" HT_Plotter_Device_Data* HD_Create_Plotter_Device() { return new RASTER_Driver(); }

RASTER_Driver::RASTER_Driver() {
  HT_Renderer_Options& requested = m_requested_options;
  requested.set_buffer_depth(8);
  requested.set_pixel_aspect(1.0f);
  requested.set_window_origin(0, 0);
  requested.set_window_size(32767, 32767);
  // The host's standard actions are turned off, and only these five are registered here. The dot
  // action comes from set_up_page.
  set_standard_actions(false);
  set_action(HT_ACTION_DRAW_DCI_DOT, reinterpret_cast<HT_Action_Function>(&raster_plotter_draw_dci_dot));
  set_action(HT_ACTION_DRAW_DCI_POLYTRIANGLE,
             reinterpret_cast<HT_Action_Function>(&raster_plotter_draw_dci_polytriangle));
  set_action(HT_ACTION_DRAW_IMAGE_FLOAT, reinterpret_cast<HT_Action_Function>(&raster_plotter_draw_dci_image_float));
  set_action(HT_ACTION_DRAW_DCI_IMAGE, reinterpret_cast<HT_Action_Function>(&raster_plotter_draw_dci_image));
  set_action(HT_ACTION_CLEAR_DRAWING_BUFFER,
             reinterpret_cast<HT_Action_Function>(&raster_plotter_clear_drawing_buffer));
  // The dot run is tied to its device and registered as the page raster's pending writes.
  // Releasing the image then drops the gathered dots, and reading rows writes them first.
  m_dot_run.device = this;
  m_raster_buffer.set_pending(&m_dot_run);
}

RASTER_Driver::~RASTER_Driver() {
  delete m_definition;
  m_definition = nullptr;
  // The image is released while the dot run is still registered, so its dots are dropped. Only
  // then is it unlinked.
  m_raster_buffer.release_image();
  m_raster_buffer.set_pending(nullptr);
  m_page.m_palette.clear();
  m_plotter_io.reset();
  m_error_handler.reset();
}

int RASTER_Driver::null_query() { return 0; }
const HT_Renderer_Options& RASTER_Driver::renderer_options_const() const { return m_requested_options; }
HT_Renderer_Options& RASTER_Driver::renderer_options() { return m_requested_options; }
HT_Option_Table& RASTER_Driver::option_table() { return m_option_table; }
// Any update of the page first writes the fill dots gathered so far.
void RASTER_Driver::update(const HT_Int_Rectangle&) { orlw::draw::settle_dots(this); }
void RASTER_Driver::empty_hook() {}

void RASTER_Driver::set_error_handler(HT_Smart_Pointer<HT_Error_Handler> handler) {
  m_error_handler = handler;
  HT_Std_Plotter_Class_Factory* factory = new HT_Std_Plotter_Class_Factory();
  if (!factory) throw HT_Error(get_resource_instance(), orlw::kErrMemory, L".\\raster", L"pCF", orlw::kWorkfileRaster);
  m_plotter_io.reset();
  // The handler is stored first so the new plotter output is made with it. The factory is deleted
  // right after, and a null output throws.
  m_plotter_io = factory->HD_Create_Plotter_IO(m_error_handler);
  delete factory;
  if (!m_plotter_io)
    throw HT_Error(get_resource_instance(), orlw::kErrMemory, L".\\raster", L"m_plotter_io", orlw::kWorkfileRaster);
}
