// The controls' own semantics: what their messages do, that a value set by a message notifies
// nobody, and what the scripted user's actions notify (and when they are refused).
#include "windows_fixture.h"

namespace {

using namespace wintest;

class Controls : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    seen().clear();
    dialog_ = controls_dialog(&recording_proc);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
  }
  HWND item(int id) const { return GetDlgItem(dialog_, id); }
  LRESULT send(int id, UINT message, WPARAM w = 0, LPARAM l = 0) const { return SendMessageW(item(id), message, w, l); }
  LRESULT add(int id, const wchar_t* text) const { return send(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
  std::vector<UINT> codes() const {
    std::vector<UINT> out;
    for (const Seen& s : seen()) out.push_back(s.code);
    return out;
  }
  HWND dialog_ = nullptr;
};

TEST_F(Controls, ComboBoxMessagesKeepItemsDataAndSelection) {
  EXPECT_EQ(add(kCombo, L"Plain"), 0);
  EXPECT_EQ(add(kCombo, L"Coated"), 1);
  EXPECT_EQ(send(kCombo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"Film")), 0);
  EXPECT_EQ(send(kCombo, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(L"Far")), CB_ERR);
  EXPECT_EQ(send(kCombo, CB_SETITEMDATA, 2, LPARAM(-32768)), CB_OKAY);
  EXPECT_EQ(send(kCombo, CB_GETITEMDATA, 2), -32768);
  EXPECT_EQ(send(kCombo, CB_GETITEMDATA, 3), CB_ERR);
  EXPECT_EQ(send(kCombo, CB_SETCURSEL, 2), 2);
  wchar_t text[16];
  EXPECT_EQ(GetWindowTextW(item(kCombo), text, 16), 6);  // a drop-down list shows its selection
  EXPECT_STREQ(text, L"Coated");
  EXPECT_EQ(send(kCombo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(L"plain")), 1);
  EXPECT_EQ(send(kCombo, CB_DELETESTRING, 0), 2);  // the selection moves with its entry
  EXPECT_EQ(send(kCombo, CB_GETCURSEL), 1);
  // A position outside the list clears the selection and answers CB_ERR.
  EXPECT_EQ(send(kCombo, CB_SETCURSEL, 5), CB_ERR);
  EXPECT_EQ(send(kCombo, CB_GETCURSEL), CB_ERR);
  EXPECT_EQ(send(kCombo, CB_RESETCONTENT), CB_OKAY);
  EXPECT_EQ(send(kCombo, CB_GETCOUNT), 0);
  EXPECT_TRUE(seen().empty());  // none of this notified the dialog
}

TEST_F(Controls, AUserChoiceNotifiesAndAHiddenOrDisabledListRefusesIt) {
  add(kCombo, L"Plain");
  add(kCombo, L"Coated");
  ASSERT_TRUE(winmodel::user::choose(item(kCombo), 1));
  EXPECT_EQ(codes(), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(seen()[1].id, kCombo);
  EXPECT_EQ(send(kCombo, CB_GETCURSEL), 1);
  EXPECT_EQ(GetFocus(), item(kCombo));

  seen().clear();
  EXPECT_FALSE(winmodel::user::choose(item(kCombo), 2));  // no such entry
  EnableWindow(item(kCombo), FALSE);
  EXPECT_FALSE(winmodel::user::choose(item(kCombo), 0));
  EnableWindow(item(kCombo), TRUE);
  ShowWindow(dialog_, SW_HIDE);  // hidden with its dialog
  EXPECT_FALSE(winmodel::user::choose(item(kCombo), 0));
  ShowWindow(dialog_, SW_SHOW);
  EndDialog(dialog_, IDOK);  // an ended dialog takes no more input
  EXPECT_FALSE(winmodel::user::choose(item(kCombo), 0));
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(send(kCombo, CB_GETCURSEL), 1);

  // A list box notifies only with LBS_NOTIFY, and keeps its selection for a bad position.
  SendMessageW(item(kList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
  EXPECT_EQ(SendMessageW(item(kList), LB_SETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(item(kList), LB_SETCURSEL, 4, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(item(kList), LB_GETCURSEL, 0, 0), 0);
}

TEST_F(Controls, ClickingButtonsChecksTheAutomaticOnesFirst) {
  // The handler of BN_CLICKED sees the new check of an automatic box, the old one of a plain box.
  struct Case {
    int id;
    UINT check_after;
  } cases[] = {{kAutoCheck, BST_CHECKED}, {kPlainCheck, BST_UNCHECKED}, {kRadioTwo, BST_CHECKED}};
  send(kRadioOne, BM_SETCHECK, BST_CHECKED);
  for (const Case& c : cases) {
    seen().clear();
    ASSERT_TRUE(winmodel::user::click(item(c.id)));
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].code, BN_CLICKED);
    EXPECT_EQ(seen()[0].id, c.id);
    EXPECT_EQ(seen()[0].check, c.check_after) << c.id;
  }
  EXPECT_EQ(send(kRadioOne, BM_GETCHECK), BST_UNCHECKED);  // the group has one checked button
  seen().clear();
  EXPECT_FALSE(winmodel::user::click(item(kHiddenButton)));
  EXPECT_FALSE(winmodel::user::click(item(kDisabledButton)));
  EXPECT_FALSE(winmodel::user::click(item(kGroup)));
  send(kAutoCheck, BM_SETCHECK, BST_UNCHECKED);
  EXPECT_TRUE(seen().empty());
}

TEST_F(Controls, TrackbarClampsAndNotifiesOnlyTheUsersSlide) {
  send(kTrackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 4));
  send(kTrackbar, TBM_SETPOS, TRUE, 9);
  EXPECT_EQ(send(kTrackbar, TBM_GETPOS), 4);
  send(kTrackbar, TBM_SETTICFREQ, 1);
  EXPECT_EQ(send(kTrackbar, TBM_GETNUMTICS), 5);
  EXPECT_EQ(send(kTrackbar, TBM_SETPAGESIZE, 0, 1), 20);
  EXPECT_TRUE(seen().empty());
  ASSERT_TRUE(winmodel::user::slide(item(kTrackbar), -3));
  EXPECT_EQ(send(kTrackbar, TBM_GETPOS), 0);
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[0].message, UINT(WM_HSCROLL));
  EXPECT_EQ(LOWORD(seen()[0].wparam), TB_THUMBPOSITION);
  EXPECT_EQ(HIWORD(seen()[0].wparam), 0);
  EXPECT_EQ(seen()[0].lparam, reinterpret_cast<LPARAM>(item(kTrackbar)));
  EXPECT_EQ(LOWORD(seen()[1].wparam), TB_ENDTRACK);
  EnableWindow(item(kTrackbar), FALSE);
  EXPECT_FALSE(winmodel::user::slide(item(kTrackbar), 2));
}

TEST_F(Controls, ProgressBarStepsWithinItsRangeAndWrapsPastTheEnd) {
  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 15, 20, 100, 15, dialog_,
                             nullptr, nullptr, nullptr);
  std::vector<int> positions;
  afx_stub::set_window_sink([&](const winmodel::Event& e) {
    if (e.op == winmodel::Op::Progress && e.window == bar) positions.push_back(int(e.a));
  });
  // The 16-bit range takes unsigned words.
  EXPECT_EQ(SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 40000)), MAKELONG(0, 100));
  EXPECT_EQ(SendMessageW(bar, PBM_SETSTEP, 1, 0), 10);
  PBRANGE range{};
  SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iHigh, 40000);
  SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 3));
  for (int i = 0; i < 4; ++i) SendMessageW(bar, PBM_STEPIT, 0, 0);
  EXPECT_EQ(positions, (std::vector<int>{0, 0, 1, 2, 3, 1}));  // two ranges, then 1 2 3 and round to 1
  // An empty range (a bar whose range was never set by the job) stays put.
  SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 0));
  SendMessageW(bar, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
  afx_stub::set_window_sink(nullptr);
}

TEST_F(Controls, TreeSelectionNotifiesOnlyWhenTheCaretMoves) {
  auto insert = [&](HTREEITEM parent, HTREEITEM after, const wchar_t* text, LPARAM data) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<LPWSTR>(text);
    ins.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(send(kTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  };
  HTREEITEM root = insert(TVI_ROOT, TVI_LAST, L"Media Type", -1);
  HTREEITEM plain = insert(root, TVI_LAST, L"Plain Paper", -1);
  HTREEITEM second = insert(plain, TVI_LAST, L"B", 1);
  HTREEITEM first = insert(plain, TVI_FIRST, L"A", 0);
  EXPECT_EQ(insert(reinterpret_cast<HTREEITEM>(uintptr_t(999999)), TVI_LAST, L"orphan", 0), nullptr);
  auto next = [&](UINT code, HTREEITEM from) {
    return reinterpret_cast<HTREEITEM>(send(kTree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(from)));
  };
  EXPECT_EQ(next(TVGN_CHILD, plain), first);
  EXPECT_EQ(next(TVGN_NEXT, first), second);
  EXPECT_EQ(next(TVGN_PARENT, second), plain);
  EXPECT_EQ(next(TVGN_ROOT, nullptr), root);
  EXPECT_FALSE(send(kTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(second)));  // nothing below it

  EXPECT_TRUE(send(kTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(second)));
  EXPECT_EQ(codes(), (std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
  EXPECT_EQ(seen()[1].old_item, nullptr);
  EXPECT_EQ(seen()[1].new_item, second);
  EXPECT_EQ(seen()[1].action, TVC_UNKNOWN);
  EXPECT_EQ(next(TVGN_CARET, nullptr), second);
  EXPECT_TRUE(send(kTree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(second), TVIS_SELECTED | TVIS_EXPANDED) &
              TVIS_SELECTED);
  EXPECT_TRUE(send(kTree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(plain), TVIS_EXPANDED));  // made visible
  seen().clear();
  EXPECT_TRUE(send(kTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(second)));  // no move: no notice
  EXPECT_TRUE(send(kTree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(first)));
  EXPECT_TRUE(seen().empty());
  EXPECT_FALSE(send(kTree, TVM_SELECTITEM, TVGN_CARET, LPARAM(12345678)));  // no such item

  // The user's pick says so in the notice; a deleted caret leaves no selection.
  ASSERT_TRUE(winmodel::user::pick(item(kTree), first));
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[1].action, TVC_BYMOUSE);
  EXPECT_EQ(seen()[1].old_item, second);
  EXPECT_EQ(send(kTree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(second), TVIS_SELECTED), 0);
  send(kTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(plain));
  EXPECT_EQ(next(TVGN_CARET, nullptr), nullptr);
  EXPECT_EQ(send(kTree, TVM_GETCOUNT), 1);
}

// Bringing an item into view scrolls no more than it takes: an item already in view leaves the
// view as it is, one below it becomes the last row shown, one above it the first.
TEST_F(Controls, TreeScrollsOnlyAsFarAsItTakesToShowTheItem) {
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 12; ++i) {
    TVINSERTSTRUCTW ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    std::wstring text = L"Item " + std::to_wstring(i);
    ins.item.pszText = text.data();
    items.push_back(reinterpret_cast<HTREEITEM>(send(kTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins))));
  }
  const int rows = winmodel::tree_rows_shown(*winmodel::find(item(kTree)));
  ASSERT_GE(rows, 3);
  ASSERT_LT(rows, 11);
  auto first_visible = [&] { return reinterpret_cast<HTREEITEM>(send(kTree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)); };
  EXPECT_EQ(first_visible(), items[0]);
  // Each step starts from the view the one before left.
  const struct {
    int shown, top;
  } steps[] = {
      {1, 0},                  // in view
      {rows - 1, 0},           // the last row in view
      {rows, 1},               // just below: one row down
      {11, 12 - rows},         // far below: the last row
      {12 - rows, 12 - rows},  // the top row
      {2, 2},                  // above: the first row
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(send(kTree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(items[size_t(step.shown)])));
    EXPECT_EQ(first_visible(), items[size_t(step.top)]) << "showing item " << step.shown;
  }
}

// A parent that refuses every selection change of its tree.
INT_PTR refusing_proc(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lparam)->code == TVN_SELCHANGINGW) {
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
    return TRUE;
  }
  return message == WM_INITDIALOG;
}

TEST_F(Controls, ATreeParentMayRefuseTheChange) {
  HWND dialog = controls_dialog(&refusing_proc);
  ShowWindow(dialog, SW_SHOW);
  HWND tree = GetDlgItem(dialog, kTree);
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  EXPECT_FALSE(winmodel::user::pick(tree, item));
  EXPECT_EQ(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), 0);
}

}  // namespace
