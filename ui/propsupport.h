// The Support page of the Custom Properties: two picture buttons that ask the support-web
// library beside the host program to show the maker's support page or the printer's manual.
#pragma once

#include <string>

#include "mfc/afxdlgs.h"
#include "ui/support_request.h"

namespace orlw {

// The page's module state: set up whenever the page starts, kept for the process.
extern SupportPageRequest support_request;
extern std::wstring support_folder;  // the host program's folder + "drv" and a separator; empty: none
extern UINT support_alt_keys[2];     // virtual keys of the two buttons' Alt letters
extern BYTE support_key_state[256];

}  // namespace orlw

class CPropSupport : public CPropertyPage {
  DECLARE_DYNCREATE(CPropSupport)
 public:
  CPropSupport();
  ~CPropSupport() override;

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;

  // Loads the support-web library, hands it the request and frees it again.
  void ShowSupportPage();
  // Draws a 49 x 41 picture whose pixels of the key colour leave the target as it was.
  void DrawTransparentBitmap(CDC* dc, UINT bitmap_id, int x, int y, COLORREF key);

  afx_msg void OnSupportButton();
  afx_msg void OnManualButton();
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);

  CButton m_manual_button;   // 137
  CButton m_support_button;  // 136

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()
};
