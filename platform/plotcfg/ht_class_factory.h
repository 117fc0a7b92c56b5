// The host's class factories: they create the plot-configuration objects with the host
// allocator and answer null when an object cannot be created.
#pragma once

#include "heidi/ht_error_handler.h"
#include "heidi/ht_object.h"
#include "plotcfg/ht_plotter_io.h"

class HT_Plotter_Class_Factory : public HT_Object {
 public:
  ~HT_Plotter_Class_Factory() override = default;
  virtual HT_Plotter_IO* HD_Create_Plotter_IO(HT_Smart_Pointer<HT_Error_Handler> handler) = 0;
};

class HT_Std_Plotter_Class_Factory : public HT_Plotter_Class_Factory {
 public:
  HT_Std_Plotter_Class_Factory();
  ~HT_Std_Plotter_Class_Factory() override;
  HT_Plotter_IO* HD_Create_Plotter_IO(HT_Smart_Pointer<HT_Error_Handler> handler) override;

  // Factories alive now, so tests can see that temporary ones are deleted.
  static int live_count();
};
