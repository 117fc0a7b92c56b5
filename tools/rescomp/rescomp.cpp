// The resource compiler: turns the resource text files of a language (string tables, dialog
// templates, bitmaps, icons, version) into a C++ source that defines the module's resource
// directory; with --texts, it turns the language's texts and table labels into a header of
// macros that the language's own sources include.
//
//   rescomp [--depfile <file.d>] <output.cpp> <input.rc>...
//   rescomp [--depfile <file.d>] --texts <output.h> <input.rc>...
//
// Input lines ('#' starts a comment line; texts are UTF-8 in double quotes with the escapes
// \" \\ \n \t):
//   STRING <id> "<text>"
//   BITMAP <id> "<file.bmp>"          (path relative to the .rc file)
//   ICON <id> "<file.ico or .bmp>"
//   DIALOG <id> <x> <y> <cx> <cy> "<caption>"
//     STYLE <styles>
//     EXSTYLE <styles>
//     FONT <size> "<face>"
//     CONTROL <id> <class> "<text>" <x> <y> <cx> <cy> [<styles>] [EXSTYLE <styles>]
//   END
//   VERSION "<file version>" <language id> <code page> [<language id> <code page>]...
//   TEXT <name> "<text>"              (header only: ORLW_TEXT_<name>, a wide literal)
//   LABEL <table> <row> "<text>"      (header only: ORLW_LABEL_<table>_<row>, a narrow literal
//                                      in the code page of the first VERSION translation)
// <styles> are names (WS_TABSTOP, CBS_DROPDOWNLIST, ...) and numbers joined by '|' or blanks;
// "NOT <name>" takes a style away. A control has WS_CHILD | WS_VISIBLE unless taken away. A
// control id may be IDC_STATIC (-1). An icon or bitmap static names its picture as "#<id>".
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "tools/rescomp/image_file.h"

namespace {

struct Control {
  int id;
  std::string cls, text;
  int x, y, cx, cy;
  unsigned long style, ex_style;
};
struct Dialog {
  int id;
  int x, y, cx, cy;
  std::string caption, font = "MS Sans Serif";
  int font_size = 8;
  unsigned long style = 0, ex_style = 0;
  std::vector<Control> controls;
};
struct Version {
  std::string file_version;
  std::vector<std::pair<unsigned long, unsigned long>> translations;
};
struct Picture {
  bool icon;
  int id;
  rescomp::Image image;
};
// A TEXT or LABEL line: the macro it becomes and its UTF-8 text.
struct Text {
  std::string macro, text, file;
  int line;
};

const std::map<std::string, unsigned long>& style_names() {
  static const std::map<std::string, unsigned long> names = {
      {"WS_OVERLAPPED", 0x0},
      {"WS_POPUP", 0x80000000},
      {"WS_CHILD", 0x40000000},
      {"WS_MINIMIZE", 0x20000000},
      {"WS_VISIBLE", 0x10000000},
      {"WS_DISABLED", 0x08000000},
      {"WS_CLIPSIBLINGS", 0x04000000},
      {"WS_CLIPCHILDREN", 0x02000000},
      {"WS_MAXIMIZE", 0x01000000},
      {"WS_CAPTION", 0x00C00000},
      {"WS_BORDER", 0x00800000},
      {"WS_DLGFRAME", 0x00400000},
      {"WS_VSCROLL", 0x00200000},
      {"WS_HSCROLL", 0x00100000},
      {"WS_SYSMENU", 0x00080000},
      {"WS_THICKFRAME", 0x00040000},
      {"WS_GROUP", 0x00020000},
      {"WS_TABSTOP", 0x00010000},
      {"WS_MINIMIZEBOX", 0x00020000},
      {"WS_MAXIMIZEBOX", 0x00010000},
      {"WS_EX_DLGMODALFRAME", 0x1},
      {"WS_EX_NOPARENTNOTIFY", 0x4},
      {"WS_EX_TOPMOST", 0x8},
      {"WS_EX_TRANSPARENT", 0x20},
      {"WS_EX_TOOLWINDOW", 0x80},
      {"WS_EX_WINDOWEDGE", 0x100},
      {"WS_EX_CLIENTEDGE", 0x200},
      {"WS_EX_CONTEXTHELP", 0x400},
      {"WS_EX_CONTROLPARENT", 0x10000},
      {"WS_EX_STATICEDGE", 0x20000},
      {"DS_ABSALIGN", 0x1},
      {"DS_SYSMODAL", 0x2},
      {"DS_3DLOOK", 0x4},
      {"DS_FIXEDSYS", 0x8},
      {"DS_NOFAILCREATE", 0x10},
      {"DS_SETFONT", 0x40},
      {"DS_MODALFRAME", 0x80},
      {"DS_NOIDLEMSG", 0x100},
      {"DS_SETFOREGROUND", 0x200},
      {"DS_CONTROL", 0x400},
      {"DS_CENTER", 0x800},
      {"DS_CENTERMOUSE", 0x1000},
      {"DS_CONTEXTHELP", 0x2000},
      {"DS_SHELLFONT", 0x48},
      {"BS_PUSHBUTTON", 0x0},
      {"BS_DEFPUSHBUTTON", 0x1},
      {"BS_CHECKBOX", 0x2},
      {"BS_AUTOCHECKBOX", 0x3},
      {"BS_RADIOBUTTON", 0x4},
      {"BS_3STATE", 0x5},
      {"BS_AUTO3STATE", 0x6},
      {"BS_GROUPBOX", 0x7},
      {"BS_AUTORADIOBUTTON", 0x9},
      {"BS_OWNERDRAW", 0xB},
      {"BS_LEFTTEXT", 0x20},
      {"BS_ICON", 0x40},
      {"BS_BITMAP", 0x80},
      {"BS_LEFT", 0x100},
      {"BS_RIGHT", 0x200},
      {"BS_CENTER", 0x300},
      {"BS_TOP", 0x400},
      {"BS_BOTTOM", 0x800},
      {"BS_VCENTER", 0xC00},
      {"BS_PUSHLIKE", 0x1000},
      {"BS_MULTILINE", 0x2000},
      {"BS_NOTIFY", 0x4000},
      {"BS_FLAT", 0x8000},
      {"SS_LEFT", 0x0},
      {"SS_CENTER", 0x1},
      {"SS_RIGHT", 0x2},
      {"SS_ICON", 0x3},
      {"SS_BLACKRECT", 0x4},
      {"SS_GRAYRECT", 0x5},
      {"SS_WHITERECT", 0x6},
      {"SS_BLACKFRAME", 0x7},
      {"SS_GRAYFRAME", 0x8},
      {"SS_WHITEFRAME", 0x9},
      {"SS_SIMPLE", 0xB},
      {"SS_LEFTNOWORDWRAP", 0xC},
      {"SS_OWNERDRAW", 0xD},
      {"SS_BITMAP", 0xE},
      {"SS_ETCHEDHORZ", 0x10},
      {"SS_ETCHEDVERT", 0x11},
      {"SS_ETCHEDFRAME", 0x12},
      {"SS_NOPREFIX", 0x80},
      {"SS_NOTIFY", 0x100},
      {"SS_CENTERIMAGE", 0x200},
      {"SS_SUNKEN", 0x1000},
      {"CBS_SIMPLE", 0x1},
      {"CBS_DROPDOWN", 0x2},
      {"CBS_DROPDOWNLIST", 0x3},
      {"CBS_OWNERDRAWFIXED", 0x10},
      {"CBS_AUTOHSCROLL", 0x40},
      {"CBS_SORT", 0x100},
      {"CBS_HASSTRINGS", 0x200},
      {"CBS_NOINTEGRALHEIGHT", 0x400},
      {"CBS_DISABLENOSCROLL", 0x800},
      {"LBS_NOTIFY", 0x1},
      {"LBS_SORT", 0x2},
      {"LBS_HASSTRINGS", 0x40},
      {"LBS_NOINTEGRALHEIGHT", 0x100},
      {"PBS_SMOOTH", 0x1},
      {"PBS_VERTICAL", 0x4},
      {"TBS_AUTOTICKS", 0x1},
      {"TBS_VERT", 0x2},
      {"TBS_HORZ", 0x0},
      {"TBS_TOP", 0x4},
      {"TBS_BOTTOM", 0x0},
      {"TBS_LEFT", 0x4},
      {"TBS_RIGHT", 0x0},
      {"TBS_BOTH", 0x8},
      {"TBS_NOTICKS", 0x10},
      {"TBS_NOTHUMB", 0x80},
      {"TVS_HASBUTTONS", 0x1},
      {"TVS_HASLINES", 0x2},
      {"TVS_LINESATROOT", 0x4},
      {"TVS_EDITLABELS", 0x8},
      {"TVS_DISABLEDRAGDROP", 0x10},
      {"TVS_SHOWSELALWAYS", 0x20},
  };
  return names;
}

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
  std::cerr << file << ":" << line << ": " << what << "\n";
  std::exit(1);
}

// Splits a line into words; a double-quoted word keeps its blanks and loses its escapes.
bool split(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    if (line[i] == '"') {
      std::string w;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size()) {
          char e = line[i++];
          w += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          w += c;
        }
      }
      if (!closed) return false;
      words.push_back(w);
      quoted.push_back(true);
    } else {
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
      words.push_back(line.substr(start, i - start));
      quoted.push_back(false);
    }
  }
  return true;
}

// UTF-8 to a C++ wide literal.
std::string wide_literal(const std::string& utf8, const std::string& file, int line) {
  std::string out = "L\"";
  size_t i = 0;
  while (i < utf8.size()) {
    uint32_t c;
    if (!orlw::utf8::next(utf8, i, c)) fail(file, line, "text is not UTF-8");
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c >= 0x20 && c < 0x7F) out += char(c);
    else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\U%08X", unsigned(c));
      out += buf;
    }
  }
  return out + "\"";
}

int to_int(const std::string& w, const std::string& file, int line) {
  if (w == "IDC_STATIC") return -1;
  try {
    size_t used = 0;
    long v = std::stol(w, &used, 0);
    if (used != w.size()) throw std::invalid_argument(w);
    return int(v);
  } catch (...) {
    fail(file, line, "not a number: " + w);
  }
}

unsigned long to_ulong(const std::string& w, const std::string& file, int line) {
  try {
    size_t used = 0;
    unsigned long v = std::stoul(w, &used, 0);
    if (used != w.size()) throw std::invalid_argument(w);
    return v;
  } catch (...) {
    fail(file, line, "not a number: " + w);
  }
}

// Styles from words [first, last): names and numbers joined by '|' or blanks, NOT removes.
unsigned long styles(const std::vector<std::string>& words, size_t first, size_t last, unsigned long initial,
                     const std::string& file, int line) {
  std::vector<std::string> terms;
  for (size_t i = first; i < last; ++i) {
    std::string word = words[i];
    size_t start = 0;
    while (start <= word.size()) {
      size_t bar = word.find('|', start);
      std::string term = word.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      if (!term.empty()) terms.push_back(term);
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  unsigned long value = initial;
  for (size_t i = 0; i < terms.size(); ++i) {
    bool remove = terms[i] == "NOT";
    if (remove && ++i >= terms.size()) fail(file, line, "NOT without a style");
    unsigned long v;
    auto it = style_names().find(terms[i]);
    if (it != style_names().end()) v = it->second;
    else if (!terms[i].empty() && (terms[i][0] >= '0' && terms[i][0] <= '9')) v = to_ulong(terms[i], file, line);
    else fail(file, line, "unknown style: " + terms[i]);
    value = remove ? value & ~v : value | v;
  }
  return value;
}

// A name part of a macro: letters, digits and '_' only.
bool is_name(const std::string& w) {
  if (w.empty()) return false;
  for (char c : w)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// UTF-8 text in a code page (1252 or 932) as a C++ narrow literal; every byte outside printable
// ASCII is an octal escape, so a trail byte of a double-byte character is never read as a quote
// or a backslash.
std::string narrow_literal(const std::string& utf8, unsigned long code_page, const std::string& file, int line) {
  const char* name = code_page == 1252 ? "CP1252" : code_page == 932 ? "CP932" : nullptr;
  if (!name) fail(file, line, "labels need code page 1252 or 932, not " + std::to_string(code_page));
  iconv_t cd = iconv_open(name, "UTF-8");
  if (cd == iconv_t(-1)) fail(file, line, std::string("no conversion to ") + name);
  std::string bytes(utf8.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* out = bytes.data();
  size_t out_left = bytes.size();
  const bool ok = iconv(cd, &in, &in_left, &out, &out_left) != size_t(-1) && in_left == 0;
  iconv_close(cd);
  if (!ok) fail(file, line, std::string("text cannot be written in ") + name + ": " + utf8);
  bytes.resize(bytes.size() - out_left);
  std::string literal = "\"";
  for (unsigned char b : bytes) {
    if (b == '"' || b == '\\') {
      literal += '\\';
      literal += char(b);
    } else if (b >= 0x20 && b < 0x7F) literal += char(b);
    else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", unsigned(b));
      literal += buf;
    }
  }
  return literal + "\"";
}

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string make_rule_path(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == ':') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string depfile;
  bool texts_header = false;
  while (!args.empty()) {
    if (args.size() >= 2 && args[0] == "--depfile") {
      depfile = args[1];
      args.erase(args.begin(), args.begin() + 2);
    } else if (args[0] == "--texts") {
      texts_header = true;
      args.erase(args.begin());
    } else {
      break;
    }
  }
  if (args.size() < 2) {
    std::cerr << "usage: rescomp [--depfile <file.d>] [--texts] <output> <input.rc>...\n";
    return 2;
  }
  std::map<int, std::string> strings;
  std::vector<Dialog> dialogs;
  std::vector<Version> versions;
  std::vector<Picture> pictures;
  std::vector<Text> texts, labels;
  std::set<std::string> macros;
  std::vector<std::string> read_files;
  for (size_t a = 1; a < args.size(); ++a) {
    std::string file = args[a];
    std::ifstream in(file);
    if (!in) fail(file, 0, "cannot open");
    read_files.push_back(file);
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::string text;
    int number = 0;
    Dialog* open = nullptr;
    while (std::getline(in, text)) {
      ++number;
      std::vector<std::string> w;
      std::vector<bool> q;
      if (!split(text, w, q)) fail(file, number, "unterminated text");
      if (w.empty() || (!q[0] && w[0][0] == '#')) continue;
      const std::string& key = w[0];
      if (open) {
        if (key == "END") {
          open = nullptr;
          continue;
        }
        if (key == "STYLE" && w.size() >= 2) {
          open->style = styles(w, 1, w.size(), 0, file, number);
          continue;
        }
        if (key == "EXSTYLE" && w.size() >= 2) {
          open->ex_style = styles(w, 1, w.size(), 0, file, number);
          continue;
        }
        if (key == "FONT" && w.size() == 3 && q[2]) {
          open->font_size = to_int(w[1], file, number);
          open->font = w[2];
          continue;
        }
        if (key == "CONTROL" && w.size() >= 8 && q[3]) {
          size_t ex = w.size();
          for (size_t i = 8; i < w.size(); ++i)
            if (w[i] == "EXSTYLE") {
              ex = i;
              break;
            }
          Control c{to_int(w[1], file, number),
                    w[2],
                    w[3],
                    to_int(w[4], file, number),
                    to_int(w[5], file, number),
                    to_int(w[6], file, number),
                    to_int(w[7], file, number),
                    styles(w, 8, ex, 0x40000000ul | 0x10000000ul, file, number),
                    ex < w.size() ? styles(w, ex + 1, w.size(), 0, file, number) : 0};
          open->controls.push_back(c);
          continue;
        }
        fail(file, number, "expected STYLE, EXSTYLE, FONT, CONTROL or END inside DIALOG");
      }
      if (key == "STRING" && w.size() == 3 && q[2]) {
        int id = to_int(w[1], file, number);
        if (!strings.emplace(id, w[2]).second) fail(file, number, "string " + w[1] + " given twice");
      } else if ((key == "BITMAP" || key == "ICON") && w.size() == 3 && q[2]) {
        Picture p{key == "ICON", to_int(w[1], file, number), {}};
        if (p.id <= 0 || p.id > 0xFFFF) fail(file, number, "resource id out of range");
        for (const Picture& other : pictures)
          if (other.icon == p.icon && other.id == p.id) fail(file, number, key + " " + w[1] + " given twice");
        std::filesystem::path path = folder / w[2];
        std::vector<uint8_t> bytes = read_file(path);
        if (bytes.empty()) fail(file, number, "cannot read " + path.string());
        read_files.push_back(path.string());
        std::string error;
        bool is_ico = path.extension() == ".ico" || path.extension() == ".ICO";
        bool ok = is_ico ? rescomp::read_ico(bytes.data(), bytes.size(), p.image, error)
                         : rescomp::read_bmp(bytes.data(), bytes.size(), p.image, error);
        if (!ok) fail(file, number, path.string() + ": " + error);
        pictures.push_back(std::move(p));
      } else if (key == "DIALOG" && w.size() == 7 && q[6]) {
        dialogs.push_back(Dialog{to_int(w[1], file, number),
                                 to_int(w[2], file, number),
                                 to_int(w[3], file, number),
                                 to_int(w[4], file, number),
                                 to_int(w[5], file, number),
                                 w[6],
                                 "MS Sans Serif",
                                 8,
                                 0,
                                 0,
                                 {}});
        open = &dialogs.back();
      } else if (key == "TEXT" && w.size() == 3 && !q[1] && q[2]) {
        if (!is_name(w[1])) fail(file, number, "not a name: " + w[1]);
        std::string macro = "ORLW_TEXT_" + w[1];
        if (!macros.insert(macro).second) fail(file, number, "text " + w[1] + " given twice");
        texts.push_back(Text{macro, w[2], file, number});
      } else if (key == "LABEL" && w.size() == 4 && !q[1] && !q[2] && q[3]) {
        if (!is_name(w[1]) || !is_name(w[2])) fail(file, number, "not a name: " + w[1] + " " + w[2]);
        std::string macro = "ORLW_LABEL_" + w[1] + "_" + w[2];
        if (!macros.insert(macro).second) fail(file, number, "label " + w[1] + " " + w[2] + " given twice");
        labels.push_back(Text{macro, w[3], file, number});
      } else if (key == "VERSION" && w.size() >= 4 && w.size() % 2 == 0 && q[1]) {
        Version v{w[1], {}};
        for (size_t i = 2; i + 1 < w.size(); i += 2)
          v.translations.emplace_back(to_ulong(w[i], file, number), to_ulong(w[i + 1], file, number));
        versions.push_back(v);
      } else {
        fail(file, number, "cannot read: " + text);
      }
    }
    if (open) fail(file, number, "DIALOG without END");
  }

  std::ostringstream out;
  if (texts_header) {
    // The narrow labels take the code page of the build's version resource.
    if (!labels.empty() && (versions.empty() || versions[0].translations.empty()))
      fail(labels[0].file, labels[0].line, "labels need a VERSION that names the code page");
    const unsigned long code_page =
        versions.empty() || versions[0].translations.empty() ? 0 : versions[0].translations[0].second;
    out << "// Written by rescomp from the resource files; do not edit.\n#pragma once\n\n"
        << "#define ORLW_NARROW_CODE_PAGE " << code_page << "u\n";
    for (const Text& t : texts) out << "#define " << t.macro << " " << wide_literal(t.text, t.file, t.line) << "\n";
    for (const Text& t : labels)
      out << "#define " << t.macro << " " << narrow_literal(t.text, code_page, t.file, t.line) << "\n";
  } else {
    out << "// Written by rescomp from the resource files; do not edit.\n"
        << "#include \"win32/resources.h\"\n\nnamespace {\n";
    for (const Dialog& d : dialogs) {
      out << "const winres::DialogItem dialog_" << d.id << "_items[] = {\n";
      for (const Control& c : d.controls)
        out << "    {" << c.id << ", " << wide_literal(c.cls, "", 0) << ", " << wide_literal(c.text, "", 0) << ", "
            << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy << ", " << c.style << "u, " << c.ex_style << "u},\n";
      if (d.controls.empty()) out << "    {0, L\"\", L\"\", 0, 0, 0, 0, 0u, 0u},\n";
      out << "};\nconst winres::DialogTemplate dialog_" << d.id << " = {" << wide_literal(d.caption, "", 0) << ", "
          << d.x << ", " << d.y << ", " << d.cx << ", " << d.cy << ", " << d.style << "u, "
          << wide_literal(d.font, "", 0) << ", " << d.font_size << ", dialog_" << d.id << "_items, "
          << d.controls.size() << ", " << d.ex_style << "u};\n";
    }
    for (const Picture& p : pictures) {
      std::string name = std::string(p.icon ? "icon_" : "bitmap_") + std::to_string(p.id);
      out << "const uint32_t " << name << "_pixels[] = {";
      for (size_t i = 0; i < p.image.argb.size(); ++i) {
        if (i % 8 == 0) out << "\n   ";
        char buf[16];
        std::snprintf(buf, sizeof buf, " 0x%08Xu,", unsigned(p.image.argb[i]));
        out << buf;
      }
      out << "\n};\nconst winres::Bitmap " << name << " = {" << p.image.width << ", " << p.image.height << ", " << name
          << "_pixels, " << p.image.bits_per_pixel << "};\n";
    }
    for (size_t i = 0; i < versions.size(); ++i) {
      out << "const uint16_t version_" << i << "_translations[] = {";
      for (auto& t : versions[i].translations) out << t.first << ", " << t.second << ", ";
      out << "};\nconst winres::Version version_" << i << " = {version_" << i << "_translations, "
          << versions[i].translations.size() << ", " << wide_literal(versions[i].file_version, "", 0) << "};\n";
    }
    out << "const winres::Resource resources[] = {\n";
    for (auto& [id, text] : strings)
      out << "    {winres::Type::String, " << id << ", " << wide_literal(text, "", 0) << "},\n";
    for (const Dialog& d : dialogs) out << "    {winres::Type::Dialog, " << d.id << ", &dialog_" << d.id << "},\n";
    for (const Picture& p : pictures)
      out << "    {winres::Type::" << (p.icon ? "Icon" : "Bitmap") << ", " << p.id << ", &"
          << (p.icon ? "icon_" : "bitmap_") << p.id << "},\n";
    for (size_t i = 0; i < versions.size(); ++i) out << "    {winres::Type::Version, 1, &version_" << i << "},\n";
    out << "    {winres::Type::String, -1, nullptr},\n};\n}  // namespace\n\n"
        << "extern \"C\" __attribute__((visibility(\"default\"))) const winres::ResourceDirectory "
        << "orlw_resource_directory = {winres::kMagic, "
        << (strings.size() + dialogs.size() + pictures.size() + versions.size()) << ", resources};\n";
  }

  std::string output = args[0];
  std::ofstream file(output + ".tmp");
  file << out.str();
  file.close();
  if (!file || std::rename((output + ".tmp").c_str(), output.c_str()) != 0) {
    std::cerr << output << ": cannot write\n";
    return 1;
  }
  if (!depfile.empty()) {
    std::ofstream deps(depfile);
    deps << make_rule_path(output) << ":";
    for (const std::string& f : read_files) deps << " " << make_rule_path(f);
    deps << "\n";
    if (!deps) {
      std::cerr << depfile << ": cannot write\n";
      return 1;
    }
  }
  return 0;
}
