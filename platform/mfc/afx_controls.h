// The library's control objects over the window model's controls: buttons (with pictures),
// combo boxes, list boxes and statics. Their setters send no change notification, as on
// Windows; only the scripted user's actions notify.
#pragma once

#include <string>

#include "mfc/afx_wnd.h"

// The caption comes first in Create, which the combo and list boxes' Create does not take.
class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  using CWnd::Create;
  // A Create declared here would hide every CWnd::Create overload; the using-declaration keeps
  // them callable alongside this one.
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL pushed);
  UINT GetButtonStyle() const;
  // A call that omits redraw passes TRUE.
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCWSTR text);
  int InsertString(int index, LPCWSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  // An item's text can be read into a caller's buffer, which returns an int, or into a
  // std::wstring; GetLBTextLen reports the item's text length.
  int GetLBText(int index, LPWSTR buffer) const;
  void GetLBText(int index, std::wstring& text) const;
  int GetLBTextLen(int index) const;
  // These three searches take start_after as the index after which searching begins.
  int FindString(int start_after, LPCWSTR text) const;
  int FindStringExact(int start_after, LPCWSTR text) const;
  int SelectString(int start_after, LPCWSTR text);
};

// Declares the same item members as CComboBox, with GetText and GetTextLen in place of GetLBText
// and GetLBTextLen.
class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCWSTR text);
  int InsertString(int index, LPCWSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  int GetText(int index, LPWSTR buffer) const;
  void GetText(int index, std::wstring& text) const;
  int GetTextLen(int index) const;
  int FindString(int start_after, LPCWSTR text) const;
  int FindStringExact(int start_after, LPCWSTR text) const;
  int SelectString(int start_after, LPCWSTR text);
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  using CWnd::Create;
  // The id defaults to 0xFFFF when the caller gives none.
  BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  // Like a button, a static can take an icon or a bitmap handle through separate setters and
  // getters.
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
};
