/*
 * Loads a text property file into a tree and answers path lookups on it. load reads the whole
 * file, parses it with a one-character separator, and replaces the tree, separator and file name
 * only when parsing succeeds, so a failed load keeps the old contents. Each load failure is
 * reported to the handler, if any, and then thrown as HT_Error.
 */
#include "propfile/pm_object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cwchar>

#include "heidi/ht_exception.h"
#include "win32/text.h"

namespace {

// Error codes of the reader's own exceptions.
enum { kCannotRead = 1, kMalformed = 2, kUnknownType = 3 };

std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The whole file, or false when it cannot be read, is no regular file or is too large.
bool read_file(const std::string& path, std::string& bytes, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot be opened";
    return false;
  }
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) why = "is not a file";
  if (ok && size_t(st.st_size) > propfile::kMaxFileSize) {
    ok = false;
    why = "is too large";
  }
  bytes.clear();
  char buffer[65536];
  while (ok) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      ok = false;
      why = "cannot be read";
      break;
    }
    if (n == 0) break;
    bytes.append(buffer, size_t(n));
    // The size from fstat is checked before reading and the bytes again while reading, so a file
    // that grows past kMaxFileSize is still refused.
    if (bytes.size() > propfile::kMaxFileSize) {
      ok = false;
      why = "is too large";
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

PM_Object::PM_Object(HT_Error_Handler* handler) : m_handler(handler) {}
PM_Object::~PM_Object() = default;

void PM_Object::fail(int code, const std::wstring& reason) const {
  if (m_handler) m_handler->report(HT_Exception::kError, reason.c_str());
  throw HT_Error(nullptr, code, L"PM_Object::load", reason.c_str(), L"");
}

void PM_Object::load(const wchar_t* path, FileType type, const wchar_t* separator) {
  std::wstring name = path ? path : L"";
  if (type != Text_File) fail(kUnknownType, name + L": not a file type the reader knows");
  // The separator must be exactly one character, and only that character is kept.
  if (!separator || std::wcslen(separator) != 1) fail(kUnknownType, name + L": the separator must be one character");
  std::string bytes, why;
  if (!read_file(wintext::native_path(name), bytes, why)) fail(kCannotRead, name + L": " + widen(why));
  propfile::Entry root;
  propfile::ParseError error;
  if (!propfile::parse(bytes, separator[0], root, error))
    fail(kMalformed, name + L":" + std::to_wstring(error.line) + L": " + widen(error.reason));
  m_root = std::move(root);
  m_separator = separator[0];
  m_file = name;
}

PM_Iterator* PM_Object::newIterator(const wchar_t* path, int depth) const {
  // Only a depth of 1 is served; the caller gets a newly allocated iterator over the node's direct
  // children, or null for a property or a missing path.
  if (!path || depth != 1) return nullptr;
  const propfile::Entry* node = propfile::find(m_root, path, m_separator);
  if (!node || node->type != propfile::Entry::Node) return nullptr;
  return new PM_Iterator(*node);
}

const propfile::Entry* PM_Object::property(const wchar_t* path, int index) const {
  // Only index -1 is accepted, and only property entries are returned, never nodes.
  if (!path || index != -1) return nullptr;
  const propfile::Entry* entry = propfile::find(m_root, path, m_separator);
  return entry && entry->type == propfile::Entry::Property ? entry : nullptr;
}

int PM_Object::getPropertySize(const wchar_t* path, int index) const {
  const propfile::Entry* entry = property(path, index);
  // Counts two per character: a value of "abc" gives 6.
  return entry ? int(entry->value.size() * 2) : 0;
}

bool PM_Object::GetProperty(const wchar_t* path, wchar_t* buffer, int bytes, int index) const {
  const propfile::Entry* entry = property(path, index);
  if (!entry) return false;
  // With no buffer or no room it still reports that the property exists.
  if (!buffer || bytes <= 0) return true;
  // At most bytes / 2 characters are copied: bytes 4 with the value "abc" copies "ab".
  size_t n = std::min(entry->value.size(), size_t(bytes / 2));
  std::wmemcpy(buffer, entry->value.data(), n);
  return true;
}

const wchar_t* PM_Iterator::nextNode(PM_Object::NodeType& type) {
  // Children come in stored order; null marks the end and stays null on later calls.
  if (m_next >= m_node.children.size()) return nullptr;
  const propfile::Entry& child = *m_node.children[m_next++];
  type = PM_Object::NodeType(child.type);
  return child.name.c_str();
}

// Splits at the first bar and trims spaces and tabs on both sides: "A | B|C" gives "A" and "B|C".
// Without a bar it returns false and leaves both outputs alone.
bool extract_compound_str_ex(const wchar_t* text, HT_String& first, HT_String& second) {
  if (!text) return false;
  std::wstring_view s(text);
  size_t bar = s.find(L'|');
  if (bar == std::wstring_view::npos) return false;
  auto trim = [](std::wstring_view v) {
    while (!v.empty() && (v.front() == L' ' || v.front() == L'\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == L' ' || v.back() == L'\t')) v.remove_suffix(1);
    return std::wstring(v);
  };
  first.copy(trim(s.substr(0, bar)).c_str());
  second.copy(trim(s.substr(bar + 1)).c_str());
  return true;
}
