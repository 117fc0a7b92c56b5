// The window model's shared operations: creation, destruction, geometry, visibility,
// enabling, messages and focus.
#include "win32/text.h"
#include "windows_fixture.h"

namespace {

using namespace wintest;

// Adds nothing to WindowTest; each test gets the module and state it sets up and the problem
// checks of its TearDown.
class Windows : public WindowTest {};

TEST_F(Windows, CreationKnowsTheBuiltInClassesOnly) {
  const struct {
    const wchar_t* name;
    bool known;
  } classes[] = {
      {L"BUTTON", true},
      {L"Static", true},
      {L"combobox", true},
      {L"ListBox", true},
      {L"#32770", true},
      {L"msctls_progress32", true},
      {L"msctls_trackbar32", true},
      {L"SysTreeView32", true},
      {L"SysTabControl32", true},
      {L"Edit", false},
      {L"", false},
  };
  // Names match whatever their case, and #32770 is the dialog class; Edit and the empty name are
  // refused with ERROR_CANNOT_FIND_WND_CLASS.
  for (const auto& c : classes) {
    HWND h = CreateWindowExW(0, c.name, L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(h != nullptr, c.known) << wintext::to_utf8(c.name);
    if (!h) {
      EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    }
    DestroyWindow(h);
  }
  // A child needs a live parent; an injected failure refuses one class only.
  EXPECT_EQ(CreateWindowExW(0, L"Button", L"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  // Makes creating a progress bar fail, while the dialog and the button created after it still
  // succeed.
  afx_stub::fail_window_creation(PROGRESS_CLASSW);
  HWND top = CreateWindowExW(0, WC_DIALOG, L"top", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 1, 1, top, nullptr, nullptr, nullptr), nullptr);
  EXPECT_NE(CreateWindowExW(0, L"Button", L"", WS_CHILD, 0, 0, 1, 1, top, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Windows, GeometryFollowsFramesAndParents) {
  HWND top = CreateWindowExW(0, WC_DIALOG, L"top", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 50, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 15, 20, 120, 15, top,
                             reinterpret_cast<HMENU>(7), nullptr, nullptr);
  RECT client{};
  GetClientRect(top, &client);
  // 300 wide less a 3-pixel frame on each side leaves 294.
  EXPECT_EQ(client.right, 300 - 3 - 3);        // dialog frame on both sides
  // 200 high less 3 above, a 19-pixel caption and 3 below leaves 175.
  EXPECT_EQ(client.bottom, 200 - 3 - 19 - 3);  // caption and frame
  GetClientRect(bar, &client);
  // The 120 by 15 bar loses one pixel on each side to WS_BORDER: 118 by 13.
  EXPECT_EQ(client.right, 118);  // one-pixel border
  EXPECT_EQ(client.bottom, 13);
  RECT on_screen{};
  GetWindowRect(bar, &on_screen);
  // Screen place is the parent's corner plus its frame and caption plus the child's offset: 100 +
  // 3 + 15 = 118 across, 50 + 22 + 20 = 92 down.
  EXPECT_EQ(on_screen.left, 100 + 3 + 15);
  EXPECT_EQ(on_screen.top, 50 + 22 + 20);
  POINT p{on_screen.left, on_screen.top};
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 20);
  // The menu handle given to a child is its control id, by which GetDlgItem finds it again.
  EXPECT_EQ(GetDlgCtrlID(bar), 7);
  EXPECT_EQ(GetDlgItem(top, 7), bar);

  // Size and place are kept apart by the flags; the top-most request marks the window.
  afx_stub::reset();
  // With SWP_NOSIZE and SWP_NOMOVE the 1, 2, 3, 4 are ignored, so the rectangle stays 100..400,
  // yet HWND_TOPMOST still sets WS_EX_TOPMOST.
  SetWindowPos(top, HWND_TOPMOST, 1, 2, 3, 4, SWP_NOSIZE | SWP_NOMOVE | SWP_NOSENDCHANGING);
  GetWindowRect(top, &on_screen);
  EXPECT_EQ(on_screen.left, 100);
  EXPECT_EQ(on_screen.right, 400);
  EXPECT_TRUE(GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_TOPMOST);
  SetWindowPos(bar, nullptr, 5, 6, 50, 10, SWP_NOZORDER);
  GetClientRect(bar, &client);
  // The new width of 50 less the border's two pixels gives 48.
  EXPECT_EQ(client.right, 48);
  ASSERT_EQ(afx_stub::window_events().size(), 2u);
  // The first event keeps the insert-after window and the flags as they were passed.
  const winmodel::Event& moved = afx_stub::window_events()[0];
  EXPECT_EQ(moved.op, winmodel::Op::Move);
  EXPECT_EQ(moved.insert_after, HWND_TOPMOST);
  EXPECT_EQ(moved.flags, SWP_NOSIZE | SWP_NOMOVE | SWP_NOSENDCHANGING);
}

TEST_F(Windows, VisibilityAndEnablingAnswerTheFormerState) {
  HWND top = CreateWindowExW(0, WC_DIALOG, L"top", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND button = CreateWindowExW(0, L"Button", L"b", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
  EXPECT_FALSE(IsWindowVisible(button));  // its parent is hidden
  // ShowWindow answers whether the window was visible before: the dialog was hidden, the button
  // then visible, then already hidden.
  EXPECT_FALSE(ShowWindow(top, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(button));
  EXPECT_TRUE(ShowWindow(button, SW_HIDE));
  EXPECT_FALSE(ShowWindow(button, SW_HIDE));
  // EnableWindow answers whether the window was disabled before, so the answers run FALSE, TRUE,
  // TRUE.
  EXPECT_FALSE(EnableWindow(button, FALSE));  // was enabled
  EXPECT_TRUE(EnableWindow(button, FALSE));
  EXPECT_TRUE(EnableWindow(button, TRUE));
  EXPECT_TRUE(IsWindowEnabled(button));
  // A missing item changes nothing.
  EXPECT_FALSE(SetDlgItemTextW(top, 99, L"nothing"));
  EXPECT_TRUE(SetDlgItemTextW(top, 1, L"&New"));
  wchar_t text[4];
  // A 4-character buffer takes 3 characters and the terminator; the count returned is what was
  // copied.
  EXPECT_EQ(GetWindowTextW(button, text, 4), 3);  // cut to the buffer
  EXPECT_STREQ(text, L"&Ne");
}

// Records the destruction messages of every window it is installed on.
std::vector<std::pair<HWND, UINT>>& destruction() {
  // Shared by every window and test that records into it; the test clears it before counting.
  static std::vector<std::pair<HWND, UINT>> log;
  return log;
}
WNDPROC original_button_proc = nullptr;
LRESULT recording_button_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Only the destruction messages are logged; every message still goes on to the saved button
  // procedure.
  if (m == WM_DESTROY || m == WM_NCDESTROY) destruction().push_back({h, m});
  return CallWindowProcW(original_button_proc, h, m, w, l);
}

TEST_F(Windows, DestroyingAWindowTakesItsChildrenAndOwnedWindows) {
  HWND owner = CreateWindowExW(0, WC_DIALOG, L"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND owned = CreateWindowExW(0, WC_DIALOG, L"owned", WS_POPUP, 0, 0, 50, 50, owner, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, L"Button", L"c", WS_CHILD, 0, 0, 1, 1, owner, nullptr, nullptr, nullptr);
  // Subclasses the child, keeping the old procedure for recording_button_proc to forward to.
  original_button_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recording_button_proc)));
  // Cleared after creation so only entries from the destruction below count.
  destruction().clear();
  EXPECT_EQ(GetParent(owned), owner);
  EXPECT_TRUE(DestroyWindow(owner));
  EXPECT_FALSE(IsWindow(owner));
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_FALSE(IsWindow(child));
  // Only the child is subclassed, so there are two entries: its WM_DESTROY, then its WM_NCDESTROY.
  ASSERT_EQ(destruction().size(), 2u);
  EXPECT_EQ(destruction()[0].second, UINT(WM_DESTROY));
  EXPECT_EQ(destruction()[1].second, UINT(WM_NCDESTROY));
  // A stale handle is answered as no window.
  EXPECT_FALSE(DestroyWindow(owner));
  EXPECT_EQ(SendMessageW(child, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(Windows, PostedMessagesWaitForThePumpAndDieWithTheirWindow) {
  HWND a = CreateWindowExW(0, L"Static", L"a", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExW(0, L"Static", L"b", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  static const wchar_t* const kText = L"posted";
  // The text is static so its pointer stays valid until the message is pumped.
  EXPECT_TRUE(PostMessageW(a, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kText)));
  EXPECT_TRUE(PostMessageW(b, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kText)));
  // Nothing is delivered yet, so a's text is still its one-character "a".
  EXPECT_EQ(GetWindowTextLengthW(a), 1);
  DestroyWindow(b);
  // b's message died with b, so the pump delivers only a's.
  EXPECT_EQ(PumpMessages(), 1);
  EXPECT_EQ(GetWindowTextLengthW(a), 6);
  EXPECT_FALSE(PostMessageW(b, WM_NULL, 0, 0));
}

TEST_F(Windows, FocusAndActivationFollowTheWindows) {
  HWND first =
      CreateWindowExW(0, WC_DIALOG, L"1", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  // A visible top-level window becomes active when created, and so does the owned one after it.
  EXPECT_EQ(GetActiveWindow(), first);
  HWND second =
      CreateWindowExW(0, WC_DIALOG, L"2", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, first, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetActiveWindow(), second);
  HWND button =
      CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, second, nullptr, nullptr, nullptr);
  SetFocus(button);
  EXPECT_EQ(GetFocus(), button);
  EnableWindow(button, FALSE);  // a disabled window loses the focus
  EXPECT_EQ(GetFocus(), nullptr);
  DestroyWindow(second);  // the owner becomes active again
  EXPECT_EQ(GetActiveWindow(), first);
}

}  // namespace
