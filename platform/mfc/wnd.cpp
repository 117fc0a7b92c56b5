// CWnd: attaching objects to windows, routing messages through message maps, the keyboard's
// PreTranslateMessage walk, data exchange and the window operations.
#include <map>
#include <memory>
#include <vector>

#include "mfc/afx_internal.h"
#include "win32/window_model.h"

namespace {

// Temporary objects lose their window before they go, so their destructor leaves it alone.
struct DetachDelete {
  // ~CWnd returns at its first check when m_hWnd is null, so deleting a temporary neither destroys
  // nor detaches the window it wrapped.
  void operator()(CWnd* w) const {
    w->m_hWnd = nullptr;
    delete w;
  }
};
using TempWnd = std::unique_ptr<CWnd, DetachDelete>;

// Process-wide state shared by the hooks, AfxWndProc and CWnd: which object stands for each
// window, which temporaries wait to be freed, and the messages in progress.
struct Maps {
  // Each handle maps to at most one object; Attach refuses a second.
  std::map<HWND, CWnd*> permanent;
  // Wrappers made by FromHandle for windows with no permanent object; the map owns them.
  std::map<HWND, TempWnd> temporary;
  std::vector<TempWnd> dead;  // temporaries whose window went; freed after the modal run
  CWnd* pending = nullptr;    // attaches to the next window created
  // AfxWndProc pushes and pops around each routed message; a nested SendMessage adds an entry, so
  // Default replays the innermost.
  std::vector<MSG> current;   // the messages being handled, innermost last
  int modal_depth = 0;
};

// Built on first use, so a hook called during another file's static initialisation still finds the
// maps.
Maps& maps() {
  static Maps m;
  return m;
}

// Gives the pending object the first window created after it was set; clearing pending first means
// a window created later does not attach to the same object.
void on_created(HWND window) {
  Maps& m = maps();
  CWnd* w = m.pending;
  if (!w) return;
  m.pending = nullptr;
  w->SubclassWindow(window);
}

// A temporary wrapper is moved to dead rather than deleted, so a pointer from FromHandle stays
// valid until free_temporaries; a permanent object just loses the handle.
void on_release(void* handle) {
  Maps& m = maps();
  HWND window = static_cast<HWND>(handle);
  auto t = m.temporary.find(window);
  if (t != m.temporary.end()) {
    t->second->m_hWnd = nullptr;
    m.dead.push_back(std::move(t->second));
    m.temporary.erase(t);
  }
  // An object attached without routing (Attach only) learns that its window went.
  auto p = m.permanent.find(window);
  if (p != m.permanent.end()) {
    p->second->m_hWnd = nullptr;
    m.permanent.erase(p);
  }
  afx_internal::forget_gdi_temporary(handle);
}

// The library's message loop offers each keyboard message to PreTranslateMessage of the
// objects from the target window up to its top-level window.
bool pretranslate(MSG& msg) {
  // Example: a key aimed at an edit box in a dialog is offered to the edit's object, then the
  // dialog's; the first that answers true consumes it, and windows with no permanent object are
  // skipped.
  HWND top = winmodel::top_level_of(msg.hwnd);
  for (HWND h = msg.hwnd; h; h = ::GetParent(h)) {
    if (CWnd* w = CWnd::FromHandlePermanent(h); w && w->PreTranslateMessage(&msg)) return true;
    // Stopping at the top-level window keeps GetParent from carrying the walk on to an owner
    // window.
    if (h == top) break;
  }
  return false;
}

// The constant below runs this once during static initialisation, registering all three hooks.
struct Installer {
  Installer() {
    winmodel::set_create_hook(&on_created);
    winmodel::set_release_hook(&on_release);
    winmodel::set_pretranslate_hook(&pretranslate);
  }
};
const Installer installer;

}  // namespace

namespace afx_internal {

void hook_window_create(CWnd* window) { maps().pending = window; }
// Does nothing once on_created has consumed the object or another object has taken its place.
void unhook_window_create(CWnd* window) {
  if (maps().pending == window) maps().pending = nullptr;
}
int& modal_depth() { return maps().modal_depth; }
void free_temporaries() {
  maps().dead.clear();
  free_gdi_temporaries();
}
void problem(const std::wstring& text) { winmodel::problem(text); }

}  // namespace afx_internal

// Windows with no permanent object get the system default directly. Otherwise the message is
// recorded for Default, given to the object's WindowProc, and after WM_NCDESTROY the object is
// separated from the dead window.
LRESULT AfxWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  CWnd* w = CWnd::FromHandlePermanent(window);
  if (!w) return ::DefWindowProcW(window, message, wparam, lparam);
  struct Current {  // the message Default() hands on, kept also when a handler throws
    Current(const MSG& m) { maps().current.push_back(m); }
    ~Current() { maps().current.pop_back(); }
  };
  LRESULT result;
  {
    // Time and point stay zero because Default reads only message, wParam and lParam.
    Current current(MSG{window, message, wparam, lparam, 0, POINT{0, 0}});
    result = w->WindowProc(message, wparam, lparam);
  }
  // The object is looked up again because the handler may already have detached it.
  if (message == WM_NCDESTROY) {
    // The window is gone: the object lets go of it.
    if (CWnd* still = CWnd::FromHandlePermanent(window)) {
      if (still->m_pfnSuper) ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(still->m_pfnSuper));
      still->m_pfnSuper = nullptr;
      still->Detach();
      // PostNcDestroy comes last, after the object has let go of the window, so an override may
      // delete the object.
      still->PostNcDestroy();
    }
  }
  return result;
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

CWnd::CWnd() = default;

// Only the object owning the permanent entry acts; temporaries and unattached objects leave the
// window alone.
CWnd::~CWnd() {
  if (!m_hWnd) return;
  Maps& m = maps();
  auto it = m.permanent.find(m_hWnd);
  if (it == m.permanent.end() || it->second != this) return;
  // DestroyWindow usually detaches through WM_NCDESTROY; the Detach after it covers a window
  // already gone or never routed.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  if (m_hWnd) Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
  if (!window) return nullptr;
  auto& p = maps().permanent;
  auto it = p.find(window);
  return it == p.end() ? nullptr : it->second;
}

// Null or dead handles give null; asking twice for the same unattached handle gives the same
// temporary.
CWnd* CWnd::FromHandle(HWND window) {
  if (!window || !::IsWindow(window)) return nullptr;
  if (CWnd* w = FromHandlePermanent(window)) return w;
  auto& t = maps().temporary;
  auto it = t.find(window);
  if (it != t.end()) return it->second.get();
  TempWnd temp(new CWnd);
  temp->m_hWnd = window;
  CWnd* result = temp.get();
  t.emplace(window, std::move(temp));
  return result;
}

// Fails for a null or dead handle, an object already holding a window, or a window another object
// holds. An existing temporary is retired, so FromHandle then answers this object.
BOOL CWnd::Attach(HWND window) {
  if (!window || !::IsWindow(window) || m_hWnd) return FALSE;
  Maps& m = maps();
  if (m.permanent.count(window)) return FALSE;
  auto t = m.temporary.find(window);
  if (t != m.temporary.end()) {
    t->second->m_hWnd = nullptr;
    m.dead.push_back(std::move(t->second));
    m.temporary.erase(t);
  }
  m.permanent[window] = this;
  m_hWnd = window;
  return TRUE;
}

// Erases the entry only if it points to this object; answers the former handle, or null.
HWND CWnd::Detach() {
  HWND window = m_hWnd;
  if (window) {
    auto& p = maps().permanent;
    auto it = p.find(window);
    if (it != p.end() && it->second == this) p.erase(it);
  }
  m_hWnd = nullptr;
  return window;
}

// The previous procedure is kept in m_pfnSuper for DefWindowProc; a window already on AfxWndProc
// leaves m_pfnSuper unchanged.
BOOL CWnd::SubclassWindow(HWND window) {
  if (!Attach(window)) return FALSE;
  auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC));
  if (current != &AfxWndProc) {
    m_pfnSuper = current;
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
  }
  return TRUE;
}

// A missing control gives a null handle, which Attach rejects.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, int(id))) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (m_pfnSuper && m_hWnd) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

BOOL CWnd::Create(LPCWSTR class_name, LPCWSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void*) {
  // Create always adds WS_CHILD and passes no extended style.
  return CreateEx(0, class_name, window_name, style | WS_CHILD, rect, parent, id, nullptr);
}

// Example: rect {10, 20, 110, 70} gives x 10, y 20, cx 100, cy 50; the id travels in hMenu.
// PreCreateWindow may edit cs or veto with FALSE.
BOOL CWnd::CreateEx(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  CREATESTRUCT cs{};
  cs.dwExStyle = ex_style;
  cs.lpszClass = class_name;
  cs.lpszName = window_name;
  cs.style = LONG(style);
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.right - rect.left;
  cs.cy = rect.bottom - rect.top;
  cs.hwndParent = parent ? parent->m_hWnd : nullptr;
  cs.hMenu = reinterpret_cast<HMENU>(uintptr_t(id));
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) return FALSE;
  afx_internal::CreationHook hook(this);
  HWND window = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  return window ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() {
  HWND window = m_hWnd;
  if (!window) return FALSE;
  BOOL done = ::DestroyWindow(window);
  // A window routed through AfxWndProc is already detached by now, so m_hWnd differs and Detach is
  // skipped; an Attach-only object is detached here.
  if (m_hWnd == window && !::IsWindow(window)) Detach();
  return done;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::DoDataExchange(CDataExchange*) {}
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
void CWnd::PostNcDestroy() {}

// Low word: command id; high word: notification code.
BOOL CWnd::OnCommand(WPARAM wparam, LPARAM) { return OnCmdMsg(LOWORD(wparam), HIWORD(wparam)); }

// The entry is found by the NMHDR's code and sender id; the handler gets lparam and writes the
// result.
BOOL CWnd::OnNotify(WPARAM, LPARAM lparam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  if (!header) return FALSE;
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_NOTIFY, header->code, UINT(header->idFrom));
  if (!e) return FALSE;
  e->pfn(this, 0, lparam, result);
  return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wparam, lparam, &result)) result = DefWindowProc(message, wparam, lparam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wparam, lparam);
  return ::DefWindowProcW(m_hWnd, message, wparam, lparam);
}

// WM_COMMAND answers 1 when handled, WM_NOTIFY the handler's result; other messages look up an
// entry by message alone, and FALSE makes WindowProc fall back to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (!OnCommand(wparam, lparam)) return FALSE;
    *result = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    LRESULT r = 0;
    if (!OnNotify(wparam, lparam, &r)) return FALSE;
    *result = r;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0);
  if (!e) return FALSE;
  LRESULT r = 0;
  e->pfn(this, wparam, lparam, &r);
  *result = r;
  return TRUE;
}

// Outside any routed message there is nothing to replay, so it answers 0.
LRESULT CWnd::Default() {
  const std::vector<MSG>& current = maps().current;
  if (current.empty()) return 0;
  MSG m = current.back();
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

// Fail anywhere in DoDataExchange stops the remaining exchanges and answers FALSE; other
// exceptions pass through.
BOOL CWnd::UpdateData(BOOL save_and_validate) {
  CDataExchange dx(this, save_and_validate);
  try {
    DoDataExchange(&dx);
  } catch (const afx_internal::ExchangeFailed&) {
    return FALSE;
  }
  return TRUE;
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
void CWnd::SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }

// One extra slot holds the terminator, then text is cut to the count copied: "abc" has length 3,
// buffer 4, result "abc". A missing item answers 0 with text empty.
int CWnd::GetDlgItemText(int id, std::wstring& text) const {
  text.clear();
  HWND item = ::GetDlgItem(m_hWnd, id);
  if (!item) return 0;
  text.resize(size_t(::GetWindowTextLengthW(item)) + 1);
  int n = ::GetWindowTextW(item, text.data(), int(text.size()));
  text.resize(size_t(n));
  return n;
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wparam, LPARAM lparam) {
  return ::SendDlgItemMessageW(m_hWnd, id, message, wparam, lparam);
}
void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
void CWnd::SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
int CWnd::GetWindowText(LPWSTR buffer, int size) const { return ::GetWindowTextW(m_hWnd, buffer, size); }

void CWnd::GetWindowText(std::wstring& text) const {
  text.resize(size_t(::GetWindowTextLengthW(m_hWnd)) + 1);
  int n = ::GetWindowTextW(m_hWnd, text.data(), int(text.size()));
  text.resize(size_t(n));
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
DWORD CWnd::GetStyle() const { return DWORD(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return DWORD(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }

// A RECT's left/top and right/bottom pairs are laid out like POINTs, so it converts as two
// corners.
void CWnd::ScreenToClient(LPRECT rect) const {
  if (!rect) return;
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }

void CWnd::ClientToScreen(LPRECT rect) const {
  if (!rect) return;
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
  if (rect) ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}
// A null insert_after passes a null handle, which the system reads as HWND_TOP.
BOOL CWnd::SetWindowPos(const CWnd* insert_after, int x, int y, int cx, int cy, UINT flags) {
  return ::SetWindowPos(m_hWnd, insert_after ? insert_after->m_hWnd : nullptr, x, y, cx, cy, flags);
}
LRESULT CWnd::SendMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return ::SendMessageW(m_hWnd, message, wparam, lparam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return ::PostMessageW(m_hWnd, message, wparam, lparam);
}
void CWnd::SetFont(CFont* font, BOOL redraw) {
  ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}
CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
}
// Answers the previously focused window, possibly as a temporary.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

int CWnd::MessageBoxW(LPCWSTR text, LPCWSTR caption, UINT type) {
  if (!caption) {
    CWinApp* app = AfxGetApp();
    caption = app && app->m_pszAppName ? app->m_pszAppName : L"";
  }
  return ::MessageBoxW(m_hWnd, text, caption, type);
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc) { return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0; }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }

// These defaults pass the current message on to default processing.
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return BOOL(Default()); }
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }

// Fail throws, so the return is reached only with a real control.
HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
  if (!control) {
    afx_internal::problem(L"data exchange: the dialog has no control " + std::to_wstring(id));
    Fail();
  }
  return control;
}

void CDataExchange::Fail() { throw afx_internal::ExchangeFailed{}; }

// An object already holding a window is skipped, so repeated UpdateData does not subclass twice; a
// window held by another object fails the exchange.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;
  HWND window = dx->PrepareCtrl(id);
  if (!control.SubclassWindow(window)) {
    afx_internal::problem(L"DDX_Control: control " + std::to_wstring(id) + L" is attached to another object");
    dx->Fail();
  }
}
