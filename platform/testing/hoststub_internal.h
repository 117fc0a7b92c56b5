// What the controls of testing/ share among themselves; not for tests. The stand-ins reach
// the controls through testing/failure_injection.h alone.
#pragma once

#include "testing/failure_injection.h"

namespace hoststub::internal {

// A function reset() runs, for the controls kept outside hoststub.cpp.
void add_reset_hook(void (*hook)());

}  // namespace hoststub::internal
