// Buttons (push, default, check boxes, radio buttons, group boxes, owner-drawn, with images)
// and statics (text, icons, bitmaps) of the window model.
#include <cwchar>

#include "win32/window_model.h"

namespace winmodel {
namespace {

DWORD button_type(const Window* w) { return w->style & BS_TYPEMASK; }

// Only these kinds keep a check state; for the others BM_GETCHECK returns 0 and BM_SETCHECK is
// ignored.
bool checkable(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE ||
         type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

// The other automatic radio buttons of the button's group lose their check.
void uncheck_group(Window* w) {
  Window* parent = find(w->parent);
  if (!parent) return;
  auto& c = parent->children;
  size_t at = 0;
  while (at < c.size() && c[at] != w->handle) ++at;
  if (at == c.size()) return;
  // Walks back to the nearest sibling with WS_GROUP, or to the first child; a button that has
  // WS_GROUP itself starts its own group.
  size_t first = at;
  while (first > 0) {
    Window* s = find(c[first]);
    if (s && (s->style & WS_GROUP)) break;
    --first;
  }
  // Scans forward to the next WS_GROUP sibling: with children A (group), B, C, D (group), clicking
  // C clears A and B but not D. Radio buttons that are not automatic keep their check.
  for (size_t i = first; i < c.size(); ++i) {
    Window* s = find(c[i]);
    if (!s) continue;
    if (i > first && (s->style & WS_GROUP)) break;
    if (s != w && s->kind == Kind::Button && button_type(s) == BS_AUTORADIOBUTTON) s->button.check = BST_UNCHECKED;
  }
}

}  // namespace

// Does what a user's click does; group boxes and non-buttons ignore it. The window is looked up
// again after each paint, and the click stops there if it is gone.
void button_click(HWND button) {
  Window* w = find(button);
  if (!w || w->kind != Kind::Button || button_type(w) == BS_GROUPBOX) return;
  // Pressed, then released: an owner-drawn button draws itself both ways.
  w->button.pushed = true;
  paint(button);
  if (!(w = find(button))) return;
  w->button.pushed = false;
  paint(button);
  if (!(w = find(button))) return;
  switch (button_type(w)) {
    // Auto check boxes flip between checked and unchecked, an indeterminate one becoming checked;
    // auto three-state boxes cycle 0, 1, 2, 0. Other kinds keep their state.
    case BS_AUTOCHECKBOX: w->button.check = w->button.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    case BS_AUTO3STATE: w->button.check = (w->button.check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
      w->button.check = BST_CHECKED;
      uncheck_group(w);
      break;
    default: break;
  }
  // The parent hears of the click only after the check has changed, so its handler reads the new
  // state.
  command_parent(button, BN_CLICKED);
}

LRESULT button_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(window);
  if (!w) return 0;
  switch (message) {
    case BM_GETCHECK: return checkable(button_type(w)) ? LRESULT(w->button.check) : 0;
    case BM_SETCHECK:
      // Values above BST_INDETERMINATE count as checked: wparam 7 checks the box.
      if (checkable(button_type(w))) w->button.check = UINT(wparam) <= BST_INDETERMINATE ? UINT(wparam) : BST_CHECKED;
      return 0;
    case BM_GETSTATE:
      return LRESULT(w->button.check | (w->button.pushed ? BST_PUSHED : 0) | (GetFocus() == window ? BST_FOCUS : 0));
    case BM_SETSTATE:
      w->button.pushed = wparam != 0;
      // Setting the pushed look repaints but neither clicks nor notifies.
      paint(window);
      return 0;
    // Only the low word, which holds the button type and button styles, is replaced; the window
    // style bits in the high word stay.
    case BM_SETSTYLE: w->style = (w->style & 0xFFFF0000u) | (DWORD(wparam) & 0xFFFF); return 0;
    case BM_CLICK:
      // Disabled buttons ignore BM_CLICK.
      if (IsWindowEnabled(window)) button_click(window);
      return 0;
    case BM_SETIMAGE: {
      HGDIOBJ old = w->button.image;
      w->button.image_type = UINT(wparam);
      w->button.image = reinterpret_cast<HGDIOBJ>(lparam);
      return reinterpret_cast<LRESULT>(old);
    }
    // The image comes back only when the asked type matches the stored one.
    case BM_GETIMAGE: return UINT(wparam) == w->button.image_type ? reinterpret_cast<LRESULT>(w->button.image) : 0;
    case WM_GETDLGCODE: {
      DWORD type = button_type(w);
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case WM_KEYDOWN:
      if (wparam == VK_SPACE && accepts_input(window)) button_click(window);
      return 0;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

LRESULT static_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(window);
  if (!w) return 0;
  switch (message) {
    case WM_CREATE: {
      // An icon or bitmap static names its picture by resource id in its text: "#134".
      DWORD type = w->style & SS_TYPEMASK;
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      if ((type == SS_ICON || type == SS_BITMAP) && cs && w->text.size() > 1 && w->text[0] == L'#') {
        // The digits after '#' are read as a decimal id; text such as "#x" yields 0 and, like ids
        // above 0xFFFF, loads nothing.
        long id = std::wcstol(w->text.c_str() + 1, nullptr, 10);
        if (id > 0 && id <= 0xFFFF) {
          w->image.image_type = type == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
          w->image.image = type == SS_ICON ? static_cast<HGDIOBJ>(LoadIconW(cs->hInstance, MAKEINTRESOURCEW(id)))
                                           : static_cast<HGDIOBJ>(LoadBitmapW(cs->hInstance, MAKEINTRESOURCEW(id)));
          // The static owns the picture only when loading it succeeded.
          w->image.owns_image = w->image.image != nullptr;
        }
      }
      return 0;
    }
    case STM_SETICON:
    case STM_SETIMAGE: {
      HGDIOBJ old = w->image.image;
      // STM_SETICON carries the icon in wparam; STM_SETIMAGE carries the type in wparam and the
      // handle in lparam.
      w->image.image_type = message == STM_SETICON ? IMAGE_ICON : UINT(wparam);
      w->image.image = reinterpret_cast<HGDIOBJ>(message == STM_SETICON ? LPARAM(wparam) : lparam);
      w->image.owns_image = false;  // the caller gets the old picture back and owns it
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: return w->image.image_type == IMAGE_ICON ? reinterpret_cast<LRESULT>(w->image.image) : 0;
    case STM_GETIMAGE: return UINT(wparam) == w->image.image_type ? reinterpret_cast<LRESULT>(w->image.image) : 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace winmodel
