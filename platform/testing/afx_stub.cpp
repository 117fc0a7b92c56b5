/*
 * Runs modal dialogs against a queue of scripts and gives each script a Dialog through which it
 * reads and operates the windows winmodel keeps. A namespace-scope Installer registers run_script
 * as winmodel's modal runner and reset as a reset hook during static initialization. run_script
 * takes one script per modal run, records its ModalRun before the script acts so nested runs are
 * listed after it, and ends with IDCANCEL any dialog the script leaves open. Dialog holds only its
 * HWND and looks the window up again on each call, so it still answers once the window is gone.
 * Actions forward to winmodel::user and return its answer.
 */
#include "testing/afx_stub.h"

#include <cwctype>
#include <deque>

#include "mfc/afx_wnd.h"
#include "testing/hoststub_internal.h"
#include "testing/window_svg.h"

namespace afx_stub {
namespace {

using winmodel::find;
using winmodel::Kind;
using winmodel::Window;

struct State {
  std::deque<Script> scripts;
  std::vector<ModalRun> runs;
};

// Made on first use, so the queue exists whenever script() or run_script is first called, whatever
// the order of static initialization.
State& state() {
  static State s;
  return s;
}

std::wstring without_mnemonic(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Each '&' drops and keeps the character after it: "&File" gives "File", "&&Save" gives
    // "&Save", and a trailing '&' stays.
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// The modal loop: the next script acts as the user; the dialog always ends.
void run_script(HWND dialog) {
  State& s = state();
  Window* w = find(dialog);
  if (!w) return;
  ModalRun run{w->dialog.template_id, w->text, 0, false};
  // The script is still consumed, so later scripts keep pairing with later dialogs; the run stays
  // unscripted.
  if (w->dialog.ended) {
    // It ended while it was being made; the script meant for it goes with it.
    if (!s.scripts.empty()) s.scripts.pop_front();
    run.result = w->dialog.result;
    s.runs.push_back(run);
    return;
  }
  if (s.scripts.empty()) {
    winmodel::problem(L"modal dialog \"" + w->text + L"\" ran without a script; it ends with IDCANCEL");
    EndDialog(dialog, IDCANCEL);
    run.result = IDCANCEL;
    s.runs.push_back(run);
    return;
  }
  Script script = std::move(s.scripts.front());
  s.scripts.pop_front();
  // An index rather than a reference, because nested modals started by the script push onto runs
  // and may reallocate it.
  size_t index = s.runs.size();
  run.scripted = true;
  s.runs.push_back(run);
  Dialog d(dialog);
  script(d);
  // The window is looked up again because the script may have destroyed it.
  if ((w = find(dialog)) && !w->dialog.ended) {
    winmodel::problem(L"the script left modal dialog \"" + w->text + L"\" open; it ends with IDCANCEL");
    EndDialog(dialog, IDCANCEL);
  }
  // -1 records a dialog whose window no longer exists.
  s.runs[index].result = (w = find(dialog)) ? w->dialog.result : -1;
}

struct Installer {
  Installer() {
    winmodel::set_modal_runner(&run_script);
    hoststub::internal::add_reset_hook(&reset);
  }
};
const Installer installer;

// Walks the tree depth first in each level's order, skipping handles that have no node.
void add_tree(const winmodel::TreeState& t, const std::vector<uintptr_t>& level, std::vector<Dialog::TreeItem>& out) {
  for (uintptr_t item : level) {
    auto it = t.nodes.find(item);
    if (it == t.nodes.end()) continue;
    const winmodel::TreeNode& n = it->second;
    Dialog::TreeItem ti{n.text,
                        n.data,
                        (n.state & TVIS_BOLD) != 0,
                        (n.state & TVIS_EXPANDED) != 0,
                        (n.state & TVIS_SELECTED) != 0,
                        (n.state & TVIS_DROPHILITED) != 0,
                        {}};
    add_tree(t, n.children, ti.children);
    out.push_back(std::move(ti));
  }
}

}  // namespace

int Dialog::template_id() const {
  Window* w = find(window_);
  return w ? w->dialog.template_id : 0;
}

std::wstring Dialog::caption() const {
  Window* w = find(window_);
  return w ? w->text : std::wstring();
}

bool Dialog::ended() const {
  Window* w = find(window_);
  // A window that no longer exists counts as ended.
  return !w || w->dialog.ended;
}

INT_PTR Dialog::result() const {
  Window* w = find(window_);
  return w ? w->dialog.result : -1;
}

HWND Dialog::item(int id) const {
  // A visible direct child wins at once; otherwise descendants (a sheet's pages) are searched for
  // a visible control of the id, and a hidden direct child comes before the first hidden
  // descendant as fallback.
  HWND direct = GetDlgItem(window_, id);
  if (direct && IsWindowVisible(direct)) return direct;
  HWND fallback = direct;
  for (HWND h : winmodel::descendants(window_)) {
    Window* w = find(h);
    // Dialog windows such as pages are skipped, so only controls match the id.
    if (!w || w->kind == Kind::Dialog || w->id != id) continue;
    if (IsWindowVisible(h)) return h;
    if (!fallback) fallback = h;
  }
  return fallback;
}

HWND Dialog::find_text(const std::wstring& text) const {
  HWND fallback = nullptr;
  for (HWND h : winmodel::descendants(window_)) {
    Window* w = find(h);
    // Matches either the raw text or the text without mnemonics, so "Save" finds a button labelled
    // "&Save".
    if (!w || (w->text != text && without_mnemonic(w->text) != text)) continue;
    if (IsWindowVisible(h)) return h;
    if (!fallback) fallback = h;
  }
  return fallback;
}

bool Dialog::click(int id) { return winmodel::user::click(item(id)); }
bool Dialog::select(int id, int position) { return winmodel::user::choose(item(id), position); }

bool Dialog::select_text(int id, const std::wstring& entry) {
  std::vector<std::wstring> all = entries(id);
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == entry) return select(id, int(i));
  return false;
}

bool Dialog::slide(int id, int position) { return winmodel::user::slide(item(id), position); }

bool Dialog::pick(int tree_id, const std::vector<std::wstring>& path) {
  HWND tree = item(tree_id);
  Window* w = find(tree);
  if (!w || w->kind != Kind::TreeView || path.empty()) return false;
  const std::vector<uintptr_t>* level = &w->tree.roots;
  uintptr_t found = 0;
  for (const std::wstring& label : path) {
    found = 0;
    // nodes.at throws std::out_of_range if a handle listed in a level has no node.
    for (uintptr_t item : *level)
      if (w->tree.nodes.at(item).text == label) {
        found = item;
        break;
      }
    if (!found) return false;
    level = &w->tree.nodes.at(found).children;
  }
  return winmodel::user::pick(tree, winmodel::tree_handle(found));
}

// Uppercased because a letter's virtual-key code is its uppercase character, so L's' and L'S' both
// send Alt+S.
bool Dialog::mnemonic(wchar_t letter) { return key(UINT(std::towupper(wint_t(letter))), true); }
bool Dialog::key(UINT virtual_key, bool alt, bool shift) {
  if (ended()) return false;
  // Keys go to the focus; when it is elsewhere, the dialog's first control takes it.
  HWND focus = GetFocus();
  if (focus != window_ && !winmodel::is_descendant(window_, focus)) {
    // With a null start, GetNextDlgTabItem gives the dialog's first tab stop; the dialog itself
    // takes focus when it has none.
    HWND first = GetNextDlgTabItem(window_, nullptr, FALSE);
    SetFocus(first ? first : window_);
  }
  return winmodel::user::key(virtual_key, alt, shift);
}
bool Dialog::enter() { return key(VK_RETURN); }
bool Dialog::escape() { return key(VK_ESCAPE); }
bool Dialog::f1() { return key(VK_F1); }

bool Dialog::focus(int id) {
  HWND h = item(id);
  if (!winmodel::accepts_input(h)) return false;
  SetFocus(h);
  // SetFocus can be refused, so success is read back from GetFocus.
  return GetFocus() == h;
}

bool Dialog::switch_page(int index) { return winmodel::user::choose_tab(item(ID_PSHEET_TAB), index); }

bool Dialog::choose_button(int id, const std::wstring& label) {
  HWND standard = item(id);
  Window* w = find(standard);
  if (w && w->kind == Kind::Button && IsWindowVisible(standard) && IsWindowEnabled(standard))
    return winmodel::user::click(standard);
  // A dialog that hides a standard button and shows its own in that place (a property sheet
  // with buttons of its own): the person clicks what stands there, whatever its language.
  if (w && w->kind == Kind::Button) {
    RECT place = {}, other = {};
    GetWindowRect(standard, &place);
    for (HWND h : winmodel::descendants(window_)) {
      Window* b = find(h);
      if (h == standard || !b || b->kind != Kind::Button || !IsWindowVisible(h) || !IsWindowEnabled(h)) continue;
      GetWindowRect(h, &other);
      if (other.left == place.left && other.top == place.top && other.right == place.right &&
          other.bottom == place.bottom)
        return winmodel::user::click(h);
    }
  }
  for (HWND h : winmodel::descendants(window_)) {
    Window* b = find(h);
    // The label is compared without mnemonics, so "OK" finds "&OK".
    if (b && b->kind == Kind::Button && without_mnemonic(b->text) == label && IsWindowVisible(h) && IsWindowEnabled(h))
      return winmodel::user::click(h);
  }
  return false;
}

bool Dialog::ok() { return choose_button(IDOK, L"OK"); }
bool Dialog::cancel() { return choose_button(IDCANCEL, L"Cancel"); }
bool Dialog::help() { return choose_button(IDHELP, L"Help"); }
bool Dialog::close() { return winmodel::user::close(window_); }

bool Dialog::exists(int id) const { return item(id) != nullptr; }
bool Dialog::enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
bool Dialog::visible(int id) const { return IsWindowVisible(item(id)) != FALSE; }
bool Dialog::focused(int id) const { return item(id) && GetFocus() == item(id); }

std::wstring Dialog::text(int id) const {
  HWND h = item(id);
  // One extra character leaves room for the terminator GetWindowTextW writes; the string is then
  // cut to the count it copied.
  std::wstring t(size_t(GetWindowTextLengthW(h)) + 1, L'\0');
  t.resize(size_t(GetWindowTextW(h, t.data(), int(t.size()))));
  return t;
}

// Without a window there is no check state to ask for, so 0 (unchecked) is answered.
UINT Dialog::checked(int id) const { return IsWindow(item(id)) ? UINT(SendMessageW(item(id), BM_GETCHECK, 0, 0)) : 0; }

std::vector<std::wstring> Dialog::entries(int id) const {
  std::vector<std::wstring> out;
  if (Window* w = find(item(id)); w && (w->kind == Kind::ComboBox || w->kind == Kind::ListBox))
    for (const winmodel::ListItem& i : w->list.items) out.push_back(i.text);
  return out;
}

int Dialog::cursel(int id) const {
  Window* w = find(item(id));
  return w && (w->kind == Kind::ComboBox || w->kind == Kind::ListBox) ? w->list.cursel : -1;
}

std::wstring Dialog::selection(int id) const {
  Window* w = find(item(id));
  if (!w || (w->kind != Kind::ComboBox && w->kind != Kind::ListBox) || w->list.cursel < 0) return std::wstring();
  return w->list.items[size_t(w->list.cursel)].text;
}

LPARAM Dialog::item_data(int id, int position) const {
  Window* w = find(item(id));
  // Any kind of control with list items answers; a position outside them gives CB_ERR.
  if (!w || position < 0 || size_t(position) >= w->list.items.size()) return CB_ERR;
  return w->list.items[size_t(position)].data;
}

Dialog::Trackbar Dialog::trackbar(int id) const {
  Window* w = find(item(id));
  // All fields are zero when the control does not exist.
  if (!w) return Trackbar{0, 0, 0, 0, 0};
  const winmodel::TrackbarState& t = w->trackbar;
  return Trackbar{t.min, t.max, t.pos, t.tic_freq, t.page};
}

Dialog::Progress Dialog::progress(int id) const {
  Window* w = find(item(id));
  if (!w) return Progress{0, 0, 0, 0};
  const winmodel::ProgressState& p = w->progress;
  return Progress{p.min, p.max, p.pos, p.step};
}

std::vector<Dialog::TreeItem> Dialog::tree(int id) const {
  std::vector<TreeItem> out;
  if (Window* w = find(item(id)); w && w->kind == Kind::TreeView) add_tree(w->tree, w->tree.roots, out);
  return out;
}

std::wstring Dialog::tree_selection(int id) const {
  Window* w = find(item(id));
  if (!w || w->kind != Kind::TreeView) return std::wstring();
  auto it = w->tree.nodes.find(w->tree.caret);
  // Empty when the caret names no node, including when nothing is selected.
  return it == w->tree.nodes.end() ? std::wstring() : it->second.text;
}

int Dialog::page() const {
  Window* tab = find(item(ID_PSHEET_TAB));
  return tab && tab->kind == Kind::Tab ? tab->tab.cursel : -1;
}

std::vector<std::wstring> Dialog::page_labels() const {
  Window* tab = find(item(ID_PSHEET_TAB));
  return tab && tab->kind == Kind::Tab ? tab->tab.labels : std::vector<std::wstring>();
}

std::string Dialog::svg() const { return afx_stub::svg(window_); }
bool Dialog::write_svg(const std::string& path) const { return afx_stub::write_svg(window_, path); }

void script(Script s) { state().scripts.push_back(std::move(s)); }
size_t scripts_pending() { return state().scripts.size(); }
const std::vector<ModalRun>& modal_runs() { return state().runs; }
const std::vector<std::wstring>& problems() { return winmodel::problems(); }

std::vector<HWND> top_level_windows() { return winmodel::top_level_windows(); }

HWND find_top_level(const std::wstring& caption) {
  for (HWND h : winmodel::top_level_windows())
    if (Window* w = find(h); w && w->text == caption) return h;
  return nullptr;
}

const std::vector<winmodel::Event>& window_events() { return winmodel::events(); }
void set_window_sink(std::function<void(const winmodel::Event&)> sink) { winmodel::set_event_sink(std::move(sink)); }
void fail_window_creation(const std::wstring& class_name) { winmodel::fail_creation(class_name); }
// The key is masked to the 256-entry table; 0x80, the high bit, marks a key as down, as
// GetKeyboardState reports it.
void set_key_down(UINT virtual_key, bool down) { winmodel::keyboard_state()[virtual_key & 0xFF] = down ? 0x80 : 0; }
const std::vector<hcreg::HelpCall>& help_calls() { return hcreg::calls(); }

void reset() {
  state().scripts.clear();
  state().runs.clear();
  winmodel::reset();
  hcreg::clear_calls();
  // Temporaries are freed only while no modal loop is running.
  if (afx_internal::modal_depth() == 0) afx_internal::free_temporaries();
}

}  // namespace afx_stub
