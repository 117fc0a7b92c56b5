// The Main page's lists against generated databases: which media each model lists from each
// source, the priorities, the qualities at each resolution and the colour modes a media
// offers, how media ids and names come out, and a database that cannot be read.
#include <fstream>

#include "ui/ui_settings.h"
#include "ui_fixture.h"

namespace {

using namespace uitest;
using namespace orlw;

// Opens the Main page against generated media databases and checks its media, priority, quality
// and colour-mode lists. lists_of builds a host definition from a PlotSetup and opens the sheet.
// It lets an optional callback act as the user, snapshots the lists with read() and cancels, so
// only what the page showed is checked. Tests that need the stored settings instead end with ok()
// and read them through setting(). install() puts a generated database in place for a model, and
// hoststub collects every message box so a test can check that none, or exactly one, was shown.
class ListFills : public CustomProperties {
 protected:
  // The page's lists as the user sees them at the sheet's start.
  struct Lists {
    std::vector<std::wstring> media, priority, quality, colour;
    // -1 means no row is selected.
    int media_sel = -1, priority_sel = -1, quality_sel = -1, colour_sel = -1;
    bool quality_enabled = true, colour_enabled = true;
  };
  // A list counts as enabled only when both the list and its label are enabled.
  static Lists read(afx_stub::Dialog& d) {
    return Lists{d.entries(kMedia),
                 d.entries(kPriority),
                 d.entries(kQuality),
                 d.entries(kColourMode),
                 d.cursel(kMedia),
                 d.cursel(kPriority),
                 d.cursel(kQuality),
                 d.cursel(kColourMode),
                 d.enabled(kQuality) && d.enabled(kQualityLabel),
                 d.enabled(kColourMode) && d.enabled(kColourModeLabel)};
  }
  // before runs once the page has filled its lists and before the snapshot, so its selections show
  // in what is read.
  Lists lists_of(const plothost::PlotSetup& setup, std::function<void(afx_stub::Dialog&)> before = {}) {
    Lists seen;
    auto def = definition(setup);
    open(*def, [&](afx_stub::Dialog& d) {
      if (before) before(d);
      seen = read(d);
      d.cancel();
    });
    return seen;
  }
};

TEST_F(ListFills, EachModelListsTheMediaOfEachSource) {
  const std::wstring plain = L"Plain Paper", coated = L"Coated Paper", photo = L"Glossy Photo Paper",
                     film = L"Clear Film", special = L"Special Paper", cloth = L"Cotton Canvas", pop = L"POP Board";
  const struct {
    int model;
    const wchar_t* source;
    std::vector<std::wstring> media;
  } cases[] = {
      {0, L"P0", {plain, coated, photo, special}},
      {0, L"P1", {plain, coated, photo, film}},
      {0, L"P2", {plain}},
      {0, L"P3", {plain}},
      {1, L"P0", {plain, coated, photo, special, cloth}},
      {1, L"P1", {plain, coated, photo, film, cloth}},
      {1, L"P2", {plain}},
      {1, L"P3", {plain}},
      {2, L"P0", {plain, coated, photo, special}},
      {2, L"P1", {plain, photo, film, pop}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::to_string(c.model) + wintext::to_utf8(c.source)));
    plothost::PlotSetup setup = plot(c.model);
    setup.source_name = c.source;
    Lists l = lists_of(setup);
    EXPECT_EQ(l.media, c.media);
    // The first media is selected on opening in every case.
    EXPECT_EQ(l.media_sel, 0);
  }
  EXPECT_TRUE(hoststub::message_boxes().empty());
}

TEST_F(ListFills, TheLargeModelListsNothingFromSheetsOrManualFeed) {
  for (const wchar_t* source : {L"P2", L"P3"}) {
    // Nonzero media, option and method settings let the test show that an empty page leaves them
    // untouched.
    plothost::PlotSetup setup = plot(2, {{L"QuixID", 0x0400}, {L"QuixOptMode", 4}, {L"QuixPrintMethod", 4}});
    setup.source_name = source;
    auto def = definition(setup);
    EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
      for (int id : {kMedia, kPriority, kQuality, kColourMode}) {
        EXPECT_TRUE(d.entries(id).empty()) << id;
        EXPECT_FALSE(d.enabled(id)) << id;
      }
      d.ok();
    }));
    // Nothing to choose from: the settings go back as they came.
    EXPECT_EQ(setting(*def, kKeyQuixId), 0x0400);
    EXPECT_EQ(setting(*def, kKeyQuixOptMode), 4);
    EXPECT_EQ(setting(*def, kKeyQuixPrintMethod), 4);
  }
  EXPECT_TRUE(hoststub::message_boxes().empty());
}

TEST_F(ListFills, PrioritiesOfAMediaAndWhereAChangeOfMediaLands) {
  plothost::PlotSetup setup = plot(1);
  setup.source_name = L"P1";
  // Clear Film offers only Line Drawing/Text.
  Lists film = lists_of(setup, [](afx_stub::Dialog& d) { EXPECT_TRUE(d.select_text(kMedia, L"Clear Film")); });
  EXPECT_EQ(film.priority, labels({"Line Drawing/Text"}));
  EXPECT_EQ(film.priority_sel, 0);
  Lists plain = lists_of(setup, [](afx_stub::Dialog& d) {
    EXPECT_TRUE(d.select_text(kMedia, L"Clear Film"));
    EXPECT_TRUE(d.select_text(kMedia, L"Plain Paper"));
  });
  EXPECT_EQ(plain.priority, labels({"Image", "Line Drawing/Text"}));
  // Going back to Plain Paper keeps Line Drawing/Text, which is now row 1 of two.
  EXPECT_EQ(plain.priority_sel, 1);
}

TEST_F(ListFills, QualitiesAreThoseThatPrintAtTheResolution) {
  const struct {
    int model, resolution, priority;  // priority position: 0 Image, 1 Line Drawing/Text
    std::vector<std::wstring> qualities;
    int selected;
    // method and flag are the values expected in QuixPrintMethod and QuixRes after OK.
    long method, flag;
  } cases[] = {
      {1, k300, 1, labels({"High", "Standard", "Draft"}), 1, 2, 1},
      {1, k600, 1, labels({"High", "Standard", "Draft"}), 1, 2, 2},
      {1, k300, 0, labels({"High"}), 0, 2, 1},
      {1, k600, 0, labels({"Highest", "High"}), 0, 4, 2},
      {0, k300, 0, labels({"High", "Standard"}), 0, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model * 100 + c.resolution * 10 + c.priority);
    plothost::PlotSetup setup = plot(c.model);
    setup.resolution_index = c.resolution;
    auto def = definition(setup);
    EXPECT_TRUE(open(*def, [&](afx_stub::Dialog& d) {
      EXPECT_TRUE(d.select(kPriority, c.priority));
      EXPECT_EQ(d.entries(kQuality), c.qualities);
      EXPECT_EQ(d.cursel(kQuality), c.selected);
      d.ok();
    }));
    // The chosen quality row is written both as the quality and as its default.
    EXPECT_EQ(setting(*def, kKeyPrintQuality), c.selected);
    EXPECT_EQ(setting(*def, kKeyPrintQuaDefault), c.selected);
    EXPECT_EQ(setting(*def, kKeyQuixPrintMethod), c.method);
    EXPECT_EQ(setting(*def, kKeyQuixRes), c.flag);
  }

  // At a resolution no quality prints at, the list is disabled and method and flag are 0.
  plothost::PlotSetup setup = plot(1);
  setup.resolution_index = 5;
  // setup.checked is cleared along with the resolution, and the quality list and its label are
  // expected to be disabled with method and flag stored as 0.
  setup.checked = false;
  auto def = definition(setup);
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    EXPECT_TRUE(d.entries(kQuality).empty());
    EXPECT_FALSE(d.enabled(kQuality));
    EXPECT_FALSE(d.enabled(kQualityLabel));
    d.ok();
  }));
  EXPECT_EQ(setting(*def, kKeyQuixPrintMethod), 0);
  EXPECT_EQ(setting(*def, kKeyQuixRes), 0);
}

TEST_F(ListFills, ColourModesFollowTheSettingAndThePriority) {
  const struct {
    int rcm, priority;
    std::vector<std::wstring> modes;
  } cases[] = {
      {kColour256, 1, labels({"Color", "Color (CAD)"})},
      {kGrey32, 1, labels({"Monochrome", "Monochrome (BK ink)"})},
      {kColour32, 0, labels({"Color"})},
      {kGrey256, 0, labels({"Monochrome"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rcm * 10 + c.priority);
    plothost::PlotSetup setup = plot(1);
    setup.rcm_index = c.rcm;
    Lists l = lists_of(setup, [&](afx_stub::Dialog& d) { EXPECT_TRUE(d.select(kPriority, c.priority)); });
    EXPECT_EQ(l.colour, c.modes);
    EXPECT_TRUE(l.colour_enabled);
  }
  // Two colours: the list and its label are disabled.
  plothost::PlotSetup setup = plot(1);
  setup.rcm_index = kTwoColours;
  Lists l = lists_of(setup);
  // A two-colour setting leaves the list empty and disabled.
  EXPECT_TRUE(l.colour.empty());
  EXPECT_FALSE(l.colour_enabled);
}

TEST_F(ListFills, MediaIdsFrom0x8000AreKeptNegativeAndFoundAgain) {
  auto def = definition(plot(1));
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    // The id 0x8101, read as a signed 16-bit value, is -32511 (33025 - 65536). It is kept negative
    // in the item data.
    EXPECT_EQ(d.item_data(kMedia, 3), LPARAM(int16_t(0x8101)));
    EXPECT_TRUE(d.select_text(kMedia, L"Special Paper"));
    d.ok();
  }));
  EXPECT_EQ(setting(*def, kKeyQuixId), -32511);
  // The media setting stores the row, 3, and the id is stored signed.
  EXPECT_EQ(setting(*def, kKeyPaperKind), 3);
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    // On reopening, the negative stored id still finds Special Paper.
    EXPECT_EQ(d.selection(kMedia), L"Special Paper");
    d.ok();
  }));
  EXPECT_EQ(setting(*def, kKeyQuixId), -32511);
}

TEST_F(ListFills, MediaNamesComeWholeFromTheDatabase) {
  // A 64-character name has no terminator in the database's answer.
  install(1, qxfgen::describe(1, [] {
            qxfgen::Variants v;
            v.long_name = true;
            return v;
          }()));
  Lists l = lists_of(plot(1));
  ASSERT_FALSE(l.media.empty());
  // Model 1's generated media list ends with this name, and all 64 characters reach the list.
  EXPECT_EQ(l.media.back(), L"Extra Heavyweight Matte Coated Paper for Posters and Banners 64c");
}

TEST_F(ListFills, TheMediaListHoldsTwoHundred) {
  qxfgen::Database db = qxfgen::describe(1);
  // The 250 copies get ids 0x2000 to 0x20F9 so that each is a distinct media.
  qxfgen::Media extra = *db.find(0x0100);
  for (int i = 0; i < 250; ++i) {
    extra.id = uint16_t(0x2000 + i);
    db.media.push_back(extra);
  }
  install(1, db);
  auto def = definition(plot(1));
  EXPECT_TRUE(open(*def, [](afx_stub::Dialog& d) {
    // The list stops at 200 entries, and the detail dialog's tree holds the same 200.
    EXPECT_EQ(d.entries(kMedia).size(), 200u);
    EXPECT_TRUE(d.select(kMedia, 199));
    // Queued before the Settings click, so that this script drives the detail dialog the click
    // opens.
    afx_stub::script([](afx_stub::Dialog& detail) {
      auto tree = detail.tree(kTree);
      size_t items = 0;
      for (const auto& group : tree.at(0).children) items += group.children.size();
      EXPECT_EQ(items, 200u);
      detail.cancel();
    });
    EXPECT_TRUE(d.click(kSettingsButton));
    d.ok();
  }));
  // The last listed media came from the database.
  EXPECT_EQ(setting(*def, kKeyQuixId), 0x2000 + 199 - 5);
}

TEST_F(ListFills, ADatabaseThatCannotBeReadClosesTheSheetWithTheNotInstalledMessage) {
  const std::wstring message =
      L"The largoPRINT Printer Driver for LPR300 is either not installed correctly or not installed at all. "
      L"Please install.";
  const struct {
    const char* name;
    // spoil breaks the installed database or the host environment after the definition is made and
    // before the sheet opens.
    std::function<void(const std::filesystem::path&)> spoil;
    long device_id;
    std::wstring text;
  } cases[] = {
      {"no file", [](const std::filesystem::path& db) { std::filesystem::remove(db); }, 1, message},
      {"format version 3.1",
       [](const std::filesystem::path& db) {
         std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(11);
         f.put('1');
       },
       1, message},
      {"no printer-driver directory", [](const std::filesystem::path&) { hoststub::unset_printer_driver_directory(); },
       1, message},
      {"a model index of no model", [](const std::filesystem::path&) {}, 7,
       L"The largoPRINT Printer Driver for  is either not installed correctly or not installed at all. Please "
       L"install."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hoststub::clear_message_boxes();
    // Set again for every case, because one case unsets it.
    hoststub::set_printer_driver_directory(wide(drivers()));
    install(1);
    auto def = definition(plot(c.device_id));
    c.spoil(database(1));
    const long before = setting(*def, kKeyCartrigeOpt);
    bool ran = false;
    // open reports failure, and the script never runs.
    EXPECT_FALSE(open(*def, [&](afx_stub::Dialog&) { ran = true; }));
    EXPECT_FALSE(ran);  // the sheet closed before the user could act
    ASSERT_EQ(hoststub::message_boxes().size(), 1u);
    EXPECT_EQ(hoststub::message_boxes()[0].text, c.text);
    EXPECT_EQ(hoststub::message_boxes()[0].caption, L"Printing failed.");
    EXPECT_EQ(hoststub::message_boxes()[0].type, UINT(MB_ICONERROR));
    // The failed open leaves this setting as it was.
    EXPECT_EQ(setting(*def, kKeyCartrigeOpt), before);
  }
}

}  // namespace
