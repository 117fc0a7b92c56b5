// Dialogs of the window model: creation from templates, the default dialog procedure, the
// modal run, and the keyboard of a dialog (tab order, Enter and Escape, mnemonics, F1).
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "win32/window_model.h"

namespace winmodel {
namespace {

// Rounds units * multiplier / divisor to the nearest pixel. Dialog units are a quarter of the base
// width across and an eighth of the base height down. For example, 5 units with a base width of 7
// give 5 * 7 / 4 = 8.75, which becomes 9.
int scale(int units, int multiplier, int divisor) {
  return int(std::lround(double(units) * double(multiplier) / double(divisor)));
}

// Only the type bits under BS_TYPEMASK are compared, so other button style flags do not affect the
// match.
bool is_button_type(const Window* w, DWORD type) { return w->kind == Kind::Button && (w->style & BS_TYPEMASK) == type; }

// Owner-drawn buttons count as push buttons, so Enter clicks a focused owner-drawn button as well.
bool is_push_button(const Window* w) {
  return is_button_type(w, BS_PUSHBUTTON) || is_button_type(w, BS_DEFPUSHBUTTON) || is_button_type(w, BS_OWNERDRAW);
}

// Labels: statics and group boxes, whose mnemonic moves on to the control after them.
bool is_label(const Window* w) { return w->kind == Kind::Static || is_button_type(w, BS_GROUPBOX); }

// The controls of a dialog in tab order, through child dialogs (property pages) too.
std::vector<HWND> dialog_controls(HWND dialog) {
  // Windows of kind Dialog are left out, but their children stay in, so the controls of nested
  // pages join the outer list in descendants() order.
  std::vector<HWND> out;
  for (HWND h : descendants(dialog))
    if (Window* w = find(h); w && w->kind != Kind::Dialog) out.push_back(h);
  return out;
}

// A control counts as shown and enabled in its dialog by its own style and those of the windows
// between it and the dialog (a dialog is not visible yet while it starts).
bool usable_in_dialog(HWND h) {
  // The walk stops at the first ancestor without WS_CHILD, and that ancestor's own visibility is
  // never checked. A window that is not a child itself, or an unknown handle, gives false.
  Window* w = find(h);
  while (w && (w->style & WS_CHILD)) {
    if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) return false;
    Window* parent = find(w->parent);
    // A missing parent also ends the walk as usable.
    if (!parent || !(parent->style & WS_CHILD)) return true;  // the dialog itself
    w = parent;
  }
  return false;
}

// Labels never take the focus, even when they are visible and enabled.
bool can_take_focus(HWND h) {
  Window* w = find(h);
  return w && !is_label(w) && usable_in_dialog(h);
}

// The letter after a single '&' in a control's text (upper case), or 0.
wchar_t mnemonic_of(const std::wstring& text) {
  // A "&&" pair is a literal ampersand and is skipped whole, and a trailing '&' yields 0. For
  // example, "Save && &Exit" passes over the pair and returns 'E'. Only the first single '&'
  // counts.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != L'&') continue;
    if (text[i + 1] == L'&') {
      ++i;
      continue;
    }
    return wchar_t(std::towupper(wint_t(text[i + 1])));
  }
  return 0;
}

// The search starts just after the focused control and wraps around, so pressing the same letter
// again moves on to the next control with that mnemonic. With controls [A, B, C] and B focused,
// first is 2 and the order is C, A, B. With no focus in the list, the search starts at A.
bool handle_mnemonic(HWND dialog, wchar_t letter) {
  letter = wchar_t(std::towupper(wint_t(letter)));
  std::vector<HWND> controls = dialog_controls(dialog);
  HWND focus = GetFocus();
  auto start = std::find(controls.begin(), controls.end(), focus);
  size_t first = start == controls.end() ? 0 : size_t(start - controls.begin()) + 1;
  for (size_t k = 0; k < controls.size(); ++k) {
    HWND h = controls[(first + k) % controls.size()];
    Window* w = find(h);
    if (!w || !usable_in_dialog(h)) continue;
    // Statics marked SS_NOPREFIX show '&' literally and so have no mnemonic.
    if (w->kind == Kind::Static && (w->style & SS_NOPREFIX)) continue;
    if (mnemonic_of(w->text) != letter) continue;
    if (is_label(w)) {
      // The next control after the label in its parent's order that can take the focus.
      Window* parent = find(w->parent);
      if (!parent) return true;
      // The search runs only forward among the label's siblings and does not wrap. If nothing
      // after the label can take the focus, the focus stays where it was, but the key still counts
      // as handled.
      auto at = std::find(parent->children.begin(), parent->children.end(), h);
      for (auto it = at; it != parent->children.end(); ++it)
        if (*it != h && can_take_focus(*it)) {
          SetFocus(*it);
          break;
        }
      return true;
    }
    if (w->kind == Kind::Button) {
      SetFocus(h);
      // The button always gets the focus, but it is clicked only when accepts_input allows it.
      if (accepts_input(h)) button_click(h);
      return true;
    }
    // Any other control just receives the focus.
    SetFocus(h);
    return true;
  }
  return false;
}

// The order of precedence is a focused push button inside this dialog, then the default id from
// DM_GETDEFID, then IDOK.
void enter_pressed(HWND dialog) {
  HWND focus = GetFocus();
  Window* f = find(focus);
  if (f && is_descendant(dialog, focus) && is_push_button(f)) {
    button_click(focus);
    return;
  }
  LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(def) == DC_HASDEFID) {
    int id = LOWORD(def);
    HWND button = GetDlgItem(dialog, id);
    // Only an enabled default button counts; a hidden one still does, as on Windows.
    if (!button || IsWindowEnabled(button))
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return;
  }
  // This path is reached only when DM_GETDEFID reports no default. The IDOK handle may be null.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void help_pressed(HWND dialog) {
  HWND target = GetFocus();
  // Focus outside the dialog, or no focus at all, sends the help request to the dialog itself.
  if (!target || (target != dialog && !is_descendant(dialog, target))) target = dialog;
  Window* w = find(target);
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = w ? w->id : 0;
  info.hItemHandle = target;
  SendMessageW(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

const winres::DialogTemplate* find_template(HINSTANCE instance, LPCWSTR name, int& id) {
  // Only integer resource ids are found. String names fail with ERROR_RESOURCE_NAME_NOT_FOUND, and
  // id is then left unset.
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  id = LOWORD(name);
  const winres::Resource* r = winres::find(instance, winres::Type::Dialog, id);
  if (!r || !r->data) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return static_cast<const winres::DialogTemplate*>(r->data);
}

}  // namespace

HWND create_dialog(HINSTANCE instance, const winres::DialogTemplate& tmpl, int template_id, HWND owner, DLGPROC proc,
                   LPARAM param, bool modal) {
  bool child = (tmpl.style & WS_CHILD) != 0;
  // Without a template font, base units and the font both fall back to 8 points.
  SIZE units = base_units_for_font(tmpl.font ? tmpl.font_size : 8);
  auto px = [&](int x) { return scale(x, units.cx, 4); };
  auto py = [&](int y) { return scale(y, units.cy, 8); };
  // WS_VISIBLE is stripped so the dialog stays hidden through control creation and WM_INITDIALOG.
  // It is shown at the end only if the template asked for it.
  DWORD style = tmpl.style & ~WS_VISIBLE;
  DWORD ex_style = tmpl.ex_style;
  if (style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTROL) ex_style |= WS_EX_CONTROLPARENT;
  // The frame insets are added because the template's cx and cy give the client area. For example,
  // cx = 200 with a base width of 6 gives 300 pixels plus the left and right insets.
  RECT in = frame_insets(style, ex_style, !child);
  LONG width = px(tmpl.cx) + in.left + in.right, height = py(tmpl.cy) + in.top + in.bottom;
  LONG x = px(tmpl.x), y = py(tmpl.y);
  if (!child) {
    RECT area{0, 0, 1280, 1024};  // the screen of the model
    if (owner && find(owner)) GetWindowRect(top_level_of(owner), &area);
    // DS_CENTER centres the dialog over the owner's top-level window, or over the model screen. A
    // 300-pixel-wide dialog on the 1280-wide screen gets x = (1280 - 300) / 2 = 490.
    if (tmpl.style & DS_CENTER) {
      x = area.left + (area.right - area.left - width) / 2;
      y = area.top + (area.bottom - area.top - height) / 2;
    } else {
      // Without DS_CENTER, the template position is taken relative to the owner's client origin.
      // Child dialogs keep their template position relative to their parent.
      POINT origin = owner && find(owner) ? client_origin_on_screen(top_level_of(owner)) : POINT{0, 0};
      x += origin.x;
      y += origin.y;
    }
  }
  std::wstring caption = tmpl.caption ? tmpl.caption : L"";
  HWND dialog = create_window(ex_style, WC_DIALOG, caption, style, RECT{x, y, x + width, y + height}, owner, 0,
                              instance, reinterpret_cast<LPVOID>(param));
  Window* w = find(dialog);
  // A null result means create_window failed, or the dialog was gone by the time it returned.
  if (!w) return nullptr;
  w->dialog.base_units = units;
  w->dialog.template_id = template_id;
  w->dialog.modal = modal;
  w->dialog.font = create_font(tmpl.font ? tmpl.font : L"MS Sans Serif", tmpl.font ? tmpl.font_size : 8);
  w->dialog.proc = proc;  // set after WM_CREATE, as Windows does
  HFONT font = w->dialog.font;
  SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Every item is forced to WS_CHILD, and its rectangle is scaled with the same base units as the
  // dialog.
  for (int i = 0; i < tmpl.item_count && tmpl.items; ++i) {
    const winres::DialogItem& item = tmpl.items[i];
    RECT r{px(item.x), py(item.y), 0, 0};
    r.right = r.left + px(item.cx);
    r.bottom = r.top + py(item.cy);
    HWND control =
        create_window(item.ex_style, item.window_class ? item.window_class : L"", item.text ? item.text : L"",
                      item.style | WS_CHILD, r, dialog, item.id, instance, nullptr);
    // Creating a control can run code that destroys the dialog. In that case creation stops, and w
    // must not be used again.
    if (!find(dialog)) return nullptr;
    if (!control) {
      // With DS_NOFAILCREATE, a control that fails to create is skipped. Otherwise the whole
      // dialog is destroyed and null is returned.
      if (tmpl.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dialog);
      return nullptr;
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // The first tab stop, which may be null, goes in wParam. A nonzero reply asks for it to get the
  // focus.
  LRESULT focus_default = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // WM_INITDIALOG may destroy the dialog, so it is looked up again instead of trusting the earlier
  // pointer.
  if (!(w = find(dialog))) return nullptr;
  // EndDialog called during WM_INITDIALOG suppresses both the default focus and the showing of the
  // dialog.
  if (focus_default && first && find(first) && !w->dialog.ended) SetFocus(first);
  if ((tmpl.style & WS_VISIBLE) && !w->dialog.ended) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

}  // namespace winmodel

using namespace winmodel;

// Creates a modeless dialog and records the template's resource id on it.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR template_name, HWND owner, DLGPROC proc, LPARAM param) {
  int id = 0;
  const winres::DialogTemplate* tmpl = find_template(instance, template_name, id);
  return tmpl ? create_dialog(instance, *tmpl, id, owner, proc, param, false) : nullptr;
}

// Indirect templates have no resource id, so 0 is recorded.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  return tmpl ? create_dialog(instance, *tmpl, 0, owner, proc, param, false) : nullptr;
}

// Returns -1 when the template is missing or creation fails. The focus held before the dialog is
// restored afterwards, but only if that window still exists.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR template_name, HWND owner, DLGPROC proc, LPARAM param) {
  int id = 0;
  const winres::DialogTemplate* tmpl = find_template(instance, template_name, id);
  if (!tmpl) return -1;
  HWND focus = GetFocus();
  HWND dialog = create_dialog(instance, *tmpl, id, owner, proc, param, true);
  if (!dialog) return -1;
  INT_PTR result = run_modal(dialog);
  if (focus && IsWindow(focus)) SetFocus(focus);
  return result;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  if (!tmpl) return -1;
  HWND focus = GetFocus();
  HWND dialog = create_dialog(instance, *tmpl, 0, owner, proc, param, true);
  if (!dialog) return -1;
  INT_PTR result = run_modal(dialog);
  if (focus && IsWindow(focus)) SetFocus(focus);
  return result;
}

// Only marks the dialog as ended and stores the result. create_dialog checks this flag after
// WM_INITDIALOG.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  Window* w = find(dialog);
  if (!w || w->kind != Kind::Dialog) return FALSE;
  w->dialog.ended = true;
  w->dialog.result = result;
  record(Event{Op::EndDialog, dialog, w->class_name, w->id, w->text, long(result)});
  return TRUE;
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(dialog);
  if (!w) return 0;
  // The dialog procedure sees each message first. A nonzero reply means handled, and the stored
  // msg_result is returned instead of the procedure's value.
  if (DLGPROC proc = w->dialog.proc) {
    INT_PTR handled = proc(dialog, message, wparam, lparam);
    // If the procedure destroyed the dialog, its own return value is passed back.
    if (!(w = find(dialog))) return handled;
    // For WM_INITDIALOG, the procedure's own value is returned, because create_dialog reads it to
    // decide on the focus.
    if (handled) return message == WM_INITDIALOG ? handled : w->dialog.msg_result;
    // A zero reply to WM_INITDIALOG yields 0, so the default TRUE below does not apply.
    if (message == WM_INITDIALOG) return 0;
  }
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case DM_GETDEFID: {
      // An id set through DM_SETDEFID wins. Otherwise the first direct child styled
      // BS_DEFPUSHBUTTON is used, with DC_HASDEFID in the high word. 0 means there is no default.
      if (w->dialog.def_id) return MAKELONG(w->dialog.def_id, DC_HASDEFID);
      for (HWND h : w->children)
        if (Window* c = find(h); c && is_button_type(c, BS_DEFPUSHBUTTON)) return MAKELONG(c->id, DC_HASDEFID);
      return 0;
    }
    case DM_SETDEFID: {
      int id = int(wparam);
      for (HWND h : w->children) {
        Window* c = find(h);
        // Each direct push button is restyled so that only the one with the matching id is the
        // default. TRUE is returned even when no child has that id.
        if (!c || !(is_button_type(c, BS_PUSHBUTTON) || is_button_type(c, BS_DEFPUSHBUTTON))) continue;
        c->style = (c->style & ~BS_TYPEMASK) | (c->id == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      }
      w->dialog.def_id = id;
      return TRUE;
    }
    case WM_CLOSE: {
      // The IDCANCEL click is posted rather than sent, and it is skipped only when the cancel
      // button exists and is disabled.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    default: return DefWindowProcW(dialog, message, wparam, lparam);
  }
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!msg || !find(dialog)) return FALSE;
  // Messages for windows outside the dialog are left to the caller.
  if (msg->hwnd != dialog && !is_descendant(dialog, msg->hwnd)) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
      switch (msg->wParam) {
        case VK_TAB: {
          // Bit 0x80 of the shift key's state means it is held down, which reverses the tab
          // direction.
          bool back = (keyboard_state()[VK_SHIFT] & 0x80) != 0;
          if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), back ? TRUE : FALSE)) SetFocus(next);
          return TRUE;
        }
        case VK_RETURN: enter_pressed(dialog); return TRUE;
        case VK_ESCAPE:
          // Escape sends the IDCANCEL click whether or not a cancel button exists or is enabled.
          SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
          return TRUE;
        case VK_F1: help_pressed(dialog); return TRUE;
        default: break;
      }
      break;
    case WM_SYSKEYDOWN:
      // Alt with a digit or letter: these virtual-key codes equal the characters '0' to '9' and
      // 'A' to 'Z'. The key is reported as handled even when no control matches.
      if ((msg->wParam >= '0' && msg->wParam <= '9') || (msg->wParam >= 'A' && msg->wParam <= 'Z')) {
        handle_mnemonic(dialog, wchar_t(msg->wParam));
        return TRUE;
      }
      break;
    default: break;
  }
  // Every other message is delivered here, synchronously, and reported as handled, so the caller
  // must not dispatch it again.
  SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  return TRUE;
}

// Uses the same scaling as templates. A left of 10 with a base width of 8 becomes 20.
BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  Window* w = find(dialog);
  if (!w || w->kind != Kind::Dialog || !rect) return FALSE;
  SIZE u = w->dialog.base_units;
  rect->left = scale(rect->left, u.cx, 4);
  rect->right = scale(rect->right, u.cx, 4);
  rect->top = scale(rect->top, u.cy, 8);
  rect->bottom = scale(rect->bottom, u.cy, 8);
  return TRUE;
}

// Gives the base units of the 8-point font, with width in the low word and height in the high
// word.
LONG GetDialogBaseUnits() {
  SIZE u = base_units_for_font(8);
  return MAKELONG(u.cx, u.cy);
}

// Only direct children are searched, and the first match wins. Controls on nested child dialogs
// are not found through the outer dialog.
HWND GetDlgItem(HWND dialog, int id) {
  Window* w = find(dialog);
  if (!w) return nullptr;
  for (HWND h : w->children)
    if (Window* c = find(h); c && c->id == id) return h;
  return nullptr;
}

int GetDlgCtrlID(HWND window) {
  Window* w = find(window);
  // Top-level windows report 0.
  return w && (w->style & WS_CHILD) ? w->id : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
  // The buffer is cleared first, so a missing item leaves an empty string.
  if (buffer && size > 0) buffer[0] = L'\0';
  HWND item = GetDlgItem(dialog, id);
  return item ? UINT(GetWindowTextW(item, buffer, size)) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageW(item, message, wparam, lparam) : 0;
}

// Returns TRUE whenever the item exists, whatever BM_SETCHECK replies.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? UINT(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

// A tab stop is a control with WS_TABSTOP that can take the focus. The search wraps, and a control
// that is not a stop, or null, yields the first stop, or the last one when moving back. With stops
// [A, B, C], going back from A gives (0 + 3 - 1) % 3 = 2, which is C.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> stops;
  for (HWND h : dialog_controls(dialog)) {
    Window* w = find(h);
    if (w && (w->style & WS_TABSTOP) && can_take_focus(h)) stops.push_back(h);
  }
  if (stops.empty()) return nullptr;
  auto at = std::find(stops.begin(), stops.end(), control);
  if (at == stops.end()) return previous ? stops.back() : stops.front();
  size_t i = size_t(at - stops.begin());
  return previous ? stops[(i + stops.size() - 1) % stops.size()] : stops[(i + 1) % stops.size()];
}
