/*
 * Lets the user edit DetailWorkingValues through a check box and four lists, and pick a medium
 * from a tree of MediaList grouped by MediaGroupTable. Each tree item's data holds its MediaList
 * index, or -1 for the root and the groups. Selection changes set detail_media_position and
 * detail_ok_result, and OnOK ends the dialog with that result. The caller reads these globals
 * after the dialog closes.
 */
#include "ui/dlgdetailsetting.h"

#include "common/driver_tables.h"
#include "ui/main_page_state.h"
#include "ui/ui_settings.h"
#include "ui/ui_text.h"

namespace orlw {

DetailValues DetailWorkingValues = {};
int32_t detail_media_position = 0;
// Starts as 1, which equals IDOK.
int32_t detail_ok_result = 1;
int32_t detail_selected_item = 0;

}  // namespace orlw

namespace {

using namespace orlw;

constexpr int kTree = 1080, kKeepMediaSize = 1021, kCutSpeed = 1053, kNearEnd = 1061, kDryScan = 1060, kDryPage = 1008,
              kDefaults = 1035;
// Slots 0..9 of m_items are kept for the root and the group items, so media items begin at 10.
constexpr int kFirstMediaItem = 10;
constexpr size_t kMaxRootText = 200;

// The list rows follow the table order, so a selection index equals a table row; the working
// values store that index.
void fill(CComboBox& list, const NamedValueTable& table, int32_t row) {
  list.ResetContent();
  for (int i = 0; i < table.count; ++i) list.AddString(widen_label(table.rows[i].label).c_str());
  list.SetCurSel(row);  // a row the table lacks selects nothing
}

HTREEITEM insert(CTreeCtrl& tree, const std::wstring& text, LPARAM data, HTREEITEM parent) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  // pszText needs a mutable buffer, so the text is copied; the tree control copies the text during
  // InsertItem, so the local copy may end afterwards.
  std::wstring label = text;
  insert.item.pszText = label.data();
  insert.item.lParam = data;
  return tree.InsertItem(&insert);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDetailSetting, CDialog)
ON_BN_CLICKED(kDefaults, OnDefaults)
ON_CBN_EDITCHANGE(kDryPage, OnComboEdit)
ON_CBN_EDITCHANGE(kDryScan, OnComboEdit)
ON_CBN_EDITCHANGE(kNearEnd, OnComboEdit)
ON_CBN_EDITCHANGE(kCutSpeed, OnComboEdit)
ON_BN_CLICKED(kKeepMediaSize, OnKeepMediaSize)
ON_CBN_SELCHANGE(kDryPage, OnSelchangeDryPage)
ON_CBN_SELCHANGE(kDryScan, OnSelchangeDryScan)
ON_CBN_SELCHANGE(kNearEnd, OnSelchangeNearEndMargin)
ON_CBN_SELCHANGE(kCutSpeed, OnSelchangeCutSpeed)
ON_NOTIFY(TVN_SELCHANGEDW, kTree, OnTreeSelChanged)
ON_WM_CREATE()
ON_WM_CANCELMODE()
END_MESSAGE_MAP()

CDlgDetailSetting::CDlgDetailSetting(CWnd* parent) : CDialog(152, parent) {}
CDlgDetailSetting::~CDlgDetailSetting() = default;

void CDlgDetailSetting::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kTree, m_tree);
  DDX_Control(dx, kKeepMediaSize, m_keep_media);
  DDX_Control(dx, kCutSpeed, m_cut_speed);
  DDX_Control(dx, kNearEnd, m_near_end);
  DDX_Control(dx, kDryScan, m_dry_scan);
  DDX_Control(dx, kDryPage, m_dry_page);
}

int CDlgDetailSetting::OnCreate(LPCREATESTRUCT cs) { return CDialog::OnCreate(cs); }
void CDlgDetailSetting::OnCancelMode() { CDialog::OnCancelMode(); }

BOOL CDlgDetailSetting::OnInitDialog() {
  CDialog::OnInitDialog();
  DetailValues& v = DetailWorkingValues;
  m_keep_media.SetCheck(v.PaperHeadEdge != 0 ? BST_CHECKED : BST_UNCHECKED);
  fill(m_dry_scan, DryScanTable, v.DryScan);
  fill(m_dry_page, DryPageTable, v.DryPage);
  fill(m_near_end, SaftyLeadTable, v.SaftyLead);
  fill(m_cut_speed, CutSpeedTable, v.CutSpeed);

  std::wstring root_text = kSharedTexts.media_type;
  if (root_text.size() > kMaxRootText) root_text.resize(kMaxRootText);
  // This clears the items of any earlier run and reserves the root and group slots.
  m_items.assign(kFirstMediaItem, nullptr);
  m_items[0] = insert(m_tree, root_text, -1, TVI_ROOT);
  detail_selected_item = 0;
  const long paper_kind = UiSettings[kKeyPaperKind];
  detail_media_position = int32_t(paper_kind);

  // A group item for each group with media, its media under it in list order; media of no
  // group get no item.
  for (int g = 0; g < kMediaGroupCount; ++g) {
    for (int i = 0; i < MediaList.count; ++i) {
      const MediaListEntry& entry = MediaList.entries[i];
      if (entry.group != g) continue;
      // A group item is made on its first medium, so groups without media stay null.
      if (!m_items[size_t(g) + 1])
        m_items[size_t(g) + 1] = insert(m_tree, widen_label(MediaGroupTable[g]), -1, m_items[0]);
      m_items.push_back(insert(m_tree, widen_label(entry.name), i, m_items[size_t(g) + 1]));
      // When no medium matches PaperKind, the root (index 0) stays selected.
      if (i == paper_kind) detail_selected_item = int32_t(m_items.size() - 1);
    }
  }
  for (int i = 0; i < kFirstMediaItem; ++i) {
    if (!m_items[size_t(i)]) continue;
    m_tree.Expand(m_items[size_t(i)], TVE_EXPAND);
    m_tree.SetItemState(m_items[size_t(i)], TVIS_BOLD, TVIS_BOLD);
  }
  select_item(detail_selected_item);
  // Setting this after select_item matters. The caret change there runs OnTreeSelChanged, which
  // sets 0 when the root is chosen; OK without touching the tree still returns 1.
  detail_ok_result = 1;
  UpdateData(FALSE);
  return TRUE;
}

void CDlgDetailSetting::select_item(int index) {
  HTREEITEM item = index >= 0 && size_t(index) < m_items.size() ? m_items[size_t(index)] : nullptr;
  if (!item) return;
  m_tree.Select(item, TVGN_CARET);
  // Also scrolls the tree so the item is the first visible one.
  m_tree.Select(item, TVGN_FIRSTVISIBLE);
  m_tree.SetItemState(item, TVIS_SELECTED, TVIS_SELECTED);
}

void CDlgDetailSetting::OnTreeSelChanged(NMHDR*, LRESULT* result) {
  HTREEITEM selected = m_tree.GetNextItem(nullptr, TVGN_CARET);
  // When the caret leaves the remembered item, its drop highlight is cleared and the remembered
  // index falls back to the root.
  if (detail_selected_item < 0 || size_t(detail_selected_item) >= m_items.size() ||
      selected != m_items[size_t(detail_selected_item)]) {
    if (detail_selected_item >= 0 && size_t(detail_selected_item) < m_items.size() &&
        m_items[size_t(detail_selected_item)])
      m_tree.SetItemState(m_items[size_t(detail_selected_item)], 0, TVIS_DROPHILITED);
    detail_selected_item = 0;
  }
  const LPARAM data = selected ? LPARAM(m_tree.GetItemData(selected)) : -1;
  // The root, a group or no selection keeps the Main page's PaperKind and makes OK return 0. A
  // medium gives its MediaList index and 1.
  if (data == -1) {
    detail_media_position = int32_t(UiSettings[kKeyPaperKind]);
    detail_ok_result = 0;
  } else {
    detail_media_position = int32_t(data);
    detail_ok_result = 1;
  }
  if (result) *result = 0;
}

void CDlgDetailSetting::OnComboEdit() {}

void CDlgDetailSetting::OnKeepMediaSize() {
  int32_t& keep = DetailWorkingValues.PaperHeadEdge;
  // The check box state is set here by hand from the toggled value.
  keep = keep == 0 ? 1 : 0;
  m_keep_media.SetCheck(keep ? BST_CHECKED : BST_UNCHECKED);
  UpdateData(TRUE);
}

void CDlgDetailSetting::OnSelchangeDryPage() {
  DetailWorkingValues.DryPage = m_dry_page.GetCurSel();
  UpdateData(TRUE);
}

void CDlgDetailSetting::OnSelchangeDryScan() {
  DetailWorkingValues.DryScan = m_dry_scan.GetCurSel();
  UpdateData(TRUE);
}

void CDlgDetailSetting::OnSelchangeNearEndMargin() {
  DetailWorkingValues.SaftyLead = m_near_end.GetCurSel();
  UpdateData(TRUE);
}

void CDlgDetailSetting::OnSelchangeCutSpeed() {
  DetailWorkingValues.CutSpeed = m_cut_speed.GetCurSel();
  UpdateData(TRUE);
}

void CDlgDetailSetting::OnDefaults() {
  DetailValues& v = DetailWorkingValues;
  v.PaperHeadEdge = v.DryScan = v.DryPage = v.SaftyLead = v.CutSpeed = 0;
  m_keep_media.SetCheck(BST_UNCHECKED);
  for (CComboBox* list : {&m_dry_scan, &m_dry_page, &m_near_end, &m_cut_speed}) list->SetCurSel(0);
  // The first media item; a tree without media items selects its root.
  detail_selected_item = m_items.size() > size_t(kFirstMediaItem) ? kFirstMediaItem : 0;
  // If the caret then moves, OnTreeSelChanged replaces this with the chosen medium's index.
  detail_media_position = int32_t(UiSettings[kKeyPaperKind]);
  select_item(detail_selected_item);
  detail_ok_result = 1;
  UpdateData(FALSE);
}

void CDlgDetailSetting::OnOK() {
  // Ends with detail_ok_result rather than IDOK, so choosing a root or group item closes the
  // dialog with 0.
  if (UpdateData(TRUE)) EndDialog(detail_ok_result);
}

void CDlgDetailSetting::OnCancel() { CDialog::OnCancel(); }
