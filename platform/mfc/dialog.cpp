// CDialog: modal and modeless dialogs from the templates of the module in effect.
#include <string>

#include "mfc/afx_internal.h"

namespace {

// Covers WM_KEYDOWN through WM_SYSCHAR. These are the keyboard messages that dialog navigation
// needs to see.
bool is_keyboard(UINT message) { return message >= WM_KEYDOWN && message <= WM_SYSCHAR; }

std::wstring template_text(LPCWSTR name) {
  // Used only in problem reports. An integer resource id prints as its number, for example
  // "template 101". A template named by text is not printed.
  return IS_INTRESOURCE(name) ? L"template " + std::to_wstring(LOWORD(name)) : L"a template named by text";
}

}  // namespace

// Shared dialog procedure that answers only WM_INITDIALOG. Every other message gets FALSE, so
// default dialog handling runs. The CDialog is looked up through the permanent handle map. A
// window with no CDialog behind it gets TRUE.
INT_PTR AfxDlgProc(HWND window, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(window));
  return dialog ? dialog->OnInitDialog() : TRUE;
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT template_id, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEW(template_id)), m_nIDHelp(template_id), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

BOOL CDialog::Create(UINT template_id, CWnd* parent) {
  m_lpszTemplateName = MAKEINTRESOURCEW(template_id);
  m_pParentWnd = parent;
  HWND window;
  {
    // The hook is held only across the create call, while AfxDlgProc looks the new window up by
    // its handle.
    afx_internal::CreationHook hook(this);
    window = ::CreateDialogParamW(AfxGetResourceHandle(), m_lpszTemplateName, parent ? parent->m_hWnd : nullptr,
                                  &AfxDlgProc, 0);
  }
  if (!window) afx_internal::problem(L"CDialog::Create: no dialog " + template_text(m_lpszTemplateName));
  return window ? TRUE : FALSE;
}

INT_PTR CDialog::DoModal() {
  // With no parent, or a parent that has no window yet, the active window becomes the owner.
  HWND owner = m_pParentWnd && m_pParentWnd->m_hWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
  HINSTANCE instance = AfxGetResourceHandle();
  // Only integer template ids are searched for. A template named by text is reported as missing,
  // and -1 is returned without showing anything.
  if (!IS_INTRESOURCE(m_lpszTemplateName) ||
      !winres::find(instance, winres::Type::Dialog, LOWORD(m_lpszTemplateName))) {
    afx_internal::problem(L"CDialog::DoModal: no dialog " + template_text(m_lpszTemplateName) +
                          L" in the module in effect");
    return -1;
  }
  return afx_internal::modal_run([&] {
    afx_internal::CreationHook hook(this);
    INT_PTR result = ::DialogBoxParamW(instance, m_lpszTemplateName, owner, &AfxDlgProc, 0);
    // DialogBoxParamW has returned, so the window is gone. The object is unbound from it if still
    // attached.
    if (m_hWnd) UnsubclassWindow();
    return result;
  });
}

BOOL CDialog::OnInitDialog() {
  // The members bound by DDX_Control attach here.
  if (!UpdateData(FALSE)) {
    EndDialog(-1);
    return FALSE;
  }
  return TRUE;
}

void CDialog::OnOK() {
  // When validation fails, the dialog stays open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) ::SetFocus(control->m_hWnd);
}

void CDialog::SetDefID(UINT id) { ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0); }
DWORD CDialog::GetDefID() { return DWORD(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }

// The base class gets the first chance. After that, only keyboard messages go to IsDialogMessageW,
// for tab and default-button handling.
BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  if (!msg || !is_keyboard(msg->message)) return FALSE;
  if (GetStyle() & WS_CHILD) return FALSE;  // a child dialog's parent handles its keyboard
  return ::IsDialogMessageW(m_hWnd, msg);
}
