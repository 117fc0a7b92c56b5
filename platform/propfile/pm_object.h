// The host's property-file reader: loads a property file into a tree of nodes and
// properties and answers the properties' texts by path. The file format is ours
// (platform/propfile/FORMAT.md).
#pragma once

#include <string>

#include "heidi/ht_error_handler.h"
#include "heidi/ht_object.h"
#include "heidi/ht_string.h"
#include "propfile/property_tree.h"

class PM_Iterator;

class PM_Object : public HT_Object {
 public:
  // The one file type the reader knows: the text property file.
  enum FileType { Text_File = 5 };
  enum NodeType { Node = propfile::Entry::Node, Property = propfile::Entry::Property };

  explicit PM_Object(HT_Error_Handler* handler = nullptr);
  ~PM_Object() override;
  PM_Object(const PM_Object&) = delete;
  PM_Object& operator=(const PM_Object&) = delete;

  // Reads the file; paths in it and in later queries use `separator` (one character).
  // Throws the host's HT_Error (with an empty call trail, the reason and line in text B,
  // also reported to the error handler) when the file cannot be read, is of another type
  // or is malformed; what was loaded before stays.
  void load(const wchar_t* path, FileType type, const wchar_t* separator);

  // The children of the node at `path`, in file order; depth 1 is the only depth known.
  // Null for a path that names no node. The caller deletes the iterator.
  PM_Iterator* newIterator(const wchar_t* path, int depth) const;

  // The size of a property's text in bytes of two-byte characters (two per character, no
  // terminator); 0 when the path names no property. `index` -1 asks for the whole text
  // (the only form known; any other index names no property).
  int getPropertySize(const wchar_t* path, int index) const;
  // Copies at most bytes / 2 characters of the text, without a terminator. False when the
  // path names no property.
  bool GetProperty(const wchar_t* path, wchar_t* buffer, int bytes, int index) const;

  // The loaded tree and the file it came from, for the standard capabilities loader.
  const propfile::Entry& root() const { return m_root; }
  wchar_t separator() const { return m_separator; }
  const std::wstring& file() const { return m_file; }

 private:
  const propfile::Entry* property(const wchar_t* path, int index) const;
  [[noreturn]] void fail(int code, const std::wstring& reason) const;

  HT_Error_Handler* m_handler;
  propfile::Entry m_root;
  wchar_t m_separator = L'\\';
  std::wstring m_file;
};

class PM_Iterator : public HT_Object {
 public:
  explicit PM_Iterator(const propfile::Entry& node) : m_node(node) {}
  // The name of the next child and its type, or null after the last one. The name lives as
  // long as the PM_Object.
  const wchar_t* nextNode(PM_Object::NodeType& type);

 private:
  const propfile::Entry& m_node;
  size_t m_next = 0;
};

// Splits a compound text "first|second" at its first '|' into its two parts, each without
// surrounding blanks. False (parts untouched) for a null text or one without '|'.
bool extract_compound_str_ex(const wchar_t* text, HT_String& first, HT_String& second);
