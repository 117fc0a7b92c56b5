// The working record of the Custom Properties: the custom settings of the plot configuration
// as the dialogs show and change them, the configuration items they are written back to, and
// the few facts of the configuration the dialogs need.
#pragma once

#include "common/driver_tables.h"
#include "heidi/ht_object.h"
#include "plotcfg/ht_custom.h"
#include "plotcfg/ht_plotter_definition.h"

namespace orlw {

struct UiSettingsRecord {
  HT_Smart_Pointer<HT_Plotter_Definition> definition;
  CustomSettings values;
  // The configuration item of each long setting, null when the configuration holds none. The
  // items belong to the definition's configuration, which `definition` keeps alive.
  HT_Custom_Config_Item* items[kLongSettingCount] = {};
  int color_depth = 0;  // 4, 256: colour; -4, -256: grey; -2: two colours
  float resolution = 0;
  int media_source_code = 0;
  long detail_paper_kind = 0;

  long& operator[](CustomSettingIndex key) { return values[key]; }
  long operator[](CustomSettingIndex key) const { return values[key]; }
  HT_Custom_Config_Item*& item(CustomSettingIndex key) { return items[key - kFirstLongSetting]; }
  bool colour() const { return color_depth > 0; }

  // The brightness and pale-colour settings of the colour mode now chosen.
  long& brightness() {
    return values[brightness_setting(colour(), (*this)[kKeySelectedColor], (*this)[kKeySelectedMono])];
  }
  long& pale_colour() { return values[(*this)[kKeySelectedColor] != 0 ? kKeyStrongCad : kKeyStrongColor]; }

  // Lets go of the definition and its items.
  void release();
};

// One record per process: one Custom Properties sheet is open at a time.
extern UiSettingsRecord UiSettings;

}  // namespace orlw
