// The Media Detailed Settings dialog on its own: the media tree built from the media list, the
// four lists of their tables, the keep-media-size box, Defaults, and the code OK ends with.
#include <cstring>

#include "ui/dlgdetailsetting.h"
#include "ui/main_page_state.h"
#include "ui/ui_settings.h"
#include "ui_fixture.h"

namespace {

using namespace uitest;
using namespace orlw;

// Tests the Media Detailed Settings dialog, driven by a scripted user. The fixture fills the
// shared MediaList, the current-media setting and DetailWorkingValues. run() queues a script for
// afx_stub and shows the dialog modally; each test then checks what the script saw, the code
// DoModal returned and the globals the dialog left behind (DetailWorkingValues and
// detail_media_position). SetUp resets those globals for every test, giving five media in known
// groups, media position 0 and all-zero values. The module state is held from SetUp until TearDown
// releases it, before the base fixture's own teardown.
class DetailDialog : public CustomProperties {
 protected:
  void SetUp() override {
    CustomProperties::SetUp();
    state_ = std::make_unique<AFX_MAINTAIN_STATE>(AfxGetStaticModuleState());
    // A media's position is its index in this list: "Plain B" is 3 and "Film" is 4. Group -1
    // stands for no group.
    set_media({{0, "Plain A"}, {2, "Photo"}, {-1, "Unknown kind"}, {0, "Plain B"}, {5, "Film"}});
    UiSettings[kKeyPaperKind] = 0;
    DetailWorkingValues = {0, 0, 0, 0, 0, 0};
  }
  void TearDown() override {
    state_.reset();
    CustomProperties::TearDown();
  }
  // Rewrites the list from entry 0 and copies at most sizeof name - 1 characters of each name.
  // Entries past the new count are left as they were.
  static void set_media(const std::vector<std::pair<int, const char*>>& media) {
    MediaList.count = 0;
    for (const auto& [group, name] : media) {
      MediaListEntry& e = MediaList.entries[MediaList.count++];
      e.group = group;
      std::strncpy(e.name, name, sizeof e.name - 1);
    }
  }
  // Runs the dialog with the script as the user and answers its result.
  static INT_PTR run(afx_stub::Script script) {
    CDlgDetailSetting dialog(nullptr);
    // The script is queued before DoModal so that it runs as the user while the dialog is open.
    afx_stub::script(std::move(script));
    return dialog.DoModal();
  }

  std::unique_ptr<AFX_MAINTAIN_STATE> state_;
};

TEST_F(DetailDialog, TheTreeHoldsTheGroupsWithMediaAndSelectsTheCurrentMedia) {
  // Position 3 is "Plain B", which the tree should select on opening.
  UiSettings[kKeyPaperKind] = 3;
  EXPECT_EQ(run([](afx_stub::Dialog& d) {
              EXPECT_EQ(d.caption(), L"Media Detailed Settings");
              auto tree = d.tree(kTree);
              ASSERT_EQ(tree.size(), 1u);
              const auto& root = tree[0];
              EXPECT_EQ(root.text, L"Media Type");
              // The root and the group items carry -1, while each media item carries its position
              // in MediaList.
              EXPECT_EQ(root.data, -1);
              EXPECT_TRUE(root.bold && root.expanded);
              // Groups in the table's order, only those with media; media of no group are left out.
              ASSERT_EQ(root.children.size(), 3u);
              const struct {
                const wchar_t* group;
                std::vector<std::pair<std::wstring, LPARAM>> media;
              } expected[] = {{L"Plain Paper", {{L"Plain A", 0}, {L"Plain B", 3}}},
                              {L"Photo Paper/Proofing Paper", {{L"Photo", 1}}},
                              {L"Film/CAD Paper", {{L"Film", 4}}}};
              for (size_t g = 0; g < 3; ++g) {
                const auto& group = root.children[g];
                EXPECT_EQ(group.text, expected[g].group);
                EXPECT_EQ(group.data, -1);
                EXPECT_TRUE(group.bold && group.expanded);
                ASSERT_EQ(group.children.size(), expected[g].media.size());
                for (size_t i = 0; i < group.children.size(); ++i) {
                  EXPECT_EQ(group.children[i].text, expected[g].media[i].first);
                  EXPECT_EQ(group.children[i].data, expected[g].media[i].second);
                  EXPECT_FALSE(group.children[i].bold);
                }
              }
              EXPECT_EQ(d.tree_selection(kTree), L"Plain B");
              EXPECT_TRUE(root.children[0].children[1].selected);
              // Every item fits the tree: the selection scrolls nothing out of sight.
              const std::string picture = d.svg();
              for (const char* shown : {">Media Type</text>", ">Plain Paper</text>", ">Plain A</text>", ">Film</text>"})
                EXPECT_NE(picture.find(shown), std::string::npos) << shown;
              d.ok();
            }),
            IDOK);
  // OK stores the data of the chosen media item, here Plain B's position 3.
  EXPECT_EQ(detail_media_position, 3);
}

TEST_F(DetailDialog, EachListOffersItsTableAndKeepsTheRowChosen) {
  const struct {
    int id;
    const NamedValueTable* table;
    // A pointer to member lets one loop check the stored field behind each list.
    int32_t DetailValues::*value;
  } lists[] = {{kDryPage, &DryPageTable, &DetailValues::DryPage},
               {kDryScan, &DryScanTable, &DetailValues::DryScan},
               {kNearEnd, &SaftyLeadTable, &DetailValues::SaftyLead},
               {kCutSpeed, &CutSpeedTable, &DetailValues::CutSpeed}};
  // In this order: PaperHeadEdge, DryScan, DryPage, SaftyLead, CutSpeed and HeadAdjust (42).
  DetailWorkingValues = {0, 1, 2, 1, 3, 42};
  EXPECT_EQ(run([&](afx_stub::Dialog& d) {
              for (const auto& l : lists) {
                std::vector<std::wstring> labels;
                for (int row = 0; row < l.table->count; ++row)
                  labels.push_back(wintext::from_utf8(l.table->rows[row].label));
                EXPECT_EQ(d.entries(l.id), labels) << l.id;
                // Each list opens on the row whose index equals the stored value.
                EXPECT_EQ(d.cursel(l.id), DetailWorkingValues.*l.value) << l.id;
                EXPECT_TRUE(d.select(l.id, l.table->count - 1));
              }
              d.ok();
            }),
            IDOK);
  for (const auto& l : lists) EXPECT_EQ(DetailWorkingValues.*l.value, l.table->count - 1) << l.id;
  EXPECT_EQ(DetailWorkingValues.HeadAdjust, 42);  // no control: passed through

  // Rows a table lacks select nothing and stay as they were.
  DetailWorkingValues = {0, 7, 9, -1, 4, 0};
  EXPECT_EQ(run([](afx_stub::Dialog& d) {
              for (int id : {kDryPage, kDryScan, kNearEnd, kCutSpeed}) EXPECT_EQ(d.cursel(id), -1) << id;
              d.ok();
            }),
            IDOK);
  EXPECT_EQ(DetailWorkingValues.DryScan, 7);
  EXPECT_EQ(DetailWorkingValues.DryPage, 9);
}

TEST_F(DetailDialog, OkEndsWithZeroWhileTheRootOrAGroupIsChosen) {
  const struct {
    std::vector<std::wstring> path;
    INT_PTR result;
    int32_t position;
  } cases[] = {{{L"Media Type", L"Photo Paper/Proofing Paper", L"Photo"}, IDOK, 1},
               {{L"Media Type", L"Photo Paper/Proofing Paper"}, 0, 0},
               {{L"Media Type"}, 0, 0},
               {{L"Media Type", L"Film/CAD Paper", L"Film"}, IDOK, 4}};
  for (const auto& c : cases) {
    // The path's length tells the cases apart in a failure message.
    SCOPED_TRACE(c.path.size());
    EXPECT_EQ(run([&](afx_stub::Dialog& d) {
                EXPECT_TRUE(d.pick(kTree, c.path));
                d.ok();
              }),
              c.result);
    // After the Photo case leaves 1, picking a group or the root is expected to give 0.
    EXPECT_EQ(detail_media_position, c.position);
  }
  // Cancel ends with IDCANCEL whatever was chosen.
  EXPECT_EQ(run([](afx_stub::Dialog& d) {
              d.pick(kTree, {L"Media Type"});
              d.cancel();
            }),
            IDCANCEL);
}

// Unlike picking the root by hand, a media whose group is -1 opens on the root, and OK still
// returns IDOK with the media's position 2.
TEST_F(DetailDialog, AMediaOfNoGroupSelectsTheRootAndOkStillAccepts) {
  UiSettings[kKeyPaperKind] = 2;  // "Unknown kind"
  EXPECT_EQ(run([](afx_stub::Dialog& d) {
              EXPECT_EQ(d.tree_selection(kTree), L"Media Type");
              d.ok();
            }),
            IDOK);
  EXPECT_EQ(detail_media_position, 2);
}

TEST_F(DetailDialog, DefaultsClearTheValuesAndSelectTheFirstMedia) {
  UiSettings[kKeyPaperKind] = 4;
  // HeadAdjust (9) has no control and should survive Defaults.
  DetailWorkingValues = {1, 3, 5, 2, 3, 9};
  EXPECT_EQ(run([](afx_stub::Dialog& d) {
              EXPECT_EQ(d.tree_selection(kTree), L"Film");
              EXPECT_TRUE(d.click(kDetailDefaults));
              for (int id : {kDryPage, kDryScan, kNearEnd, kCutSpeed}) EXPECT_EQ(d.cursel(id), 0) << id;
              EXPECT_EQ(d.checked(kKeepMediaSize), 0u);
              // Defaults moves the selection from Film to the first media item in the tree.
              EXPECT_EQ(d.tree_selection(kTree), L"Plain A");
              d.ok();
            }),
            IDOK);
  const DetailValues& v = DetailWorkingValues;
  EXPECT_EQ(v.PaperHeadEdge + v.DryScan + v.DryPage + v.SaftyLead + v.CutSpeed, 0);
  EXPECT_EQ(v.HeadAdjust, 9);
  EXPECT_EQ(detail_media_position, 0);

  // With no media item in the tree, Defaults selects its root; OK accepts.
  set_media({{-1, "Unknown kind"}});
  UiSettings[kKeyPaperKind] = 0;
  EXPECT_EQ(run([](afx_stub::Dialog& d) {
              d.pick(kTree, {L"Media Type"});
              EXPECT_TRUE(d.click(kDetailDefaults));
              EXPECT_EQ(d.tree_selection(kTree), L"Media Type");
              d.ok();
            }),
            IDOK);
}

TEST_F(DetailDialog, KeepMediaSizeIsHiddenAndRefusesClicksInThisBuild) {
  DetailWorkingValues.PaperHeadEdge = 1;
  EXPECT_EQ(run([](afx_stub::Dialog& d) {
              EXPECT_FALSE(d.visible(kKeepMediaSize));
              EXPECT_FALSE(d.enabled(kKeepMediaSize));
              // A PaperHeadEdge of 1 shows as a ticked box even though the box is hidden, disabled
              // and refuses clicks, so the value stays 1.
              EXPECT_EQ(d.checked(kKeepMediaSize), 1u);
              EXPECT_FALSE(d.click(kKeepMediaSize));
              d.ok();
            }),
            IDOK);
  EXPECT_EQ(DetailWorkingValues.PaperHeadEdge, 1);
}

TEST_F(DetailDialog, EveryMediaOfAFullListGetsItsItem) {
  std::vector<std::pair<int, const char*>> media;
  static char names[kMediaListCapacity][24];
  for (int i = 0; i < kMediaListCapacity; ++i) {
    std::snprintf(names[i], sizeof names[i], "Media %d", i);
    // Media alternate between groups 0 and 1, so even positions fall under Plain Paper and odd
    // ones under Coated Paper.
    media.push_back({i % 2, names[i]});
  }
  set_media(media);
  UiSettings[kKeyPaperKind] = kMediaListCapacity - 1;
  EXPECT_EQ(run([](afx_stub::Dialog& d) {
              auto tree = d.tree(kTree);
              ASSERT_EQ(tree[0].children.size(), 2u);
              EXPECT_EQ(tree[0].children[0].children.size() + tree[0].children[1].children.size(),
                        size_t(kMediaListCapacity));
              // The setting points at the last entry, position kMediaListCapacity - 1, named
              // "Media 199".
              EXPECT_EQ(d.tree_selection(kTree), L"Media 199");
              // 197 is odd, so it sits under Coated Paper.
              EXPECT_TRUE(d.pick(kTree, {L"Media Type", L"Coated Paper", L"Media 197"}));
              d.ok();
            }),
            IDOK);
  EXPECT_EQ(detail_media_position, 197);
}

}  // namespace
