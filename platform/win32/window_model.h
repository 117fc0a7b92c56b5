// The headless window model behind win32/winuser.h: the record of every window, the control
// state the built-in classes keep, the geometry rules and the hooks through which the dialog
// library and the test driver take part. Platform-internal: driver code uses the Windows
// operations, tests use testing/afx_stub.h.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win32/commctrl.h"
#include "win32/resources.h"
#include "win32/wingdi.h"

namespace winmodel {

enum class Kind { Generic, Dialog, Button, Static, ComboBox, ListBox, Progress, Trackbar, TreeView, Tab };

struct ListItem {
  std::wstring text;
  LPARAM data = 0;
};

// Combo boxes and list boxes: items in list order, one selection (-1: none).
struct ListState {
  std::vector<ListItem> items;
  int cursel = -1;
  int drop_height = 0;  // a drop-down combo's list height from its template, in pixels
};

struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  HGDIOBJ image = nullptr;  // BM_SETIMAGE (not owned)
  UINT image_type = IMAGE_BITMAP;
};

struct StaticState {
  HGDIOBJ image = nullptr;  // STM_SETIMAGE / SS_ICON / SS_BITMAP
  UINT image_type = IMAGE_ICON;
  bool owns_image = false;  // loaded from the template's resource id
};

struct TrackbarState {
  int min = 0, max = 100, pos = 0;
  int tic_freq = 1, page = 20, line = 1;
};

struct ProgressState {
  int min = 0, max = 100, pos = 0, step = 10;
};

struct TreeNode {
  uintptr_t parent = 0;  // 0: a top-level item
  std::wstring text;
  LPARAM data = 0;
  UINT state = 0;
  std::vector<uintptr_t> children;
};

struct TreeState {
  std::map<uintptr_t, TreeNode> nodes;
  std::vector<uintptr_t> roots;
  uintptr_t caret = 0, first_visible = 0, drop_hilite = 0;
};

struct TabState {
  std::vector<std::wstring> labels;
  std::vector<LPARAM> data;
  int cursel = -1;
};

struct DialogState {
  DLGPROC proc = nullptr;
  LONG_PTR msg_result = 0;
  LONG_PTR user = 0;
  int def_id = 0;  // DM_SETDEFID; 0: the BS_DEFPUSHBUTTON child is the default
  bool modal = false;
  bool ended = false;  // EndDialog ran: the dialog takes no more input
  INT_PTR result = 0;
  int template_id = 0;     // 0 for templates given in memory
  SIZE base_units{6, 13};  // pixels per 4 horizontal / 8 vertical dialog units
  HFONT font = nullptr;    // created from the template, deleted with the dialog
};

struct Window {
  HWND handle = nullptr;
  Kind kind = Kind::Generic;
  std::wstring class_name;
  std::wstring text;
  DWORD style = 0;
  DWORD ex_style = 0;
  int id = 0;
  HWND parent = nullptr;       // child windows
  HWND owner = nullptr;        // top-level windows
  std::vector<HWND> children;  // creation order, which is also the tab order
  RECT rect{};                 // in the parent's client area (children) or on the screen
  HINSTANCE instance = nullptr;
  WNDPROC proc = nullptr;
  LONG_PTR user_data = 0;
  HFONT font = nullptr;
  bool destroyed = false;
  bool dying = false;  // DestroyWindow is under way

  ListState list;
  ButtonState button;
  StaticState image;
  TrackbarState trackbar;
  ProgressState progress;
  TreeState tree;
  TabState tab;
  DialogState dialog;

  // What the window's device contexts drew (client area, COLORREF pixels); empty until used.
  std::vector<COLORREF> surface;
  int surface_width = 0, surface_height = 0;
};

// The live window of a handle, or null (destroyed or never made).
Window* find(HWND window);
// Top-level windows, oldest first.
std::vector<HWND> top_level_windows();
// The window and everything below it, depth first in child order.
std::vector<HWND> descendants(HWND window);
// The top-level window a window belongs to.
HWND top_level_of(HWND window);
bool is_descendant(HWND ancestor, HWND window);

// Frame widths a window's style gives it (left, top = caption + frame, right, bottom).
RECT frame_insets(DWORD style, DWORD ex_style, bool top_level);
POINT client_origin_on_screen(HWND window);
Kind kind_of_class(const std::wstring& class_name, bool& known);
const wchar_t* canonical_class_name(Kind kind);

// Pixels per 4 x 8 dialog units of a template font of this point size.
SIZE base_units_for_font(int point_size);
// The height in pixels of the text a window draws in its font (8 points when it has none).
double font_pixels(const Window& window);
// A tree view's rows: each is the font's height and 5 pixels; the view shows the whole rows
// that fit its height less its 2-pixel top edge.
double tree_row_height(const Window& tree);
int tree_rows_shown(const Window& tree);
// Texts compared as the lists and the tree sort and search them: case folded; -1, 0 or 1.
int compare_nocase(const std::wstring& a, const std::wstring& b);

// A window can take the scripted user's input: it and its parents exist, are visible and
// enabled, and its dialog has not ended.
bool accepts_input(HWND window);

// Asks an owner-drawn control to draw itself into its surface (WM_DRAWITEM to its parent).
void paint(HWND window, UINT extra_state = 0);
// The window's surface, made (filled with the button face colour) when missing.
std::vector<COLORREF>& surface(Window* window);

// Sends a WM_NOTIFY from a control to its parent.
LRESULT notify_parent(HWND control, NMHDR& header);
// Sends a WM_COMMAND notification from a control to its parent.
void command_parent(HWND control, UINT code);

// The dialog library attaches its objects to windows as they are made and forgets them as
// windows (or device contexts) go.
using CreateHook = void (*)(HWND);
using ReleaseHook = void (*)(void* handle);
void set_create_hook(CreateHook hook);
void set_release_hook(ReleaseHook hook);
void run_release_hook(void* handle);

// The modal loop: runs the scripted user on a modal dialog that has been created and
// initialised. Installed by the test driver (testing/afx_stub.cpp).
using ModalRunner = std::function<void(HWND dialog)>;
void set_modal_runner(ModalRunner runner);
// Runs the modal loop on a created dialog, ends it with IDCANCEL when the runner left it open,
// destroys it and answers its result.
INT_PTR run_modal(HWND dialog);

// The dialog library's walk of PreTranslateMessage over a keyboard message; true: handled.
using PreTranslateHook = bool (*)(MSG& message);
void set_pretranslate_hook(PreTranslateHook hook);

// The scripted user. Each action is refused (false) when its control cannot take input
// (missing, hidden, disabled, in an ended dialog or behind a modal one) and delivers the
// notifications a person's action would, then the queued messages.
namespace user {
bool click(HWND button);
bool choose(HWND combo_or_list, int index);
bool slide(HWND trackbar, int position);
bool pick(HWND tree, HTREEITEM item);
bool choose_tab(HWND tab, int index);
// A key pressed and released on the focused window (or the active one), with Alt, Shift or
// Ctrl held: the dialog library's PreTranslateMessage first, then the dialog's keyboard.
bool key(UINT virtual_key, bool alt = false, bool shift = false, bool ctrl = false);
// The close box of a top-level window.
bool close(HWND window);
}  // namespace user

// What happened to windows, for tests and the host. Progress events go to the sink only.
enum class Op { Create, Destroy, Show, Hide, Enable, Disable, Move, Text, EndDialog, Focus, Progress };
struct Event {
  Op op = Op::Create;
  HWND window = nullptr;
  std::wstring class_name = {};
  int id = 0;
  std::wstring text = {};           // Create, Text, Destroy, EndDialog: the window's text
  long a = 0, b = 0, c = 0, d = 0;  // Move: x, y, cx, cy; Progress: pos, min, max; EndDialog: result
  UINT flags = 0;                   // Move: the SWP_ flags; Create: the style
  HWND insert_after = nullptr;      // Move
};
void record(const Event& event);
const std::vector<Event>& events();
void clear_events();
void set_event_sink(std::function<void(const Event&)> sink);

// Misuses of the platform that tests should see (an unscripted modal dialog, a missing
// template or control, ...), in order.
void problem(const std::wstring& text);
const std::vector<std::wstring>& problems();

// The keys the scripted user holds down.
BYTE* keyboard_state();
// The focus and the active window as the model keeps them.
HWND& focus_window();
HWND& active_window();

// Creation of this class fails from now on (case-insensitive; "#32770" for dialogs), as
// when the system is out of resources. Cleared by reset().
void fail_creation(const std::wstring& class_name);

// Back to the start state: logs, queue, keys, injected failures (windows and the sink stay).
void reset();

// Creates a window of a built-in class; the shared path of CreateWindowExW and dialog items.
HWND create_window(DWORD ex_style, const std::wstring& class_name, const std::wstring& text, DWORD style, RECT rect,
                   HWND parent_or_owner, int id, HINSTANCE instance, LPVOID param);

// Control procedures of the built-in classes.
LRESULT button_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT static_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT combo_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT listbox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT progress_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT trackbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT tree_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT tab_proc(HWND, UINT, WPARAM, LPARAM);

// A button clicked by the user (or BM_CLICK): pressed and released as owner-drawn buttons
// see it, auto check boxes and radio buttons change their check, then BN_CLICKED.
void button_click(HWND button);
// A font object of the GDI (dialog fonts are made from their templates).
HFONT create_font(const std::wstring& face, int point_size);
bool font_info(HGDIOBJ font, std::wstring& face, int& point_size);
// The pixels of a bitmap or icon object (COLORREF, top row first; icons carry alpha in the
// top byte, 0xFF = opaque), or null when the handle is none of them.
const std::vector<COLORREF>* bitmap_pixels(HGDIOBJ object, int& width, int& height, bool& has_alpha);

// Tree items: the handle form and back.
inline HTREEITEM tree_handle(uintptr_t serial) { return reinterpret_cast<HTREEITEM>(serial); }
inline uintptr_t tree_serial(HTREEITEM item) { return reinterpret_cast<uintptr_t>(item); }
// Moves a tree's caret as the user or TVM_SELECTITEM does; notifies only when it changes.
bool tree_select_caret(HWND tree, uintptr_t item, UINT action);

// Dialog creation from a template (resource or in memory).
HWND create_dialog(HINSTANCE instance, const winres::DialogTemplate& tmpl, int template_id, HWND owner, DLGPROC proc,
                   LPARAM param, bool modal);

}  // namespace winmodel
