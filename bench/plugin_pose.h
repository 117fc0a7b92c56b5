// A bench that drives the device directly poses as the English plug-in beside its built resource
// library, as the device's tests do.
#pragma once

#include <cstdio>

#include "mfc/afxwin.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "win32/text.h"

extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, void*);

namespace benchpose {

// Resets the platform and starts the module; false, after a message naming the bench, when its
// start-up fails.
inline bool start_as_english_plugin(const char* bench) {
  hoststub::reset();
  HMODULE self = module_from_address(reinterpret_cast<const void*>(&DllMain));
  hoststub::set_module_path(self, wintext::from_utf8(testenv::module_path('e').string()));
  if (DllMain(self, DLL_PROCESS_ATTACH, nullptr)) return true;
  std::fprintf(stderr, "%s: the module's start-up failed\n", bench);
  return false;
}

}  // namespace benchpose
