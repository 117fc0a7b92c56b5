// The part of the dialog class library that is linked into every module that uses it: the
// module's own state and the DllMain through which the loader starts and stops it.
#include "mfc/afxwin.h"

namespace {
AFX_MODULE_STATE g_module_state;
}

AFX_MODULE_STATE* AfxGetStaticModuleState() { return &g_module_state; }

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, void*) {
  return afx_internal::module_entry(&g_module_state, module, reason);
}
