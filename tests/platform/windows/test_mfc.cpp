// The dialog class library over the window model: message maps, data exchange, modal dialogs,
// window objects and their lifetimes, run-time classes, module state.
#include <string>

#include "win32/text.h"
#include "windows_fixture.h"

namespace {

using namespace wintest;

// Binds four members to template controls in DoDataExchange, fills them in OnInitDialog, and
// appends a line to log from each handler, so tests compare the log with the expected order of
// events.
class CControlsDialog : public CDialog {
  // Paired with IMPLEMENT_DYNCREATE below; it lets CreateObject build this class.
  DECLARE_DYNCREATE(CControlsDialog)
 public:
  CControlsDialog() : CDialog(kControlsDialog) {}
  // With missing_control set, a fifth binding names an id of the test's choice; the
  // failed-exchange test uses 4242 and expects DoModal to return -1.
  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kCombo, m_combo);
    DDX_Control(dx, kTrackbar, m_slider);
    DDX_Control(dx, kTree, m_tree);
    DDX_Control(dx, kAutoCheck, m_pale);
    if (missing_control) DDX_Control(dx, missing_control, m_extra);
  }
  BOOL OnInitDialog() override {
    // The base call runs first; its FALSE ends setup before the members are filled.
    if (!CDialog::OnInitDialog()) return FALSE;
    m_combo.AddString(L"Plain");
    m_combo.AddString(L"Coated");
    m_combo.SetCurSel(0);  // from code: no notice
    m_slider.SetRange(0, 4);
    m_slider.SetPos(2);
    // The root's item data is -1 and the child's 7, so picking the child logs tree 7.
    HTREEITEM root = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, L"Root", 0, 0, 0, 0, -1, TVI_ROOT, TVI_LAST);
    m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, L"Child", 0, 0, 0, 0, 7, root, TVI_LAST);
    m_tree.Expand(root, TVE_EXPAND);
    return TRUE;
  }
  afx_msg void OnSelchangeCombo() { log.push_back("selchange " + std::to_string(m_combo.GetCurSel())); }
  afx_msg void OnPale() { log.push_back("pale " + std::to_string(m_pale.GetCheck())); }
  afx_msg void OnTreeSelChanged(NMHDR*, LRESULT* result) {
    // Reads the data of whichever item is now selected, not the notification's contents.
    log.push_back("tree " + std::to_string(m_tree.GetItemData(m_tree.GetSelectedItem())));
    *result = 0;
  }
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar) {
    // The scroll bar arrives as the object attached to the trackbar.
    if (bar == reinterpret_cast<CScrollBar*>(&m_slider))
      log.push_back("slide " + std::to_string(code) + " " + std::to_string(position) + " " +
                    std::to_string(m_slider.GetPos()));
    // The base still receives the scroll after logging.
    CDialog::OnHScroll(code, position, bar);
  }
  afx_msg BOOL OnHelpInfo(HELPINFO* info) {
    log.push_back("help " + std::to_string(info->iCtrlId));
    // Help goes out through _DoHelp with command 8; the test finds exactly one help call with that
    // command and no topic.
    _DoHelp(static_cast<HWND>(info->hItemHandle), L"drv_test.chm", info->dwContextId, 8);
    return TRUE;
  }
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    // Logs each draw request, marking those whose state includes ODS_SELECTED; one click yields a
    // selected draw and then a plain one.
    log.push_back("draw " + std::to_string(id) + ((item->itemState & ODS_SELECTED) ? " selected" : ""));
  }

  CComboBox m_combo;
  CSliderCtrl m_slider;
  CTreeCtrl m_tree;
  CButton m_pale;
  CButton m_extra;
  // Zero leaves DoDataExchange with four bindings.
  int missing_control = 0;
  std::vector<std::string> log;

  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CControlsDialog, CDialog)

BEGIN_MESSAGE_MAP(CControlsDialog, CDialog)
ON_CBN_SELCHANGE(kCombo, OnSelchangeCombo)
ON_BN_CLICKED(kAutoCheck, OnPale)
ON_NOTIFY(TVN_SELCHANGEDW, kTree, OnTreeSelChanged)
ON_WM_HSCROLL()
ON_WM_HELPINFO()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

// A derived dialog: its own entries come first, the base's still work.
class CDerivedDialog : public CControlsDialog {
 public:
  // Its entry for kAutoCheck is found before the base's, so OnPale does not run and the log shows
  // only derived pale.
  afx_msg void OnPaleToo() { log.push_back("derived pale"); }
  // Runs a second modal dialog from inside the handler; the inner script's cancel returns
  // IDCANCEL, 2, logged as nested 2.
  afx_msg void OnManual() {
    log.push_back("manual");
    // A dialog opened from a handler runs the next script.
    CControlsDialog nested;
    log.push_back("nested " + std::to_string(nested.DoModal()));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedDialog, CControlsDialog)
ON_BN_CLICKED(kAutoCheck, OnPaleToo)
ON_BN_CLICKED(kPlainCheck, OnManual)
END_MESSAGE_MAP()

// Handles Alt+P itself, before the dialog's mnemonics see it.
class CKeyDialog : public CControlsDialog {
 public:
  // The high bit of each keyboard state byte means the key is down. Returning TRUE consumes the
  // message, so the dialog's own mnemonic for P never fires; any other key goes to the base.
  BOOL PreTranslateMessage(MSG* msg) override {
    BYTE keys[256];
    GetKeyboardState(keys);
    if (msg->message == WM_SYSKEYDOWN && (keys[VK_MENU] & 0x80) && (keys[size_t('P')] & 0x80)) {
      log.push_back("alt p");
      return TRUE;
    }
    return CControlsDialog::PreTranslateMessage(msg);
  }
};

// Adds take_problems, which copies the problems recorded so far before winmodel::reset is called.
class Mfc : public WindowTest {
 protected:
  std::vector<std::wstring> take_problems() {
    std::vector<std::wstring> p = afx_stub::problems();
    winmodel::reset();
    return p;
  }
};

TEST_F(Mfc, MessageMapsTakeTheUsersActionsToTheHandlers) {
  CControlsDialog dialog;
  afx_stub::script([](afx_stub::Dialog& d) {
    EXPECT_EQ(d.cursel(kCombo), 0);
    EXPECT_TRUE(d.select(kCombo, 1));
    EXPECT_TRUE(d.click(kAutoCheck));
    EXPECT_TRUE(d.slide(kTrackbar, 3));
    EXPECT_TRUE(d.pick(kTree, {L"Root", L"Child"}));
    EXPECT_TRUE(d.f1());
    EXPECT_TRUE(d.click(kOwnerDrawn));
    EXPECT_TRUE(d.ok());
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // One slide produces two scroll entries, both ending with the slider's new position 3.
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"selchange 1", "pale 1", "slide 4 3 3", "slide 8 0 3", "tree 7",
                                                  "help " + std::to_string(kTree), "draw 309 selected", "draw 309"}));
  ASSERT_EQ(afx_stub::help_calls().size(), 1u);
  EXPECT_EQ(afx_stub::help_calls()[0].function, "_DoHelp");
  EXPECT_EQ(afx_stub::help_calls()[0].command, 8u);
  EXPECT_TRUE(afx_stub::help_calls()[0].topic.empty());
  // The members let go of their controls when the dialog went.
  EXPECT_EQ(dialog.m_combo.m_hWnd, nullptr);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(Mfc, ADerivedMapComesFirstAndANestedDialogRunsTheNextScript) {
  CDerivedDialog dialog;
  afx_stub::script([](afx_stub::Dialog& d) {
    d.click(kAutoCheck);
    afx_stub::script([](afx_stub::Dialog& inner) {
      EXPECT_TRUE(inner.select(kCombo, 1));
      inner.cancel();
    });
    d.click(kPlainCheck);
    d.cancel();
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"derived pale", "manual", "nested 2"}));
  // One modal run for the outer dialog and one for the nested one.
  ASSERT_EQ(afx_stub::modal_runs().size(), 2u);
}

TEST_F(Mfc, PreTranslateMessageSeesTheKeyboardFirst) {
  CKeyDialog dialog;
  afx_stub::script([](afx_stub::Dialog& d) {
    d.mnemonic(L'p');
    d.mnemonic(L'n');  // "Ma&nual" still clicks through the dialog's own keyboard
    d.cancel();
  });
  dialog.DoModal();
  // Only Alt+P is logged: Alt+N passes through to the dialog's keyboard handling, and this class
  // maps no handler for the button it clicks.
  EXPECT_EQ(dialog.log, std::vector<std::string>{"alt p"});
  ASSERT_EQ(afx_stub::modal_runs().size(), 1u);
}

TEST_F(Mfc, AFailedDataExchangeEndsTheDialogAtItsStart) {
  CControlsDialog dialog;
  // An id with no control makes the data exchange fail during setup.
  dialog.missing_control = 4242;
  afx_stub::script([](afx_stub::Dialog& d) { d.ok(); });
  EXPECT_EQ(dialog.DoModal(), -1);
  std::vector<std::wstring> problems = take_problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(L"4242"), std::wstring::npos);
  // The dialog ended before its script could run.
  EXPECT_FALSE(afx_stub::modal_runs()[0].scripted);
}

TEST_F(Mfc, WithoutTheModuleStateThereIsNoTemplate) {
  // Clears the module state for this scope, so the dialog cannot find its template.
  AFX_MAINTAIN_STATE none(nullptr);
  CControlsDialog dialog;
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(take_problems().size(), 1u);
  // No modal loop was started.
  EXPECT_TRUE(afx_stub::modal_runs().empty());
}

TEST_F(Mfc, RunTimeClassesKnowTheirBasesAndMakeObjects) {
  const CRuntimeClass* c = RUNTIME_CLASS(CControlsDialog);
  EXPECT_STREQ(c->m_lpszClassName, "CControlsDialog");
  EXPECT_TRUE(c->IsDerivedFrom(RUNTIME_CLASS(CDialog)));
  EXPECT_TRUE(c->IsDerivedFrom(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(RUNTIME_CLASS(CDialog)->IsDerivedFrom(c));
  // Works through the DYNCREATE declaration; the caller owns the object and deletes it below.
  CObject* made = c->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_EQ(made->GetRuntimeClass(), c);
  delete made;
  EXPECT_EQ(RUNTIME_CLASS(CDialog)->CreateObject(), nullptr);  // not dynamically creatable
}

TEST_F(Mfc, AWindowObjectOwnsWhatItIsAttachedTo) {
  HWND host =
      CreateWindowExW(0, WC_DIALOG, L"host", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // FromHandle returns a temporary object for a window nothing is attached to, while
  // FromHandlePermanent finds none.
  CWnd* temporary = CWnd::FromHandle(host);
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(host), nullptr);
  {
    CWnd attached;
    ASSERT_TRUE(attached.Attach(host));
    EXPECT_EQ(CWnd::FromHandle(host), &attached);
    CWnd second;
    EXPECT_FALSE(second.Attach(host));  // one object per window
    EXPECT_EQ(attached.Detach(), host);
  }
  EXPECT_TRUE(IsWindow(host));  // detached before its object went
  {
    CWnd attached;
    attached.Attach(host);
  }
  EXPECT_FALSE(IsWindow(host));  // an attached object destroys its window, as the library does

  // A window that goes while attached leaves its object with no handle.
  HWND other = CreateWindowExW(0, WC_DIALOG, L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  CWnd holder;
  holder.Attach(other);
  // Destroying the window directly clears the attached object's handle.
  DestroyWindow(other);
  EXPECT_EQ(holder.m_hWnd, nullptr);
}

// A dialog that makes a button of its own at run time and hears its clicks.
class CButtonsDialog : public CDialog {
 public:
  CButtonsDialog() : CDialog(kControlsDialog) {}
  // Reads the standard OK's screen rectangle, converts it to client coordinates, hides that OK and
  // creates button 2000 in the same place with the same font, so the visible OK is the new button.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    RECT r{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, IDOK), &r);
    ScreenToClient(&r);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDOK), SW_HIDE);
    m_own.Create(L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, 2000);
    m_own.SetFont(GetDlgItem(IDOK)->GetFont());
    return TRUE;
  }
  afx_msg void OnOwnOk() {
    clicked = true;
    // Ends with IDOK, which DoModal returns.
    EndDialog(IDOK);
  }
  CButton m_own;
  bool clicked = false;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CButtonsDialog, CDialog)
ON_BN_CLICKED(2000, OnOwnOk)
END_MESSAGE_MAP()

TEST_F(Mfc, AButtonMadeAtRunTimeTakesTheHiddenOnesPlace) {
  CButtonsDialog dialog;
  RECT own{}, standard{};
  afx_stub::script([&](afx_stub::Dialog& d) {
    GetWindowRect(d.item(2000), &own);
    GetWindowRect(GetDlgItem(d.hwnd(), IDOK), &standard);
    EXPECT_EQ(SendMessageW(d.item(2000), WM_GETFONT, 0, 0), SendMessageW(d.hwnd(), WM_GETFONT, 0, 0));
    EXPECT_TRUE(d.ok());  // the visible "OK" is the dialog's own
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(dialog.clicked);
  // Equal left and bottom edges show the new button occupies the hidden one's rectangle.
  EXPECT_EQ(own.left, standard.left);
  EXPECT_EQ(own.bottom, standard.bottom);
}

}  // namespace
