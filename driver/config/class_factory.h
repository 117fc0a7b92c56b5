// The driver's exported class factory: the host asks it for the driver's plotter definition,
// capabilities, configuration and capabilities loader; every other creator is the host's.
#pragma once

#include "driver/export.h"
#include "plotcfg/ht_class_factory.h"

class HT_RASTER_Plotter_Class_Factory : public HT_Std_Plotter_Class_Factory {
 public:
  ORLW_EXPORT HT_RASTER_Plotter_Class_Factory();
  ORLW_EXPORT ~HT_RASTER_Plotter_Class_Factory() override;

  // Each answers a new object from the host allocator, or null when there is none; the
  // exceptions of the constructors pass through. The three texts are not used.
  ORLW_EXPORT HT_Caps_Loader* HD_Create_Caps_Loader(Handler handler) const override;
  ORLW_EXPORT HT_Plotter_Capabilities* HD_Create_Plotter_Capabilities(const wchar_t* a, const wchar_t* b,
                                                                      const wchar_t* c) const override;
  ORLW_EXPORT HT_Plotter_Configuration* HD_Create_Plotter_Configuration(const wchar_t* a, const wchar_t* b,
                                                                        const wchar_t* c) const override;
  ORLW_EXPORT HT_Plotter_Definition* HD_Create_Plotter_Definition(Handler handler) const override;
};
