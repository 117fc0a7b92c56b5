// The scripted user's actions on the window model. Only a control that a person could reach
// takes input; what a person's action notifies is sent, then the queued messages are delivered.
#include "win32/window_model.h"

namespace winmodel {
namespace {

// The hook sits in a function-local static, so it is null until set_pretranslate_hook stores one.
PreTranslateHook& pretranslate() {
  static PreTranslateHook hook = nullptr;
  return hook;
}

bool is(HWND window, Kind kind) {
  Window* w = find(window);
  return w && w->kind == kind;
}

}  // namespace

void set_pretranslate_hook(PreTranslateHook hook) { pretranslate() = hook; }

namespace user {

bool click(HWND button) {
  if (!is(button, Kind::Button) || !accepts_input(button)) return false;
  // A group box is a button by kind, yet no person can press it.
  if ((find(button)->style & BS_TYPEMASK) == BS_GROUPBOX) return false;
  // Focus moves first, as a mouse press would; handlers run by SetFocus may disable or hide the
  // button, so it is checked again.
  SetFocus(button);
  if (!accepts_input(button)) return false;
  button_click(button);
  // Messages posted by the handlers are delivered before the call returns.
  PumpMessages();
  return true;
}

bool choose(HWND list, int index) {
  Window* w = find(list);
  if (!w || (w->kind != Kind::ComboBox && w->kind != Kind::ListBox) || !accepts_input(list)) return false;
  if (index < 0 || size_t(index) >= w->list.items.size()) return false;
  SetFocus(list);
  if (!(w = find(list)) || !accepts_input(list)) return false;
  if (w->kind == Kind::ComboBox) {
    // The list drops down, the person clicks an entry, the list closes.
    command_parent(list, CBN_DROPDOWN);
    // A handler of CBN_DROPDOWN may destroy the combo box, and the choice then counts as made; one
    // that shrinks the list leaves no selection (-1), yet the remaining notifications are still
    // sent.
    if (!(w = find(list))) return true;
    w->list.cursel = index < int(w->list.items.size()) ? index : -1;
    command_parent(list, CBN_SELCHANGE);
    command_parent(list, CBN_SELENDOK);
    command_parent(list, CBN_CLOSEUP);
  } else {
    w->list.cursel = index;
    // A list box without LBS_NOTIFY tells its parent nothing.
    if (w->style & LBS_NOTIFY) command_parent(list, LBN_SELCHANGE);
  }
  PumpMessages();
  return true;
}

bool slide(HWND trackbar, int position) {
  Window* w = find(trackbar);
  if (!w || w->kind != Kind::Trackbar || !accepts_input(trackbar)) return false;
  SetFocus(trackbar);
  if (!(w = find(trackbar))) return false;
  TrackbarState& t = w->trackbar;
  // Clamped into range: with min 0 and max 10, 15 gives 10.
  t.pos = position < t.min ? t.min : position > t.max ? t.max : position;
  // The position and parent are read before sending, because the parent's handling may destroy the
  // trackbar along with w.
  int pos = t.pos;
  UINT message = (w->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  HWND parent = w->parent;
  SendMessageW(parent, message, MAKEWPARAM(TB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(trackbar));
  SendMessageW(parent, message, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(trackbar));
  PumpMessages();
  return true;
}

bool pick(HWND tree, HTREEITEM item) {
  Window* w = find(tree);
  if (!w || w->kind != Kind::TreeView || !accepts_input(tree)) return false;
  if (!w->tree.nodes.count(tree_serial(item))) return false;
  SetFocus(tree);
  if (!accepts_input(tree)) return false;
  tree_select_caret(tree, tree_serial(item), TVC_BYMOUSE);
  PumpMessages();
  w = find(tree);
  // Success means the caret is on the item once queued messages have run, so a selection that
  // handlers undo counts as failure.
  return w && w->tree.caret == tree_serial(item);
}

bool choose_tab(HWND tab, int index) {
  Window* w = find(tab);
  if (!w || w->kind != Kind::Tab || !accepts_input(tab)) return false;
  if (index < 0 || size_t(index) >= w->tab.labels.size()) return false;
  SetFocus(tab);
  if (!(w = find(tab)) || !accepts_input(tab)) return false;
  // Choosing the current tab sends nothing.
  if (index == w->tab.cursel) return true;
  NMHDR header{};
  header.code = TCN_SELCHANGING;
  if (notify_parent(tab, header)) return false;  // the current page keeps the focus
  if (!(w = find(tab))) return false;
  w->tab.cursel = index;
  header.code = TCN_SELCHANGE;
  notify_parent(tab, header);
  PumpMessages();
  return true;
}

bool key(UINT virtual_key, bool alt, bool shift, bool ctrl) {
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  HWND top = top_level_of(target);
  if (!top || !accepts_input(top)) return false;
  BYTE* keys = keyboard_state();
  // Keys are marked down (high bit) only while the message is handled, so handlers reading the key
  // state see them.
  keys[virtual_key & 0xFF] = 0x80;
  if (alt) keys[VK_MENU] = 0x80;
  if (shift) keys[VK_SHIFT] = 0x80;
  if (ctrl) keys[VK_CONTROL] = 0x80;
  // With Alt, bit 29 of lParam, the context code, is set.
  MSG m{target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtual_key, alt ? LPARAM(1) << 29 : 0, 0, POINT{0, 0}};
  bool handled = pretranslate() && pretranslate()(m);
  // The hook may have destroyed the target. A dialog's keys go through IsDialogMessageW for its
  // keyboard navigation.
  if (!handled && find(target)) {
    Window* t = find(top);
    if (t && t->kind == Kind::Dialog) IsDialogMessageW(top, &m);
    else SendMessageW(target, m.message, m.wParam, m.lParam);
  }
  keys[virtual_key & 0xFF] = 0;
  keys[VK_MENU] = keys[VK_SHIFT] = keys[VK_CONTROL] = 0;
  PumpMessages();
  return true;
}

bool close(HWND window) {
  Window* w = find(window);
  if (!w || (w->style & WS_CHILD) || !accepts_input(window)) return false;
  // The window's own handling decides whether it closes.
  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  PumpMessages();
  return true;
}

}  // namespace user
}  // namespace winmodel
