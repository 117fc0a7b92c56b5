// The driver's plotter definition: who the driver is (meta capabilities from the parameter
// database and the property file), its capabilities, configuration and shoebox, its help
// file and the true colours of a two-colour setting.
#pragma once

#include "driver/export.h"
#include "heidi/ht_string.h"
#include "plotcfg/ht_plotter_definition.h"

class HT_RASTER_Plotter_Class_Factory;

class HT_RASTER_Plotter_Definition : public HT_Std_Plotter_Definition {
 public:
  // Builds the whole definition; throws the host's HT_Error 100 or 103 when a part cannot be
  // built. A missing or foreign parameter database is no error: the user is told once.
  explicit HT_RASTER_Plotter_Definition(HT_Smart_Pointer<HT_Error_Handler> handler);
  ~HT_RASTER_Plotter_Definition() override;

  // The build's help file and the driver hints topic.
  ORLW_EXPORT bool get_driver_hints_helpfile(HT_String& file, HT_String& topic) override;
  // On a bitonal colour setting, palette entry 0 becomes opaque black and the answer is true.
  ORLW_EXPORT bool get_true_device_colors(HT_Smart_Pointer<HT_Palette> palette) const override;
  // The driver has its own Custom Properties dialogs.
  ORLW_EXPORT bool Custom_Config_UI_Available() const override;
  // Runs the Custom Properties sheet over the host's window; true when the user closed it with
  // its OK, which wrote the settings into this definition's configuration. The host's
  // exceptions from loading or writing the settings pass out.
  ORLW_EXPORT bool CustomConfigure(HWND parent) override;

 private:
  void initMetaCaps();
  void initCapabilities();
  void initConfiguration();
  bool getDriverPathName(HT_String& path);
  bool getDriverLocale(const wchar_t* module_path, HT_String& locales);

  HT_Smart_Pointer<HT_RASTER_Plotter_Class_Factory> m_cf;
};

namespace orlw {
// 1 once a definition showed the not-installed message, 0 again once one read the database
// header: the message is shown at most once in a row per process.
extern int not_installed_shown;
}  // namespace orlw
