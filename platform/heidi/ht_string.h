// The host's wide string.
#pragma once

#include <cstdarg>
#include <string>

#include "heidi/ht_object.h"

class HT_String : public HT_Object {
 public:
  HT_String() = default;
  HT_String(const wchar_t* text) : m_text(text ? text : L"") {}  // NOLINT: implicit like the host's
  HT_String(const std::wstring& text) : m_text(text) {}          // NOLINT

  const wchar_t* c_str() const { return m_text.c_str(); }
  const std::wstring& str() const { return m_text; }
  size_t length() const { return m_text.size(); }
  bool empty() const { return m_text.empty(); }

  void copy(const wchar_t* text) { m_text = text ? text : L""; }
  void copy(const HT_String& other) { m_text = other.m_text; }
  void concatenate(const wchar_t* text) {
    if (text) m_text += text;
  }
  // Formats like swprintf; wide arguments are passed with %ls.
  void Format(const wchar_t* format, ...);

  bool operator==(const HT_String& o) const { return m_text == o.m_text; }
  bool operator==(const wchar_t* o) const { return m_text == (o ? o : L""); }

 private:
  std::wstring m_text;
};
