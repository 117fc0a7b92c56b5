// The sheet and the definition's entry to it: what OK writes and in which order, that nothing
// else writes, the sheet's own buttons, help, and the host's window and exceptions.
#include "heidi/ht_exception.h"
#include "ui/ui_settings.h"
#include "ui_fixture.h"

namespace {

using namespace uitest;
using namespace orlw;

class Sheet : public CustomProperties {
 protected:
  // Marks every long setting of the working record with 100 + its key, as if the user had
  // chosen them all.
  static void mark_every_setting() {
    for (int key = kFirstLongSetting; key < kCustomSettingKeyCount; ++key)
      UiSettings[CustomSettingIndex(key)] = 100 + key;
  }
};

TEST_F(Sheet, OkWritesEveryKeyButDeviceIdAndTheColourDepthOfNowAsCartrigeOpt) {
  auto def = definition(plot(1));
  EXPECT_TRUE(def->Custom_Config_UI_Available());
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    mark_every_setting();
    EXPECT_TRUE(d.ok());
  }));
  for (int key = kFirstLongSetting; key < kCustomSettingKeyCount; ++key) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(CustomSettingKeys[key])));
    long expected = key == kKeyDeviceId ? 1 : key == kKeyCartrigeOpt ? 256 : 100 + key;
    EXPECT_EQ(setting(*def, CustomSettingIndex(key)), expected);
  }
  // Nothing of the host stays held by the dialogs' record.
  EXPECT_EQ(def->ref_count(), 1);
  EXPECT_EQ(UiSettings.definition.get(), nullptr);
  EXPECT_EQ(UiSettings.item(kKeyPaperKind), nullptr);
}

TEST_F(Sheet, OkWritesInTheKeysOrderAndSkipsAKeyWhoseDataCannotBeMade) {
  // Each key takes two host allocations: the sheet's data and the item's copy of it.
  const struct {
    int nth_key;
    CustomSettingIndex key;
  } cases[] = {{1, kKeyPaperKind}, {9, kKeyColorMode}, {12, kKeyCartrigeOpt}, {27, kKeyHeadAdjust}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nth_key);
    auto def = definition(plot(1, {{L"HeadHeight", 7}}));
    const long before = setting(*def, c.key);
    EXPECT_TRUE(open(*def, [&](afx_stub::Dialog& d) {
      mark_every_setting();
      hoststub::fail_allocation(2 * c.nth_key - 1);
      EXPECT_TRUE(d.ok());
    }));
    EXPECT_EQ(setting(*def, c.key), before);
    EXPECT_EQ(setting(*def, kKeyVacumePrint), 100 + kKeyVacumePrint);  // the others are written
    EXPECT_EQ(setting(*def, kKeyDeviceId), 1);
  }
}

TEST_F(Sheet, EveryOtherWayOutWritesNothing) {
  const struct {
    const char* name;
    afx_stub::Script close;
  } ways[] = {
      {"Cancel", [](afx_stub::Dialog& d) { EXPECT_TRUE(d.cancel()); }},
      {"close box", [](afx_stub::Dialog& d) { EXPECT_TRUE(d.close()); }},
      {"Escape", [](afx_stub::Dialog& d) { EXPECT_TRUE(d.escape()); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    auto def = definition(plot(1, {{L"PrintQuality", 2}}));
    std::vector<long> before;
    for (int key = kFirstLongSetting; key < kCustomSettingKeyCount; ++key)
      before.push_back(setting(*def, CustomSettingIndex(key)));
    EXPECT_FALSE(open(*def, [&](afx_stub::Dialog& d) {
      EXPECT_TRUE(d.select(kMedia, 1));
      EXPECT_TRUE(d.select(kPriority, 0));
      EXPECT_TRUE(d.slide(kBrightness, 4));
      way.close(d);
      EXPECT_TRUE(d.ended());
    }));
    for (int key = kFirstLongSetting; key < kCustomSettingKeyCount; ++key)
      EXPECT_EQ(setting(*def, CustomSettingIndex(key)), before[size_t(key - kFirstLongSetting)]) << key;
  }
}

TEST_F(Sheet, EnterIsTheSheetsOwnOk) {
  // The hidden standard OK is still the default button; Enter reaches it and must not close
  // the sheet as accepted without the settings being written.
  auto def = definition(plot(1));
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    mark_every_setting();
    EXPECT_TRUE(d.focus(kMedia));
    EXPECT_TRUE(d.enter());
    EXPECT_TRUE(d.ended());
  }));
  EXPECT_EQ(setting(*def, kKeyHeadHeight), 100 + kKeyHeadHeight);
  EXPECT_EQ(setting(*def, kKeyCartrigeOpt), 256);
}

TEST_F(Sheet, OwnButtonsStandInThePlacesOfTheHiddenStandardOnes) {
  auto def = definition(plot(1));
  EXPECT_FALSE(open(*def, [](afx_stub::Dialog& d) {
    EXPECT_EQ(d.caption(), L"Custom Properties");
    EXPECT_EQ(d.page_labels(), (std::vector<std::wstring>{L"Main", L"Support"}));
    EXPECT_EQ(d.page(), 0);
    for (int id : {IDOK, IDCANCEL, IDHELP}) EXPECT_FALSE(d.visible(id)) << id;
    EXPECT_FALSE(d.visible(ID_APPLY_NOW));
    EXPECT_EQ(d.text(ID_APPLY_NOW), L"");
    const struct {
      int own, standard;
      const wchar_t* text;
    } buttons[] = {{kOwnOk, IDOK, L"OK"}, {kOwnCancel, IDCANCEL, L"Cancel"}, {kOwnHelp, IDHELP, L"&Help"}};
    for (const auto& b : buttons) {
      EXPECT_TRUE(d.visible(b.own));
      EXPECT_EQ(d.text(b.own), b.text);
      RECT own{}, standard{};
      GetWindowRect(d.item(b.own), &own);
      GetWindowRect(GetDlgItem(d.hwnd(), b.standard), &standard);
      EXPECT_EQ(own.left, standard.left);
      EXPECT_EQ(own.top, standard.top);
      EXPECT_EQ(own.right, standard.right);
      EXPECT_EQ(SendMessageW(d.item(b.own), WM_GETFONT, 0, 0),
                SendMessageW(GetDlgItem(d.hwnd(), IDOK), WM_GETFONT, 0, 0));
    }
    EXPECT_TRUE(d.help());
    EXPECT_FALSE(d.ended());
    EXPECT_TRUE(d.click(kOwnCancel));
  }));
  ASSERT_EQ(afx_stub::help_calls().size(), 1u);
  const hcreg::HelpCall& help = afx_stub::help_calls()[0];
  EXPECT_EQ(help.function, "_DoHtmlHelp");
  EXPECT_EQ(help.help_file, L"drv_ol10e.chm");
  EXPECT_EQ(help.topic, L"html/OLT010000100");
  EXPECT_EQ(help.command, 0u);
}

TEST_F(Sheet, WithoutItemsOkWritesNothingAndStillAccepts) {
  plothost::PlotSetup setup = plot(1);
  setup.items_from_capabilities = false;
  setup.long_values.clear();
  auto def = definition(setup);
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    mark_every_setting();
    EXPECT_TRUE(d.ok());
  }));
  EXPECT_EQ(def->get_plotter_configuration()->get_custom_configuration()->count(), 0);
}

// A definition whose host part fails while the settings are read.
class FailingDefinition : public HT_RASTER_Plotter_Definition {
 public:
  using HT_RASTER_Plotter_Definition::HT_RASTER_Plotter_Definition;
  HT_Plotter_Configuration* get_plotter_configuration() const override {
    if (fail) throw HT_Error(nullptr, 101, L"get_plotter_configuration", L"", L"test");
    return HT_RASTER_Plotter_Definition::get_plotter_configuration();
  }
  bool fail = false;
};

// The call takes a reference of its own and drops it again: a definition nobody counted yet
// is neither deleted by the dialogs nor left counted (it would never be freed once a counted
// pointer takes it over); a counted one keeps its count.
TEST_F(Sheet, TheCallsReferenceIsDroppedWithoutDeletingAnUncountedDefinition) {
  // The host holds this one by a plain pointer.
  auto* plain = new HT_RASTER_Plotter_Definition(handler);
  ASSERT_EQ(plain->ref_count(), 0);
  EXPECT_TRUE(open(*plain, [](afx_stub::Dialog& d) { EXPECT_TRUE(d.ok()); }));
  EXPECT_EQ(plain->ref_count(), 0);
  EXPECT_NE(plain->get_plotter_configuration(), nullptr);  // still alive
  // A counted pointer that takes it over now frees it (the leak checker sees it otherwise).
  { HT_Smart_Pointer<HT_Plotter_Definition> owner(plain); }

  auto held = definition(plot(1));
  EXPECT_FALSE(open(*held, [](afx_stub::Dialog& d) { EXPECT_TRUE(d.cancel()); }));
  EXPECT_EQ(held->ref_count(), 1);
}

TEST_F(Sheet, HostExceptionsPassOutAndTheHostsWindowSurvives) {
  HWND host =
      CreateWindowExW(0, L"#32770", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  HT_Smart_Pointer<FailingDefinition> failing(new FailingDefinition(handler));
  failing->fail = true;
  EXPECT_THROW(failing->CustomConfigure(host), HT_Error);
  EXPECT_TRUE(IsWindow(host));
  EXPECT_EQ(CWnd::FromHandlePermanent(host), nullptr);
  EXPECT_EQ(failing->ref_count(), 1);

  // A write the host refuses passes out of the OK button the same way.
  auto def = definition(plot(1));
  hoststub::fail_setter("set_config_value");
  afx_stub::script([](afx_stub::Dialog& d) { d.ok(); });
  EXPECT_THROW(def->CustomConfigure(host), HT_Error);
  EXPECT_TRUE(IsWindow(host));
  EXPECT_EQ(CWnd::FromHandlePermanent(host), nullptr);
  DestroyWindow(host);
}

}  // namespace
