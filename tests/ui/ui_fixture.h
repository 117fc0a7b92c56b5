// The Custom Properties as the host opens them: the driver's plotter definition (through its
// class factory and capabilities loader) over a plot configuration, the three models'
// generated databases in the printer-driver directory, and the user played by scripts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/driver_tables.h"
#include "config_fixture.h"
#include "driver/config/class_factory.h"
#include "host/plot_setup.h"
#include "mfc/afxwin.h"
#include "plotcfg/ht_custom.h"
#include "testing/afx_stub.h"

namespace uitest {

using orlw::CustomSettingIndex;

// Resolution indexes and res-colour-memory entries of the driver's property file.
enum : int { k300 = 0, k600 = 1 };
enum : int { kColour32 = 0, kColour256 = 1, kGrey32 = 2, kGrey256 = 3, kTwoColours = 4 };

// Control ids of the dialogs.
enum : int {
  kOwnOk = 2000,
  kOwnCancel = 2001,
  kOwnHelp = 2002,
  kMedia = 1007,
  kSettingsButton = 1037,
  kPriority = 141,
  kQuality = 142,
  kColourMode = 143,
  kMatching = 1050,
  kBrightness = 145,
  kPaleColour = 1005,
  kMainDefaults = 136,
  kMatchingLabel = 1058,
  kQualityLabel = 1070,
  kColourModeLabel = 1068,
  kSupportButton = 136,
  kManualButton = 137,
  kTree = 1080,
  kDryPage = 1008,
  kDryScan = 1060,
  kNearEnd = 1061,
  kCutSpeed = 1053,
  kKeepMediaSize = 1021,
  kDetailDefaults = 1035,
};
inline constexpr int kSliderGroup[] = {145, 1059, 146, 147, 148, 149};

// The built English module, whose resources the dialogs of the test program use.
inline HMODULE english_module() {
  static HMODULE module = LoadLibraryW(wintext::from_utf8(testenv::module_path('e').string()).c_str());
  return module;
}

class CustomProperties : public testenv::ConfigSide {
 protected:
  void SetUp() override {
    ConfigSide::SetUp();
    ASSERT_NE(english_module(), nullptr);
    AfxGetStaticModuleState()->m_hCurrentResourceHandle = english_module();
    for (int model = 0; model < qxfgen::kModels; ++model) install(model);
  }
  void TearDown() override {
    std::string all;
    for (const std::wstring& p : afx_stub::problems()) all += std::string(p.begin(), p.end()) + "\n";
    EXPECT_TRUE(afx_stub::problems().empty()) << all;
    EXPECT_EQ(afx_stub::scripts_pending(), 0u);
    for (HWND h : afx_stub::top_level_windows()) DestroyWindow(h);
    ConfigSide::TearDown();
  }

  // A plot on the model with colour depth 256 at 300 dpi from roll P0, and these settings
  // over the property file's defaults.
  static plothost::PlotSetup plot(int model, std::vector<std::pair<std::wstring, long>> values = {}) {
    plothost::PlotSetup setup;
    setup.rcm_index = kColour256;
    setup.resolution_index = k300;
    setup.source_name = L"P0";
    setup.long_values = std::move(values);
    setup.long_values.insert(setup.long_values.begin(), {L"Device_ID", long(model)});
    return setup;
  }

  // The driver's definition with its capabilities and the plot's configuration.
  HT_Smart_Pointer<HT_Plotter_Definition> definition(const plothost::PlotSetup& setup) {
    HT_RASTER_Plotter_Class_Factory factory;
    HT_Smart_Pointer<HT_Plotter_Definition> def(factory.HD_Create_Plotter_Definition(handler));
    std::unique_ptr<HT_Caps_Loader> loader(factory.HD_Create_Caps_Loader(handler));
    EXPECT_TRUE(loader && loader->Load(def, HT_Caps_Loader::Replace));
    std::string error;
    EXPECT_TRUE(plothost::configure_plot(*def, setup, &error)) << error;
    return def;
  }

  // Opens the Custom Properties with the script as the user; true when they closed with OK.
  static bool open(HT_Plotter_Definition& def, afx_stub::Script script, HWND parent = nullptr) {
    afx_stub::script(std::move(script));
    return def.CustomConfigure(parent);
  }

  // The long value of a custom item (-999 when the configuration has no long item of the key).
  static long setting(const HT_Plotter_Definition& def, const wchar_t* key) {
    const HT_Custom_Config_Item* item = def.get_plotter_configuration()->get_custom_configuration()->find(key);
    const auto* data = item ? dynamic_cast<const HT_Long_Custom_Data*>(item->get_config_value()) : nullptr;
    return data ? data->get_value() : -999;
  }
  static long setting(const HT_Plotter_Definition& def, CustomSettingIndex key) {
    return setting(def, orlw::CustomSettingKeys[key]);
  }

  static std::vector<std::wstring> labels(std::initializer_list<const char*> texts) {
    std::vector<std::wstring> out;
    for (const char* t : texts) out.push_back(wintext::from_utf8(t));
    return out;
  }

  HT_Smart_Pointer<HT_Error_Handler> handler{new HT_Error_Handler()};
};

}  // namespace uitest
