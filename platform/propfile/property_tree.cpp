#include "propfile/property_tree.h"

#include <cstdint>

#include "common/utf8.h"

namespace propfile {
namespace {

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view trim(std::wstring_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// One line of UTF-8 as wide text; false for bytes that are not UTF-8 or for control
// characters other than the tab.
bool decode_line(std::string_view bytes, std::wstring& out) {
  out.clear();
  size_t i = 0;
  uint32_t c = 0;
  while (i < bytes.size()) {
    // When orlw::utf8::next refuses the bytes at i, the whole line is refused; otherwise it has
    // advanced i past one character and left it in c.
    if (!orlw::utf8::next(bytes, i, c)) return false;
    // Tab is the one control character a line may hold; DEL (0x7F) is refused like the C0 range.
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    out += wchar_t(c);
  }
  return true;
}

// A name of a node or property: not empty, no separator, no brackets, no '='.
bool valid_name(std::wstring_view name, wchar_t separator) {
  if (name.empty()) return false;
  for (wchar_t c : name)
    if (c == separator || c == L'[' || c == L']' || c == L'=') return false;
  return true;
}

// The value after '=': as written, or the inside of double quotes with \" and \\ undone.
bool unquote(std::wstring_view raw, std::wstring& value) {
  value.clear();
  if (raw.empty() || raw.front() != L'"') {
    value.assign(raw);
    return true;
  }
  // A lone '"' (size 1) or a value like "abc with no closing quote is refused, not taken as
  // written.
  if (raw.size() < 2 || raw.back() != L'"') return false;
  std::wstring_view inside = raw.substr(1, raw.size() - 2);
  for (size_t i = 0; i < inside.size(); ++i) {
    wchar_t c = inside[i];
    if (c == L'\\' && i + 1 < inside.size() && (inside[i + 1] == L'"' || inside[i + 1] == L'\\')) {
      value += inside[++i];
    } else if (c == L'"') {
      return false;  // a quote inside must be escaped
    } else {
      value += c;
    }
  }
  return true;
}

Entry* add_child(Entry& parent, Entry::Type type, const std::wstring& name, int line) {
  auto entry = std::make_unique<Entry>();
  entry->type = type;
  entry->name = name;
  entry->line = line;
  Entry* raw = entry.get();
  parent.children.push_back(std::move(entry));
  // emplace keeps an existing key, so parse refuses duplicate names before calling this; the raw
  // pointer stays valid because the entry is owned by its unique_ptr and a growing vector moves
  // only the pointers.
  parent.by_name.emplace(name, raw);
  return raw;
}

bool fail(ParseError& error, int line, const char* reason) {
  error.line = line;
  error.reason = reason;
  return false;
}

}  // namespace

bool parse(std::string_view text, wchar_t separator, Entry& root, ParseError& error) {
  // The root is cleared first, so after a failure it holds what was parsed up to the bad line.
  root = Entry();
  if (text.size() > kMaxFileSize) return fail(error, 0, "the file is too large");
  Entry* current = nullptr;
  std::wstring line;
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view bytes = text.substr(pos, end - pos);
    // When no newline follows, end is text.size() and pos passes it, so a final newline adds no
    // extra empty line.
    pos = end + 1;
    ++number;
    // A CRLF line ending loses its '\r' here, before decoding would refuse it as a control
    // character.
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    if (!decode_line(bytes, line)) return fail(error, number, "not UTF-8 text, or a control character");
    std::wstring_view s = trim(line);
    // A line is a comment only when '#' is its first non-blank character; a '#' inside a value
    // stays part of it.
    if (s.empty() || s.front() == L'#') continue;

    if (s.front() == L'[') {
      // "[" alone fails here because its last character is '['; "[]" passes and fails below with
      // an empty path.
      if (s.back() != L']') return fail(error, number, "a node line must end with ']'");
      // Blanks inside the brackets are dropped, so "[ \a ]" names the same node as "[\a]".
      std::wstring_view path = trim(s.substr(1, s.size() - 2));
      if (path.empty() || path.front() != separator)
        return fail(error, number, "a node path must begin with the separator");
      path.remove_prefix(1);
      if (path.empty()) return fail(error, number, "a node path needs a name");
      Entry* node = &root;
      for (int depth = 1;; ++depth) {
        if (depth > kMaxDepth) return fail(error, number, "the node path is too deep");
        size_t cut = path.find(separator);
        std::wstring name(path.substr(0, cut));
        // An empty name here also catches doubled separators ("\a\\b") and a trailing one ("\a\").
        if (!valid_name(name, separator)) return fail(error, number, "a node name is empty or holds '[', ']' or '='");
        auto it = node->by_name.find(name);
        bool last = cut == std::wstring_view::npos;
        if (it == node->by_name.end()) {
          node = add_child(*node, Entry::Node, name, last ? number : 0);
        } else {
          if (it->second->type != Entry::Node) return fail(error, number, "a node has the name of a property");
          node = it->second;
          if (last) {
            if (node->line != 0) return fail(error, number, "the node is given twice");
            node->line = number;
          }
        }
        if (last) break;
        path.remove_prefix(cut + 1);
      }
      current = node;
      continue;
    }

    size_t equals = s.find(L'=');
    // A line that is neither a node header nor holds '=' is refused.
    if (equals == std::wstring_view::npos) return fail(error, number, "expected a node line or name = value");
    if (!current) return fail(error, number, "a property before the first node");
    // Name and value are trimmed separately, so blanks a value needs must be kept inside quotes.
    std::wstring name(trim(s.substr(0, equals)));
    if (!valid_name(name, separator)) return fail(error, number, "a property name is empty or holds '[', ']' or '='");
    // by_name holds both child nodes and properties, so a property may not share a name with a
    // sibling node either.
    if (current->by_name.count(name)) return fail(error, number, "the name is given twice in the node");
    std::wstring value;
    if (!unquote(trim(s.substr(equals + 1)), value))
      return fail(error, number, "a quoted value is not closed or holds an unescaped quote");
    add_child(*current, Entry::Property, name, number)->value = std::move(value);
  }
  return true;
}

const Entry* find(const Entry& root, std::wstring_view path, wchar_t separator) {
  // A path must start with the separator; the separator alone leaves path empty and answers the
  // root.
  if (path.empty() || path.front() != separator) return nullptr;
  path.remove_prefix(1);
  const Entry* entry = &root;
  while (!path.empty()) {
    // Stops at a property met before the path's end, since only nodes have children to look in.
    if (entry->type != Entry::Node) return nullptr;
    size_t cut = path.find(separator);
    entry = entry->child(std::wstring(path.substr(0, cut)));
    if (!entry) return nullptr;
    if (cut == std::wstring_view::npos) break;
    path.remove_prefix(cut + 1);
    if (path.empty()) return nullptr;  // a trailing separator names nothing
  }
  return entry;
}

}  // namespace propfile
