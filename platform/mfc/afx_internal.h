// What the dialog class library's sources share; not for driver code or tests.
#pragma once

#include "mfc/afxwin.h"

namespace afx_internal {

struct ExchangeFailed {};

// Temporary drawing objects: forgotten when their handle goes, freed with the others.
void forget_gdi_temporary(void* handle);
void free_gdi_temporaries();

// Runs f as one modal run of the library: the outermost run frees the temporaries after.
template <class F>
auto modal_run(F&& f) {
  struct Depth {
    Depth() { ++modal_depth(); }
    ~Depth() {
      if (--modal_depth() == 0) free_temporaries();
    }
  } depth;
  return f();
}

// Attaches the next window made to an object for the life of a scope.
struct CreationHook {
  explicit CreationHook(CWnd* window) : window(window) { hook_window_create(window); }
  ~CreationHook() { unhook_window_create(window); }
  CreationHook(const CreationHook&) = delete;
  CreationHook& operator=(const CreationHook&) = delete;
  CWnd* window;
};

}  // namespace afx_internal
