// The settings loader: values from the items when the capabilities offer the key, the UI
// defaults otherwise, the facts of the configuration, the colour-mode reset, and what it
// makes of missing or odd host objects.
#include "ui/dlgcustomsettings.h"
#include "ui/ui_settings.h"
#include "ui_fixture.h"

namespace {

using namespace uitest;
using namespace orlw;

class Loader : public CustomProperties {
 protected:
  static void load(HT_Smart_Pointer<HT_Plotter_Definition> def) { CDlgCustomSettings loader(def, nullptr); }

  // A value for every long key: 10 + its key (CartrigeOpt: the plot's depth, so that the
  // colour mode is kept).
  static std::vector<std::pair<std::wstring, long>> every_key() {
    std::vector<std::pair<std::wstring, long>> values;
    for (int key = kFirstLongSetting; key < kCustomSettingKeyCount; ++key)
      values.push_back({CustomSettingKeys[key], key == kKeyCartrigeOpt ? 256 : 10 + key});
    return values;
  }
  static void expect_ui_defaults() {
    for (int key = kFirstLongSetting; key < kCustomSettingKeyCount; ++key)
      EXPECT_EQ(UiSettings[CustomSettingIndex(key)], UiDefaultTable[key]) << key;
  }
};

TEST_F(Loader, TakesTheItemsValuesAndTheFactsOfTheConfiguration) {
  plothost::PlotSetup setup = plot(1);
  setup.long_values = every_key();
  setup.rcm_index = kColour256;
  setup.resolution_index = k600;
  setup.source_name = L"P2";
  auto def = definition(setup);
  load(def);
  const HT_Custom_Configurations* items = def->get_plotter_configuration()->get_custom_configuration();
  for (int key = kFirstLongSetting; key < kCustomSettingKeyCount; ++key) {
    CustomSettingIndex k = CustomSettingIndex(key);
    EXPECT_EQ(UiSettings[k], key == kKeyCartrigeOpt ? 256 : 10 + key) << key;
    EXPECT_EQ(UiSettings.item(k), items->find(CustomSettingKeys[key])) << key;
  }
  EXPECT_EQ(UiSettings.color_depth, 256);
  EXPECT_EQ(UiSettings.resolution, 600.0f);
  EXPECT_EQ(UiSettings.media_source_code, 2);
  EXPECT_EQ(UiSettings.detail_paper_kind, 10 + kKeyPaperKind);
  EXPECT_EQ(UiSettings.definition.get(), def.get());
  UiSettings.release();
}

TEST_F(Loader, WithoutACapabilityOrAnItemOrALongValueAKeyTakesItsDefault) {
  // No capabilities at all: the defaults, while the items are still kept for OK to write.
  {
    plothost::PlotSetup setup = plot(1);
    setup.long_values = every_key();
    auto def = definition(setup);
    HT_Custom_Capabilities none;
    def->get_plotter_capabilities()->set_custom_capabilities(&none);
    load(def);
    for (int key = kFirstLongSetting; key < kCustomSettingKeyCount; ++key) {
      // CartrigeOpt 0 is not the depth 256 of now: the colour mode starts anew as 1.
      EXPECT_EQ(UiSettings[CustomSettingIndex(key)], key == kKeyColorMode ? 1 : UiDefaultTable[key]) << key;
      EXPECT_NE(UiSettings.item(CustomSettingIndex(key)), nullptr) << key;
    }
    EXPECT_EQ(UiSettings[kKeySelectedColor], 1);
    EXPECT_EQ(UiSettings[kKeyBrightBkink], 2);
  }
  // Capabilities for every key, but items only for two, one of them of the wrong kind.
  {
    plothost::PlotSetup setup = plot(1);
    setup.items_from_capabilities = false;
    setup.long_values = {{L"Device_ID", 2}, {L"DryPage", 5}};
    setup.string_values = {{L"CutSpeed", L"fast"}};
    auto def = definition(setup);
    load(def);
    EXPECT_EQ(UiSettings[kKeyDeviceId], 2);
    EXPECT_EQ(UiSettings[kKeyDryPage], 5);
    EXPECT_EQ(UiSettings[kKeyCutSpeed], 0);
    EXPECT_NE(UiSettings.item(kKeyCutSpeed), nullptr);
    EXPECT_EQ(UiSettings[kKeyBrightMono], 2);
    EXPECT_EQ(UiSettings.item(kKeyBrightMono), nullptr);
  }
  UiSettings.release();
}

TEST_F(Loader, MediaSourceNamesMapExactly) {
  const struct {
    const wchar_t* name;
    int code;
  } cases[] = {{L"P0", 0}, {L"P1", 1}, {L"P2", 2}, {L"P3", 3}, {L"p2", 0}, {L"P4", 0}, {L"X", 0}, {L"P2 ", 0}};
  for (const auto& c : cases) {
    plothost::PlotSetup setup = plot(1);
    setup.source_name = c.name;
    setup.checked = false;
    load(definition(setup));
    EXPECT_EQ(UiSettings.media_source_code, c.code) << testing::PrintToString(std::wstring(c.name));
  }
  UiSettings.release();
}

TEST_F(Loader, AnotherColourDepthThanAtTheLastSaveStartsTheColourModeAnew) {
  const struct {
    int rcm;
    long cartrige_opt;
    long color_mode;
  } cases[] = {
      {kColour256, 0, 1},    // never saved, colour
      {kTwoColours, 0, 0},   // never saved, two colours
      {kGrey32, 4, 0},       // saved in colour, now grey
      {kColour32, 256, 1},   // another colour depth
      {kColour256, 256, 3},  // the same depth: kept as stored
      {kGrey256, -256, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rcm);
    plothost::PlotSetup setup = plot(1, {{L"CartrigeOpt", c.cartrige_opt}, {L"ColorMode", 3}});
    setup.rcm_index = c.rcm;
    load(definition(setup));
    EXPECT_EQ(UiSettings[kKeyColorMode], c.color_mode);
    EXPECT_EQ(UiSettings[kKeyCartrigeOpt], c.cartrige_opt);
  }
  UiSettings.release();
}

TEST_F(Loader, EachLoadStartsFromTheConfigurationAgain) {
  plothost::PlotSetup first = plot(1);
  first.long_values = every_key();
  load(definition(first));
  ASSERT_EQ(UiSettings[kKeySelectedMono], 10 + kKeySelectedMono);

  // A definition without configuration parts loads as one without settings.
  HT_Smart_Pointer<HT_Plotter_Definition> bare(new HT_Std_Plotter_Definition(handler));
  load(bare);
  expect_ui_defaults();
  EXPECT_EQ(UiSettings.color_depth, 0);
  EXPECT_EQ(UiSettings.resolution, 0.0f);
  EXPECT_EQ(UiSettings.media_source_code, 0);
  EXPECT_EQ(UiSettings.item(kKeyPaperKind), nullptr);
  UiSettings.release();
  EXPECT_EQ(bare->ref_count(), 1);
}

}  // namespace
