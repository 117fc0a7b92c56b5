// The control objects: thin senders of the controls' messages.
#include <string>

#include "mfc/afxcmn.h"

// Each class records CWnd as its base and a null creator, so none is dynamically creatable.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

namespace {

// Sends synchronously to the attached window and hands back the raw result, which each caller
// casts to its own type; the object must already be attached.
LRESULT send(const CWnd* w, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return ::SendMessageW(w->m_hWnd, message, wparam, lparam);
}

// The pointer travels as the message parameter, so the text must stay valid until the send
// returns.
LPARAM text_param(LPCWSTR text) { return reinterpret_cast<LPARAM>(text); }

}  // namespace

// Makes a window of the system button class through the library's CWnd::Create.
BOOL CButton::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"BUTTON", text, style, rect, parent, id);
}
int CButton::GetCheck() const { return int(send(this, BM_GETCHECK)); }
void CButton::SetCheck(int check) { send(this, BM_SETCHECK, WPARAM(check)); }
UINT CButton::GetState() const { return UINT(send(this, BM_GETSTATE)); }
void CButton::SetState(BOOL pushed) { send(this, BM_SETSTATE, WPARAM(pushed)); }
// The button style lives in the low word of the window style: a style of 0x50010003 gives 0x0003.
UINT CButton::GetButtonStyle() const { return UINT(GetStyle() & 0xFFFF); }
// The redraw flag goes in the second parameter, next to the new style.
void CButton::SetButtonStyle(UINT style, BOOL redraw) { send(this, BM_SETSTYLE, style, redraw); }
// The first parameter picks the image kind, and the result is the image the button held before, or
// null.
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(send(this, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CButton::GetBitmap() const { return reinterpret_cast<HBITMAP>(send(this, BM_GETIMAGE, IMAGE_BITMAP)); }
HICON CButton::SetIcon(HICON icon) {
  return reinterpret_cast<HICON>(send(this, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}
HICON CButton::GetIcon() const { return reinterpret_cast<HICON>(send(this, BM_GETIMAGE, IMAGE_ICON)); }

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"COMBOBOX", nullptr, style, rect, parent, id);
}
// Answers the new item's index, or a negative error code (CB_ERR, CB_ERRSPACE) when it could not
// be added.
int CComboBox::AddString(LPCWSTR text) { return int(send(this, CB_ADDSTRING, 0, text_param(text))); }
int CComboBox::InsertString(int index, LPCWSTR text) {
  return int(send(this, CB_INSERTSTRING, WPARAM(index), text_param(text)));
}
int CComboBox::DeleteString(UINT index) { return int(send(this, CB_DELETESTRING, index)); }
void CComboBox::ResetContent() { send(this, CB_RESETCONTENT); }
int CComboBox::GetCount() const { return int(send(this, CB_GETCOUNT)); }
// Answers CB_ERR (-1) when no item is selected.
int CComboBox::GetCurSel() const { return int(send(this, CB_GETCURSEL)); }
int CComboBox::SetCurSel(int index) { return int(send(this, CB_SETCURSEL, WPARAM(index))); }
DWORD_PTR CComboBox::GetItemData(int index) const { return DWORD_PTR(send(this, CB_GETITEMDATA, WPARAM(index))); }
int CComboBox::SetItemData(int index, DWORD_PTR data) {
  return int(send(this, CB_SETITEMDATA, WPARAM(index), LPARAM(data)));
}
// The buffer must hold GetLBTextLen(index) characters plus the terminator.
int CComboBox::GetLBText(int index, LPWSTR buffer) const {
  return int(send(this, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer)));
}
void CComboBox::GetLBText(int index, std::wstring& text) const {
  // Asks for the length first, sizes the string one past it for the terminator the control writes,
  // then trims: an item "Auto" gives length 4, a buffer of 5 and a result of 4 characters. A bad
  // index answers a negative length and leaves the text empty.
  int n = GetLBTextLen(index);
  text.clear();
  if (n < 0) return;
  text.resize(size_t(n) + 1);
  GetLBText(index, text.data());
  text.resize(size_t(n));
}
int CComboBox::GetLBTextLen(int index) const { return int(send(this, CB_GETLBTEXTLEN, WPARAM(index))); }
// A start of -1 searches from the first item; the search matches a prefix of the item text and
// answers the index found, or CB_ERR.
int CComboBox::FindString(int start_after, LPCWSTR text) const {
  return int(send(this, CB_FINDSTRING, WPARAM(start_after), text_param(text)));
}
// Like FindString, but the whole item text must match.
int CComboBox::FindStringExact(int start_after, LPCWSTR text) const {
  return int(send(this, CB_FINDSTRINGEXACT, WPARAM(start_after), text_param(text)));
}
// Finds as FindString does and selects the match, answering its index; when nothing matches,
// CB_ERR comes back.
int CComboBox::SelectString(int start_after, LPCWSTR text) {
  return int(send(this, CB_SELECTSTRING, WPARAM(start_after), text_param(text)));
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"LISTBOX", nullptr, style, rect, parent, id);
}
// Same contract as the combo box's AddString, with LB_ERR and LB_ERRSPACE as the failures.
int CListBox::AddString(LPCWSTR text) { return int(send(this, LB_ADDSTRING, 0, text_param(text))); }
int CListBox::InsertString(int index, LPCWSTR text) {
  return int(send(this, LB_INSERTSTRING, WPARAM(index), text_param(text)));
}
int CListBox::DeleteString(UINT index) { return int(send(this, LB_DELETESTRING, index)); }
void CListBox::ResetContent() { send(this, LB_RESETCONTENT); }
int CListBox::GetCount() const { return int(send(this, LB_GETCOUNT)); }
int CListBox::GetCurSel() const { return int(send(this, LB_GETCURSEL)); }
int CListBox::SetCurSel(int index) { return int(send(this, LB_SETCURSEL, WPARAM(index))); }
DWORD_PTR CListBox::GetItemData(int index) const { return DWORD_PTR(send(this, LB_GETITEMDATA, WPARAM(index))); }
int CListBox::SetItemData(int index, DWORD_PTR data) {
  return int(send(this, LB_SETITEMDATA, WPARAM(index), LPARAM(data)));
}
int CListBox::GetText(int index, LPWSTR buffer) const {
  return int(send(this, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer)));
}
void CListBox::GetText(int index, std::wstring& text) const {
  // Same two-step read as CComboBox::GetLBText: length, a buffer of length plus one, then trim; a
  // negative length leaves the text empty.
  int n = GetTextLen(index);
  text.clear();
  if (n < 0) return;
  text.resize(size_t(n) + 1);
  GetText(index, text.data());
  text.resize(size_t(n));
}
int CListBox::GetTextLen(int index) const { return int(send(this, LB_GETTEXTLEN, WPARAM(index))); }
int CListBox::FindString(int start_after, LPCWSTR text) const {
  return int(send(this, LB_FINDSTRING, WPARAM(start_after), text_param(text)));
}
int CListBox::FindStringExact(int start_after, LPCWSTR text) const {
  return int(send(this, LB_FINDSTRINGEXACT, WPARAM(start_after), text_param(text)));
}
int CListBox::SelectString(int start_after, LPCWSTR text) {
  return int(send(this, LB_SELECTSTRING, WPARAM(start_after), text_param(text)));
}

BOOL CStatic::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"STATIC", text, style, rect, parent, id);
}
// STM_SETICON takes the icon in the first parameter, unlike STM_SETIMAGE below, which takes the
// kind there and the handle in the second.
HICON CStatic::SetIcon(HICON icon) {
  return reinterpret_cast<HICON>(send(this, STM_SETICON, reinterpret_cast<WPARAM>(icon)));
}
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(send(this, STM_GETICON)); }
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(send(this, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(send(this, STM_GETIMAGE, IMAGE_BITMAP)); }

// Makes a window of the common-control trackbar class through CWnd::Create.
BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(TRACKBAR_CLASSW, nullptr, style, rect, parent, id);
}
void CSliderCtrl::SetRange(int min, int max, BOOL redraw) {
  send(this, TBM_SETRANGEMIN, FALSE, min);
  send(this, TBM_SETRANGEMAX, WPARAM(redraw), max);
}
void CSliderCtrl::GetRange(int& min, int& max) const {
  min = GetRangeMin();
  max = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const { return int(send(this, TBM_GETRANGEMIN)); }
int CSliderCtrl::GetRangeMax() const { return int(send(this, TBM_GETRANGEMAX)); }
void CSliderCtrl::SetRangeMin(int min, BOOL redraw) { send(this, TBM_SETRANGEMIN, WPARAM(redraw), min); }
void CSliderCtrl::SetRangeMax(int max, BOOL redraw) { send(this, TBM_SETRANGEMAX, WPARAM(redraw), max); }
void CSliderCtrl::SetTicFreq(int frequency) { send(this, TBM_SETTICFREQ, WPARAM(frequency)); }
int CSliderCtrl::GetNumTics() const { return int(send(this, TBM_GETNUMTICS)); }
// Answers the previous page size; SetLineSize likewise answers the previous line size.
int CSliderCtrl::SetPageSize(int size) { return int(send(this, TBM_SETPAGESIZE, 0, size)); }
int CSliderCtrl::GetPageSize() const { return int(send(this, TBM_GETPAGESIZE)); }
int CSliderCtrl::SetLineSize(int size) { return int(send(this, TBM_SETLINESIZE, 0, size)); }
int CSliderCtrl::GetLineSize() const { return int(send(this, TBM_GETLINESIZE)); }
void CSliderCtrl::SetPos(int position) { send(this, TBM_SETPOS, TRUE, position); }
int CSliderCtrl::GetPos() const { return int(send(this, TBM_GETPOS)); }

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_TREEVIEWW, nullptr, style, rect, parent, id);
}
HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCTW insert) {
  return reinterpret_cast<HTREEITEM>(send(this, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(insert)));
}
HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, HTREEITEM parent, HTREEITEM after) {
  // Only TVIF_TEXT is set in the mask, so the control ignores the zero image, state and data
  // arguments.
  return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}
HTREEITEM CTreeCtrl::InsertItem(UINT mask, LPCWSTR text, int image, int selected_image, UINT state, UINT state_mask,
                                LPARAM data, HTREEITEM parent, HTREEITEM after) {
  // Zero-filling leaves every field the mask does not name at zero; the text pointer is cast
  // because the field is non-const.
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = mask;
  insert.item.pszText = const_cast<LPWSTR>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = selected_image;
  insert.item.state = state;
  insert.item.stateMask = state_mask;
  insert.item.lParam = data;
  return InsertItem(&insert);
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  return BOOL(send(this, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}
// Passing TVI_ROOT as the item deletes every item of the tree.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  return BOOL(send(this, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}
BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
  return BOOL(send(this, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
}
UINT CTreeCtrl::GetCount() const { return UINT(send(this, TVM_GETCOUNT)); }
BOOL CTreeCtrl::GetItem(TVITEMW* item) const {
  return BOOL(send(this, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)));
}
BOOL CTreeCtrl::SetItem(TVITEMW* item) { return BOOL(send(this, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item))); }
// Answers only the state bits named in mask; for example, a mask of TVIS_SELECTED answers
// TVIS_SELECTED or 0.
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  return UINT(send(this, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), LPARAM(mask)));
}
// TVIF_HANDLE names the item and TVIF_STATE limits the change to the bits in mask, so state
// TVIS_BOLD with mask TVIS_BOLD sets bold and leaves the other state bits as they were.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  TVITEMW tv{};
  tv.mask = TVIF_STATE | TVIF_HANDLE;
  tv.hItem = item;
  tv.state = state;
  tv.stateMask = mask;
  return SetItem(&tv);
}
// A failed read and data that really is 0 both answer 0, so callers cannot tell them apart.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMW tv{};
  tv.mask = TVIF_PARAM | TVIF_HANDLE;
  tv.hItem = item;
  return GetItem(&tv) ? DWORD_PTR(tv.lParam) : 0;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMW tv{};
  tv.mask = TVIF_PARAM | TVIF_HANDLE;
  tv.hItem = item;
  tv.lParam = LPARAM(data);
  return SetItem(&tv);
}
std::wstring CTreeCtrl::GetItemText(HTREEITEM item) const {
  // Zero-filled so that a read which writes nothing still yields an empty, terminated string; text
  // longer than 1023 characters comes back cut to the buffer.
  wchar_t buffer[1024] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = int(sizeof buffer / sizeof buffer[0]);
  return GetItem(&tv) ? std::wstring(buffer) : std::wstring();
}
BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCWSTR text) {
  TVITEMW tv{};
  tv.mask = TVIF_TEXT | TVIF_HANDLE;
  tv.hItem = item;
  tv.pszText = const_cast<LPWSTR>(text);
  return SetItem(&tv);
}
// Asks for the first child rather than the item's children count, so only child items already
// inserted count.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) ? TRUE : FALSE; }
BOOL CTreeCtrl::Select(HTREEITEM item, UINT code) {
  return BOOL(send(this, TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)));
}
BOOL CTreeCtrl::SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM item) { return Select(item, TVGN_FIRSTVISIBLE); }
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
// The code picks the relation to item; the callers below pass null where the relation needs no
// start item, such as TVGN_CARET or TVGN_ROOT.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  return reinterpret_cast<HTREEITEM>(send(this, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}
// Null when nothing is selected.
HTREEITEM CTreeCtrl::GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
HTREEITEM CTreeCtrl::GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
HTREEITEM CTreeCtrl::GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(PROGRESS_CLASSW, nullptr, style, rect, parent, id);
}
// MAKELPARAM packs low into the low word and high into the high word, so SetRange(0, 100) sends
// 0x00640000; limits beyond 16 bits need SetRange32.
void CProgressCtrl::SetRange(short low, short high) { send(this, PBM_SETRANGE, 0, MAKELPARAM(low, high)); }
void CProgressCtrl::SetRange32(int low, int high) { send(this, PBM_SETRANGE32, WPARAM(low), LPARAM(high)); }
void CProgressCtrl::GetRange(int& low, int& high) const {
  PBRANGE range{};
  // With TRUE the message answers the low limit, but both limits are read from the filled PBRANGE,
  // so that answer is ignored.
  send(this, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  low = range.iLow;
  high = range.iHigh;
}
// Answers the previous position; OffsetPos and StepIt do the same after moving.
int CProgressCtrl::SetPos(int position) { return int(send(this, PBM_SETPOS, WPARAM(position))); }
int CProgressCtrl::GetPos() const { return int(send(this, PBM_GETPOS)); }
// Moves by delta from the current position; for example, 40 with a delta of 15 gives 55 and
// answers 40.
int CProgressCtrl::OffsetPos(int delta) { return int(send(this, PBM_DELTAPOS, WPARAM(delta))); }
int CProgressCtrl::SetStep(int step) { return int(send(this, PBM_SETSTEP, WPARAM(step))); }
// Advances by the step last given to SetStep and answers the position before the step.
int CProgressCtrl::StepIt() { return int(send(this, PBM_STEPIT)); }
