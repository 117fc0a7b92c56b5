// CDialog: a dialog from a template of the module in effect (AFX_MANAGE_STATE). DoModal
// runs the scripted user (testing/afx_stub.h) and never waits for a person.
#pragma once

#include "mfc/afx_wnd.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  using CWnd::Create;
  CDialog();
  explicit CDialog(UINT template_id, CWnd* parent = nullptr);
  ~CDialog() override;

  // A modeless dialog from the template.
  virtual BOOL Create(UINT template_id, CWnd* parent = nullptr);
  virtual INT_PTR DoModal();
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  void EndDialog(int result);
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT id);
  DWORD GetDefID();
  // Keyboard messages go through the dialog's keyboard handling (mnemonics, Enter, Tab).
  BOOL PreTranslateMessage(MSG* msg) override;

  LPCWSTR m_lpszTemplateName = nullptr;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

  DECLARE_MESSAGE_MAP()
};

// The dialog procedure of the library's dialogs: WM_INITDIALOG reaches OnInitDialog.
INT_PTR AfxDlgProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
