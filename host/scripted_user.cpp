/*
 * Plays a list of --do actions on the stub's dialogs, one dialog at a time. start queues act as
 * the script for the next modal dialog; act pictures the opening state, then hands actions to play
 * in order, picturing after each one that leaves the dialog open, and ends the dialog once the
 * actions run out. An "open" action queues a fresh act before its click, so the dialog it opens
 * takes the following actions from the same m_next cursor, and the outer loop goes on with
 * whatever is left. m_error and m_picture_error are shared by every level, so a failure inside a
 * nested dialog also stops the dialogs around it.
 */
#include "host/scripted_user.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "common/replacing_file.h"
#include "heidi/ht_exception.h"
#include "host/text_file.h"
#include "plotcfg/ht_plotter_definition.h"
#include "testing/hoststub.h"
#include "win32/text.h"

namespace plothost {
namespace {

// The empty check is needed because strtol on "" leaves end at a '\0' and would pass as 0; any
// trailing text, as in "12x", is refused, and so are values beyond ±100000.
bool to_int(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (!end || *end != '\0' || v < -100000 || v > 100000) return false;
  value = int(v);
  return true;
}

// The words of an action: the verb, the id, and the rest of the line as one text.
struct Words {
  std::string verb, first, rest;
};
// For "select 1001 A4 paper" this gives verb "select", first "1001" and rest "A4 paper"; for "ok"
// both first and rest are empty.
Words split(const std::string& action) {
  Words w;
  std::istringstream in(action);
  in >> w.verb >> w.first;
  std::getline(in, w.rest);
  // getline keeps the space after the id, so leading spaces are stripped here; trailing spaces and
  // tabs stay in rest.
  size_t start = w.rest.find_first_not_of(' ');
  w.rest = start == std::string::npos ? std::string() : w.rest.substr(start);
  return w;
}

// "a|b" gives two labels and "a||b" an empty one in the middle; a trailing '|' adds no empty
// label, and empty text gives none.
std::vector<std::wstring> path_of(const std::string& text) {
  std::vector<std::wstring> labels;
  std::string label;
  std::istringstream in(text);
  while (std::getline(in, label, '|')) labels.push_back(wintext::from_utf8(label));
  return labels;
}

// After these verbs act returns at once, with no picture, taking the dialog as ended.
bool closes(const std::string& verb) {
  return verb == "ok" || verb == "cancel" || verb == "enter" || verb == "escape" || verb == "close";
}

// Writes `text` to `path` whole or not at all; 0 or the system's error.
int write_whole(const std::string& path, const std::string& text) {
  // Each step returns its error at once, so commit is reached only after every byte was written.
  orlw::OutputTarget target;
  if (const int error = orlw::find_output_target(path, orlw::Links::kFollow, target)) return error;
  orlw::ReplacingFile file("plothost");
  if (const int error = file.create(target, 0644)) return error;
  if (const int error = orlw::write_all(file.fd(), text.data(), text.size())) return error;
  return file.commit();
}

// refused_action accepts exactly these and play has a branch for each; a verb added here without a
// branch would always fail in play.
constexpr const char* kVerbs[] = {"select", "click", "focus",  "slide", "pick",   "page", "alt",
                                  "open",   "ok",    "cancel", "enter", "escape", "close"};

}  // namespace

// Only the verb is checked: a known verb with a bad id or position passes here and fails later in
// play.
std::string refused_action(const std::string& action) {
  std::string verbs;
  for (const char* verb : kVerbs) verbs += std::string(verbs.empty() ? "" : ", ") + verb;
  const std::string verb = split(action).verb;
  if (verb.empty()) return "--do needs an action: " + verbs;
  for (const char* known : kVerbs)
    if (verb == known) return {};
  return "unknown action \"" + printable(verb) + "\" in --do \"" + printable(action) + "\"; the actions are " + verbs;
}

std::vector<ListedMedium> listed_media(HT_Plotter_Definition& definition) {
  constexpr int kMediaList = 1007;
  std::vector<ListedMedium> media;
  if (!definition.Custom_Config_UI_Available()) return media;
  // Queued before CustomConfigure so that it runs in the dialog that call opens, copying each
  // entry with its item data and then leaving with Cancel, or with Close when Cancel is refused.
  afx_stub::script([&media](afx_stub::Dialog& d) {
    const std::vector<std::wstring> names = d.entries(kMediaList);
    for (size_t i = 0; i < names.size(); ++i) media.push_back({names[i], long(d.item_data(kMediaList, int(i)))});
    if (!d.cancel()) d.close();
  });
  // Their own boxes (a database they cannot read, a model they do not know) are no part of what
  // the caller tells: kept from the screen, and the screen given back however the dialogs end.
  struct Boxes {
    // The sink in force is taken while a null one is set, and the destructor puts it back even
    // when CustomConfigure throws.
    std::function<void(const hoststub::MessageBoxRecord&)> shown = hoststub::set_message_box_sink(nullptr);
    ~Boxes() { hoststub::set_message_box_sink(std::move(shown)); }
  } boxes;
  try {
    definition.CustomConfigure(nullptr);
  } catch (const HT_Exception&) {
    media.clear();  // dialogs that could not be shown list nothing
  }
  return media;
}

std::string pictures_folder_problem(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  int error = ec ? ec.value() : 0;
  // A path that exists but is no directory gets ENOTDIR; AT_EACCESS checks write and search rights
  // with the effective ids.
  if (!error && !std::filesystem::is_directory(folder, ec)) error = ENOTDIR;
  if (!error && ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) error = errno;
  if (!error) return {};
  return "cannot write pictures into the folder " + printable(folder) + ": " + std::strerror(error);
}

ScriptedUser::ScriptedUser(std::vector<std::string> actions, std::string pictures)
    : m_actions(std::move(actions)), m_pictures(std::move(pictures)) {}

void ScriptedUser::start() {
  // The script holds this, so the ScriptedUser must outlive the dialog it is queued for.
  afx_stub::script([this](afx_stub::Dialog& d) { act(d); });
}

void ScriptedUser::act(afx_stub::Dialog& d) {
  m_opened = true;
  picture(d, "start");
  while (m_next < m_actions.size() && m_error.empty() && m_picture_error.empty() && !d.ended()) {
    // m_next moves on before play, so after a refused action unplayed() names the one behind it.
    const std::string action = m_actions[m_next++];
    if (!play(d, action)) {
      m_error = action;
      break;
    }
    // A click that ends the dialog without a closing verb also returns here, with no picture.
    if (closes(split(action).verb) || d.ended()) return;
    picture(d, split(action).verb);
  }
  if (d.ended()) return;
  // Out of actions: the dialog is accepted; after a refused action or a picture that could not be
  // written it is left with Cancel.
  if (!m_error.empty() || !m_picture_error.empty() || !d.ok()) {
    if (!d.cancel()) d.close();
  }
}

bool ScriptedUser::play(afx_stub::Dialog& d, const std::string& action) {
  const Words w = split(action);
  int id = 0, n = 0;
  if (w.verb == "ok") return d.ok();
  if (w.verb == "cancel") return d.cancel();
  if (w.verb == "enter") return d.enter();
  if (w.verb == "escape") return d.escape();
  if (w.verb == "close") return d.close();
  // page and alt use the first word as their argument, and every verb after this point needs an
  // integer id.
  if (w.verb == "page") return to_int(w.first, n) && d.switch_page(n);
  if (w.verb == "alt") return w.first.size() == 1 && d.mnemonic(wchar_t(std::toupper(unsigned(w.first[0]))));
  if (!to_int(w.first, id)) return false;
  if (w.verb == "click") return d.click(id);
  if (w.verb == "focus") return d.focus(id);
  if (w.verb == "open") {
    // The dialog the click opens takes the following actions.
    const size_t runs = afx_stub::modal_runs().size();
    start();
    return d.click(id) && afx_stub::modal_runs().size() > runs;
  }
  if (w.verb == "slide") return to_int(w.rest, n) && d.slide(id, n);
  if (w.verb == "pick") return d.pick(id, path_of(w.rest));
  if (w.verb == "select") {
    // "#3" selects the entry at position 3; any other text selects the entry with that text.
    if (!w.rest.empty() && w.rest[0] == '#') return to_int(w.rest.substr(1), n) && d.select(id, n);
    return d.select_text(id, wintext::from_utf8(w.rest));
  }
  return false;
}

void ScriptedUser::picture(afx_stub::Dialog& d, const std::string& moment) {
  if (m_pictures.empty() || !m_picture_error.empty()) return;
  const std::string dialog = d.template_id() ? "dialog" + std::to_string(d.template_id()) : "sheet";
  char name[96];
  // Numbered from the pictures written so far, so a dialog without a picture uses up no number; a
  // template id of 0 gives "sheet", as in "03-sheet-click.svg".
  std::snprintf(name, sizeof name, "%02zu-%s-%s.svg", m_written.size() + 1, dialog.c_str(), moment.c_str());
  const std::string path = (std::filesystem::path(m_pictures) / name).string();
  const std::string svg = d.svg();
  if (svg.empty()) return;  // a dialog without a window has no picture
  if (const int error = write_whole(path, svg)) {
    m_picture_error = "cannot write the picture " + printable(path) + ": " + std::strerror(error);
    return;
  }
  m_written.push_back(path);
}

}  // namespace plothost
