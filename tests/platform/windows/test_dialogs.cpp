// Dialogs of the window model without the class library: templates, the modal run with its
// script, and the keyboard of a dialog.
#include <stdexcept>

#include "windows_fixture.h"

namespace {

using namespace wintest;

class Dialogs : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    seen().clear();
  }
  // Problems the test provoked on purpose, taken off the list the fixture checks.
  std::vector<std::wstring> take_problems() {
    std::vector<std::wstring> p = afx_stub::problems();
    winmodel::reset();
    return p;
  }
};

// Ends on OK and Cancel like an ordinary dialog, and records what its controls notify.
INT_PTR ending_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  recording_proc(dialog, message, wparam, lparam);
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wparam));
    return TRUE;
  }
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(Dialogs, ATemplateMakesItsControlsInDialogUnits) {
  HWND dialog = controls_dialog(&recording_proc);
  ASSERT_NE(dialog, nullptr);
  RECT unit{50, 5, 150, 65};  // the combo's template rectangle
  ASSERT_TRUE(MapDialogRect(dialog, &unit));
  HWND combo = GetDlgItem(dialog, kCombo);
  RECT r{};
  GetWindowRect(combo, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&r), 2);
  EXPECT_EQ(r.left, unit.left);
  EXPECT_EQ(r.top, unit.top);
  EXPECT_EQ(r.right, unit.right);
  EXPECT_LT(r.bottom, unit.bottom);  // a drop-down list shows only its selection field
  struct Expect {
    int id;
    const wchar_t* cls;
    DWORD style_set, style_clear, ex_style;
  } expect[] = {
      {kCombo, L"ComboBox", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 0},
      {kTree, WC_TREEVIEWW, TVS_HASBUTTONS | TVS_LINESATROOT, 0, WS_EX_CLIENTEDGE},
      {kHiddenButton, L"Button", WS_CHILD | WS_TABSTOP, WS_VISIBLE, 0},
      {kDisabledButton, L"Button", WS_DISABLED, 0, 0},
      {kIcon, L"Static", WS_VISIBLE | SS_ICON, 0, 0},
      {IDOK, L"Button", BS_DEFPUSHBUTTON, 0, 0},
  };
  for (const Expect& e : expect) {
    HWND h = GetDlgItem(dialog, e.id);
    ASSERT_NE(h, nullptr) << e.id;
    EXPECT_EQ(winmodel::find(h)->class_name, e.cls) << e.id;
    DWORD style = DWORD(GetWindowLongW(h, GWL_STYLE));
    EXPECT_EQ(style & e.style_set, e.style_set) << e.id;
    EXPECT_EQ(style & e.style_clear, 0u) << e.id;
    EXPECT_EQ(DWORD(GetWindowLongW(h, GWL_EXSTYLE)) & e.ex_style, e.ex_style) << e.id;
  }
  EXPECT_NE(SendMessageW(GetDlgItem(dialog, kIcon), STM_GETICON, 0, 0), 0);  // "#10" named its icon
  EXPECT_NE(SendMessageW(combo, WM_GETFONT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(combo, WM_GETFONT, 0, 0), SendMessageW(dialog, WM_GETFONT, 0, 0));
  EXPECT_EQ(GetFocus(), combo);           // WM_INITDIALOG answered TRUE: the first tab stop
  EXPECT_FALSE(IsWindowVisible(dialog));  // the template does not ask for WS_VISIBLE

  EXPECT_EQ(CreateDialogParamW(module_, MAKEINTRESOURCEW(999), nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(999), nullptr, nullptr, 0), -1);
}

// The status window's procedure: it knows its window from the first message on and lays out
// its bars by its client rectangle, as a progress window does.
HWND status_window = nullptr;
UINT status_first_message = 0;
INT_PTR status_proc(HWND window, UINT message, WPARAM, LPARAM) {
  if (!status_window) status_first_message = message;
  status_window = window;
  if (message != WM_INITDIALOG) return FALSE;
  RECT client{};
  GetClientRect(window, &client);
  for (int i = 0; i < 3; ++i)
    CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 15, 20 + 30 * i, client.right - 40, 15,
                    window, nullptr, nullptr, nullptr);
  return TRUE;
}

TEST_F(Dialogs, AModelessDialogKnowsItsWindowBeforeItsInitialisationEnds) {
  status_window = nullptr;
  HWND window = CreateDialogParamW(module_, MAKEINTRESOURCEW(kStatusDialog), GetActiveWindow(), &status_proc, 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(status_window, window);
  EXPECT_EQ(status_first_message, UINT(WM_SETFONT));  // before WM_INITDIALOG
  EXPECT_TRUE(IsWindowVisible(window));               // WS_VISIBLE in its template
  RECT client{}, bar{};
  GetClientRect(window, &client);
  HWND last = GetWindow(GetWindow(window, GW_CHILD), GW_HWNDLAST);
  GetClientRect(last, &bar);
  EXPECT_EQ(bar.right, client.right - 40 - 2);  // inside its border
  EXPECT_EQ(afx_stub::find_top_level(L"Status"), window);
  EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(Dialogs, AModalDialogRunsItsScriptWithItsOwnerDisabled) {
  HWND owner =
      CreateWindowExW(0, WC_DIALOG, L"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  bool owner_enabled_inside = true;
  afx_stub::script([&](afx_stub::Dialog& d) {
    owner_enabled_inside = IsWindowEnabled(owner);
    EXPECT_EQ(d.template_id(), kControlsDialog);
    EXPECT_EQ(d.caption(), L"Controls");
    EXPECT_EQ(GetActiveWindow(), d.hwnd());
    SendMessageW(d.item(kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Plain"));
    EXPECT_TRUE(d.select_text(kCombo, L"Plain"));
    EXPECT_FALSE(d.select_text(kCombo, L"Glossy"));
    EXPECT_TRUE(d.ok());
    EXPECT_FALSE(d.click(kAutoCheck));  // the dialog has ended
  });
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(kControlsDialog), owner, &ending_proc, 0), IDOK);
  EXPECT_FALSE(owner_enabled_inside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(afx_stub::top_level_windows(), std::vector<HWND>{owner});
  ASSERT_EQ(afx_stub::modal_runs().size(), 1u);
  EXPECT_TRUE(afx_stub::modal_runs()[0].scripted);
  EXPECT_EQ(afx_stub::modal_runs()[0].result, IDOK);
}

TEST_F(Dialogs, AModalDialogNeverWaits) {
  // Without a script, and with a script that leaves it open, it ends as cancelled.
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(kControlsDialog), nullptr, &ending_proc, 0), IDCANCEL);
  afx_stub::script([](afx_stub::Dialog&) {});
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(kControlsDialog), nullptr, &ending_proc, 0), IDCANCEL);
  EXPECT_EQ(take_problems().size(), 2u);
  ASSERT_EQ(afx_stub::modal_runs().size(), 2u);
  EXPECT_FALSE(afx_stub::modal_runs()[0].scripted);
  EXPECT_TRUE(afx_stub::modal_runs()[1].scripted);
}

INT_PTR ends_at_once_proc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) EndDialog(dialog, 7);
  return FALSE;
}

TEST_F(Dialogs, ADialogThatEndsWhileItIsMadeTakesItsScriptAlong) {
  bool ran = false;
  afx_stub::script([&](afx_stub::Dialog&) { ran = true; });
  EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(kControlsDialog), nullptr, &ends_at_once_proc, 0), 7);
  EXPECT_FALSE(ran);
  EXPECT_EQ(afx_stub::scripts_pending(), 0u);
  ASSERT_EQ(afx_stub::modal_runs().size(), 1u);
  EXPECT_FALSE(afx_stub::modal_runs()[0].scripted);
}

TEST_F(Dialogs, EnterGoesToTheDefaultButtonEvenWhenItIsHidden) {
  struct Case {
    const char* name;
    void (*prepare)(HWND dialog);
    int focus;
    int expected;  // the WM_COMMAND id Enter produced (0: none)
  } cases[] = {
      {"default button", [](HWND) {}, kCombo, IDOK},
      {"hidden default", [](HWND d) { ShowWindow(GetDlgItem(d, IDOK), SW_HIDE); }, kCombo, IDOK},
      {"disabled default", [](HWND d) { EnableWindow(GetDlgItem(d, IDOK), FALSE); }, kCombo, 0},
      {"another default", [](HWND d) { SendMessageW(d, DM_SETDEFID, IDCANCEL, 0); }, kCombo, IDCANCEL},
      {"focused push button", [](HWND) {}, IDCANCEL, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND dialog = controls_dialog(&recording_proc);
    ShowWindow(dialog, SW_SHOW);
    c.prepare(dialog);
    SetFocus(GetDlgItem(dialog, c.focus));
    seen().clear();
    ASSERT_TRUE(winmodel::user::key(VK_RETURN));
    int got = 0;
    for (const Seen& s : seen())
      if (s.message == WM_COMMAND) got = s.id;
    EXPECT_EQ(got, c.expected);
    DestroyWindow(dialog);
  }
}

TEST_F(Dialogs, KeyboardMovesTheFocusAndFollowsMnemonics) {
  HWND dialog = controls_dialog(&recording_proc);
  ShowWindow(dialog, SW_SHOW);
  auto item = [&](int id) { return GetDlgItem(dialog, id); };
  SetFocus(item(kTree));
  winmodel::user::key(VK_TAB);
  EXPECT_EQ(GetFocus(), item(kList));  // past the hidden and the disabled button
  winmodel::user::key(VK_TAB, false, true);
  EXPECT_EQ(GetFocus(), item(kTree));

  seen().clear();
  winmodel::user::key('M', true);  // the label "&Media :" hands the focus on to the combo
  EXPECT_EQ(GetFocus(), item(kCombo));
  EXPECT_TRUE(seen().empty());
  winmodel::user::key('P', true);  // "&Pale": clicked, so it toggles
  EXPECT_EQ(SendMessageW(item(kAutoCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
  winmodel::user::key('N', true);  // "Ma&nual": clicked, not toggled
  EXPECT_EQ(SendMessageW(item(kPlainCheck), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  winmodel::user::key('H', true);  // hidden
  winmodel::user::key('D', true);  // disabled
  winmodel::user::key('P');        // no Alt: no mnemonic
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[0].id, kAutoCheck);
  EXPECT_EQ(seen()[1].id, kPlainCheck);

  // F1 asks the focused control for help, which passes it to the dialog; Escape cancels.
  seen().clear();
  winmodel::user::key(VK_F1);
  winmodel::user::key(VK_ESCAPE);
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[0].message, UINT(WM_HELP));
  EXPECT_EQ(seen()[1].id, IDCANCEL);
}

TEST_F(Dialogs, TheCloseBoxCancelsUnlessCancelIsDisabled) {
  HWND dialog = controls_dialog(&recording_proc);
  ShowWindow(dialog, SW_SHOW);
  EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
  ASSERT_TRUE(winmodel::user::close(dialog));
  EXPECT_TRUE(seen().empty());
  EnableWindow(GetDlgItem(dialog, IDCANCEL), TRUE);
  ASSERT_TRUE(winmodel::user::close(dialog));
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].id, IDCANCEL);
}

INT_PTR throwing_proc(HWND, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_COMMAND && LOWORD(wparam) == kAutoCheck) throw std::runtime_error("host exception");
  return message == WM_INITDIALOG;
}

TEST_F(Dialogs, AnExceptionFromAHandlerLeavesNoDialogBehind) {
  HWND owner =
      CreateWindowExW(0, WC_DIALOG, L"host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  afx_stub::script([](afx_stub::Dialog& d) { d.click(kAutoCheck); });
  EXPECT_THROW(DialogBoxParamW(module_, MAKEINTRESOURCEW(kControlsDialog), owner, &throwing_proc, 0),
               std::runtime_error);
  EXPECT_EQ(afx_stub::top_level_windows(), std::vector<HWND>{owner});
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The model still delivers messages afterwards.
  EXPECT_TRUE(SetWindowTextW(owner, L"still here"));
  EXPECT_EQ(GetWindowTextLengthW(owner), 10);
}

}  // namespace
