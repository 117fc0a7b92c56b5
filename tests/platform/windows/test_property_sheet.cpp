// Property sheets: the standard buttons and their flags, pages made when first shown, page
// switching and its refusal, a sheet with buttons of its own over hidden standard ones (and
// the hidden default OK that Enter still reaches), pages ending the sheet, and the keyboard.
#include <string>

#include "windows_fixture.h"

namespace {

using namespace wintest;

class CFirstPage : public CPropertyPage {
 public:
  CFirstPage() : CPropertyPage(kFirstPage) {}
  BOOL OnInitDialog() override {
    CPropertyPage::OnInitDialog();
    ++inits;
    HWND sheet = ::GetParent(m_hWnd);
    standard_ok_at_start = ::GetDlgItem(sheet, IDOK) != nullptr;
    own_ok_at_start = ::GetDlgItem(sheet, 2000) != nullptr;
    ::SendDlgItemMessageW(m_hWnd, 400, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"entry"));
    if (end_sheet_at_start) EndDialog(IDCANCEL);
    return TRUE;
  }
  BOOL OnSetActive() override {
    ++activations;
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    ++kills;
    return may_leave ? CPropertyPage::OnKillActive() : FALSE;
  }
  BOOL OnApply() override {
    ++applies;
    return CPropertyPage::OnApply();
  }
  void OnReset() override { ++resets; }
  afx_msg void OnLater() { ++laters; }

  int inits = 0, activations = 0, kills = 0, applies = 0, resets = 0, laters = 0;
  bool may_leave = true, end_sheet_at_start = false;
  bool standard_ok_at_start = false, own_ok_at_start = false;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFirstPage, CPropertyPage)
ON_BN_CLICKED(401, OnLater)
END_MESSAGE_MAP()

// Reacts to Alt+M itself, as a page with picture buttons does.
class CSecondPage : public CPropertyPage {
 public:
  CSecondPage() : CPropertyPage(kSecondPage, 51) {}
  BOOL OnInitDialog() override {
    CPropertyPage::OnInitDialog();
    ++inits;
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    BYTE keys[256];
    GetKeyboardState(keys);
    if (msg->message == WM_SYSKEYDOWN && (keys[VK_MENU] & 0x80) && (keys[size_t('M')] & 0x80)) {
      log.push_back("alt m");
      return TRUE;
    }
    return CPropertyPage::PreTranslateMessage(msg);
  }
  afx_msg void OnS() { log.push_back("s clicked"); }
  int inits = 0;
  std::vector<std::string> log;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSecondPage, CPropertyPage)
ON_BN_CLICKED(136, OnS)
END_MESSAGE_MAP()

class CTestSheet : public CPropertySheet {
 public:
  explicit CTestSheet(bool own_buttons = false) : CPropertySheet(L"Test Sheet", nullptr, 0), own_buttons(own_buttons) {
    AddPage(&first);
    AddPage(&second);
  }
  BOOL OnInitDialog() override {
    BOOL result = CPropertySheet::OnInitDialog();
    if (!own_buttons) return result;
    // The standard buttons give way to buttons of the sheet's own in their places.
    ::SetDlgItemTextW(m_hWnd, ID_APPLY_NOW, L"");
    const int standard[] = {IDOK, IDCANCEL, IDHELP};
    const wchar_t* texts[] = {L"OK", L"Cancel", L"&Help"};
    CButton* own[] = {&ok, &cancel, &help};
    for (int i = 0; i < 3; ++i) {
      CWnd* button = GetDlgItem(standard[i]);
      RECT r{};
      button->GetWindowRect(&r);
      button->ShowWindow(SW_HIDE);
      ScreenToClient(&r);
      own[i]->Create(texts[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, UINT(2000 + i));
      own[i]->SetFont(GetDlgItem(IDOK)->GetFont());
    }
    return result;
  }
  afx_msg void OnOwnOk() {
    ++own_ok;
    EndDialog(IDOK);
  }
  afx_msg void OnOwnCancel() { EndDialog(IDCANCEL); }
  afx_msg void OnOwnHelp() { _DoHtmlHelp(L"drv_test.chm", L"html/topic", 0); }

  CButton ok, cancel, help;
  CFirstPage first;
  CSecondPage second;
  bool own_buttons;
  int own_ok = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestSheet, CPropertySheet)
ON_BN_CLICKED(2000, OnOwnOk)
ON_BN_CLICKED(2001, OnOwnCancel)
ON_BN_CLICKED(2002, OnOwnHelp)
END_MESSAGE_MAP()

class Sheets : public WindowTest {};

TEST_F(Sheets, PagesAreMadeWhenFirstShownAndTheStandardOkAppliesThem) {
  CTestSheet sheet;
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
  afx_stub::script([&](afx_stub::Dialog& d) {
    EXPECT_EQ(d.caption(), L"Test Sheet");
    EXPECT_EQ(d.page_labels(), (std::vector<std::wstring>{L"First", L"Renamed"}));  // a caption id renames a tab
    EXPECT_EQ(d.page(), 0);
    EXPECT_FALSE(d.visible(ID_APPLY_NOW));
    EXPECT_TRUE(d.visible(IDHELP));
    EXPECT_EQ(sheet.first.inits, 1);
    EXPECT_EQ(sheet.second.inits, 0);
    EXPECT_TRUE(d.switch_page(1));
    EXPECT_EQ(sheet.second.inits, 1);
    EXPECT_FALSE(d.visible(401));
    EXPECT_FALSE(d.click(401));  // a hidden page's control takes no input
    EXPECT_TRUE(d.switch_page(0));
    EXPECT_EQ(sheet.first.inits, 1);  // made once
    EXPECT_EQ(sheet.first.activations, 2);
    EXPECT_TRUE(d.click(401));
    EXPECT_TRUE(d.ok());
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_TRUE(sheet.first.standard_ok_at_start);
  EXPECT_EQ(sheet.first.laters, 1);
  EXPECT_EQ(sheet.first.kills, 2);  // leaving for page 1, then OK
  EXPECT_EQ(sheet.first.applies, 1);
  EXPECT_EQ(sheet.first.m_hWnd, nullptr);

  // Without the flags the Apply button shows, disabled, and Help is hidden.
  CTestSheet plain;
  afx_stub::script([](afx_stub::Dialog& d) {
    EXPECT_TRUE(d.visible(ID_APPLY_NOW));
    EXPECT_FALSE(d.enabled(ID_APPLY_NOW));
    EXPECT_FALSE(d.visible(IDHELP));
    d.cancel();
  });
  EXPECT_EQ(plain.DoModal(), IDCANCEL);
  EXPECT_EQ(plain.first.resets, 1);
}

TEST_F(Sheets, APageThatWillNotLetGoKeepsTheSheet) {
  CTestSheet sheet;
  sheet.first.may_leave = false;
  afx_stub::script([&](afx_stub::Dialog& d) {
    EXPECT_FALSE(d.switch_page(1));
    EXPECT_EQ(d.page(), 0);
    EXPECT_EQ(sheet.second.inits, 0);
    EXPECT_TRUE(d.ok());  // pressed, but the page refuses
    EXPECT_FALSE(d.ended());
    EXPECT_TRUE(d.close());
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(sheet.first.applies, 0);
  EXPECT_EQ(sheet.first.resets, 1);
}

TEST_F(Sheets, OwnButtonsReplaceTheStandardOnesButEnterStillReachesTheHiddenOk) {
  CTestSheet sheet(true);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
  afx_stub::script([&](afx_stub::Dialog& d) {
    for (int id : {IDOK, IDCANCEL, IDHELP}) EXPECT_FALSE(d.visible(id)) << id;
    EXPECT_EQ(d.text(ID_APPLY_NOW), L"");
    RECT own{}, standard{};
    GetWindowRect(d.item(2002), &own);
    GetWindowRect(GetDlgItem(d.hwnd(), IDHELP), &standard);
    EXPECT_EQ(own.left, standard.left);
    EXPECT_TRUE(d.help());  // the visible "Help" is the sheet's own
    EXPECT_TRUE(d.ok());
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(sheet.own_ok, 1);
  EXPECT_TRUE(sheet.first.standard_ok_at_start);
  EXPECT_FALSE(sheet.first.own_ok_at_start);  // the start page is made inside the base's OnInitDialog
  ASSERT_EQ(afx_stub::help_calls().size(), 1u);
  EXPECT_EQ(afx_stub::help_calls()[0].function, "_DoHtmlHelp");
  EXPECT_EQ(afx_stub::help_calls()[0].topic, L"html/topic");

  // Enter in a page goes to the hidden standard OK: the sheet ends with IDOK without its own
  // OK handler.
  CTestSheet again(true);
  afx_stub::script([](afx_stub::Dialog& d) {
    EXPECT_TRUE(d.focus(400));
    EXPECT_TRUE(d.enter());
    EXPECT_TRUE(d.ended());
  });
  EXPECT_EQ(again.DoModal(), IDOK);
  EXPECT_EQ(again.own_ok, 0);
  EXPECT_EQ(again.first.applies, 1);
}

TEST_F(Sheets, APageThatEndsTheSheetAtItsStartEndsItAsCancelled) {
  CTestSheet sheet;
  sheet.first.end_sheet_at_start = true;
  bool ran = false;
  afx_stub::script([&](afx_stub::Dialog&) { ran = true; });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_FALSE(ran);
  EXPECT_EQ(sheet.second.inits, 0);
}

TEST_F(Sheets, TheKeyboardReachesTheActivePageOnly) {
  CTestSheet sheet;
  afx_stub::script([&](afx_stub::Dialog& d) {
    EXPECT_TRUE(d.mnemonic(L'l'));  // "&Later" on the first page
    EXPECT_TRUE(d.switch_page(1));
    EXPECT_TRUE(d.mnemonic(L'l'));  // the first page is hidden now
    EXPECT_TRUE(d.focus(410));
    EXPECT_TRUE(d.mnemonic(L'm'));  // the page handles it before its label would
    EXPECT_TRUE(d.mnemonic(L's'));  // the "&S" button
    EXPECT_EQ(d.page(), 1);
    d.cancel();
  });
  sheet.DoModal();
  EXPECT_EQ(sheet.first.laters, 1);
  EXPECT_EQ(sheet.second.log, (std::vector<std::string>{"alt m", "s clicked"}));
}

}  // namespace
