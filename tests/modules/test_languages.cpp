// Every language build speaks its own language: the texts of each build (error texts, dialogs,
// Print Status, shared texts, messages, message boxes, table labels and media names) are
// compared, text by text, with the English build's; the per-build constants the builds differ
// by are checked beside them. The resources are read from each built module as the host loads
// it; the texts and labels compiled into the module come from the build's language library,
// which the module is made with (through its probe library, tests/support/language_probe.h);
// the message boxes are the ones the module shows when a print through its entries fails.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour_tables.h"
#include "common/driver_tables.h"
#include "host/drawing.h"
#include "host/plot_setup.h"
#include "host/print_job.h"
#include "language_probe.h"
#include "languages.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "tools/qxfgen/qxfgen.h"
#include "win32/resources.h"
#include "win32/text.h"
#include "win32/windows.h"

namespace fs = std::filesystem;

namespace {

// Every language build, from the facts of its resource folder.
using Build = languages::Facts;
const auto& kBuilds = languages::kLanguages;
const Build& build_of(char letter) {
  for (const Build& build : kBuilds)
    if (build.letter == letter) return build;
  throw std::runtime_error(std::string("no language build ") + letter);
}

// Names that stay as they are in every language: the maker, the product line, the host
// platform, DLL and C's NULL, the paper types bond, kraft and washi, CAD and POP.
const std::set<std::wstring> kNames = {L"orlenza", L"largoprint", L"heidi", L"dll", L"null",
                                       L"bond",    L"kraft",      L"washi", L"cad", L"pop"};
// Words that are the same in English and in a build's language, where that language has no
// other word for the thing: French "image" and "saturation"; Spanish "color" and "error".
const std::map<char, std::set<std::wstring>> kSameWords = {
    {'f', {L"image", L"saturation"}},
    {'s', {L"color", L"error"}},
};

std::wstring wide(const fs::path& p) { return wintext::from_utf8(p.string()); }
std::string utf8(const std::wstring& s) { return wintext::to_utf8(s); }

bool is_letter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// The words of a text of three letters or more, lower case, without the names kept as they are.
// A blank-separated token with a digit, '_' or '%' in it (a number with its unit, a file or
// function name, a format) holds no words.
std::set<std::wstring> words(const std::wstring& text) {
  std::set<std::wstring> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L' ', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring token = text.substr(start, end - start);
    start = end + 1;
    if (token.find_first_of(L"0123456789_%") != std::wstring::npos) continue;
    std::wstring word;
    for (size_t i = 0; i <= token.size(); ++i) {
      wchar_t c = i < token.size() ? token[i] : L' ';
      if (c == L'&') continue;  // a mnemonic marks a letter inside its word
      if (is_letter(c)) {
        word += (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c;
        continue;
      }
      if (word.size() >= 3 && !kNames.count(word)) out.insert(word);
      word.clear();
    }
  }
  return out;
}

// A text is left in English when most of its words are words of the English text it stands for.
bool reads_as_english(const std::wstring& text, const std::wstring& english, char letter) {
  std::set<std::wstring> own = words(text);
  auto same = kSameWords.find(letter);
  if (same != kSameWords.end())
    for (const std::wstring& w : same->second) own.erase(w);
  if (own.empty()) return false;
  std::set<std::wstring> theirs = words(english);
  size_t shared = 0;
  for (const std::wstring& w : own) shared += theirs.count(w);
  return shared * 2 > own.size();
}

// The narrow labels of the driver tables, by the names labels.rc gives them ("Matching/0",
// "Media/0x0100"), as bytes.
std::map<std::string, std::string> build_labels(const testenv::LanguageTexts& l) {
  std::map<std::string, std::string> out;
  for (int r = 0; r < orlw::kQualityRows; ++r) {
    out["DraftQuality/" + std::to_string(r)] = l.qualities.draft[r].label;
    out["HighestQuality/" + std::to_string(r)] = l.qualities.highest[r].label;
  }
  for (int r = 0; r < 6; ++r) out["Mode/" + std::to_string(r)] = l.modes[r].label;
  const char* tables[] = {"Matching", "Brightness",    "DryPage",    "DryScan",     "SaftyLead",
                          "CutSpeed", "PaperHeadEdge", "HeadHeight", "VacumePrint", "OnOff"};
  static_assert(std::size(tables) == std::size(testenv::LanguageTexts{}.tables));
  for (size_t t = 0; t < std::size(tables); ++t)
    for (int r = 0; r < l.tables[t]->count; ++r)
      out[std::string(tables[t]) + "/" + std::to_string(r)] = l.tables[t]->rows[r].label;
  for (int r = 0; r < orlw::kMediaGroupCount; ++r) out["MediaGroup/" + std::to_string(r)] = l.media_groups[r];
  for (int r = 0; r < orlw::kMediaCount; ++r) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%04X", unsigned(l.media[r].media_id));
    out[std::string("Media/") + id] = l.media[r].name;
  }
  return out;
}

// The labels a build's labels.rc gives, in UTF-8, by the same names.
std::map<std::string, std::string> source_labels(const char* folder) {
  std::map<std::string, std::string> out;
  std::ifstream in(testenv::source_dir() / "resources" / folder / "labels.rc");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("LABEL ", 0) != 0) continue;
    size_t table_end = line.find(' ', 6), row_end = line.find(' ', table_end + 1);
    size_t open = line.find('"'), close = line.rfind('"');
    if (table_end == std::string::npos || row_end == std::string::npos || open >= close) continue;
    out[line.substr(6, table_end - 6) + "/" + line.substr(table_end + 1, row_end - table_end - 1)] =
        line.substr(open + 1, close - open - 1);
  }
  return out;
}

// Everything a build shows, by slot, read while its module is loaded.
struct BuildTexts {
  std::map<std::string, std::wstring> texts;              // slot -> text
  std::map<int, const winres::DialogTemplate*> dialogs;   // valid while loaded
  std::map<int, std::vector<std::vector<int>>> geometry;  // dialog -> its size, then each control's
  orlw::BuildLanguage language{};
  std::wstring missing_resource_message;
  unsigned version_code_page = 0;
  std::map<std::string, std::string> label_bytes;
};

unsigned version_code_page(const fs::path& module) {
  std::wstring path = wide(module);
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  std::vector<uint8_t> block(size);
  void* value = nullptr;
  UINT length = 0;
  if (!size || !GetFileVersionInfoW(path.c_str(), handle, size, block.data()) ||
      !VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4)
    return 0;
  uint16_t translation[2];
  std::memcpy(translation, value, 4);
  return translation[1];
}

std::wstring decode(unsigned code_page, const std::string& bytes) {
  std::wstring out;
  EXPECT_TRUE(wintext::decode(code_page, bytes, out)) << bytes;
  return out;
}

void read_dialog(BuildTexts& b, const std::string& prefix, HMODULE module, int id) {
  const winres::Resource* r = winres::find(module, winres::Type::Dialog, id);
  ASSERT_NE(r, nullptr) << prefix << id;
  auto* t = static_cast<const winres::DialogTemplate*>(r->data);
  if (prefix == "dialog/") {
    b.dialogs[id] = t;
    b.geometry[id].push_back({t->cx, t->cy});
    for (int i = 0; i < t->item_count; ++i)
      b.geometry[id].push_back({t->items[i].id, t->items[i].x, t->items[i].y, t->items[i].cx, t->items[i].cy});
  }
  b.texts[prefix + std::to_string(id) + "/caption"] = t->caption;
  for (int i = 0; i < t->item_count; ++i)
    if (t->items[i].text[0] && t->items[i].text[0] != L'#')
      b.texts[prefix + std::to_string(id) + "/" + std::to_string(t->items[i].id) + "." + std::to_string(i)] =
          t->items[i].text;
}

// The boxes a build's module shows when a print through its exported entries fails, one print
// after another: no model has its database (the definition tells of its model, the LPR300, and
// the job of the model of Device_ID 0, the LPR200); the job has no temporary folder (Device_ID
// 2, the LPR400); the colour engine refuses the database's colour tables.
std::vector<hoststub::MessageBoxRecord> failed_print_boxes(const Build& build) {
  testenv::TempDir dir;
  const fs::path none = dir.path() / "none", all = dir.path() / "all", refused = dir.path() / "refused";
  fs::create_directories(none);
  EXPECT_TRUE(qxfgen::write_driver_dir(all.string()));
  fs::create_directories(refused / "3");
  qxfgen::write_file((refused / "3" / qxfgen::file_name(qxfgen::kLPR300)).string(),
                     qxfgen::build_file(testenv::with_colour_tables(qxfgen::kLPR300, qxfgen::Bytes(300, 0x5A))));
  const struct {
    fs::path drivers, temp_root;
    long device_id;
  } prints[] = {{none, dir.path(), 0}, {all, dir.path() / "no such folder", 2}, {refused, dir.path(), 1}};
  std::vector<hoststub::MessageBoxRecord> boxes;
  for (const auto& p : prints) {
    hoststub::reset();
    hoststub::set_printer_driver_directory(wide(p.drivers));
    hoststub::set_temp_root(p.temp_root.string());
    plothost::PlotSetup setup;
    setup.long_values = {{L"QuixID", 0x0100}, {L"Device_ID", p.device_id}};
    plothost::JobOutput output;
    EXPECT_TRUE(plothost::plan_job_output((dir.path() / "job.prn").string(), output, stderr));
    EXPECT_EQ(plothost::print_drawing(testenv::module_path(build.letter).string(), setup, plothost::Drawing(),
                                      "drawing", output, stderr),
              1);
    boxes.insert(boxes.end(), hoststub::message_boxes().begin(), hoststub::message_boxes().end());
  }
  hoststub::reset();
  return boxes;
}

// Reads a build; `check` runs while the module is still loaded.
template <typename Check>
BuildTexts read_build(const Build& build, Check check) {
  BuildTexts b;
  hoststub::reset();
  HMODULE module = LoadLibraryW(wide(testenv::module_path(build.letter)).c_str());
  HMODULE library = LoadLibraryW(wide(testenv::resource_library_path(build.letter)).c_str());
  const testenv::LanguageTexts* l = testenv::language_texts(build.letter);
  EXPECT_NE(module, nullptr);
  EXPECT_NE(library, nullptr);
  EXPECT_NE(l, nullptr);
  if (!module || !library || !l) return b;
  b.version_code_page = version_code_page(testenv::module_path(build.letter));

  wchar_t text[4096];
  for (int id = 100; id <= 117; ++id) {
    EXPECT_GT(LoadStringW(module, UINT(id), text, 4096), 0) << id;
    b.texts["string/" + std::to_string(id)] = text;
    LoadStringW(library, UINT(id), text, 4096);
    b.texts["library/string/" + std::to_string(id)] = text;
  }
  for (int id : {102, 152, 153, 112}) read_dialog(b, "dialog/", module, id);
  read_dialog(b, "library/dialog/", library, 112);

  b.language = *l->language;
  b.missing_resource_message = l->language->missing_resource_message;
  b.texts["message/MissingResourceLibrary"] = l->language->missing_resource_message;
  const char* shared_names[] = {"MediaType",
                                "IllegalPrintSetting",
                                "NotPrintableMessage",
                                "PrintingFailed",
                                "MediaNotSpecified",
                                "PrintStatusCaption",
                                "ImageProcessing",
                                "PrintPages",
                                "CurrentPage",
                                "CustomProperties",
                                "Ok",
                                "Cancel",
                                "Help",
                                "Debug",
                                "SettingNotKnown"};
  static_assert(sizeof(orlw::SharedTexts) == sizeof shared_names / sizeof shared_names[0] * sizeof(const wchar_t*));
  const auto* shared = reinterpret_cast<const wchar_t* const*>(l->shared);
  for (size_t i = 0; i < std::size(shared_names); ++i) b.texts[std::string("shared/") + shared_names[i]] = shared[i];
  const std::pair<const char*, const wchar_t*> messages[] = {{"NotInstalledMessage", l->not_installed},
                                                             {"DriverErrorMessage", l->driver_error},
                                                             {"DebugErrorMessage", l->debug_error},
                                                             {"LibraryNotFoundMessage", l->library_not_found},
                                                             {"FunctionNotFoundMessage", l->function_not_found}};
  for (const auto& [name, message] : messages) b.texts[std::string("message/") + name] = message;

  b.label_bytes = build_labels(*l);
  for (const auto& [name, bytes] : b.label_bytes) b.texts["label/" + name] = decode(b.language.narrow_code_page, bytes);
  check(b, module);
  FreeLibrary(library);
  FreeLibrary(module);
  return b;
}

// The letters a dialog's texts mark with '&' ("(&T)" in the Japanese texts).
std::vector<wchar_t> mnemonics(const std::wstring& text) {
  std::vector<wchar_t> out;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == L'&') {
      wchar_t c = text[++i];
      if (c != L'&') out.push_back(c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c);
    }
  return out;
}

// Width of a text in dialog units: an average character is 4 units wide, a full-width
// (Japanese) character 8.
int text_units(const std::wstring& text) {
  int units = 0;
  for (wchar_t c : text)
    if (c != L'&') units += c >= 0x2E80 ? 8 : 4;
  return units;
}

// Lines a text needs in a control `width` units wide, wrapped at blanks (anywhere for
// full-width text).
int wrapped_lines(const std::wstring& text, int width) {
  int lines = 1, used = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = i + 1;
    if (text[i] < 0x2E80)
      while (end < text.size() && text[end] != L' ' && text[end] < 0x2E80) ++end;
    int w = text_units(text.substr(i, end - i));
    if (used > 0 && used + w > width) {
      ++lines;
      used = 0;
      if (text[i] == L' ') {
        ++i;
        continue;
      }
    }
    used += w;
    i = end;
  }
  return lines;
}

// Width of a text in bold: about a tenth wider.
int bold_units(const std::wstring& text) { return (text_units(text) * 11 + 9) / 10; }

// What the dialogs' lists offer: the texts (slots of BuildTexts, a trailing '/' standing for
// every row of a table) each combo box fills in.
struct ListFill {
  int dialog, control;
  std::vector<std::string> slots;
};
const ListFill kListFills[] = {
    {102, 1007, {"label/Media/"}},
    {102, 141, {"label/Mode/0", "label/Mode/1"}},
    {102, 142, {"label/DraftQuality/", "label/HighestQuality/"}},
    {102, 143, {"label/Mode/2", "label/Mode/3", "label/Mode/4", "label/Mode/5"}},
    {102, 1050, {"label/Matching/"}},
    {152, 1008, {"label/DryPage/"}},
    {152, 1060, {"label/DryScan/"}},
    {152, 1061, {"label/SaftyLead/"}},
    {152, 1053, {"label/CutSpeed/"}},
};
// The media tree of dialog 152, level by level: its root, the media groups, the media. The
// root and the groups are bold.
struct TreeLevel {
  std::string slot;
  bool bold;
};
const int kMediaTreeDialog = 152, kMediaTree = 1080;
const TreeLevel kMediaTreeLevels[] = {{"shared/MediaType", true}, {"label/MediaGroup/", true}, {"label/Media/", false}};

std::vector<std::wstring> texts_of(const BuildTexts& b, const std::string& slot) {
  std::vector<std::wstring> out;
  if (slot.back() != '/') {
    auto it = b.texts.find(slot);
    if (it != b.texts.end()) out.push_back(it->second);
    return out;
  }
  for (auto it = b.texts.lower_bound(slot); it != b.texts.end() && it->first.rfind(slot, 0) == 0; ++it)
    out.push_back(it->second);
  return out;
}

const winres::DialogItem* item_of(const winres::DialogTemplate* t, int id) {
  for (int i = 0; t && i < t->item_count; ++i)
    if (t->items[i].id == id) return &t->items[i];
  return nullptr;
}

// Room for an entry of a list, in dialog units: the closed field shows it beside the drop
// button and the dropped list beside its scroll bar (10 units either), inside 2-unit edges.
int list_entry_room(const winres::DialogItem& list) { return list.cx - 10 - 2 * 2; }

// Room for a tree item at a level (0: the top): the tree's edges (2 units each), its scroll
// bar (10; the media outnumber its rows), an indent of 13 units per level (one more with lines
// at the root) and the 3 units around the item's text.
int tree_item_room(const winres::DialogItem& tree, int level) {
  const int indents = level + ((tree.style & TVS_LINESATROOT) ? 1 : 0);
  return tree.cx - 2 * 2 - 10 - 13 * indents - 3;
}

class Languages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    english_ = new BuildTexts(read_build(build_of('e'), [](BuildTexts&, HMODULE) {}));
  }
  static void TearDownTestSuite() {
    delete english_;
    english_ = nullptr;
    hoststub::reset();
  }
  static BuildTexts* english_;
};
BuildTexts* Languages::english_ = nullptr;

TEST_F(Languages, EveryBuildShowsItsOwnLanguage) {
  ASSERT_FALSE(english_->texts.empty());
  for (const Build& build : kBuilds) {
    if (build.letter == 'e') continue;
    SCOPED_TRACE(build.folder);
    BuildTexts b = read_build(build, [](BuildTexts&, HMODULE) {});
    // The same slots as the English build: the same controls in the same order.
    std::vector<std::string> slots, english_slots;
    for (const auto& [slot, text] : b.texts) slots.push_back(slot);
    for (const auto& [slot, text] : english_->texts) english_slots.push_back(slot);
    EXPECT_EQ(slots, english_slots);
    for (const auto& [slot, text] : b.texts) {
      auto english = english_->texts.find(slot);
      if (english == english_->texts.end()) continue;
      EXPECT_FALSE(reads_as_english(text, english->second, build.letter))
          << slot << ": \"" << utf8(text) << "\" (English: \"" << utf8(english->second) << "\")";
    }
  }
}

TEST_F(Languages, MessagesAndBoxesUseTheBuildsTexts) {
  for (const Build& build : kBuilds) {
    SCOPED_TRACE(build.folder);
    BuildTexts b = read_build(build, [](BuildTexts&, HMODULE) {});
    const std::vector<hoststub::MessageBoxRecord> boxes = failed_print_boxes(build);
    auto& t = b.texts;
    // Each format names one thing, and nothing else is formatted.
    for (const char* name : {"message/NotInstalledMessage", "message/DriverErrorMessage", "message/DebugErrorMessage",
                             "message/LibraryNotFoundMessage", "message/FunctionNotFoundMessage"}) {
      const std::wstring& format = t[name];
      EXPECT_NE(format.find(L"%ls"), std::wstring::npos) << name;
      EXPECT_EQ(format.find(L'%'), format.rfind(L'%')) << name;
    }
    // The boxes of the failed prints, in order: the build's texts, the model or function named in them.
    const struct {
      const char* format;
      const wchar_t* name;
      const char* caption;
    } expected[] = {
        {"message/NotInstalledMessage", L"LPR300", "shared/PrintingFailed"},
        {"message/NotInstalledMessage", L"LPR200", "shared/PrintingFailed"},
        {"message/DriverErrorMessage", L"LPR400", "shared/PrintingFailed"},
        {"message/DebugErrorMessage", L"hbc2_create_csc1", "shared/Debug"},
    };
    ASSERT_EQ(boxes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
      std::wstring text = t[expected[i].format];
      EXPECT_EQ(boxes[i].text, text.replace(text.find(L"%ls"), 3, expected[i].name)) << expected[i].format;
      EXPECT_EQ(boxes[i].caption, t[expected[i].caption]) << expected[i].format;
    }
    for (const auto& box : boxes) {
      EXPECT_EQ(box.type, MB_ICONERROR);
      EXPECT_EQ(box.owner, nullptr);
    }
    // The module's string table is the resource library's, and both Print Status templates
    // carry the shared texts the window sets.
    for (int id = 100; id <= 117; ++id)
      EXPECT_EQ(t["string/" + std::to_string(id)], t["library/string/" + std::to_string(id)]) << id;
    for (const char* prefix : {"dialog/112/", "library/dialog/112/"}) {
      EXPECT_EQ(t[std::string(prefix) + "caption"], t["shared/PrintStatusCaption"]);
      EXPECT_EQ(t[std::string(prefix) + "1056.0"], t["shared/ImageProcessing"]);
      EXPECT_EQ(t[std::string(prefix) + "1047.1"], t["shared/PrintPages"]);
      EXPECT_EQ(t[std::string(prefix) + "1048.2"], t["shared/CurrentPage"]);
    }
    // The Media Detailed Settings dialog's own buttons read as the sheet's.
    EXPECT_EQ(t["dialog/152/1.13"], t["shared/Ok"]);
    EXPECT_EQ(t["dialog/152/2.14"], t["shared/Cancel"]);
    // The message of a missing resource library names the build's library without "_10".
    EXPECT_NE(b.missing_resource_message.find(std::wstring(L"orlw10") + wchar_t(build.letter) + L"10Res.dll"),
              std::wstring::npos);
  }
}

TEST_F(Languages, MissingResourceLibraryIsToldInTheBuildsLanguage) {
  testenv::TempDir dir;
  for (const Build& build : kBuilds) {
    SCOPED_TRACE(build.folder);
    BuildTexts b = read_build(build, [](BuildTexts&, HMODULE) {});
    hoststub::reset();
    const fs::path copy = dir.path() / build.folder / "orlw10x10_10.hdi";
    fs::create_directories(copy.parent_path());
    fs::copy_file(testenv::module_path(build.letter), copy, fs::copy_options::overwrite_existing);
    EXPECT_EQ(LoadLibraryW(wide(copy).c_str()), nullptr);
    ASSERT_EQ(hoststub::message_boxes().size(), 1u);
    EXPECT_EQ(hoststub::message_boxes()[0].text, b.missing_resource_message);
    EXPECT_EQ(hoststub::message_boxes()[0].type, MB_OK);
  }
}

TEST_F(Languages, LabelsAreStoredInTheBuildsCodePage) {
  for (const Build& build : kBuilds) {
    SCOPED_TRACE(build.folder);
    BuildTexts b = read_build(build, [](BuildTexts&, HMODULE) {});
    const unsigned code_page = build.code_page;
    EXPECT_EQ(b.language.narrow_code_page, code_page);
    EXPECT_EQ(b.version_code_page, code_page);
    // Every label of labels.rc, and no other, is in the module, and reads back in the build's
    // code page as written.
    std::map<std::string, std::string> source = source_labels(build.folder);
    EXPECT_EQ(source.size(), b.label_bytes.size());
    for (const auto& [name, text] : source) {
      auto bytes = b.label_bytes.find(name);
      ASSERT_NE(bytes, b.label_bytes.end()) << name;
      EXPECT_EQ(utf8(decode(code_page, bytes->second)), text) << name;
    }
  }
  // The Japanese labels are double-byte text, some with a trail byte that reads as '\' in ASCII.
  BuildTexts japanese = read_build(build_of('j'), [](BuildTexts&, HMODULE) {});
  EXPECT_EQ(japanese.texts["label/Matching/0"], L"知覚的");
  EXPECT_EQ(japanese.texts["label/Media/0x0B08"], L"ソフトサイン用テキスタイル");
  EXPECT_EQ(japanese.label_bytes["Media/0x0B08"].substr(0, 2), std::string("\x83\x5C"));
  std::wstring as_1252;
  wintext::decode(1252, japanese.label_bytes["Matching/0"], as_1252);
  EXPECT_NE(as_1252, L"知覚的");
}

TEST_F(Languages, AccessKeysAreTheBuildsOwnAndUniquePerDialog) {
  for (const Build& build : kBuilds) {
    SCOPED_TRACE(build.folder);
    read_build(build, [&](BuildTexts& b, HMODULE) {
      const std::wstring sheet_help = b.texts["shared/Help"];
      EXPECT_EQ(mnemonics(sheet_help).size(), 1u);
      for (auto [id, t] : b.dialogs) {
        SCOPED_TRACE(id);
        // The pages share the sheet's window, and with it its Help button's key.
        std::vector<wchar_t> keys = id == 102 || id == 153 ? mnemonics(sheet_help) : std::vector<wchar_t>{};
        for (int i = 0; i < t->item_count; ++i) {
          const winres::DialogItem& item = t->items[i];
          if (!(item.style & WS_VISIBLE) || (item.style & WS_DISABLED)) continue;
          // A picture button takes the key of the label beside it (checked below).
          if (std::wstring(item.window_class) == L"BUTTON" && (item.style & 0xF) == BS_OWNERDRAW) continue;
          for (wchar_t k : mnemonics(item.text)) {
            EXPECT_TRUE((k >= L'A' && k <= L'Z') || (k >= L'0' && k <= L'9')) << utf8(item.text);
            keys.push_back(k);
          }
        }
        std::set<wchar_t> unique(keys.begin(), keys.end());
        EXPECT_EQ(unique.size(), keys.size()) << "two controls share an access key";
      }
      // The Support page's buttons and their labels carry the build's Alt letters.
      const winres::DialogTemplate* support = b.dialogs[153];
      ASSERT_EQ(support->item_count, 6);
      EXPECT_EQ(std::wstring(support->items[2].text), std::wstring(L"&") + build.alt_support);
      EXPECT_EQ(std::wstring(support->items[5].text), std::wstring(L"&") + build.alt_manual);
      EXPECT_EQ(mnemonics(support->items[0].text), std::vector<wchar_t>{build.alt_support});
      EXPECT_EQ(mnemonics(support->items[3].text), std::vector<wchar_t>{build.alt_manual});
      EXPECT_EQ(b.language.alt_support, build.alt_support);
      EXPECT_EQ(b.language.alt_manual, build.alt_manual);
      // Keep Media Size is shown, and can be used, in the French build only.
      const winres::DialogTemplate* detail = b.dialogs[152];
      bool found = false;
      for (int i = 0; i < detail->item_count; ++i)
        if (detail->items[i].id == 1021) {
          found = true;
          EXPECT_EQ((detail->items[i].style & WS_VISIBLE) != 0, build.letter == 'f');
          EXPECT_EQ((detail->items[i].style & WS_DISABLED) == 0, build.letter == 'f');
        }
      EXPECT_TRUE(found);
    });
  }
}

TEST_F(Languages, TextsFitTheirControlsWithTheSameGeometryInEveryBuild) {
  for (const Build& build : kBuilds) {
    SCOPED_TRACE(build.folder);
    read_build(build, [&](BuildTexts& b, HMODULE) {
      for (auto [id, t] : b.dialogs) {
        SCOPED_TRACE(id);
        EXPECT_EQ(b.geometry[id], english_->geometry[id]);
        for (int i = 0; i < t->item_count; ++i) {
          const winres::DialogItem& item = t->items[i];
          const std::wstring cls = item.window_class, text = item.text;
          if (text.empty() || text[0] == L'#') continue;
          const unsigned kind = item.style & 0xF;
          int room = item.cx;
          if (cls == L"BUTTON" && (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX)) room -= 14;  // the box
          else if (cls == L"BUTTON" && kind == BS_GROUPBOX) room -= 12;                          // the frame
          else if (cls == L"BUTTON") room -= 8;                                                  // the edges
          EXPECT_LE(wrapped_lines(text, room), std::max(1, item.cy / 8)) << utf8(text);
        }
      }
      // List entries and tree items are one line each, cut where the control ends.
      for (const ListFill& fill : kListFills) {
        SCOPED_TRACE(fill.control);
        const winres::DialogItem* list = item_of(b.dialogs[fill.dialog], fill.control);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::wstring(list->window_class), L"COMBOBOX");
        for (const std::string& slot : fill.slots) {
          const std::vector<std::wstring> entries = texts_of(b, slot);
          EXPECT_FALSE(entries.empty()) << slot;
          for (const std::wstring& entry : entries)
            EXPECT_LE(text_units(entry), list_entry_room(*list)) << slot << ": " << utf8(entry);
        }
      }
      const winres::DialogItem* tree = item_of(b.dialogs[kMediaTreeDialog], kMediaTree);
      ASSERT_NE(tree, nullptr);
      EXPECT_EQ(std::wstring(tree->window_class), L"SysTreeView32");
      for (int level = 0; level < int(std::size(kMediaTreeLevels)); ++level) {
        const TreeLevel& l = kMediaTreeLevels[level];
        const std::vector<std::wstring> items = texts_of(b, l.slot);
        EXPECT_FALSE(items.empty()) << l.slot;
        for (const std::wstring& text : items)
          EXPECT_LE(l.bold ? bold_units(text) : text_units(text), tree_item_room(*tree, level))
              << l.slot << ": " << utf8(text);
      }
    });
  }
}

}  // namespace
