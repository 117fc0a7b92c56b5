// The window registry and what every window goes through: creation and destruction, message
// delivery, the posted queue, geometry rules, the modal run and the event log.
#include "win32/window_model.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <memory>
#include <set>

namespace winmodel {
namespace {

// Handles are serial numbers spread out so they never meet the special HWND values; a
// handle is never used twice in a process, so a stale handle finds nothing.
constexpr uintptr_t kHandleBase = 0x10000;
constexpr uintptr_t kHandleStride = 16;

// The one shared state behind every window: records by serial, top-level order, focus, key state,
// the posted queue, the event log and the hooks.
struct Desktop {
  std::map<uintptr_t, std::unique_ptr<Window>> windows;
  std::vector<HWND> top_levels;
  // Windows destroyed while a message was being delivered stay allocated until the
  // outermost delivery returns, so no procedure up the stack is left with a dangling record.
  std::vector<std::unique_ptr<Window>> graveyard;
  // The number of deliveries under way. DestroyWindow reads it to decide whether a record is freed
  // at once or kept in the graveyard.
  int depth = 0;
  uintptr_t next_serial = 1;
  HWND focus = nullptr;
  HWND active = nullptr;
  BYTE keys[256] = {};
  std::vector<MSG> posted;
  std::vector<Event> events;
  std::function<void(const Event&)> sink;
  // Class names are stored in lower case, as fail_creation and create_window both compare them.
  std::set<std::wstring> failing_classes;
  std::vector<std::wstring> problems;
  CreateHook create_hook = nullptr;
  ReleaseHook release_hook = nullptr;
  ModalRunner modal_runner;
};

Desktop& desk() {
  static Desktop d;
  return d;
}

// The inverse of the handle formula. 0x10020 gives serial 2; 0x10028 is off-stride and gives 0, as
// does 0x10000 itself, so find treats all of these as no window.
uintptr_t serial_of(HWND window) {
  uintptr_t v = reinterpret_cast<uintptr_t>(window);
  if (v < kHandleBase || (v - kHandleBase) % kHandleStride != 0) return 0;
  return (v - kHandleBase) / kHandleStride;
}

std::wstring lower(const std::wstring& s) {
  std::wstring out = s;
  for (wchar_t& c : out) c = wchar_t(std::towlower(wint_t(c)));
  return out;
}

// Counts deliveries under way, also when a procedure throws (host exceptions pass through).
struct Delivery {
  // The destructor also runs during stack unwinding, so the count comes back down when a procedure
  // throws.
  Delivery() { ++desk().depth; }
  ~Delivery() {
    // The graveyard is emptied only when the outermost delivery finishes; records destroyed inside
    // nested calls survive until then.
    if (--desk().depth == 0) desk().graveyard.clear();
  }
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;
};

LRESULT deliver(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(window);
  if (!w || !w->proc) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The procedure is copied before the call, and the Delivery guard keeps a record destroyed
  // during the call out of the freed memory until the stack unwinds.
  WNDPROC proc = w->proc;
  Delivery delivery;
  return proc(window, message, wparam, lparam);
}

// Generic windows get DefWindowProcW.
WNDPROC proc_of_kind(Kind kind) {
  switch (kind) {
    case Kind::Dialog: return DefDlgProcW;
    case Kind::Button: return button_proc;
    case Kind::Static: return static_proc;
    case Kind::ComboBox: return combo_proc;
    case Kind::ListBox: return listbox_proc;
    case Kind::Progress: return progress_proc;
    case Kind::Trackbar: return trackbar_proc;
    case Kind::TreeView: return tree_proc;
    case Kind::Tab: return tab_proc;
    case Kind::Generic: break;
  }
  return DefWindowProcW;
}

// The handle is removed from both the parent's child list and the top-level list, whichever of the
// two holds it.
void unlink(Window* w) {
  Desktop& d = desk();
  if (Window* parent = find(w->parent)) {
    auto& c = parent->children;
    c.erase(std::remove(c.begin(), c.end(), w->handle), c.end());
  }
  auto& t = d.top_levels;
  t.erase(std::remove(t.begin(), t.end(), w->handle), t.end());
}

}  // namespace

Window* find(HWND window) {
  uintptr_t serial = serial_of(window);
  if (!serial) return nullptr;
  auto& windows = desk().windows;
  auto it = windows.find(serial);
  // Unknown serials and records already marked destroyed both answer null, so every caller can
  // treat null as "no such window".
  if (it == windows.end() || it->second->destroyed) return nullptr;
  return it->second.get();
}

std::vector<HWND> top_level_windows() {
  std::vector<HWND> out;
  for (HWND h : desk().top_levels)
    if (find(h)) out.push_back(h);
  return out;
}

// Depth-first, parent before its subtree. Children whose records are gone are skipped along with
// their subtrees.
std::vector<HWND> descendants(HWND window) {
  std::vector<HWND> out;
  Window* w = find(window);
  if (!w) return out;
  for (HWND child : w->children) {
    if (!find(child)) continue;
    out.push_back(child);
    std::vector<HWND> below = descendants(child);
    out.insert(out.end(), below.begin(), below.end());
  }
  return out;
}

HWND top_level_of(HWND window) {
  Window* w = find(window);
  while (w && (w->style & WS_CHILD) && find(w->parent)) w = find(w->parent);
  return w ? w->handle : nullptr;
}

// Follows parent links only through child windows, so owners do not count and a window is not its
// own descendant. A null window answers false.
bool is_descendant(HWND ancestor, HWND window) {
  Window* w = find(window);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == ancestor) return true;
    w = find(w->parent);
  }
  return false;
}

// WS_THICKFRAME takes precedence over a dialog frame, which takes precedence over a plain border.
// A captioned top-level dialog frame gives insets {3, 22, 3, 3}; adding WS_EX_CLIENTEDGE makes
// them {5, 24, 5, 5}.
RECT frame_insets(DWORD style, DWORD ex_style, bool top_level) {
  int frame = 0;
  if (style & WS_THICKFRAME) frame = 4;
  else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME)) frame = 3;
  else if (style & WS_BORDER) frame = 1;
  if (ex_style & WS_EX_CLIENTEDGE) frame += 2;
  if (ex_style & WS_EX_STATICEDGE) frame += 1;
  RECT r{frame, frame, frame, frame};
  // The caption only counts on top-level windows; a child with WS_CAPTION gets the frame insets
  // alone.
  if (top_level && (style & WS_CAPTION) == WS_CAPTION) r.top += 19;
  return r;
}

// A child's rectangle is relative to its parent's client area, so the parent origins are added up
// recursively. Example: a captioned dialog at (100, 50) has its client at (103, 72), and a
// bordered child at (10, 10) inside it has its client at (114, 83).
POINT client_origin_on_screen(HWND window) {
  Window* w = find(window);
  if (!w) return POINT{0, 0};
  bool child = (w->style & WS_CHILD) != 0;
  RECT in = frame_insets(w->style, w->ex_style, !child);
  POINT p{w->rect.left + in.left, w->rect.top + in.top};
  if (child) {
    POINT parent = client_origin_on_screen(w->parent);
    p.x += parent.x;
    p.y += parent.y;
  }
  return p;
}

Kind kind_of_class(const std::wstring& class_name, bool& known) {
  static const std::map<std::wstring, Kind> kinds = {
      {L"#32770", Kind::Dialog},
      {L"button", Kind::Button},
      {L"static", Kind::Static},
      {L"combobox", Kind::ComboBox},
      {L"listbox", Kind::ListBox},
      {L"msctls_progress32", Kind::Progress},
      {L"msctls_trackbar32", Kind::Trackbar},
      {L"systreeview32", Kind::TreeView},
      {L"systabcontrol32", Kind::Tab},
  };
  // The lookup ignores case, so "BUTTON" and "Button" find the same kind.
  auto it = kinds.find(lower(class_name));
  known = it != kinds.end();
  return known ? it->second : Kind::Generic;
}

// The name stored on the window is this canonical spelling, not the one the caller passed.
const wchar_t* canonical_class_name(Kind kind) {
  switch (kind) {
    case Kind::Dialog: return WC_DIALOG;
    case Kind::Button: return L"Button";
    case Kind::Static: return L"Static";
    case Kind::ComboBox: return L"ComboBox";
    case Kind::ListBox: return L"ListBox";
    case Kind::Progress: return PROGRESS_CLASSW;
    case Kind::Trackbar: return TRACKBAR_CLASSW;
    case Kind::TreeView: return WC_TREEVIEWW;
    case Kind::Tab: return WC_TABCONTROLW;
    case Kind::Generic: break;
  }
  return L"";
}

// Characters are compared after towlower; when one string is a prefix of the other, the shorter
// sorts first. "ab" against "ABC" gives -1.
int compare_nocase(const std::wstring& a, const std::wstring& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    wint_t x = std::towlower(wint_t(a[i])), y = std::towlower(wint_t(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

SIZE base_units_for_font(int point_size) {
  // 8 points gives cy = lround(8 × 96 / 72 × 1.22) = lround(13.01) = 13 and cx = lround(13 × 0.46)
  // = 6.
  if (point_size <= 0) point_size = 8;
  // A sans serif face at 96 dpi: line height about 1.22 em, average width about 0.46 of it.
  long cy = std::lround(point_size * 96.0 / 72.0 * 1.22);
  long cx = std::lround(double(cy) * 0.46);
  return SIZE{LONG(cx), LONG(cy)};
}

double font_pixels(const Window& window) {
  std::wstring face;
  int points = 8;
  if (window.font) font_info(window.font, face, points);
  // Any size that works out below 8 pixels is raised to 8; 5 points would give about 6.97.
  return std::max(8.0, points * 96.0 / 72.0 + 0.3);
}

// Every window from this one up to its top level must be visible and enabled, and a top-level
// dialog that has ended refuses input. A child whose parent chain breaks refuses input.
bool accepts_input(HWND window) {
  Window* w = find(window);
  if (!w) return false;
  while (w) {
    if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) return false;
    if (!(w->style & WS_CHILD)) return !(w->kind == Kind::Dialog && w->dialog.ended);
    w = find(w->parent);
  }
  return false;
}

std::vector<COLORREF>& surface(Window* w) {
  RECT client;
  GetClientRect(w->handle, &client);
  int width = client.right, height = client.bottom;
  // The pixels are reallocated and painted in the button face colour whenever the client size
  // changes; otherwise the earlier contents are kept.
  if (w->surface_width != width || w->surface_height != height || w->surface.size() != size_t(width) * size_t(height)) {
    w->surface.assign(size_t(width) * size_t(height), kButtonFaceColour);
    w->surface_width = width;
    w->surface_height = height;
  }
  return w->surface;
}

void paint(HWND window, UINT extra_state) {
  Window* w = find(window);
  if (!w) return;
  bool owner_drawn = (w->kind == Kind::Button && (w->style & BS_TYPEMASK) == BS_OWNERDRAW) ||
                     (w->kind == Kind::Static && (w->style & SS_TYPEMASK) == SS_OWNERDRAW);
  // Only owner-drawn buttons and statics with a live parent are drawn, and they are drawn by the
  // parent's WM_DRAWITEM.
  if (!owner_drawn || !find(w->parent)) return;
  DRAWITEMSTRUCT item{};
  item.CtlType = w->kind == Kind::Button ? ODT_BUTTON : ODT_STATIC;
  item.CtlID = UINT(w->id);
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = extra_state;
  // The state combines the caller's extra bits with focus, disabled and pushed, so a pushed
  // focused button reports ODS_SELECTED | ODS_FOCUS.
  if (desk().focus == window) item.itemState |= ODS_FOCUS;
  if (w->style & WS_DISABLED) item.itemState |= ODS_DISABLED;
  if (w->button.pushed) item.itemState |= ODS_SELECTED;
  item.hwndItem = window;
  GetClientRect(window, &item.rcItem);
  item.hDC = GetDC(window);
  HWND parent = w->parent;
  // The device context is released after the parent has drawn, even if the parent has destroyed
  // the control meanwhile.
  SendMessageW(parent, WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&item));
  ReleaseDC(window, item.hDC);
}

LRESULT notify_parent(HWND control, NMHDR& header) {
  Window* w = find(control);
  if (!w) return 0;
  // hwndFrom and idFrom are filled here, so callers set only the code. A missing parent makes the
  // send answer 0.
  header.hwndFrom = control;
  header.idFrom = UINT_PTR(w->id);
  return SendMessageW(w->parent, WM_NOTIFY, WPARAM(w->id), reinterpret_cast<LPARAM>(&header));
}

void command_parent(HWND control, UINT code) {
  Window* w = find(control);
  if (!w) return;
  SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(control));
}

void set_create_hook(CreateHook hook) { desk().create_hook = hook; }
void set_release_hook(ReleaseHook hook) { desk().release_hook = hook; }
void run_release_hook(void* handle) {
  if (desk().release_hook) desk().release_hook(handle);
}

void set_modal_runner(ModalRunner runner) { desk().modal_runner = std::move(runner); }

INT_PTR run_modal(HWND dialog) {
  Window* w = find(dialog);
  if (!w) return -1;
  w->dialog.modal = true;
  HWND owner = w->owner;
  // The owner is disabled only if it was enabled, and only then re-enabled afterwards, so an owner
  // that was already disabled stays so.
  bool disabled_owner = owner && IsWindowEnabled(owner);
  if (disabled_owner) EnableWindow(owner, FALSE);
  // The runner sees every modal dialog, also one that ended while it was being made.
  try {
    // Messages posted while the dialog was being made are delivered before the runner sees it, and
    // again after it returns.
    PumpMessages();
    w = find(dialog);
    // A dialog made without WS_VISIBLE is shown, unless it already ended during creation.
    if (w && !w->dialog.ended && !(w->style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
    if (w && desk().modal_runner) desk().modal_runner(dialog);
    PumpMessages();
  } catch (...) {
    // An exception from a handler leaves the loop: the dialog goes, the owner comes back.
    DestroyWindow(dialog);
    if (disabled_owner && find(owner)) EnableWindow(owner, TRUE);
    throw;
  }
  INT_PTR result = -1;
  if ((w = find(dialog)) != nullptr) {
    // A dialog still open after the runner ends with IDCANCEL. The result is -1 when the dialog
    // vanished without going through this path.
    if (!w->dialog.ended) EndDialog(dialog, IDCANCEL);  // nothing may wait for a person
    result = w->dialog.result;
    DestroyWindow(dialog);
  }
  if (disabled_owner && find(owner)) EnableWindow(owner, TRUE);
  return result;
}

void record(const Event& event) {
  Desktop& d = desk();
  // Progress events reach the sink but are not kept in the log.
  if (event.op != Op::Progress) d.events.push_back(event);
  if (d.sink) d.sink(event);
}

const std::vector<Event>& events() { return desk().events; }
void clear_events() { desk().events.clear(); }
void set_event_sink(std::function<void(const Event&)> sink) { desk().sink = std::move(sink); }

BYTE* keyboard_state() { return desk().keys; }
HWND& focus_window() { return desk().focus; }
HWND& active_window() { return desk().active; }

void problem(const std::wstring& text) { desk().problems.push_back(text); }
const std::vector<std::wstring>& problems() { return desk().problems; }

void fail_creation(const std::wstring& class_name) { desk().failing_classes.insert(lower(class_name)); }

// Windows, focus, the active window, hooks, the sink and the modal runner are all kept; only the
// log, the queue, forced failures, problems and key states are cleared.
void reset() {
  Desktop& d = desk();
  d.events.clear();
  d.posted.clear();
  d.failing_classes.clear();
  d.problems.clear();
  std::fill(std::begin(d.keys), std::end(d.keys), BYTE(0));
}

HWND create_window(DWORD ex_style, const std::wstring& class_name, const std::wstring& text, DWORD style, RECT rect,
                   HWND parent_or_owner, int id, HINSTANCE instance, LPVOID param) {
  Desktop& d = desk();
  bool known = false;
  Kind kind = kind_of_class(class_name, known);
  // Classes named by fail_creation fail just like unknown ones, with ERROR_CANNOT_FIND_WND_CLASS.
  if (!known || d.failing_classes.count(lower(class_name))) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  bool child = (style & WS_CHILD) != 0;
  if (child && !find(parent_or_owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto record_ptr = std::make_unique<Window>();
  Window* w = record_ptr.get();
  // The serial is used up even if WM_NCCREATE or WM_CREATE later fails the creation.
  uintptr_t serial = d.next_serial++;
  w->handle = reinterpret_cast<HWND>(kHandleBase + serial * kHandleStride);
  w->kind = kind;
  w->class_name = canonical_class_name(kind);
  w->text = text;
  w->style = style;
  w->ex_style = ex_style;
  w->rect = rect;
  w->instance = instance;
  w->proc = proc_of_kind(kind);
  if (child) {
    w->parent = parent_or_owner;
    w->id = id;
  } else {
    // The owner is raised to the top level of whatever window was given, so a child passed as
    // owner makes its dialog the owner.
    w->owner = top_level_of(parent_or_owner);
  }
  HWND handle = w->handle;
  // The record is registered before the hook and the creation messages, so handlers can already
  // find the window, its parent and its place in the lists.
  d.windows.emplace(serial, std::move(record_ptr));
  if (child) find(w->parent)->children.push_back(handle);
  else d.top_levels.push_back(handle);

  if (d.create_hook) d.create_hook(handle);
  CREATESTRUCTW cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = child ? reinterpret_cast<HMENU>(intptr_t(id)) : nullptr;
  cs.hwndParent = parent_or_owner;
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.right - rect.left;
  cs.cy = rect.bottom - rect.top;
  cs.style = LONG(style);
  cs.lpszName = text.c_str();
  cs.lpszClass = class_name.c_str();
  cs.dwExStyle = ex_style;
  // The creation event reports the text that was passed, even if a WM_CREATE handler changes the
  // text afterwards.
  std::wstring created_text = text;
  if (!SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  // A handler may have destroyed the window during creation; then the call answers null without
  // recording an event.
  if (!(w = find(handle))) return nullptr;
  record(Event{Op::Create, handle, w->class_name, w->id, created_text, rect.left, rect.top, rect.right - rect.left,
               rect.bottom - rect.top, style, nullptr});
  // Only a visible, enabled top-level window becomes active.
  if (!child && (style & WS_VISIBLE) && !(style & WS_DISABLED)) d.active = handle;
  return handle;
}

}  // namespace winmodel

using namespace winmodel;

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu_or_id, HINSTANCE instance, LPVOID param) {
  if (!class_name) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // Negative sizes clamp to zero, so x = 10 with width -5 gives left = right = 10.
  RECT rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  // Top-level windows ignore the menu argument entirely; children take it as their id.
  int id = (style & WS_CHILD) ? int(reinterpret_cast<intptr_t>(menu_or_id)) : 0;
  return create_window(ex_style, class_name, title ? title : L"", style, rect, parent, id, instance, param);
}

BOOL DestroyWindow(HWND window) {
  Window* w = find(window);
  // The dying flag stops re-entrant calls from destroying the same window twice, for example from
  // WM_DESTROY or from an owned window's handler.
  if (!w || w->dying) return FALSE;
  w->dying = true;
  Desktop& d = desk();
  // Owned top-level windows go first. The list is a copy, because each destruction edits the
  // top-level list.
  for (HWND owned : top_level_windows()) {
    Window* o = find(owned);
    if (o && o->owner == window) DestroyWindow(owned);
  }
  if (!(w = find(window))) return TRUE;
  record(Event{Op::Destroy, window, w->class_name, w->id, w->text});
  // Focus is cleared before WM_DESTROY, so handlers no longer see this window or any of its
  // children holding focus.
  if (d.focus == window || is_descendant(window, d.focus)) d.focus = nullptr;
  SendMessageW(window, WM_DESTROY, 0, 0);
  if ((w = find(window)) != nullptr) {
    std::vector<HWND> children = w->children;
    // Children are destroyed after the parent's WM_DESTROY and before its WM_NCDESTROY, from a
    // copy, because each child unlinks itself.
    for (HWND child : children) DestroyWindow(child);
  }
  SendMessageW(window, WM_NCDESTROY, 0, 0);
  run_release_hook(window);
  if (!(w = find(window))) return TRUE;
  HWND owner = w->owner;
  // Fonts and images that the window owns are freed only after WM_NCDESTROY and the release hook.
  if (w->kind == Kind::Dialog && w->dialog.font) DeleteObject(w->dialog.font);
  if (w->kind == Kind::Static && w->image.owns_image && w->image.image) DeleteObject(w->image.image);
  unlink(w);
  w->destroyed = true;
  // Queued messages for this window are dropped, so PumpMessages does not deliver them.
  d.posted.erase(std::remove_if(d.posted.begin(), d.posted.end(), [&](const MSG& m) { return m.hwnd == window; }),
                 d.posted.end());
  // Activation passes to the owner if it still exists; otherwise no window is active.
  if (d.active == window) d.active = find(owner) ? owner : nullptr;
  auto it = d.windows.find(serial_of(window));
  // Inside a delivery the record is moved to the graveyard, so the erase below only removes the
  // empty slot. At depth 0 the erase frees the record at once.
  if (d.depth > 0) d.graveyard.push_back(std::move(it->second));
  d.windows.erase(it);
  return TRUE;
}

BOOL IsWindow(HWND window) { return find(window) ? TRUE : FALSE; }

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(window);
  if (!w) return 0;
  switch (message) {
    // Answering TRUE lets the creation go on, for generic windows and for any procedure that
    // forwards the message here.
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: {
      // A null lparam sets the text to empty, and the change is logged as a Text event.
      w->text = lparam ? reinterpret_cast<LPCWSTR>(lparam) : L"";
      record(Event{Op::Text, window, w->class_name, w->id, w->text});
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lparam);
      if (!buffer || wparam == 0) return 0;
      // The copy is cut to wparam - 1 characters plus a terminator, and the count excludes it:
      // "Cancel" into 4 characters gives "Can" and 3.
      size_t n = std::min(w->text.size(), size_t(wparam) - 1);
      std::wmemcpy(buffer, w->text.data(), n);
      buffer[n] = L'\0';
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_SETFONT: w->font = reinterpret_cast<HFONT>(wparam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command carry extra data and are masked off before comparing.
      if ((wparam & 0xFFF0) == SC_CLOSE) SendMessageW(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_HELP:
      // Help a child does not answer goes to its parent.
      if ((w->style & WS_CHILD) && find(w->parent)) return SendMessageW(w->parent, WM_HELP, wparam, lparam);
      return 0;
    default: return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!proc) return 0;
  // Counted as a delivery, so a window destroyed during a subclassed call stays allocated until it
  // returns.
  Delivery delivery;
  return proc(window, message, wparam, lparam);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Delivery is synchronous; the message does not pass through the posted queue.
  return deliver(window, message, wparam, lparam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!find(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Messages are appended and delivered first in, first out by PumpMessages.
  desk().posted.push_back(MSG{window, message, wparam, lparam, 0, POINT{0, 0}});
  return TRUE;
}

int PumpMessages() {
  Desktop& d = desk();
  int delivered = 0;
  // A bound, so handlers that post to themselves forever cannot hang the model.
  while (!d.posted.empty() && delivered < 100000) {
    MSG m = d.posted.front();
    // The message is taken off the queue before delivery, so a nested PumpMessages call inside the
    // handler cannot deliver it a second time.
    d.posted.erase(d.posted.begin());
    deliver(m.hwnd, m.message, m.wParam, m.lParam);
    ++delivered;
  }
  return delivered;
}
