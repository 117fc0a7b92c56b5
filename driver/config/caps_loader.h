// The driver's exported capabilities loader: the host's standard loader fills the
// capabilities from the driver's property file, then the driver sets its plotter-output values.
#pragma once

#include "driver/export.h"
#include "propfile/pm_drc_caps_loader.h"

class RASTER_DRC_Caps_Loader : public PM_DRC_Caps_Loader {
 public:
  ORLW_EXPORT RASTER_DRC_Caps_Loader();
  ORLW_EXPORT explicit RASTER_DRC_Caps_Loader(HT_Smart_Pointer<HT_Error_Handler> handler);
  ~RASTER_DRC_Caps_Loader() override;

  // The standard loader's result; after a successful load the plotter-output capabilities
  // get the values (5, 4).
  bool Load(HT_Smart_Pointer<HT_Plotter_Definition> definition, Load_Policy policy) override;
};
