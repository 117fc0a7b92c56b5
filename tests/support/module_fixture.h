// For tests that link the driver directly: starts the driver's application object as the
// loader would for a module placed beside the built English resource library.
#pragma once

#include <gtest/gtest.h>

#include "heidi/ht_exception.h"
#include "mfc/afxwin.h"
#include "plotcfg/ht_plotter_io.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "win32/text.h"

extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, void*);

namespace testenv {

class DriverModule {
 public:
  // Runs the module start-up with the test executable posing as the English plug-in.
  static bool attach() {
    HMODULE self = module_from_address(reinterpret_cast<const void*>(&DllMain));
    hoststub::set_module_path(self, wintext::from_utf8(module_path('e').string()));
    return DllMain(self, DLL_PROCESS_ATTACH, nullptr) != FALSE;
  }
  static void detach() {
    HMODULE self = module_from_address(reinterpret_cast<const void*>(&DllMain));
    DllMain(self, DLL_PROCESS_DETACH, nullptr);
  }
};

// A job monitor that counts what it was asked and cancels from the n-th cancel query on.
class CountingJobMonitor : public HT_Job_Monitor {
 public:
  int job_status(int request) override {
    if (request == kCancelled) return ++cancel_queries >= cancel_from && cancel_from > 0 ? 1 : 0;
    if (request == kWriteFailed) ++write_failures;
    return 0;
  }
  int cancel_from = 0;  // 0: never cancels
  int cancel_queries = 0;
  int write_failures = 0;
};

// The exception a call throws, or a failure when it throws none.
template <class F>
HT_Exception thrown_by(F&& f) {
  try {
    f();
  } catch (const HT_Exception& e) {
    return e;
  }
  ADD_FAILURE() << "nothing was thrown";
  return HT_Exception(0, nullptr, 0, L"", L"", L"");
}

}  // namespace testenv
