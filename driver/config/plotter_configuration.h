// The driver's plot configuration: the host's standard configuration, made with its six
// parts (no raster and no linetype part).
#pragma once

#include "plotcfg/ht_plotter_configuration.h"

class HT_RASTER_Plotter_Configuration : public HT_Std_Plotter_Configuration {
 public:
  // Throws the host's HT_Error 100 naming the part that cannot be made.
  HT_RASTER_Plotter_Configuration();
  ~HT_RASTER_Plotter_Configuration() override;
};
