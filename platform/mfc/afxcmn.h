// The library's objects for the common controls: trackbar (slider), tree view, progress bar.
#pragma once

#include <string>

#include "mfc/afxwin.h"

// Each member sends one trackbar message to the attached window and keeps no state of its own, so
// m_hWnd must be set before any call.
class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The minimum is set without repainting and the redraw flag rides only on the maximum, so
  // SetRange(0, 100, TRUE) repaints once, after both limits are in place.
  void SetRange(int min, int max, BOOL redraw = FALSE);
  void GetRange(int& min, int& max) const;
  int GetRangeMin() const;
  int GetRangeMax() const;
  void SetRangeMin(int min, BOOL redraw = FALSE);
  void SetRangeMax(int max, BOOL redraw = FALSE);
  void SetTicFreq(int frequency);
  int GetNumTics() const;
  int SetPageSize(int size);
  int GetPageSize() const;
  int SetLineSize(int size);
  int GetLineSize() const;
  // Always repaints the thumb, whatever redraw choice the range setters were given.
  void SetPos(int position);
  int GetPos() const;
};

class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  HTREEITEM InsertItem(LPTVINSERTSTRUCTW insert);
  // Sets only the text; with the defaults the item goes last among the top-level items.
  HTREEITEM InsertItem(LPCWSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(UINT mask, LPCWSTR text, int image, int selected_image, UINT state, UINT state_mask, LPARAM data,
                       HTREEITEM parent, HTREEITEM after);
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  BOOL Expand(HTREEITEM item, UINT code);
  BOOL EnsureVisible(HTREEITEM item);
  UINT GetCount() const;
  BOOL GetItem(TVITEMW* item) const;
  BOOL SetItem(TVITEMW* item);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  // Reads through a fixed buffer of 1024 characters and gives an empty string when the item cannot
  // be read.
  std::wstring GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCWSTR text);
  // True only when the item has at least one child item in the control at the time of the call.
  BOOL ItemHasChildren(HTREEITEM item) const;
  // TVGN_CARET moves the selection (and notifies when it changes), TVGN_FIRSTVISIBLE scrolls,
  // TVGN_DROPHILITE marks the drop target.
  BOOL Select(HTREEITEM item, UINT code);
  BOOL SelectItem(HTREEITEM item);
  BOOL SelectSetFirstVisible(HTREEITEM item);
  BOOL SelectDropTarget(HTREEITEM item);
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  HTREEITEM GetSelectedItem() const;
  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetFirstVisibleItem() const;
  HTREEITEM GetDropHilightItem() const;
};

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Both limits are packed into one 32-bit parameter, so each must fit in 16 bits; wider ranges
  // need SetRange32.
  void SetRange(short low, short high);
  void SetRange32(int low, int high);
  void GetRange(int& low, int& high) const;
  int SetPos(int position);
  int GetPos() const;
  int OffsetPos(int delta);
  int SetStep(int step);
  int StepIt();
};
