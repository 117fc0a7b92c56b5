// CWnd: the dialog class library's window object. A CWnd is attached to a window of the
// platform's window model; one that the library made or subclassed receives the window's
// messages through its message map (CWnd::OnWndMsg), everything else goes on to the window's
// own procedure (Default). FromHandle answers the attached object, or a temporary one.
#pragma once

#include <string>

#include "mfc/afx_gdi.h"
#include "mfc/afx_object.h"

class CWnd;
class CScrollBar;
class CDataExchange;

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)
 public:
  CWnd();
  // Destroys a window still attached, as the library does (detach a window you do not own).
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  static CWnd* FromHandle(HWND window);
  static CWnd* FromHandlePermanent(HWND window);
  BOOL Attach(HWND window);
  HWND Detach();
  // Attaches and routes the window's messages through this object.
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  virtual BOOL Create(LPCWSTR class_name, LPCWSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      void* context = nullptr);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual void DoDataExchange(CDataExchange* dx);
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnCommand(WPARAM wparam, LPARAM lparam);
  virtual BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result);
  virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
  virtual void PostNcDestroy();

  BOOL CreateEx(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, LPVOID param = nullptr);
  // DoDataExchange into the controls (FALSE) or out of them (TRUE); FALSE when it failed.
  BOOL UpdateData(BOOL save_and_validate = TRUE);

  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const;
  void SetDlgItemText(int id, LPCWSTR text);
  int GetDlgItemText(int id, std::wstring& text) const;
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  void SetWindowText(LPCWSTR text);
  int GetWindowText(LPWSTR buffer, int size) const;
  void GetWindowText(std::wstring& text) const;
  int GetWindowTextLength() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL ShowWindow(int command);
  BOOL IsWindowVisible() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  void GetWindowRect(LPRECT rect) const;
  void GetClientRect(LPRECT rect) const;
  void ScreenToClient(LPPOINT point) const;
  void ScreenToClient(LPRECT rect) const;
  void ClientToScreen(LPPOINT point) const;
  void ClientToScreen(LPRECT rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  BOOL SetWindowPos(const CWnd* insert_after, int x, int y, int cx, int cy, UINT flags);
  LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  BOOL PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* GetParent() const;
  int MessageBoxW(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK);
  int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK) {
    return MessageBoxW(text, caption, type);
  }
  CDC* GetDC();
  int ReleaseDC(CDC* dc);
  void UpdateWindow();
  void Invalidate(BOOL erase = TRUE);
  // The message being handled, handed to the window's own procedure.
  LRESULT Default();

  // Handlers the message map macros name; each does what the window would do without it.
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* scroll_bar);
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* scroll_bar);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnCancelMode();
  afx_msg void OnDestroy();
  afx_msg void OnClose();

 protected:
  WNDPROC m_pfnSuper = nullptr;  // the window's own procedure, when subclassed
  friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
};

// The procedure of every window the library routes: finds the CWnd and calls WindowProc.
LRESULT AfxWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// A window whose scroll messages a handler gets; a trackbar arrives as its attached object.
class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
};

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL save_and_validate) : m_bSaveAndValidate(save_and_validate), m_pDlgWnd(dialog) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  // The control of the dialog with this id; fails the exchange when there is none.
  HWND PrepareCtrl(int id);
  [[noreturn]] void Fail();
};

// Attaches a member control object to the dialog's control of that id.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

namespace afx_internal {
// Makes the next window created attach to `window` (and route through it).
void hook_window_create(CWnd* window);
void unhook_window_create(CWnd* window);
// Frees the temporary objects of windows, DCs and drawing objects that are gone.
void free_temporaries();
// Modal runs of the library under way (temporaries are freed when the outermost ends).
int& modal_depth();
// A misuse of the library (missing template, missing control, ...), for tests to see.
void problem(const std::wstring& text);

template <class F>
struct member_of;
template <class C, class R, class... A>
struct member_of<R (C::*)(A...)> {
  using type = C;
};
template <auto F>
using owner_t = typename member_of<decltype(F)>::type;
}  // namespace afx_internal

namespace afx_thunk {
template <auto F>
void command(CCmdTarget* t, WPARAM, LPARAM, LRESULT*) {
  (static_cast<afx_internal::owner_t<F>*>(t)->*F)();
}
template <auto F>
void notify(CCmdTarget* t, WPARAM, LPARAM lparam, LRESULT* result) {
  (static_cast<afx_internal::owner_t<F>*>(t)->*F)(reinterpret_cast<NMHDR*>(lparam), result);
}
template <auto F>
void scroll(CCmdTarget* t, WPARAM wparam, LPARAM lparam, LRESULT*) {
  // The scroll bar is the object attached to the control, whatever its class.
  auto* bar = reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lparam)));
  (static_cast<afx_internal::owner_t<F>*>(t)->*F)(UINT(LOWORD(wparam)), UINT(HIWORD(wparam)), bar);
}
template <auto F>
void draw_item(CCmdTarget* t, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  (static_cast<afx_internal::owner_t<F>*>(t)->*F)(int(wparam), reinterpret_cast<LPDRAWITEMSTRUCT>(lparam));
  *result = TRUE;
}
template <auto F>
void help_info(CCmdTarget* t, WPARAM, LPARAM lparam, LRESULT* result) {
  *result = (static_cast<afx_internal::owner_t<F>*>(t)->*F)(reinterpret_cast<HELPINFO*>(lparam));
}
template <auto F>
void create(CCmdTarget* t, WPARAM, LPARAM lparam, LRESULT* result) {
  *result = (static_cast<afx_internal::owner_t<F>*>(t)->*F)(reinterpret_cast<LPCREATESTRUCT>(lparam));
}
template <auto F>
void plain(CCmdTarget* t, WPARAM, LPARAM, LRESULT*) {
  (static_cast<afx_internal::owner_t<F>*>(t)->*F)();
}
template <auto F>
void message(CCmdTarget* t, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  *result = (static_cast<afx_internal::owner_t<F>*>(t)->*F)(wparam, lparam);
}
}  // namespace afx_thunk
