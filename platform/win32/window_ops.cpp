// The Windows operations on a window's text, visibility, enabling, place and size, relatives,
// stored values and focus, over the window model.
#include <algorithm>

#include "win32/window_model.h"

using namespace winmodel;

// Goes through WM_SETTEXT so the window's procedure, and any procedure set with GWLP_WNDPROC, sees
// the new text; a null text is sent as an empty string, and the procedure's answer becomes TRUE or
// FALSE.
BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!find(window)) return FALSE;
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // The buffer is terminated before the window is checked, so a caller with a missing window still
  // reads an empty string.
  buffer[0] = L'\0';
  if (!find(window)) return 0;
  return int(SendMessageW(window, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window) {
  if (!find(window)) return 0;
  return int(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = find(window);
  if (!w) return FALSE;
  // Answers the previous state (nonzero: it was disabled). When the state already matches, nothing
  // is recorded or sent: EnableWindow(w, TRUE) on an enabled window gives was_disabled FALSE, TRUE
  // == !FALSE holds, and FALSE is returned.
  BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (bool(enable) == !was_disabled) return was_disabled;
  if (enable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  record(Event{enable ? Op::Enable : Op::Disable, window, w->class_name, w->id});
  HWND& focus = focus_window();
  // Disabling the focused window or one of its ancestors clears the focus outright, without
  // WM_KILLFOCUS.
  if (!enable && (focus == window || is_descendant(window, focus))) focus = nullptr;
  SendMessageW(window, WM_ENABLE, WPARAM(enable ? TRUE : FALSE), 0);
  return was_disabled;
}

BOOL IsWindowEnabled(HWND window) {
  Window* w = find(window);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
  Window* w = find(window);
  if (!w) return FALSE;
  BOOL was_visible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  // Every command other than SW_HIDE counts as a show, including SW_SHOWNA and SW_SHOWNOACTIVATE.
  bool show = command != SW_HIDE;
  if (show == bool(was_visible)) return was_visible;
  if (show) w->style |= WS_VISIBLE;
  else w->style &= ~WS_VISIBLE;
  record(Event{show ? Op::Show : Op::Hide, window, w->class_name, w->id});
  HWND& focus = focus_window();
  HWND& active = active_window();
  if (!show && (focus == window || is_descendant(window, focus))) focus = nullptr;
  bool top_level = !(w->style & WS_CHILD);
  // Only a top-level window becomes active when shown, and not for the no-activate commands.
  // Hiding the active window passes activation to its owner while that owner still exists,
  // otherwise to none.
  if (top_level && show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) active = window;
  if (top_level && !show && active == window) active = find(w->owner) ? w->owner : nullptr;
  SendMessageW(window, WM_SHOWWINDOW, WPARAM(show ? TRUE : FALSE), 0);
  return was_visible;
}

BOOL IsWindowVisible(HWND window) {
  Window* w = find(window);
  // A child is visible only when it and every parent up to its top-level window carry WS_VISIBLE;
  // a missing parent ends the walk with FALSE.
  while (w) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (!(w->style & WS_CHILD)) return TRUE;
    w = find(w->parent);
  }
  return FALSE;
}

BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  Window* w = find(window);
  if (!w) return FALSE;
  // A move keeps the old size. Sizing runs afterwards from the new left and top, so one call can
  // do both; negative sizes are clamped to 0.
  if (!(flags & SWP_NOMOVE)) {
    LONG width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    w->rect = RECT{x, y, x + width, y + height};
  }
  if (!(flags & SWP_NOSIZE)) {
    w->rect.right = w->rect.left + std::max(cx, 0);
    w->rect.bottom = w->rect.top + std::max(cy, 0);
  }
  if (!(flags & SWP_NOZORDER)) {
    bool top_level = !(w->style & WS_CHILD);
    // HWND_TOPMOST only marks top-level windows, while HWND_NOTOPMOST clears the mark on any
    // window. Neither changes the children order.
    if (insert_after == HWND_TOPMOST) {
      if (top_level) w->ex_style |= WS_EX_TOPMOST;
    } else if (insert_after == HWND_NOTOPMOST) {
      w->ex_style &= ~WS_EX_TOPMOST;
    } else if (Window* parent = find(w->parent); parent && !top_level) {
      // The first child is the top of the order (and the first in tab order).
      auto& c = parent->children;
      // The window is removed first so that it is never listed twice. With children [A, B, C],
      // moving A after B erases it to give [B, C], finds B at 0 and inserts at 1, giving [B, A,
      // C]. An insert_after that is not a sibling puts the window last.
      c.erase(std::remove(c.begin(), c.end(), window), c.end());
      if (insert_after == HWND_TOP) c.insert(c.begin(), window);
      else if (insert_after == HWND_BOTTOM) c.push_back(window);
      else {
        auto at = std::find(c.begin(), c.end(), insert_after);
        c.insert(at == c.end() ? c.end() : at + 1, window);
      }
    }
  }
  // A Move event is logged on every call, even when all the flags suppress changes, and it is
  // logged before any show or hide the flags ask for.
  record(Event{Op::Move, window, w->class_name, w->id, L"", w->rect.left, w->rect.top, w->rect.right - w->rect.left,
               w->rect.bottom - w->rect.top, flags, insert_after});
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  Window* w = find(window);
  if (!w || !rect) return FALSE;
  // The client size is the window size less the frame insets for its style, floored at 0. For
  // example, insets of 3, 25, 3 and 3 on a 200 x 100 window give {0, 0, 194, 72}.
  RECT in = frame_insets(w->style, w->ex_style, !(w->style & WS_CHILD));
  LONG width = w->rect.right - w->rect.left - in.left - in.right;
  LONG height = w->rect.bottom - w->rect.top - in.top - in.bottom;
  *rect = RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  Window* w = find(window);
  if (!w || !rect) return FALSE;
  *rect = w->rect;
  // A child's rect is stored relative to its parent's client area, so the parent's client origin
  // on the screen is added to it.
  if (w->style & WS_CHILD) {
    POINT origin = client_origin_on_screen(w->parent);
    rect->left += origin.x;
    rect->right += origin.x;
    rect->top += origin.y;
    rect->bottom += origin.y;
  }
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  if (!find(window) || !point) return FALSE;
  POINT origin = client_origin_on_screen(window);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  if (!find(window) || !point) return FALSE;
  POINT origin = client_origin_on_screen(window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

// A null window stands for the screen. The answer packs the x and y offsets into the low and high
// words, so negative offsets come back as their 16-bit two's complement.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a = from ? client_origin_on_screen(from) : POINT{0, 0};
  POINT b = to ? client_origin_on_screen(to) : POINT{0, 0};
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(WORD(dx), WORD(dy));
}

HWND GetParent(HWND window) {
  Window* w = find(window);
  if (!w) return nullptr;
  // A child answers its parent and a top-level window answers its owner.
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetWindow(HWND window, UINT relation) {
  Window* w = find(window);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  std::vector<HWND> top_levels = top_level_windows();
  const std::vector<HWND>* siblings = nullptr;
  // A child with a live parent looks among its parent's children. Any other window looks among the
  // top-level windows, oldest first; a child whose parent is gone is not found there and gets
  // null.
  if (Window* parent = find(w->parent); parent && (w->style & WS_CHILD)) siblings = &parent->children;
  else siblings = &top_levels;
  auto at = std::find(siblings->begin(), siblings->end(), window);
  if (at == siblings->end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    case GW_HWNDNEXT: return at + 1 == siblings->end() ? nullptr : *(at + 1);
    case GW_HWNDPREV: return at == siblings->begin() ? nullptr : *(at - 1);
    default: return nullptr;
  }
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  Window* w = find(window);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(GetParent(window));
    case GWLP_ID: return w->id;
    case GWL_STYLE: return LONG_PTR(w->style);
    case GWL_EXSTYLE: return LONG_PTR(w->ex_style);
    case GWLP_USERDATA: return w->user_data;
    default: break;
  }
  if (w->kind == Kind::Dialog) {
    if (index == DWLP_MSGRESULT) return w->dialog.msg_result;
    if (index == DWLP_DLGPROC) return reinterpret_cast<LONG_PTR>(w->dialog.proc);
    if (index == DWLP_USER) return w->dialog.user;
  }
  return 0;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  Window* w = find(window);
  if (!w) return 0;
  // The old value is read through the getter, so dialog indices on other kinds of window answer 0.
  // GWLP_HINSTANCE and GWLP_HWNDPARENT fall to the default case: the call answers 0 and changes
  // nothing.
  LONG_PTR old = GetWindowLongPtrW(window, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_ID: w->id = int(value); break;
    case GWL_STYLE: w->style = DWORD(value); break;
    case GWL_EXSTYLE: w->ex_style = DWORD(value); break;
    case GWLP_USERDATA: w->user_data = value; break;
    case DWLP_MSGRESULT:
      if (w->kind == Kind::Dialog) w->dialog.msg_result = value;
      break;
    case DWLP_DLGPROC:
      if (w->kind == Kind::Dialog) w->dialog.proc = reinterpret_cast<DLGPROC>(value);
      break;
    case DWLP_USER:
      if (w->kind == Kind::Dialog) w->dialog.user = value;
      break;
    default: return 0;
  }
  return old;
}

// The value is cut to LONG, so on 64-bit builds the upper half of a pointer-sized value is lost.
LONG GetWindowLongW(HWND window, int index) { return LONG(GetWindowLongPtrW(window, index)); }
LONG SetWindowLongW(HWND window, int index, LONG value) { return LONG(SetWindowLongPtrW(window, index, value)); }

BOOL UpdateWindow(HWND window) {
  if (!find(window)) return FALSE;
  // Owner-drawn controls redraw into their surfaces through paint, via WM_DRAWITEM to their
  // parents.
  paint(window);
  for (HWND h : descendants(window)) paint(h);
  return TRUE;
}

// No invalid region is kept. A null window stands for all windows and answers TRUE.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) { return find(window) || !window ? TRUE : FALSE; }

HWND SetFocus(HWND window) {
  HWND previous = focus_window();
  // Setting the focus to null clears it. The old focus gets WM_KILLFOCUS naming the new window
  // before the model changes; then the new one becomes the focus, activates its top-level window
  // and gets WM_SETFOCUS naming the old one.
  if (window && !find(window)) return nullptr;
  if (window == previous) return previous;
  if (previous && find(previous)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  focus_window() = window;
  if (window) {
    Window* w = find(window);
    record(Event{Op::Focus, window, w->class_name, w->id});
    HWND top = top_level_of(window);
    if (top) active_window() = top;
    SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  // The previous handle is answered even when that window has since been destroyed, unlike
  // GetFocus.
  return previous;
}

HWND GetFocus() { return find(focus_window()) ? focus_window() : nullptr; }

HWND GetActiveWindow() { return find(active_window()) ? active_window() : nullptr; }

HWND SetActiveWindow(HWND window) {
  HWND previous = GetActiveWindow();
  if (window && !find(window)) return nullptr;
  // A child passed here activates its top-level window instead.
  active_window() = top_level_of(window);
  return previous;
}

BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  // The state is 256 bytes, one for each virtual-key code.
  std::copy(keyboard_state(), keyboard_state() + 256, state);
  return TRUE;
}

short GetKeyState(int key) {
  if (key < 0 || key > 255) return 0;
  // Bit 0x80 of a key's state byte means the key is held down. That is answered as 0x8000, a
  // negative short; toggle state is not reported.
  return (keyboard_state()[key] & 0x80) ? short(0x8000) : short(0);
}
