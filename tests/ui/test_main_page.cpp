// The Main page's handlers: what a choice of priority does to the colour mode and matching,
// the brightness slider and the pale-colour box per colour mode, two-colour settings,
// Defaults, the Media Detailed Settings round trip, the fallbacks for stored choices that are
// gone, and a database that fails while the sheet is open.
#include "ui/ui_settings.h"
#include "ui_fixture.h"

namespace {

using namespace uitest;
using namespace orlw;

// Adds nothing of its own: each test builds a definition from a PlotSetup with plot and
// definition, drives the sheet through open with a script, and reads back what OK stored with
// setting.
class MainPage : public CustomProperties {};

TEST_F(MainPage, APriorityChoiceSetsTheColourModeAndTheMatching) {
  // ColorMatch is stored as position 0, so the 1 read back after OK shows that choosing Image
  // moved the matching to Colorimetric, the second of the four entries.
  plothost::PlotSetup setup = plot(1, {{L"ColorMatch", 0}});
  setup.source_name = L"P1";
  auto def = definition(setup);
  // open's result follows how the sheet closes: true after ok here, false after cancel or after
  // the database failure at the end of this file.
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    ASSERT_EQ(d.selection(kMedia), L"Plain Paper");
    // "Line Drawing/Text" on a colour setting: "Color (CAD)".
    EXPECT_TRUE(d.select_text(kPriority, L"Line Drawing/Text"));
    EXPECT_EQ(d.selection(kColourMode), L"Color (CAD)");
    // Matching is disabled for Color (CAD); MatchingIsOfferedOnlyForColorOnAColourSetting checks
    // that its list is emptied as well.
    EXPECT_FALSE(d.enabled(kMatching));
    // "Image": the first colour mode, and matching becomes "Colorimetric".
    EXPECT_TRUE(d.select_text(kPriority, L"Image"));
    EXPECT_EQ(d.selection(kColourMode), L"Color");
    EXPECT_TRUE(d.enabled(kMatching));
    EXPECT_EQ(d.entries(kMatching), labels({"Perceptual", "Colorimetric", "Saturation", "None"}));
    EXPECT_EQ(d.selection(kMatching), L"Colorimetric");
    // A media with "Line Drawing/Text" alone: position 0 still means "Color (CAD)".
    EXPECT_TRUE(d.select_text(kMedia, L"Clear Film"));
    EXPECT_EQ(d.selection(kColourMode), L"Color (CAD)");
    // Selected by position, not by text: Clear Film offers one priority, and the colour mode stays
    // Color (CAD) instead of going back to the first mode as it did for Image.
    EXPECT_TRUE(d.select(kPriority, 0));
    EXPECT_EQ(d.selection(kColourMode), L"Color (CAD)");
    d.ok();
  }));
  // The media and priority of the last choice are written, which are Clear Film and Line
  // Drawing/Text; AMediaChosenInTheDetailTreeIsChosenOnThePage expects the same QuixId for Clear
  // Film. ColorMode 1 pairs with Color (CAD), as in the first fallback case below.
  EXPECT_EQ(setting(*def, kKeyQuixId), 0x0700);
  EXPECT_EQ(setting(*def, kKeyQuixOptMode), 2);
  EXPECT_EQ(setting(*def, kKeyColorMode), 1);
  EXPECT_EQ(setting(*def, kKeySelectedColor), 1);
  EXPECT_EQ(setting(*def, kKeyColorMatch), 1);
}

TEST_F(MainPage, MatchingIsOfferedOnlyForColorOnAColourSetting) {
  const struct {
    int rcm;
    const wchar_t* mode;
    bool offered;
  } cases[] = {{kColour256, L"Color", true}, {kColour256, L"Color (CAD)", false}, {kGrey256, L"Monochrome", false}};
  for (const auto& c : cases) {
    // ColorMatch 2 is the third entry, Saturation, so each case that offers matching must show it.
    plothost::PlotSetup setup = plot(1, {{L"ColorMatch", 2}, {L"PriorityPicture", 1}, {L"QuixOptMode", 2}});
    setup.rcm_index = c.rcm;
    auto def = definition(setup);
    open(*def, [&](afx_stub::Dialog& d) {
      EXPECT_TRUE(d.select_text(kColourMode, c.mode));
      EXPECT_EQ(d.enabled(kMatching), c.offered);
      EXPECT_EQ(d.enabled(kMatchingLabel), c.offered);
      // When matching is not offered, the list is emptied as well as disabled: 0 entries, not 4
      // greyed ones.
      EXPECT_EQ(d.entries(kMatching).size(), c.offered ? 4u : 0u);
      if (c.offered) {
        EXPECT_EQ(d.selection(kMatching), L"Saturation");
      }
      d.cancel();
    });
  }
}

// ColorMode 1 shows Color (CAD), so the slider and the pale box first show BrightCAD 4 and
// StrongCAD 1. After switching to Color they must show BrightColor 0 and an unchecked box, because
// each mode has its own pair of settings.
TEST_F(MainPage, BrightnessAndPaleColourBelongToTheColourMode) {
  plothost::PlotSetup setup = plot(1, {{L"PriorityPicture", 1},
                                       {L"QuixOptMode", 2},
                                       {L"ColorMode", 1},
                                       {L"CartrigeOpt", 256},
                                       {L"SelectedColor", 1},
                                       {L"BrightCAD", 4},
                                       {L"BrightColor", 0},
                                       {L"StrongCAD", 1}});
  auto def = definition(setup);
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    ASSERT_EQ(d.selection(kColourMode), L"Color (CAD)");
    auto slider = d.trackbar(kBrightness);
    // The slider runs 0 to 4 in steps of 1, and each tick and page moves one place.
    EXPECT_EQ(slider.min, 0);
    EXPECT_EQ(slider.max, 4);
    EXPECT_EQ(slider.pos, 4);
    EXPECT_EQ(slider.tic_freq, 1);
    EXPECT_EQ(slider.page, 1);
    EXPECT_EQ(d.checked(kPaleColour), 1u);
    // This move edits BrightCAD only; the value 1 is read back after OK.
    EXPECT_TRUE(d.slide(kBrightness, 1));

    EXPECT_TRUE(d.select_text(kColourMode, L"Color"));
    EXPECT_EQ(d.trackbar(kBrightness).pos, 0);
    EXPECT_EQ(d.checked(kPaleColour), 0u);
    EXPECT_TRUE(d.click(kPaleColour));
    EXPECT_EQ(d.checked(kPaleColour), 1u);
    EXPECT_TRUE(d.slide(kBrightness, 3));
    d.ok();
  }));
  // The first slide gives BrightCAD 1, the second gives BrightColor 3 and the click gives
  // StrongColor 1. StrongCAD keeps its stored 1, and BrightMono, which is not in the setup, comes
  // back as its UI default 2.
  EXPECT_EQ(setting(*def, kKeyBrightCad), 1);
  EXPECT_EQ(setting(*def, kKeyBrightColor), 3);
  EXPECT_EQ(setting(*def, kKeyStrongCad), 1);
  EXPECT_EQ(setting(*def, kKeyStrongColor), 1);
  EXPECT_EQ(setting(*def, kKeyBrightMono), 2);
}

TEST_F(MainPage, TheSliderEditsTheBrightnessThePrintedJobReads) {
  // The job takes Color (CAD) and Monochrome for any selection but 0 (the driver's
  // job_brightness); the slider must edit that same setting. The LPR400 has no source P3, so no
  // colour-mode list is filled and the stored selections stay as they are.
  const struct {
    int rcm;
    long selected_color, selected_mono;
    CustomSettingIndex edited;
  } cases[] = {
      {kColour256, 0, 0, kKeyBrightColor}, {kColour256, 1, 0, kKeyBrightCad}, {kColour256, 2, 0, kKeyBrightCad},
      {kColour256, -1, 0, kKeyBrightCad},  {kGrey256, 1, 0, kKeyBrightBkink}, {kGrey256, 0, 1, kKeyBrightMono},
      {kGrey256, 0, 2, kKeyBrightMono},
  };
  // Each brightness setting starts at a value of its own; the slider moves to 2.
  const std::pair<CustomSettingIndex, long> start[] = {
      {kKeyBrightColor, 0}, {kKeyBrightCad, 1}, {kKeyBrightMono, 3}, {kKeyBrightBkink, 4}};
  // plot(2) gives the device with no source P3, so the colour-mode list stays disabled and only
  // the brightness key picked by the stored selections can move.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rcm << " " << c.selected_color << " " << c.selected_mono);
    plothost::PlotSetup setup = plot(2, {{L"SelectedColor", c.selected_color}, {L"SelectedMono", c.selected_mono}});
    for (const auto& [key, value] : start) setup.long_values.push_back({CustomSettingKeys[key], value});
    setup.rcm_index = c.rcm;
    setup.source_name = L"P3";
    auto def = definition(setup);
    // Read before the sheet opens, so the slider must start at the stored value of the edited key.
    // For example, {kGrey256, 0, 1} edits BrightMono, so the slider must start at 3.
    const long shown = setting(*def, c.edited);
    EXPECT_TRUE(open(*def, [&](afx_stub::Dialog& d) {
      EXPECT_FALSE(d.enabled(kColourMode));
      EXPECT_EQ(d.trackbar(kBrightness).pos, shown);
      EXPECT_TRUE(d.slide(kBrightness, 2));
      d.ok();
    }));
    // Only the edited key becomes 2. In the case {kColour256, -1, 0}, BrightCAD becomes 2 while
    // BrightColor keeps 0, BrightMono keeps 3 and BrightBkink keeps 4.
    for (const auto& [key, value] : start) EXPECT_EQ(setting(*def, key), key == c.edited ? 2 : value) << key;
    EXPECT_EQ(setting(*def, kKeySelectedColor), c.selected_color);
    EXPECT_EQ(setting(*def, kKeySelectedMono), c.selected_mono);
  }
}

TEST_F(MainPage, TwoColoursDisableTheSliderAndThePaleBoxAndKeepTheirSettings) {
  plothost::PlotSetup setup = plot(1, {{L"BrightMono", 3}, {L"BrightBkink", 1}, {L"StrongColor", 1}});
  setup.rcm_index = kTwoColours;
  auto def = definition(setup);
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    for (int id : kSliderGroup) EXPECT_FALSE(d.enabled(id)) << id;
    EXPECT_EQ(d.trackbar(kBrightness).pos, 2);
    // slide returns false on the disabled slider, so the position stays at 2.
    EXPECT_FALSE(d.slide(kBrightness, 4));
    EXPECT_FALSE(d.enabled(kPaleColour));
    EXPECT_EQ(d.checked(kPaleColour), 0u);
    EXPECT_FALSE(d.enabled(kColourMode));
    // Defaults leaves the whole slider group disabled under two colours.
    EXPECT_TRUE(d.click(kMainDefaults));
    for (int id : kSliderGroup) EXPECT_FALSE(d.enabled(id)) << id;
    d.ok();
  }));
  // Neither Defaults nor OK changed the brightness and pale-colour settings the two-colour setting
  // cannot show.
  EXPECT_EQ(setting(*def, kKeyBrightMono), 3);
  EXPECT_EQ(setting(*def, kKeyBrightBkink), 1);
  EXPECT_EQ(setting(*def, kKeyStrongColor), 1);
  // OK stores the colour depth in use as CartrigeOpt; for this two-colour setting that is -2.
  EXPECT_EQ(setting(*def, kKeyCartrigeOpt), -2);
}

TEST_F(MainPage, DefaultsResetTheChoices) {
  auto def = definition(plot(1, {{L"BrightCAD", 0},
                                 {L"BrightColor", 4},
                                 {L"BrightMono", 1},
                                 {L"StrongCAD", 1},
                                 {L"StrongColor", 1},
                                 {L"DryPage", 3},
                                 {L"DryScan", 2},
                                 {L"SaftyLead", 1},
                                 {L"CutSpeed", 2},
                                 {L"PaperHeadEdge", 1},
                                 {L"HeadAdjust", 4},
                                 {L"HeadHeight", 5},
                                 {L"VacumePrint", 6}}));
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    EXPECT_TRUE(d.select_text(kMedia, L"Coated Paper"));
    EXPECT_TRUE(d.select_text(kPriority, L"Image"));
    EXPECT_TRUE(d.click(kMainDefaults));
    EXPECT_EQ(d.selection(kMedia), L"Plain Paper");
    EXPECT_EQ(d.selection(kPriority), L"Line Drawing/Text");
    EXPECT_EQ(d.selection(kQuality), L"Standard");
    EXPECT_EQ(d.selection(kColourMode), L"Color (CAD)");
    EXPECT_EQ(d.trackbar(kBrightness).pos, 2);
    EXPECT_TRUE(d.enabled(kPaleColour));
    EXPECT_EQ(d.checked(kPaleColour), 0u);
    // After Defaults the focus returns to the media list.
    EXPECT_TRUE(d.focused(kMedia));
    d.ok();
  }));
  // HeadHeight 5 and VacumePrint 6 survive Defaults, while the other detail settings such as
  // DryPage, CutSpeed and HeadAdjust fall back to 0. The priority position and the colour settings
  // take the values of the defaults shown on the page.
  const struct {
    CustomSettingIndex key;
    long value;
  } expected[] = {
      {kKeyPaperKind, 0},     {kKeyQuixId, 0x0100},     {kKeyPriorityPicture, 1}, {kKeyQuixOptMode, 2},
      {kKeyPrintQuality, 1},  {kKeyQuixPrintMethod, 2}, {kKeyQuixRes, 1},         {kKeyColorMode, 1},
      {kKeySelectedColor, 1}, {kKeyBrightCad, 2},       {kKeyBrightColor, 2},     {kKeyBrightMono, 2},
      {kKeyBrightBkink, 2},   {kKeyStrongCad, 0},       {kKeyStrongColor, 0},     {kKeyDryPage, 0},
      {kKeyDryScan, 0},       {kKeySaftyLead, 0},       {kKeyCutSpeed, 0},        {kKeyPaperHeadEdge, 0},
      {kKeyHeadAdjust, 0},    {kKeyHeadHeight, 5},      {kKeyVacumePrint, 6},
  };
  for (const auto& e : expected) EXPECT_EQ(setting(*def, e.key), e.value) << e.key;
}

TEST_F(MainPage, TheDetailSettingsFollowTheMediaTheyWereMadeFor) {
  auto def = definition(plot(1, {{L"DryPage", 3}, {L"DryScan", 2}, {L"HeadAdjust", 4}}));
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    // The same media: the stored values come in.
    afx_stub::script([](afx_stub::Dialog& detail) {
      EXPECT_EQ(detail.cursel(kDryPage), 3);
      EXPECT_EQ(detail.cursel(kDryScan), 2);
      detail.cancel();
    });
    EXPECT_TRUE(d.click(kSettingsButton));
    // Another media: the six start from 0 before the dialog opens.
    EXPECT_TRUE(d.select_text(kMedia, L"Coated Paper"));
    afx_stub::script([](afx_stub::Dialog& detail) {
      EXPECT_EQ(detail.cursel(kDryPage), 0);
      EXPECT_EQ(detail.cursel(kDryScan), 0);
      detail.cancel();
    });
    EXPECT_TRUE(d.click(kSettingsButton));
    d.ok();
  }));
  // HeadAdjust, which the detail dialog never showed, is also reset to 0 by the change of media,
  // together with the two shown.
  EXPECT_EQ(setting(*def, kKeyDryPage), 0);
  EXPECT_EQ(setting(*def, kKeyDryScan), 0);
  EXPECT_EQ(setting(*def, kKeyHeadAdjust), 0);
}

TEST_F(MainPage, AMediaChosenInTheDetailTreeIsChosenOnThePage) {
  plothost::PlotSetup setup = plot(1, {{L"HeadAdjust", 4}});
  setup.source_name = L"P1";
  auto def = definition(setup);
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    ASSERT_EQ(d.selection(kMedia), L"Plain Paper");
    // Plain Paper offers two priorities here; Clear Film offers one, as checked after the change
    // below.
    ASSERT_EQ(d.entries(kPriority).size(), 2u);
    // A group heading chosen: OK is taken as a cancel.
    afx_stub::script([](afx_stub::Dialog& detail) {
      // Picking the Film/CAD Paper heading instead of a media makes OK act as cancel, so the
      // DryPage 5 chosen here is lost and the media stays Plain Paper.
      EXPECT_TRUE(detail.pick(kTree, {L"Media Type", L"Film/CAD Paper"}));
      EXPECT_TRUE(detail.select(kDryPage, 5));
      detail.ok();
    });
    EXPECT_TRUE(d.click(kSettingsButton));
    EXPECT_EQ(d.selection(kMedia), L"Plain Paper");
    afx_stub::script([](afx_stub::Dialog& detail) {
      EXPECT_TRUE(detail.pick(kTree, {L"Media Type", L"Film/CAD Paper", L"Clear Film"}));
      EXPECT_TRUE(detail.select(kDryPage, 2));
      detail.ok();
    });
    EXPECT_TRUE(d.click(kSettingsButton));
    EXPECT_EQ(d.selection(kMedia), L"Clear Film");
    EXPECT_EQ(d.entries(kPriority), labels({"Line Drawing/Text"}));
    // The values belong to the new media now: they come back unchanged.
    afx_stub::script([](afx_stub::Dialog& detail) {
      EXPECT_EQ(detail.cursel(kDryPage), 2);
      EXPECT_EQ(detail.tree_selection(kTree), L"Clear Film");
      detail.cancel();
    });
    EXPECT_TRUE(d.click(kSettingsButton));
    d.ok();
  }));
  // Unlike a media change on the page itself, a media chosen in the tree keeps its detail values:
  // HeadAdjust keeps its stored 4 and DryPage keeps 2.
  EXPECT_EQ(setting(*def, kKeyPaperKind), 3);
  EXPECT_EQ(setting(*def, kKeyQuixId), 0x0700);
  EXPECT_EQ(setting(*def, kKeyDryPage), 2);
  EXPECT_EQ(setting(*def, kKeyHeadAdjust), 4);
}

TEST_F(MainPage, StoredChoicesThatAreGoneFallBack) {
  const struct {
    const char* name;
    std::vector<std::pair<std::wstring, long>> stored;
    const wchar_t *media, *priority, *quality, *colour;
  } cases[] = {
      {"all still offered",
       {{L"Paper_Kind", 1},
        {L"QuixID", 0x0400},
        {L"PriorityPicture", 1},
        {L"QuixOptMode", 2},
        {L"PrintQuality", 2},
        {L"QuixPrintMethod", 1},
        {L"CartrigeOpt", 256},
        {L"ColorMode", 1},
        {L"SelectedColor", 1}},
       L"Coated Paper",
       L"Line Drawing/Text",
       L"Draft",
       L"Color (CAD)"},
      {"another media at the position",
       {{L"Paper_Kind", 1}, {L"QuixID", 0x0300}, {L"PriorityPicture", 1}, {L"QuixOptMode", 2}},
       L"Plain Paper",
       L"Line Drawing/Text",
       L"Standard",
       L"Color (CAD)"},
      {"a quality whose method is gone, a colour mode the priority lacks",
       {{L"PriorityPicture", 0},
        {L"QuixOptMode", 4},
        {L"PrintQuality", 1},
        {L"QuixPrintMethod", 1},
        {L"CartrigeOpt", 256},
        {L"ColorMode", 1},
        {L"SelectedColor", 1}},
       L"Plain Paper",
       L"Image",
       L"High",
       L"Color"},
      {"positions far outside the lists",
       {{L"Paper_Kind", 40},
        {L"PriorityPicture", -3},
        {L"QuixOptMode", 2},
        {L"PrintQuality", 9},
        {L"ColorMode", 7},
        {L"ColorMatch", 12},
        {L"BrightColor", 30}},
       L"Plain Paper",
       L"Image",
       L"High",
       L"Color"},
  };
  // Each case loads the stored values into a fresh definition, checks the fallback shown on each
  // list, and after OK checks that every stored position lies inside its list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // In the second case Paper_Kind 1 comes with QuixID 0x0300 instead of the 0x0400 of the first
    // case, and falls back to Plain Paper: a position alone is not enough when its id is another
    // media's.
    auto def = definition(plot(1, c.stored));
    EXPECT_TRUE(open(*def, [&](afx_stub::Dialog& d) {
      EXPECT_EQ(d.selection(kMedia), c.media);
      EXPECT_EQ(d.selection(kPriority), c.priority);
      EXPECT_EQ(d.selection(kQuality), c.quality);
      EXPECT_EQ(d.selection(kColourMode), c.colour);
      d.ok();
    }));
    // Every position written is one of its list.
    EXPECT_GE(setting(*def, kKeyPaperKind), 0);
    EXPECT_LE(setting(*def, kKeyPriorityPicture), 1);
    EXPECT_GE(setting(*def, kKeyPriorityPicture), 0);
    EXPECT_LE(setting(*def, kKeyPrintQuality), 2);
    EXPECT_LE(setting(*def, kKeyColorMode), 1);
    // -1 must never be written for these two keys, whatever was stored.
    EXPECT_NE(setting(*def, kKeyQuixOptMode), -1);
    EXPECT_NE(setting(*def, kKeySelectedColor), -1);
  }
}

TEST_F(MainPage, ADatabaseThatFailsWhileTheSheetIsOpenClosesItWritingNothing) {
  auto def = definition(plot(1, {{L"HeadHeight", 3}}));
  EXPECT_FALSE(open(*def, [&](afx_stub::Dialog& d) {
    // The working record is changed directly, so the unchanged 3 read at the end shows that the
    // failure stored nothing from it.
    UiSettings[kKeyHeadHeight] = 9;
    std::filesystem::remove(database(1));
    // Changing the media reads the database, which is gone now; the failure ends the sheet at
    // once.
    EXPECT_TRUE(d.select_text(kMedia, L"Coated Paper"));
    EXPECT_TRUE(d.ended());
    // ok returns false because the sheet has already ended.
    EXPECT_FALSE(d.ok());
  }));
  // The failure is reported once, in a single message box with this caption.
  ASSERT_EQ(hoststub::message_boxes().size(), 1u);
  EXPECT_EQ(hoststub::message_boxes()[0].caption, L"Printing failed.");
  EXPECT_EQ(setting(*def, kKeyHeadHeight), 3);
}

}  // namespace
