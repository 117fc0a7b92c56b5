// The dialog class library's module and application objects: each module that links the
// library's module part gets its own module state and exports the DllMain through which
// the loader runs the application object's InitInstance and ExitInstance. The window,
// dialog and control objects follow at the end (afxcmn.h and afxdlgs.h add the common
// controls and property sheets).
#pragma once

#include "mfc/afx_object.h"
#include "win32/windows.h"

class CWinApp;

struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  HINSTANCE m_hCurrentResourceHandle = nullptr;
  CWinApp* m_pCurrentWinApp = nullptr;
};

// The state of the module whose code calls it (each module has its own copy).
__attribute__((visibility("hidden"))) AFX_MODULE_STATE* AfxGetStaticModuleState();
// The state in effect for the current call (set by AFX_MANAGE_STATE).
AFX_MODULE_STATE* AfxGetModuleState();

class AFX_MAINTAIN_STATE {
 public:
  explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* state);
  ~AFX_MAINTAIN_STATE();
  AFX_MAINTAIN_STATE(const AFX_MAINTAIN_STATE&) = delete;
  AFX_MAINTAIN_STATE& operator=(const AFX_MAINTAIN_STATE&) = delete;

 private:
  AFX_MODULE_STATE* m_previous;
};
#define AFX_MANAGE_STATE(state) AFX_MAINTAIN_STATE afx_maintain_state_(state)

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
CWinApp* AfxGetApp();

// Shows a message box owned by no window, captioned with the application's name.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT help_id = 0);

class CWinApp {
 public:
  explicit CWinApp(LPCWSTR app_name = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual const AFX_MSGMAP* GetMessageMap() const;
  virtual BOOL InitInstance();
  virtual int ExitInstance();

  LPCWSTR m_pszAppName;
  HINSTANCE m_hInstance = nullptr;
};

namespace afx_internal {
// The application object constructed inside the given module, or null.
CWinApp* app_of_module(HINSTANCE module);
// Runs the module's start-up or shut-down as the loader does; the module part's DllMain calls it.
BOOL module_entry(AFX_MODULE_STATE* state, HINSTANCE module, DWORD reason);
}  // namespace afx_internal

#include "mfc/afx_controls.h"
#include "mfc/afx_dialog.h"
#include "mfc/afx_wnd.h"
