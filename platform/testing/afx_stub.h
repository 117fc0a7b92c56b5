// Driving the platform's windows as a person would, for tests and the host program.
//
// A modal dialog or property sheet never waits: when it starts, it runs the next queued
// script, a function that acts as the user through a Dialog. A modal without a script, or a
// script that leaves its dialog open, ends with IDCANCEL and is listed in problems().
//
//   afx_stub::script([](afx_stub::Dialog& d) {
//     d.select(1007, 2);           // the user picks the third entry of combo 1007
//     d.switch_page(1);            // the Support tab
//     d.mnemonic(L'S');            // Alt+S
//     d.ok();                      // the visible button a person reads as OK
//   });
//   sheet.DoModal();
//
// A nested modal (a button that opens another dialog) runs the next script in the queue, or
// one the outer script queued just before.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "help/hcreg.h"
#include "win32/window_model.h"

namespace afx_stub {

class Dialog {
 public:
  explicit Dialog(HWND window) : window_(window) {}

  HWND hwnd() const { return window_; }
  int template_id() const;  // 0 for a property sheet or a template in memory
  std::wstring caption() const;
  bool ended() const;
  INT_PTR result() const;

  // The control of an id: the dialog's own first, then its pages'; a visible one before a
  // hidden one. Null when there is none.
  HWND item(int id) const;
  // The control whose text (without its '&') is `text`, a visible one first.
  HWND find_text(const std::wstring& text) const;

  // The user's actions; each answers false when refused (missing, hidden or disabled
  // control, a dialog that ended or waits behind another, an entry that does not exist).
  bool click(int id);
  bool select(int id, int position);
  bool select_text(int id, const std::wstring& entry);
  bool slide(int id, int position);
  // The tree item reached by its labels from a top-level item: {"Media Type", "Plain Paper", ...}.
  bool pick(int tree_id, const std::vector<std::wstring>& path);
  bool mnemonic(wchar_t letter);  // Alt+letter
  bool key(UINT virtual_key, bool alt = false, bool shift = false);
  bool enter();
  bool escape();
  bool f1();
  bool focus(int id);
  bool switch_page(int index);
  // The visible, enabled button a person takes for OK / Cancel / Help: IDOK, IDCANCEL, IDHELP
  // when they are shown, else the button that stands where the hidden one is, else the button
  // that reads "OK" / "Cancel" / "Help".
  bool ok();
  bool cancel();
  bool help();
  bool close();  // the close box

  // What the user sees.
  bool exists(int id) const;
  bool enabled(int id) const;
  bool visible(int id) const;
  bool focused(int id) const;
  std::wstring text(int id) const;
  UINT checked(int id) const;
  std::vector<std::wstring> entries(int id) const;  // of a combo or list box
  int cursel(int id) const;
  std::wstring selection(int id) const;
  LPARAM item_data(int id, int position) const;
  struct Trackbar {
    int min, max, pos, tic_freq, page;
  };
  Trackbar trackbar(int id) const;
  struct Progress {
    int min, max, pos, step;
  };
  Progress progress(int id) const;
  struct TreeItem {
    std::wstring text;
    LPARAM data;
    bool bold, expanded, selected, drop_highlighted;
    std::vector<TreeItem> children;
  };
  std::vector<TreeItem> tree(int id) const;
  std::wstring tree_selection(int id) const;  // the caret item's label, or empty
  int page() const;                           // the sheet's selected tab, or -1
  std::vector<std::wstring> page_labels() const;

  // The dialog as a picture (see testing/window_svg.h).
  std::string svg() const;
  bool write_svg(const std::string& path) const;

 private:
  bool choose_button(int id, const std::wstring& label);
  HWND window_;
};

using Script = std::function<void(Dialog&)>;
void script(Script script);
size_t scripts_pending();

// Every modal run, in the order they started.
struct ModalRun {
  int template_id;
  std::wstring caption;
  INT_PTR result;
  bool scripted;  // false: no script (or it ended before the user could act)
};
const std::vector<ModalRun>& modal_runs();

// Misuses seen: unscripted modals, scripts that left a dialog open, missing templates or
// controls. Tests expect none.
const std::vector<std::wstring>& problems();

// Windows that exist now (a modeless Print Status window, a host window).
std::vector<HWND> top_level_windows();
HWND find_top_level(const std::wstring& caption);

// Window operations: creation, destruction, moves, text, showing, enabling, focus, ends of
// dialogs. Progress bar changes reach the sink only.
const std::vector<winmodel::Event>& window_events();
void set_window_sink(std::function<void(const winmodel::Event&)> sink);
// Creation of this window class fails ("#32770": dialogs, "msctls_progress32", ...).
void fail_window_creation(const std::wstring& class_name);

// The keys held down, as GetKeyboardState answers them.
void set_key_down(UINT virtual_key, bool down);

const std::vector<hcreg::HelpCall>& help_calls();

// Scripts, logs, keys and injected failures back to their start (hoststub::reset() calls it).
// Windows and the window sink stay.
void reset();

}  // namespace afx_stub
