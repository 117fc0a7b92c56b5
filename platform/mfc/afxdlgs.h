// Property sheets and pages. A modal sheet is a dialog of its own with a tab control, the
// standard buttons OK (1, the default button), Cancel (2), Apply (ID_APPLY_NOW, hidden under
// PSH_NOAPPLYNOW) and Help (IDHELP, shown under PSH_HASHELP), and its pages as child dialogs.
// A page's window is made when the page is first shown; the start page is made inside the
// sheet's base OnInitDialog. The standard buttons do what the system's sheet does: OK asks the
// active page to let go (PSN_KILLACTIVE), applies every page made (PSN_APPLY) and ends the
// sheet with IDOK; Cancel and the close box reset the pages (PSN_RESET) and end it with IDCANCEL.
#pragma once

#include <string>
#include <vector>

#include "mfc/afxwin.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  CPropertyPage();
  // The page's template and caption come from the resources of the module in effect.
  explicit CPropertyPage(UINT template_id, UINT caption_id = 0);
  ~CPropertyPage() override;

  virtual BOOL OnSetActive();    // the first time nothing, later UpdateData(FALSE)
  virtual BOOL OnKillActive();   // UpdateData(TRUE)
  void OnOK() override;          // nothing (the sheet ends itself)
  void OnCancel() override;      // nothing
  virtual BOOL OnApply();        // OnOK
  virtual void OnReset();        // OnCancel
  virtual BOOL OnQueryCancel();  // TRUE

  // Ends the whole sheet the page belongs to (or the page's own dialog outside a sheet).
  void EndDialog(int result);
  void SetModified(BOOL changed = TRUE);
  // The sheet handles the keyboard of its pages.
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  CPropertySheet* GetParentSheet() const { return m_sheet; }

  PROPSHEETPAGEW m_psp{};

 private:
  friend class CPropertySheet;
  CPropertySheet* m_sheet = nullptr;
  bool m_first_set_active = true;
  std::wstring m_title;
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  CPropertySheet();
  explicit CPropertySheet(UINT caption_id, CWnd* parent = nullptr, UINT select_page = 0);
  explicit CPropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT select_page = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  int GetPageCount() const;
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // Shows a page: the current one must let go (PSN_KILLACTIVE); a page is made when first shown.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page);
  void SetTitle(LPCWSTR caption, UINT style = 0);
  CWnd* GetTabControl() const;

  virtual INT_PTR DoModal();
  // The base makes the tabs and the start page.
  virtual BOOL OnInitDialog();
  BOOL PreTranslateMessage(MSG* msg) override;
  void EndDialog(int result);

  PROPSHEETHEADERW m_psh{};
  CWnd* m_pParentWnd = nullptr;

 private:
  friend INT_PTR sheet_dialog_proc(HWND, UINT, WPARAM, LPARAM);
  bool kill_active();
  bool apply_pages();
  void reset_pages();
  LRESULT notify_page(CPropertyPage* page, UINT code);
  RECT page_rect() const;

  std::wstring m_strCaption;
  std::vector<CPropertyPage*> m_pages;
  int m_active = -1;
};

INT_PTR sheet_dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
