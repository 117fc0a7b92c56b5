// The Custom Properties sheet: the Main and Support pages under the sheet's own OK, Cancel and
// Help buttons. Its OK is the one place where the settings go back into the configuration.
#pragma once

#include "mfc/afxdlgs.h"
#include "ui/propsetting.h"
#include "ui/propsupport.h"

class CCustomsheet : public CPropertySheet {
  DECLARE_DYNAMIC(CCustomsheet)
 public:
  CCustomsheet(LPCWSTR caption, CWnd* parent = nullptr, UINT select_page = 0);
  CCustomsheet(UINT caption_id, CWnd* parent = nullptr, UINT select_page = 0);
  ~CCustomsheet() override;

  // IDOK after the sheet's own OK, IDCANCEL after its Cancel or any other way of closing.
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  // Enter reaches the hidden standard OK; it is taken as the sheet's own OK.
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  afx_msg void OnButtonHelp();

  CButton m_ok_button;      // 2000
  CButton m_cancel_button;  // 2001
  CButton m_help_button;    // 2002
  CPropSupport m_support_page;
  CPropSetting m_main_page;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()

 private:
  void AddPages();
};
