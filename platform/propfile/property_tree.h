// The tree a property file holds, and its parser. Nodes hold child nodes and properties in
// file order; every entry remembers the line it came from, so later checks can name it.
// FORMAT.md describes the text.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace propfile {

struct Entry {
  enum Type { Node = 1, Property = 3 };
  Type type = Node;
  std::wstring name;
  std::wstring value;                            // properties only
  int line = 0;                                  // where it was given (0: a node made implicitly by a deeper one)
  std::vector<std::unique_ptr<Entry>> children;  // nodes only, in file order
  std::map<std::wstring, Entry*> by_name;

  const Entry* child(const std::wstring& name) const {
    auto it = by_name.find(name);
    return it == by_name.end() ? nullptr : it->second;
  }
};

// Files larger than this are refused, so a file cannot make a reader hold gigabytes.
inline constexpr size_t kMaxFileSize = 1u << 20;
// Node paths deeper than this are refused.
inline constexpr int kMaxDepth = 32;

struct ParseError {
  int line = 0;
  std::string reason;
};

// Parses UTF-8 text into a tree whose paths use `separator`. False with the first error.
bool parse(std::string_view text, wchar_t separator, Entry& root, ParseError& error);

// The entry at a path ("\a\b\c" with separator '\'; the separator alone is the root), or null.
const Entry* find(const Entry& root, std::wstring_view path, wchar_t separator);

}  // namespace propfile
