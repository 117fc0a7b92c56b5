/*
 * Keeps one process-wide pointer to the module state in effect, which AFX_MAINTAIN_STATE scopes
 * swap and restore and the Afx getters read, answering null when none is set. Application objects
 * enter a list as they are constructed and leave it when destroyed. On attach, module_entry
 * records the module's handles, finds the application object whose address lies inside that module
 * and runs its InitInstance under that module's state; on detach it runs ExitInstance the same
 * way.
 */
#include "mfc/afxwin.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <vector>

namespace {

AFX_MODULE_STATE*& current_state() {
  static AFX_MODULE_STATE* state = nullptr;
  return state;
}

// Application objects register as they are constructed; the loader pairs each with its module.
std::vector<CWinApp*>& applications() {
  static std::vector<CWinApp*> apps;
  return apps;
}

// An address belongs to the module when the loader reports the same link map for both; a null
// module or a failed lookup gives false.
bool address_in_module(HINSTANCE module, const void* address) {
  link_map* own = nullptr;
  link_map* holder = nullptr;
  Dl_info info;
  if (!module || dlinfo(module, RTLD_DI_LINKMAP, &own) != 0) return false;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP)) return false;
  return holder == own;
}

}  // namespace

AFX_MODULE_STATE* AfxGetModuleState() { return current_state(); }

// Saving the previous pointer lets nested scopes unwind in reverse order.
AFX_MAINTAIN_STATE::AFX_MAINTAIN_STATE(AFX_MODULE_STATE* state) : m_previous(current_state()) {
  current_state() = state;
}

AFX_MAINTAIN_STATE::~AFX_MAINTAIN_STATE() { current_state() = m_previous; }

HINSTANCE AfxGetInstanceHandle() { return current_state() ? current_state()->m_hCurrentInstanceHandle : nullptr; }
HINSTANCE AfxGetResourceHandle() { return current_state() ? current_state()->m_hCurrentResourceHandle : nullptr; }
CWinApp* AfxGetApp() { return current_state() ? current_state()->m_pCurrentWinApp : nullptr; }

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
  CWinApp* app = AfxGetApp();
  return MessageBoxW(nullptr, text, app && app->m_pszAppName ? app->m_pszAppName : L"", type);
}

CWinApp::CWinApp(LPCWSTR app_name) : m_pszAppName(app_name) { applications().push_back(this); }

CWinApp::~CWinApp() {
  auto& apps = applications();
  apps.erase(std::remove(apps.begin(), apps.end(), this), apps.end());
}

const AFX_MSGMAP* CWinApp::GetMessageMap() const {
  static const AFX_MSGMAP map{nullptr};
  return &map;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }

namespace afx_internal {

CWinApp* app_of_module(HINSTANCE module) {
  for (CWinApp* app : applications())
    if (address_in_module(module, app)) return app;
  return nullptr;
}

BOOL module_entry(AFX_MODULE_STATE* state, HINSTANCE module, DWORD reason) {
  if (reason == DLL_PROCESS_ATTACH) {
    state->m_hCurrentInstanceHandle = module;
    state->m_hCurrentResourceHandle = module;
    state->m_pCurrentWinApp = app_of_module(module);
    // A module without an application object still attaches, with its handles recorded.
    if (!state->m_pCurrentWinApp) return TRUE;
    state->m_pCurrentWinApp->m_hInstance = module;
    AFX_MANAGE_STATE(state);
    // A failed InitInstance still gets ExitInstance before the load is refused with FALSE.
    if (!state->m_pCurrentWinApp->InitInstance()) {
      state->m_pCurrentWinApp->ExitInstance();
      return FALSE;
    }
    return TRUE;
  }
  if (reason == DLL_PROCESS_DETACH && state->m_pCurrentWinApp) {
    AFX_MANAGE_STATE(state);
    state->m_pCurrentWinApp->ExitInstance();
  }
  return TRUE;
}

}  // namespace afx_internal
