// The resource compiler: turns the resource text files of a language (string tables, dialog
// templates, version) into a C++ source that defines the module's resource directory.
//
//   rescomp <output.cpp> <input.rc>...
//
// Input lines ('#' starts a comment line; texts are UTF-8 in double quotes with the escapes
// \" \\ \n \t):
//   STRING <id> "<text>"
//   DIALOG <id> <x> <y> <cx> <cy> "<caption>"
//     STYLE <number>
//     FONT <size> "<face>"
//     CONTROL <id> <class> "<text>" <x> <y> <cx> <cy> [<style>]
//   END
//   VERSION "<file version>" <language id> <code page> [<language id> <code page>]...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Control {
  int id;
  std::string cls, text;
  int x, y, cx, cy;
  unsigned long style;
};
struct Dialog {
  int id;
  int x, y, cx, cy;
  std::string caption, font = "MS Sans Serif";
  int font_size = 8;
  unsigned long style = 0;
  std::vector<Control> controls;
};
struct Version {
  std::string file_version;
  std::vector<std::pair<unsigned long, unsigned long>> translations;
};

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
        if (c == '"') { closed = true; break; }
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
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    uint32_t c;
    int extra;
    if (b < 0x80) { c = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
    else fail(file, line, "text is not UTF-8");
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80)
        fail(file, line, "text is not UTF-8");
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += extra + 1;
    if (c == '"' || c == '\\') { out += '\\'; out += char(c); }
    else if (c == '\n') out += "\\n";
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: rescomp <output.cpp> <input.rc>...\n";
    return 2;
  }
  std::map<int, std::string> strings;
  std::vector<Dialog> dialogs;
  std::vector<Version> versions;
  for (int a = 2; a < argc; ++a) {
    std::string file = argv[a];
    std::ifstream in(file);
    if (!in) fail(file, 0, "cannot open");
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
        if (key == "END") { open = nullptr; continue; }
        if (key == "STYLE" && w.size() == 2) { open->style = to_ulong(w[1], file, number); continue; }
        if (key == "FONT" && w.size() == 3 && q[2]) {
          open->font_size = to_int(w[1], file, number);
          open->font = w[2];
          continue;
        }
        if (key == "CONTROL" && (w.size() == 8 || w.size() == 9) && q[3]) {
          Control c{to_int(w[1], file, number), w[2], w[3], to_int(w[4], file, number), to_int(w[5], file, number),
                    to_int(w[6], file, number), to_int(w[7], file, number),
                    w.size() == 9 ? to_ulong(w[8], file, number) : 0};
          open->controls.push_back(c);
          continue;
        }
        fail(file, number, "expected STYLE, FONT, CONTROL or END inside DIALOG");
      }
      if (key == "STRING" && w.size() == 3 && q[2]) {
        int id = to_int(w[1], file, number);
        if (!strings.emplace(id, w[2]).second) fail(file, number, "string " + w[1] + " given twice");
      } else if (key == "DIALOG" && w.size() == 7 && q[6]) {
        dialogs.push_back(Dialog{to_int(w[1], file, number), to_int(w[2], file, number), to_int(w[3], file, number),
                                 to_int(w[4], file, number), to_int(w[5], file, number), w[6], "MS Sans Serif", 8, 0, {}});
        open = &dialogs.back();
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
  out << "// Written by rescomp from the resource files; do not edit.\n"
      << "#include \"win32/resources.h\"\n\nnamespace {\n";
  for (const Dialog& d : dialogs) {
    out << "const winres::DialogItem dialog_" << d.id << "_items[] = {\n";
    for (const Control& c : d.controls)
      out << "    {" << c.id << ", " << wide_literal(c.cls, "", 0) << ", " << wide_literal(c.text, "", 0) << ", " << c.x
          << ", " << c.y << ", " << c.cx << ", " << c.cy << ", " << c.style << "u},\n";
    if (d.controls.empty()) out << "    {0, L\"\", L\"\", 0, 0, 0, 0, 0u},\n";
    out << "};\nconst winres::DialogTemplate dialog_" << d.id << " = {" << wide_literal(d.caption, "", 0) << ", " << d.x
        << ", " << d.y << ", " << d.cx << ", " << d.cy << ", " << d.style << "u, " << wide_literal(d.font, "", 0) << ", "
        << d.font_size << ", dialog_" << d.id << "_items, " << d.controls.size() << "};\n";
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
  for (size_t i = 0; i < versions.size(); ++i) out << "    {winres::Type::Version, 1, &version_" << i << "},\n";
  out << "    {winres::Type::String, -1, nullptr},\n};\n}  // namespace\n\n"
      << "extern \"C\" __attribute__((visibility(\"default\"))) const winres::ResourceDirectory "
      << "orlw_resource_directory = {winres::kMagic, " << (strings.size() + dialogs.size() + versions.size())
      << ", resources};\n";

  std::string output = argv[1];
  std::ofstream file(output + ".tmp");
  file << out.str();
  file.close();
  if (!file || std::rename((output + ".tmp").c_str(), output.c_str()) != 0) {
    std::cerr << output << ": cannot write\n";
    return 1;
  }
  return 0;
}
