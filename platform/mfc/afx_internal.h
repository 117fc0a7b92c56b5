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
  ++modal_depth();
  auto result = f();
  if (--modal_depth() == 0) free_temporaries();
  return result;
}

}  // namespace afx_internal
