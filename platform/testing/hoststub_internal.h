// What the controls of testing/ share among themselves; not for tests. The stand-ins reach
// the controls through testing/failure_injection.h alone.
#pragma once

#include "testing/failure_injection.h"

namespace hoststub::internal {}  // namespace hoststub::internal
