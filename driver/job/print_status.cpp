/*
 * Runs the Print Status dialog from the shared print_status state. open_print_status stores the
 * bar ranges and creates the dialog, whose procedure builds the three progress bars on
 * WM_INITDIALOG and applies those ranges. set_status_range and step_status_bar act on a bar only
 * while its handle is set. close_print_status clears every handle, so steps after it send nothing.
 */
#include "driver/job/print_status.h"

#include "app/application.h"
#include "common/driver_tables.h"
#include "win32/commctrl.h"

namespace orlw {

PrintStatusState print_status;

namespace {

constexpr int kDialogId = 112;
constexpr int kImageProcessingText = 1056, kPrintPagesText = 1047, kCurrentPageText = 1048;

void send_range(HWND bar, int maximum) {
  if (!bar) return;
  // MAKELPARAM packs minimum and maximum into 16-bit halves, hence the mask: a maximum of 70000
  // becomes 4464.
  SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, maximum & 0xFFFF));
  SendMessageW(bar, PBM_SETSTEP, 1, 0);
}

}  // namespace

bool open_print_status(int rows) {
  print_status.instance = get_resource_instance();
  HWND owner = GetActiveWindow();
  // Set before creation because WM_INITDIALOG runs inside CreateDialogParamW and reads them; the
  // Print Pages range keeps whatever was stored earlier.
  print_status.ranges[int(StatusBar::CurrentPage)] = rows;
  print_status.ranges[int(StatusBar::ImageProcessing)] = rows;
  HWND window =
      CreateDialogParamW(print_status.instance, MAKEINTRESOURCEW(kDialogId), owner, &print_status_dialog_proc, 0);
  if (!window) {
    print_status.window = nullptr;
    return false;
  }
  print_status.window = window;
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOSENDCHANGING);
  SetWindowTextW(window, kSharedTexts.print_status_caption);
  SetDlgItemTextW(window, kImageProcessingText, kSharedTexts.image_processing);
  SetDlgItemTextW(window, kPrintPagesText, kSharedTexts.print_pages);
  SetDlgItemTextW(window, kCurrentPageText, kSharedTexts.current_page);
  return true;
}

void close_print_status() {
  if (print_status.window) DestroyWindow(print_status.window);
  print_status.window = nullptr;
  // The bars are children and go with the window; clearing the handles stops later steps.
  for (HWND& bar : print_status.bars) bar = nullptr;
}

void set_status_range(StatusBar bar, long long maximum) {
  const int low16 = int(maximum & 0xFFFF);
  // Stored even with no window open, so a window opened later starts with it.
  print_status.ranges[int(bar)] = low16;
  send_range(print_status.bars[int(bar)], low16);
}

void step_status_bar(StatusBar bar) {
  if (HWND h = print_status.bars[int(bar)]) SendMessageW(h, PBM_STEPIT, 0, 0);
}

}  // namespace orlw

INT_PTR print_status_dialog_proc(HWND window, UINT message, WPARAM, LPARAM) {
  using namespace orlw;
  // The handle is known from the first message on, before the dialog's creation returns.
  print_status.window = window;
  if (message != WM_INITDIALOG) return FALSE;
  RECT client = {};
  GetClientRect(window, &client);
  // A client area over 530 by 115 spaces the bars further apart; each bar is 40 narrower than the
  // client.
  const bool tall = client.bottom > 115 && client.right > 530;
  const int tops[3] = {tall ? 27 : 20, tall ? 65 : 50, tall ? 103 : 80};
  for (int i = 0; i < 3; ++i) {
    print_status.bars[i] = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 15, tops[i],
                                           int(client.right) - 40, 15, window, nullptr, print_status.instance, nullptr);
    send_range(print_status.bars[i], print_status.ranges[i]);
  }
  return TRUE;
}
