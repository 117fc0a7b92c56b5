/*
 * Shows the Main and Support pages under OK, Cancel and Help buttons that the sheet creates itself
 * in place of the standard ones. These buttons are routed by the message map to the handlers
 * below. OK copies each dialog value in UiSettings into the matching configuration item, then
 * closes the sheet.
 */
#include "ui/customsheet.h"

#include <memory>
#include <span>

#include "common/driver_tables.h"
#include "help/hcreg.h"
#include "plotcfg/ht_custom.h"
#include "ui/ui_settings.h"

namespace {

using namespace orlw;

// These IDs are the ones the message map binds and the ones OnInitDialog gives to the created
// buttons.
enum : int { kOwnOk = 2000, kOwnCancel = 2001, kOwnHelp = 2002 };

}  // namespace

IMPLEMENT_DYNAMIC(CCustomsheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CCustomsheet, CPropertySheet)
ON_BN_CLICKED(kOwnOk, OnButtonOk)
ON_BN_CLICKED(kOwnCancel, OnButtonCancel)
ON_BN_CLICKED(kOwnHelp, OnButtonHelp)
END_MESSAGE_MAP()

CCustomsheet::CCustomsheet(LPCWSTR caption, CWnd* parent, UINT select_page)
    : CPropertySheet(caption, parent, select_page) {
  // Pages are added in the constructor, before DoModal creates the sheet window.
  AddPages();
}

CCustomsheet::CCustomsheet(UINT caption_id, CWnd* parent, UINT select_page)
    : CPropertySheet(caption_id, parent, select_page) {
  AddPages();
}

CCustomsheet::~CCustomsheet() = default;

void CCustomsheet::AddPages() {
  AddPage(&m_main_page);
  AddPage(&m_support_page);
}

void CCustomsheet::DoDataExchange(CDataExchange*) {}

INT_PTR CCustomsheet::DoModal() { return CPropertySheet::DoModal(); }

BOOL CCustomsheet::OnInitDialog() {
  CPropertySheet::OnInitDialog();
  SetDlgItemText(ID_APPLY_NOW, L"");
  // The sheet's own buttons take the places of the standard ones.
  const int standard[] = {IDOK, IDCANCEL, IDHELP};
  const int own[] = {kOwnOk, kOwnCancel, kOwnHelp};
  const wchar_t* texts[] = {kSharedTexts.ok, kSharedTexts.cancel, kSharedTexts.help};
  CButton* buttons[] = {&m_ok_button, &m_cancel_button, &m_help_button};
  RECT places[3] = {};
  for (int i = 0; i < 3; ++i) {
    CWnd* button = GetDlgItem(standard[i]);
    // When a standard button is absent, its place stays an all-zero rectangle, so the own button
    // is created with no size.
    if (!button) continue;
    button->GetWindowRect(&places[i]);
    button->ShowWindow(SW_HIDE);
    ScreenToClient(&places[i]);
  }
  CWnd* standard_ok = GetDlgItem(IDOK);
  // The own buttons copy the standard OK's font; when there is none, WM_SETFONT with 0 selects the
  // system font.
  const LPARAM font = standard_ok ? standard_ok->SendMessage(WM_GETFONT) : 0;
  for (int i = 0; i < 3; ++i) {
    buttons[i]->Create(texts[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP, places[i], this, UINT(own[i]));
    buttons[i]->SendMessage(WM_SETFONT, WPARAM(font), TRUE);
  }
  return TRUE;
}

BOOL CCustomsheet::OnCommand(WPARAM wparam, LPARAM lparam) {
  // Handling IDOK here keeps the property sheet's default OK processing from running.
  if (LOWORD(wparam) == IDOK && HIWORD(wparam) == BN_CLICKED) {
    OnButtonOk();
    return TRUE;
  }
  return CPropertySheet::OnCommand(wparam, lparam);
}

void CCustomsheet::OnButtonOk() {
  // When validation fails, nothing is written, but the sheet still ends with IDOK.
  if (UpdateData(TRUE)) {
    UiSettingsRecord& s = UiSettings;
    // In the dialogs' order, without Device_ID (never written); CartrigeOpt takes the colour
    // depth of now.
    for (CustomSettingIndex key : std::span(kDialogOrder).subspan(1)) {
      HT_Custom_Config_Item* item = s.item(key);
      if (!item) continue;
      // The host's allocator may have nothing left: that setting is skipped.
      std::unique_ptr<HT_Std_Long_Custom_Data> data(new HT_Std_Long_Custom_Data);
      if (!data) continue;
      data->set_value(key == kKeyCartrigeOpt ? long(s.color_depth) : s[key]);
      item->set_config_value(data.get());  // the item keeps a copy
    }
  }
  // IDOK is returned whether or not the settings were written.
  EndDialog(IDOK);
}

void CCustomsheet::OnButtonCancel() { EndDialog(IDCANCEL); }

void CCustomsheet::OnButtonHelp() { _DoHtmlHelp(kBuildLanguage.help_file, kHelpTopic, 0); }
