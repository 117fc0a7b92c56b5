// The Print Status window: a modeless dialog from the resource library with three progress
// bars, "Image Processing" (stepped per row), "Print Pages" and "Current Page" (stepped per
// chunk sent). Module-level state: one window per process at a time.
#pragma once

#include "win32/windows.h"

namespace orlw {

enum class StatusBar : int { ImageProcessing = 0, PrintPages = 1, CurrentPage = 2 };

struct PrintStatusState {
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  HWND bars[3] = {};
  // The ranges the bars take when the window starts (maxima; the minimum is 0).
  int ranges[3] = {};
};
extern PrintStatusState print_status;

// Opens the window with the "Image Processing" and "Current Page" ranges set to `rows`.
// False when the dialog cannot be created (the job goes on without it).
bool open_print_status(int rows);
// Destroys the window when it is open.
void close_print_status();

// The bar's range from 0 to the low 16 bits of `maximum`, with step 1.
void set_status_range(StatusBar bar, long long maximum);
void step_status_bar(StatusBar bar);

}  // namespace orlw

INT_PTR print_status_dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
