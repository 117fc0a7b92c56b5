// The driver's plotter capabilities: the host's standard capabilities, made with all eight
// parts (empty until the capabilities loader fills them).
#pragma once

#include "plotcfg/ht_plotter_capabilities.h"

class HT_RASTER_Plotter_Capabilities : public HT_Std_Plotter_Capabilities {
 public:
  // Throws the host's HT_Error 100 naming the part that cannot be made.
  HT_RASTER_Plotter_Capabilities();
  ~HT_RASTER_Plotter_Capabilities() override;
};
