// The host's exception classes. A code is the id of a text in the string table of the
// resource library whose handle the exception carries.
#pragma once

#include <string>
#include <vector>

#include "win32/windows.h"

class HT_Exception {
 public:
  enum Severity { kWarning = 1, kError = 2, kSevere = 4 };

  HT_Exception(int severity, HINSTANCE instance, int code, const wchar_t* text_a, const wchar_t* text_b,
               const wchar_t* workfile);
  virtual ~HT_Exception() = default;

  int severity() const { return m_severity; }
  HINSTANCE instance() const { return m_instance; }
  int code() const { return m_code; }
  const std::wstring& text_a() const { return m_text_a; }
  const std::wstring& text_b() const { return m_text_b; }
  const std::wstring& workfile() const { return m_workfile; }

  // The call trail: names of the guarded steps the exception passed on its way out.
  int trail_size() const { return int(m_trail.size()); }
  const std::vector<std::wstring>& trail() const { return m_trail; }
  void add_to_trail(const wchar_t* name) { m_trail.emplace_back(name ? name : L""); }

  // The text of the code, resolved through the resource library (empty when it has none).
  std::wstring code_text() const;
  // The exception as the host shows it: severity, code text, both texts, workfile, trail.
  std::wstring describe() const;

 private:
  int m_severity;
  HINSTANCE m_instance;
  int m_code;
  std::wstring m_text_a, m_text_b, m_workfile;
  std::vector<std::wstring> m_trail;
};

class HT_Warning : public HT_Exception {
 public:
  HT_Warning(HINSTANCE h, int code, const wchar_t* a, const wchar_t* b, const wchar_t* workfile)
      : HT_Exception(kWarning, h, code, a, b, workfile) {}
};

class HT_Error : public HT_Exception {
 public:
  HT_Error(HINSTANCE h, int code, const wchar_t* a, const wchar_t* b, const wchar_t* workfile)
      : HT_Exception(kError, h, code, a, b, workfile) {}
};

class HT_Severe_Error : public HT_Exception {
 public:
  HT_Severe_Error(HINSTANCE h, int code, const wchar_t* a, const wchar_t* b, const wchar_t* workfile)
      : HT_Exception(kSevere, h, code, a, b, workfile) {}
};
