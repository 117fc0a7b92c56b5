// What the Support page hands the support-web library (orlsupweb.dll): its export
// Web_ShowPage takes the request's address.
#pragma once

#include <cstdint>

#include "win32/windows.h"

namespace orlw {

struct SupportPageRequest {
  char model_name[64];  // the model's name in code page 1252, terminated
  int32_t action;       // 1: the support web page, 2: the user manual
  int32_t language;     // the build's support-page language index (1..6)
  HWND owner;           // the Support page's window
};
inline constexpr int32_t kShowSupportPage = 1, kShowManual = 2;

extern "C" {
using WebShowPageProc = int (*)(const SupportPageRequest* request);
}

}  // namespace orlw
