/*
 * Runs the host's standard capabilities load first, and only when that succeeds sets the
 * plotter-output values on the definition's capabilities.
 */
#include "driver/config/caps_loader.h"

#include "plotcfg/ht_plotter_definition.h"

RASTER_DRC_Caps_Loader::RASTER_DRC_Caps_Loader() = default;
RASTER_DRC_Caps_Loader::RASTER_DRC_Caps_Loader(HT_Smart_Pointer<HT_Error_Handler> handler)
    : PM_DRC_Caps_Loader(std::move(handler)) {}
RASTER_DRC_Caps_Loader::~RASTER_DRC_Caps_Loader() = default;

bool RASTER_DRC_Caps_Loader::Load(HT_Smart_Pointer<HT_Plotter_Definition> definition, Load_Policy policy) {
  // A failed base load returns false at once, with the extra step skipped.
  bool result = PM_DRC_Caps_Loader::Load(definition, policy);
  if (result) {
    // A definition of the driver's own always has them; another one may lack them.
    HT_Plotter_Capabilities* caps = definition->get_plotter_capabilities();
    if (caps && caps->get_io_capabilities()) caps->get_io_capabilities()->set_io_values(5, 4);
  }
  return result;
}
