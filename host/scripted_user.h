// The user of the plug-in's dialogs in a plothost run: a list of actions played on the
// dialogs as they open, with a picture of each dialog state when asked.
//
// Actions (one per --do):
//   select <id> <entry text>    select <id> #<position>     click <id>       focus <id>
//   slide <id> <position>       pick <id> <label>|<label>|...                 page <n>
//   alt <letter>                open <id>: a click that opens a dialog; the actions that
//                               follow act in it until one of them closes it
//   ok   cancel   enter   escape   close
// A dialog still open when the actions run out is closed with its OK. Actions left over when
// the dialogs have closed (or when none opened) are not played: the caller treats that as an
// error.
#pragma once

#include <string>
#include <vector>

#include "testing/afx_stub.h"

class HT_Plotter_Definition;

namespace plothost {

// Why an action cannot be played on any dialog: it is empty or its first word is none of the
// actions; empty for an action of a known kind.
std::string refused_action(const std::string& action);

// Makes the folder of the pictures (and the folders it lies in) when missing; why pictures cannot
// be written into it ("cannot write pictures into the folder <folder>: <the system's error>"),
// or "" when they can.
std::string pictures_folder_problem(const std::string& folder);

// A medium of the Custom Properties' media list (the Main page's list 1007): its name and the
// QuixID choosing it stores.
struct ListedMedium {
  std::wstring name;
  long quix_id;
};

// The media the plug-in's Custom Properties list for the definition's configuration (its printer
// and media source), read by a user who opens them and cancels; empty when they do not open or
// list none.
std::vector<ListedMedium> listed_media(HT_Plotter_Definition& definition);

class ScriptedUser {
 public:
  // `pictures`: a folder for an SVG picture of every dialog state (none when empty), each written
  // whole or not at all. A picture that cannot be written stops the actions: the dialog is left
  // with Cancel and picture_error() tells why.
  ScriptedUser(std::vector<std::string> actions, std::string pictures);

  // Queues the user for the next modal dialog.
  void start();
  // The first action that could not be played ("" when all were).
  const std::string& error() const { return m_error; }
  // The first action never reached ("" when the actions ran out; after a refused action the
  // ones behind it are never reached either).
  std::string unplayed() const { return m_next < m_actions.size() ? m_actions[m_next] : std::string(); }
  // Whether any dialog opened to take the actions.
  bool opened() const { return m_opened; }
  const std::vector<std::string>& pictures() const { return m_written; }
  // Why a picture could not be written ("cannot write the picture <path>: <the system's error>"),
  // "" when every one was.
  const std::string& picture_error() const { return m_picture_error; }

 private:
  void act(afx_stub::Dialog& dialog);
  bool play(afx_stub::Dialog& dialog, const std::string& action);
  void picture(afx_stub::Dialog& dialog, const std::string& moment);

  std::vector<std::string> m_actions;
  size_t m_next = 0;
  std::string m_pictures;
  std::vector<std::string> m_written;
  std::string m_error;
  std::string m_picture_error;
  bool m_opened = false;
};

}  // namespace plothost
