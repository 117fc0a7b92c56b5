// Property sheets and pages over the window model (see mfc/afxdlgs.h).
#include <algorithm>
#include <cmath>
#include <string>

#include "mfc/afx_internal.h"
#include "mfc/afxdlgs.h"
#include "win32/window_model.h"

namespace {

// Sheet layout, in dialog units of the sheet's 8-point font.
constexpr int kMargin = 7;
// Height kept above the page area inside the tab control. Both page_rect and DoModal add it.
constexpr int kTabHeader = 14;
constexpr int kTabPadding = 4;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;

// Only integer ids are looked up, in the page's own hInstance. A text name or missing resource
// gives null, which callers report as a problem.
const winres::DialogTemplate* page_template(const CPropertyPage* page) {
  if (!IS_INTRESOURCE(page->m_psp.pszTemplate)) return nullptr;
  const winres::Resource* r =
      winres::find(page->m_psp.hInstance, winres::Type::Dialog, LOWORD(page->m_psp.pszTemplate));
  return r ? static_cast<const winres::DialogTemplate*>(r->data) : nullptr;
}

// The page's tab at `index`: its title when it asks for one, else its template's caption.
void insert_tab(HWND tab, const CPropertyPage* page, size_t index) {
  const winres::DialogTemplate* t = page_template(page);
  // PSP_USETITLE without a title falls back to the template caption. A template with no caption
  // gives an empty label.
  std::wstring label = (page->m_psp.dwFlags & PSP_USETITLE) && page->m_psp.pszTitle ? page->m_psp.pszTitle
                       : t && t->caption                                            ? t->caption
                                                                                    : L"";
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  // pszText points into label, which outlives the synchronous send below.
  item.pszText = label.data();
  ::SendMessageW(tab, TCM_INSERTITEMW, index, reinterpret_cast<LPARAM>(&item));
}

// LoadStringW cuts long text to fit the 512-character buffer. A missing string (n of 0 or less)
// becomes empty.
std::wstring load_string(UINT id) {
  wchar_t buffer[512];
  int n = ::LoadStringW(AfxGetResourceHandle(), id, buffer, 512);
  return std::wstring(buffer, size_t(n > 0 ? n : 0));
}

}  // namespace

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertyPage::CPropertyPage() { m_psp.dwSize = sizeof m_psp; }

CPropertyPage::CPropertyPage(UINT template_id, UINT caption_id) : CDialog(template_id) {
  m_psp.dwSize = sizeof m_psp;
  // The module is captured now, so the template is later sought where it was in effect at
  // construction.
  m_psp.hInstance = AfxGetResourceHandle();
  m_psp.pszTemplate = MAKEINTRESOURCEW(template_id);
  if (caption_id) {
    m_title = load_string(caption_id);
    // pszTitle points into m_title and is valid only while that string is unchanged.
    m_psp.pszTitle = m_title.c_str();
    m_psp.dwFlags |= PSP_USETITLE;
  }
}

CPropertyPage::~CPropertyPage() = default;

// The first activation skips UpdateData(FALSE), since the page's OnInitDialog already filled the
// controls; later ones reload them. DoModal resets the flag after each run.
BOOL CPropertyPage::OnSetActive() {
  if (m_first_set_active) m_first_set_active = false;
  else UpdateData(FALSE);
  return TRUE;
}

// Leaving a page saves and validates it. FALSE keeps the page shown.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
// By default, apply runs OnOK and always succeeds.
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
// Does nothing before the sheet has a window, or when the sheet was built without an Apply button.
void CPropertyPage::SetModified(BOOL changed) {
  if (m_sheet && m_sheet->m_hWnd && !(m_sheet->m_psh.dwFlags & PSH_NOAPPLYNOW))
    ::EnableWindow(::GetDlgItem(m_sheet->m_hWnd, ID_APPLY_NOW), changed);
}

// A page inside a live sheet ends the whole sheet rather than its own child window.
void CPropertyPage::EndDialog(int result) {
  if (m_sheet && m_sheet->m_hWnd) m_sheet->EndDialog(result);
  else CDialog::EndDialog(result);
}

// The page never consumes keyboard messages. Returning FALSE leaves them to the sheet's
// IsDialogMessageW.
BOOL CPropertyPage::PreTranslateMessage(MSG* msg) {
  CWnd::PreTranslateMessage(msg);
  return FALSE;
}

BOOL CPropertyPage::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  // Only notifications from this page's own sheet are answered; all others go to CDialog. For
  // PSN_SETACTIVE, 0 accepts and -1 refuses. For PSN_KILLACTIVE and PSN_QUERYCANCEL, TRUE means
  // refuse.
  if (header && m_sheet && header->hwndFrom == m_sheet->m_hWnd) {
    switch (header->code) {
      case PSN_SETACTIVE: *result = OnSetActive() ? 0 : -1; return TRUE;
      case PSN_KILLACTIVE: *result = OnKillActive() ? FALSE : TRUE; return TRUE;
      // A failed apply asks to stay where the user is, so apply_pages does not switch pages.
      case PSN_APPLY: *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; return TRUE;
      case PSN_RESET:
        OnReset();
        *result = 0;
        return TRUE;
      case PSN_QUERYCANCEL: *result = OnQueryCancel() ? FALSE : TRUE; return TRUE;
      case PSN_HELP: *result = 0; return TRUE;
      default: break;
    }
  }
  return CDialog::OnNotify(wparam, lparam, result);
}

CPropertySheet::CPropertySheet() { m_psh.dwSize = sizeof m_psh; }

// The temporary string lives until the delegated constructor has copied it into m_strCaption.
CPropertySheet::CPropertySheet(UINT caption_id, CWnd* parent, UINT select_page)
    : CPropertySheet(load_string(caption_id).c_str(), parent, select_page) {}

CPropertySheet::CPropertySheet(LPCWSTR caption, CWnd* parent, UINT select_page)
    : m_pParentWnd(parent), m_strCaption(caption ? caption : L"") {
  m_psh.dwSize = sizeof m_psh;
  m_psh.nStartPage = select_page;
  // pszCaption points into m_strCaption, and SetTitle re-points it after each assignment.
  m_psh.pszCaption = m_strCaption.c_str();
}

// The pages belong to their owner, which may destroy them first: the sheet leaves them alone.
CPropertySheet::~CPropertySheet() = default;

// Null pages are ignored. A page added while the sheet is showing gets its tab at once; before
// that, OnInitDialog inserts all tabs.
void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page) return;
  m_pages.push_back(page);
  page->m_sheet = this;
  if (HWND tab = ::GetDlgItem(m_hWnd, ID_PSHEET_TAB)) {
    insert_tab(tab, page, m_pages.size() - 1);
  }
}

int CPropertySheet::GetPageCount() const { return int(m_pages.size()); }
CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && size_t(index) < m_pages.size() ? m_pages[size_t(index)] : nullptr;
}
int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
  auto it = std::find(m_pages.begin(), m_pages.end(), page);
  return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}
CPropertyPage* CPropertySheet::GetActivePage() const {
  // With no page active yet, the start page is reported. GetActivePage gives null if nStartPage is
  // out of range.
  return m_active >= 0 ? m_pages[size_t(m_active)] : GetPage(int(m_psh.nStartPage));
}
int CPropertySheet::GetActiveIndex() const { return m_active >= 0 ? m_active : int(m_psh.nStartPage); }
BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
void CPropertySheet::SetTitle(LPCWSTR caption, UINT) {
  m_strCaption = caption ? caption : L"";
  m_psh.pszCaption = m_strCaption.c_str();
  if (m_hWnd) ::SetWindowTextW(m_hWnd, m_strCaption.c_str());
}
CWnd* CPropertySheet::GetTabControl() const { return CWnd::FromHandle(::GetDlgItem(m_hWnd, ID_PSHEET_TAB)); }

// A null or windowless page gives 0, which callers read as no objection. The notification is sent
// synchronously, so the stack PSHNOTIFY stays valid.
LRESULT CPropertySheet::notify_page(CPropertyPage* page, UINT code) {
  if (!page || !page->m_hWnd) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = m_hWnd;
  n.hdr.code = code;
  return ::SendMessageW(page->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

bool CPropertySheet::kill_active() {
  if (m_active < 0) return true;
  // A PSN_KILLACTIVE result of 0 means the page lets go.
  return notify_page(m_pages[size_t(m_active)], PSN_KILLACTIVE) == 0;
}

// Leaves the active page first, then applies pages in order and stops at the first failure.
// PSNRET_INVALID also moves to the failing page. Pages without windows answer 0 and count as
// applied.
bool CPropertySheet::apply_pages() {
  if (!kill_active()) return false;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    LRESULT r = notify_page(m_pages[i], PSN_APPLY);
    if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) {
      if (r == PSNRET_INVALID) SetActivePage(int(i));
      return false;
    }
  }
  return true;
}

void CPropertySheet::reset_pages() {
  // Every page is told, and none can refuse.
  for (CPropertyPage* page : m_pages) notify_page(page, PSN_RESET);
}

// Converts the tab control's screen rectangle to sheet client coordinates, then shrinks it by the
// padding. The padding is in dialog units until MapDialogRect turns it into pixels; the top is 14
// + 4 = 18 units, to clear the tab header.
RECT CPropertySheet::page_rect() const {
  RECT r{0, 0, 0, 0};
  HWND tab = ::GetDlgItem(m_hWnd, ID_PSHEET_TAB);
  ::GetWindowRect(tab, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ::ScreenToClient(m_hWnd, &a);
  ::ScreenToClient(m_hWnd, &b);
  RECT pad{kTabPadding, kTabHeader + kTabPadding, kTabPadding, kTabPadding};
  ::MapDialogRect(m_hWnd, &pad);
  return RECT{a.x + pad.left, a.y + pad.top, b.x - pad.right, b.y - pad.bottom};
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || size_t(index) >= m_pages.size()) return FALSE;
  if (!m_hWnd) {  // before DoModal: the start page
    m_psh.nStartPage = UINT(index);
    return TRUE;
  }
  // Re-selecting the current page is a no-op. Otherwise the current page must let go before
  // anything changes.
  if (index == m_active) return TRUE;
  if (!kill_active()) return FALSE;
  CPropertyPage* page = m_pages[size_t(index)];
  // A page window is created only on its first activation, as a child built from its own template.
  if (!page->m_hWnd) {
    const winres::DialogTemplate* t = page_template(page);
    if (!t) {
      afx_internal::problem(L"property sheet: no template for page " + std::to_wstring(index));
      return FALSE;
    }
    // The template is copied, so the shared resource keeps its popup and frame styles. Stripping
    // them makes the page embed in the sheet.
    winres::DialogTemplate child = *t;
    child.style =
        (t->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_DISABLED | WS_THICKFRAME | DS_MODALFRAME)) |
        WS_CHILD | DS_CONTROL;
    child.ex_style = t->ex_style | WS_EX_CONTROLPARENT;
    {
      afx_internal::CreationHook hook(page);
      ::CreateDialogIndirectParamW(page->m_psp.hInstance, &child, m_hWnd, &AfxDlgProc, 0);
    }
    // The creation hook binds m_hWnd, so null here means creation failed.
    if (!page->m_hWnd) return FALSE;
    RECT r = page_rect();
    ::SetWindowPos(page->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  winmodel::Window* self = winmodel::find(m_hWnd);
  // Creating the page ran its OnInitDialog, which may have called EndDialog and so ended the
  // sheet. That is why the sheet is checked again before switching.
  if (!self || self->dialog.ended) return FALSE;  // the page's start ended the sheet
  // The old page is hidden and the tab moved before PSN_SETACTIVE; the page is shown afterwards.
  // The PSN_SETACTIVE result is not checked here.
  if (m_active >= 0 && m_pages[size_t(m_active)]->m_hWnd) ::ShowWindow(m_pages[size_t(m_active)]->m_hWnd, SW_HIDE);
  m_active = index;
  ::SendMessageW(::GetDlgItem(m_hWnd, ID_PSHEET_TAB), TCM_SETCURSEL, WPARAM(index), 0);
  notify_page(page, PSN_SETACTIVE);
  if (page->m_hWnd) ::ShowWindow(page->m_hWnd, SW_SHOW);
  return TRUE;
}

BOOL CPropertySheet::OnInitDialog() {
  HWND tab = ::GetDlgItem(m_hWnd, ID_PSHEET_TAB);
  for (size_t i = 0; i < m_pages.size(); ++i) {
    insert_tab(tab, m_pages[i], i);
  }
  // A start page out of range falls back to the first page.
  int start = m_psh.nStartPage < m_pages.size() ? int(m_psh.nStartPage) : 0;
  SetActivePage(start);
  return TRUE;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  // Unlike CDialog, the child style is not checked: every keyboard message goes to
  // IsDialogMessageW.
  if (!msg || msg->message < WM_KEYDOWN || msg->message > WM_SYSCHAR) return FALSE;
  return ::IsDialogMessageW(m_hWnd, msg);
}

void CPropertySheet::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

INT_PTR CPropertySheet::DoModal() {
  // The sheet is described by an in-memory template, sized to fit the pages, so an empty sheet or
  // a page without a template fails with -1 before any window exists.
  if (m_pages.empty()) {
    afx_internal::problem(L"property sheet without pages");
    return -1;
  }
  // The page area holds the largest page, each measured in its own font.
  long width = 0, height = 0;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    const winres::DialogTemplate* t = page_template(m_pages[i]);
    if (!t) {
      afx_internal::problem(L"property sheet: no template for page " + std::to_wstring(i));
      return -1;
    }
    // Each page is measured in pixels through its own font's base units, then converted back to
    // the sheet font's units and rounded up. For example, a 200-unit-wide page with a horizontal
    // base unit of 8 is 400 pixels. If the sheet's unit is 6, the page area is ceil(400 × 4 / 6) =
    // 267 units.
    SIZE u = winmodel::base_units_for_font(t->font ? t->font_size : 8);
    width = std::max(width, std::lround(t->cx * double(u.cx) / 4));
    height = std::max(height, std::lround(t->cy * double(u.cy) / 8));
  }
  SIZE sheet_units = winmodel::base_units_for_font(8);
  int page_cx = int(std::ceil(width * 4.0 / sheet_units.cx));
  int page_cy = int(std::ceil(height * 8.0 / sheet_units.cy));
  // The tab control adds padding on both sides and the header on top. A 100-unit-high page gives
  // 100 + 14 + 8 = 122.
  int tab_cx = page_cx + 2 * kTabPadding, tab_cy = page_cy + kTabHeader + 2 * kTabPadding;
  // The button row sits one margin below the tab control, which itself starts one margin down.
  int buttons_y = kMargin + tab_cy + kMargin;
  bool apply = !(m_psh.dwFlags & PSH_NOAPPLYNOW), help = (m_psh.dwFlags & PSH_HASHELP) != 0;

  // Buttons right-aligned in the order OK, Cancel, Apply, Help; hidden ones go to the left.
  struct Button {
    int id;
    const wchar_t* text;
    DWORD style;
    bool shown;
  };
  // Apply starts disabled until SetModified enables it. Apply and Help exist even when hidden, so
  // their ids can still be found.
  const Button buttons[] = {
      {IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, true},
      {IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, true},
      {ID_APPLY_NOW, L"&Apply", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED | (apply ? WS_VISIBLE : 0), apply},
      {IDHELP, L"Help", BS_PUSHBUTTON | WS_TABSTOP | (help ? WS_VISIBLE : 0), help},
  };
  std::vector<winres::DialogItem> items;
  items.push_back(winres::DialogItem{ID_PSHEET_TAB, WC_TABCONTROLW, L"", kMargin, kMargin, tab_cx, tab_cy,
                                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0});
  int shown = 0;
  for (const Button& b : buttons) shown += b.shown ? 1 : 0;
  int right = kMargin + tab_cx;
  int slot = 0, hidden = 0;
  for (const Button& b : buttons) {
    // Shown buttons end at the tab control's right edge. With Apply shown and Help hidden, shown
    // is 3: OK sits at right - 158, Cancel at right - 104, Apply at right - 50. Help goes to the
    // far left, at the margin of 7.
    int x = b.shown ? right - (shown - slot) * kButtonWidth - (shown - slot - 1) * kButtonGap
                    : kMargin + hidden * (kButtonWidth + kButtonGap);
    if (b.shown) ++slot;
    else ++hidden;
    items.push_back(
        winres::DialogItem{b.id, L"Button", b.text, x, buttons_y, kButtonWidth, kButtonHeight, WS_CHILD | b.style, 0});
  }
  // PSH_PROPTITLE prefixes the caption.
  std::wstring caption = (m_psh.dwFlags & PSH_PROPTITLE) ? L"Properties for " + m_strCaption : m_strCaption;
  winres::DialogTemplate sheet{
      caption.c_str(),
      0,
      0,
      tab_cx + 2 * kMargin,
      buttons_y + kButtonHeight + kMargin,
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT | DS_CENTER | DS_3DLOOK,
      L"MS Sans Serif",
      8,
      items.data(),
      int(items.size()),
      WS_EX_CONTROLPARENT};
  HWND owner = m_pParentWnd && m_pParentWnd->m_hWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
  return afx_internal::modal_run([&] {
    // m_active is cleared before the run so initialisation starts with no active page. It is
    // cleared after the run so queries between runs report the start page. The first-activation
    // flags are reset for the next run.
    m_active = -1;
    afx_internal::CreationHook hook(this);
    // The sheet is driven by sheet_dialog_proc rather than AfxDlgProc, so its buttons and tab
    // changes are handled there.
    INT_PTR result = ::DialogBoxIndirectParamW(AfxGetResourceHandle(), &sheet, owner, &sheet_dialog_proc,
                                               reinterpret_cast<LPARAM>(this));
    if (m_hWnd) UnsubclassWindow();
    m_active = -1;
    for (CPropertyPage* page : m_pages) page->m_first_set_active = true;
    return result;
  });
}

INT_PTR sheet_dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(window));
  // Windows without a bound CPropertySheet get FALSE for every message.
  if (!sheet) return FALSE;
  switch (message) {
    case WM_INITDIALOG: return sheet->OnInitDialog();
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          // OK closes only when every page applies; otherwise the sheet stays open.
          if (sheet->apply_pages()) sheet->EndDialog(IDOK);
          return TRUE;
        case IDCANCEL: {
          CPropertyPage* page = sheet->m_active >= 0 ? sheet->m_pages[size_t(sheet->m_active)] : nullptr;
          // A nonzero PSN_QUERYCANCEL answer from the active page keeps the sheet open. Otherwise
          // every page is reset and the sheet closes.
          if (page && sheet->notify_page(page, PSN_QUERYCANCEL)) return TRUE;
          sheet->reset_pages();
          sheet->EndDialog(IDCANCEL);
          return TRUE;
        }
        // Apply keeps the sheet open whatever the result.
        case ID_APPLY_NOW: sheet->apply_pages(); return TRUE;
        case IDHELP:
          if (sheet->m_active >= 0) sheet->notify_page(sheet->m_pages[size_t(sheet->m_active)], PSN_HELP);
          return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lparam);
      // Only notifications from the tab control are handled here.
      if (!header || header->idFrom != UINT_PTR(ID_PSHEET_TAB)) return FALSE;
      if (header->code == TCN_SELCHANGING) {
        // The current page may refuse to let go.
        ::SetWindowLongPtrW(window, DWLP_MSGRESULT, sheet->kill_active() ? FALSE : TRUE);
        return TRUE;
      }
      if (header->code == TCN_SELCHANGE) {
        // m_active is cleared so SetActivePage neither asks the old page again nor treats the
        // index as already current. If the new page cannot be shown and the sheet still exists,
        // the old page, its visibility and the tab selection are restored.
        int index = int(::SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
        int previous = sheet->m_active;
        sheet->m_active = -1;  // already let go in TCN_SELCHANGING
        if (previous >= 0 && sheet->m_pages[size_t(previous)]->m_hWnd)
          ::ShowWindow(sheet->m_pages[size_t(previous)]->m_hWnd, SW_HIDE);
        if (!sheet->SetActivePage(index) && previous >= 0 && ::IsWindow(window)) {
          sheet->m_active = previous;
          if (HWND page = sheet->m_pages[size_t(previous)]->m_hWnd) ::ShowWindow(page, SW_SHOW);
          ::SendMessageW(header->hwndFrom, TCM_SETCURSEL, WPARAM(previous), 0);
        }
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}
