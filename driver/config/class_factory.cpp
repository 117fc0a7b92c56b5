/*
 * Overrides four creators of the host's standard class factory, so the host builds the driver's
 * own loader, capabilities, configuration and definition. Each call allocates a fresh object and
 * hands it to the caller.
 */
#include "driver/config/class_factory.h"

#include "driver/config/caps_loader.h"
#include "driver/config/plotter_capabilities.h"
#include "driver/config/plotter_configuration.h"
#include "driver/config/plotter_definition.h"

HT_RASTER_Plotter_Class_Factory::HT_RASTER_Plotter_Class_Factory() = default;
HT_RASTER_Plotter_Class_Factory::~HT_RASTER_Plotter_Class_Factory() = default;

// The handler moves into the loader, which passes it on to the host's standard loader.
HT_Caps_Loader* HT_RASTER_Plotter_Class_Factory::HD_Create_Caps_Loader(Handler handler) const {
  return new RASTER_DRC_Caps_Loader(std::move(handler));
}

// The three texts are ignored, because the capabilities constructor makes its eight parts itself
// and may throw.
HT_Plotter_Capabilities* HT_RASTER_Plotter_Class_Factory::HD_Create_Plotter_Capabilities(const wchar_t*, const wchar_t*,
                                                                                         const wchar_t*) const {
  return new HT_RASTER_Plotter_Capabilities();
}

// Like the capabilities, the configuration ignores the texts and builds its six parts in its
// constructor.
HT_Plotter_Configuration* HT_RASTER_Plotter_Class_Factory::HD_Create_Plotter_Configuration(const wchar_t*,
                                                                                           const wchar_t*,
                                                                                           const wchar_t*) const {
  return new HT_RASTER_Plotter_Configuration();
}

HT_Plotter_Definition* HT_RASTER_Plotter_Class_Factory::HD_Create_Plotter_Definition(Handler handler) const {
  return new HT_RASTER_Plotter_Definition(std::move(handler));
}
