// Taking over the host's plotter definition: the device builds its own definition holding
// copies of the host's parts, reads the custom settings and sets up its palette.
#include <memory>

#include "app/application.h"
#include "driver/config/plotter_definition.h"
#include "driver/device/raster_driver.h"
#include "driver/error_texts.h"
#include "heidi/ht_exception.h"

namespace {

[[noreturn]] void throw_missing(const wchar_t* method) {
  throw HT_Error(get_resource_instance(), orlw::kErrNullPointer, method, L".\\raster", orlw::kWorkfileRaster);
}

// Holds a copy until the device's definition takes it over; a copy never handed over is
// deleted, so one missing part does not leak the others.
struct Delete {
  void operator()(HT_Object* p) const { delete p; }
};
template <class T>
using Held = std::unique_ptr<T, Delete>;

}  // namespace

void RASTER_Driver::set_plotter_definition(const HT_Plotter_Definition* host) {
  delete m_definition;
  m_definition = nullptr;
  m_definition = new HT_RASTER_Plotter_Definition(m_error_handler);
  // The texts name set_error_handler, as the host has always been told.
  if (!m_definition) throw_missing(L"RASTER_Driver::set_error_handler");
  const HT_Meta_Capabilities* meta = host ? host->get_meta_capabilities() : nullptr;
  const HT_Plotter_Capabilities* caps = host ? host->get_plotter_capabilities() : nullptr;
  const HT_Plotter_Configuration* config = host ? host->get_plotter_configuration() : nullptr;
  Held<HT_Meta_Capabilities> meta_copy(meta ? meta->copy() : nullptr);
  Held<HT_Plotter_Capabilities> caps_copy(caps ? caps->clone() : nullptr);
  Held<HT_Plotter_Configuration> config_copy(config ? config->clone() : nullptr);
  if (!meta_copy || !caps_copy || !config_copy) throw_missing(L"RASTER_Driver::set_error_handler");
  m_definition->set_meta_capabilities(meta_copy.release());
  m_definition->set_plotter_capabilities(caps_copy.release());
  m_definition->set_plotter_configuration(config_copy.release());
  m_definition->set_shoebox(host->get_shoebox());
  read_custom_settings();
  if (m_plotter_io) m_plotter_io->configure(m_definition);
  spd_initialize_palette();
}

HT_Plotter_Definition* RASTER_Driver::get_plotter_definition() {
  HT_Plotter_Definition* definition = new HT_RASTER_Plotter_Definition(m_error_handler);
  if (!definition) throw_missing(L"RASTER_Driver::get_plotter_definition");
  return definition;
}
