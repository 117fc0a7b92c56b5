// The Media Detailed Settings dialog: the Main page's media as a tree by media group, the drying
// times, the near-end margin, the cut speed and the keep-media-size option. It works on working
// copies that the Main page hands in before and takes back after an IDOK.
#pragma once

#include <cstdint>
#include <vector>

#include "mfc/afxcmn.h"

namespace orlw {

struct DetailValues {
  int32_t PaperHeadEdge, DryScan, DryPage, SaftyLead, CutSpeed, HeadAdjust;
};
extern DetailValues DetailWorkingValues;
extern int32_t detail_media_position;  // the Main page's list position chosen in the tree
extern int32_t detail_ok_result;       // what OK ends the dialog with: 0 while the root or a group is chosen
extern int32_t detail_selected_item;   // the tree item selected at start or by Defaults (0: the root)

}  // namespace orlw

class CDlgDetailSetting : public CDialog {
 public:
  explicit CDlgDetailSetting(CWnd* parent = nullptr);
  ~CDlgDetailSetting() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnDefaults();
  afx_msg void OnComboEdit();
  afx_msg void OnKeepMediaSize();
  afx_msg void OnSelchangeDryPage();
  afx_msg void OnSelchangeDryScan();
  afx_msg void OnSelchangeNearEndMargin();
  afx_msg void OnSelchangeCutSpeed();
  afx_msg void OnTreeSelChanged(NMHDR* header, LRESULT* result);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnCancelMode();

  CTreeCtrl m_tree;       // 1080
  CButton m_keep_media;   // 1021
  CComboBox m_cut_speed;  // 1053
  CComboBox m_near_end;   // 1061
  CComboBox m_dry_scan;   // 1060
  CComboBox m_dry_page;   // 1008
  // Index 0 the root, 1 to 9 the groups 0 to 8 (null when the group has no media), from 10 on
  // the media items in the order they were inserted.
  std::vector<HTREEITEM> m_items;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()

 private:
  void select_item(int index);
};
