/*
 * Provides the host object allocator, wide-string formatting and the exception's text building.
 * HT_Object's allocator can be made to fail by the failure-injection switch, and it answers null
 * instead of throwing. HT_String::Format grows a buffer until the formatted text fits.
 * HT_Exception copies its texts, turning null into empty. It builds its shown text from the
 * severity, the code's text from the resource library, the texts and the trail.
 */
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "heidi/ht_error_handler.h"
#include "heidi/ht_exception.h"
#include "heidi/ht_object.h"
#include "heidi/ht_string.h"
#include "testing/failure_injection.h"

void* HT_Object::operator new(size_t size) noexcept {
  // An injected failure yields null, and because this operator new is noexcept the new-expression
  // then gives null without running the constructor.
  if (hoststub::internal::allocation_should_fail()) return nullptr;
  // A zero-byte request asks for one byte, so an object of size zero still gets a real block.
  return std::malloc(size ? size : 1);
}

void HT_Object::operator delete(void* p) noexcept { std::free(p); }

void HT_String::Format(const wchar_t* format, ...) {
  std::vector<wchar_t> buffer(256);
  for (;;) {
    va_list args;
    va_start(args, format);
    int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    // vswprintf answers negative when the text does not fit, so only a non-negative count below
    // the size means the whole text and its terminator fit.
    if (n >= 0 && size_t(n) < buffer.size()) {
      m_text.assign(buffer.data(), size_t(n));
      return;
    }
    if (buffer.size() >= (1u << 24)) {  // a format that never fits: keep what there is
      m_text.assign(buffer.data());
      return;
    }
    // Sizes go 256, 1024, 4096 and on up to 256·4^8 = 2^24 characters, where the cap above ends
    // the loop.
    buffer.resize(buffer.size() * 4);
  }
}

HT_Exception::HT_Exception(int severity, HINSTANCE instance, int code, const wchar_t* text_a, const wchar_t* text_b,
                           const wchar_t* workfile)
    : m_severity(severity),
      m_instance(instance),
      m_code(code),
      m_text_a(text_a ? text_a : L""),
      m_text_b(text_b ? text_b : L""),
      m_workfile(workfile ? workfile : L"") {}

std::wstring HT_Exception::code_text() const {
  wchar_t buffer[4096];
  // LoadStringW copies at most 4095 characters plus a terminator and answers 0 when the library
  // has no string for the id.
  int n = LoadStringW(m_instance, UINT(m_code), buffer, 4096);
  return n > 0 ? std::wstring(buffer, size_t(n)) : std::wstring();
}

std::wstring HT_Exception::describe() const {
  // Any severity other than kWarning or kSevere, including kError and unknown values, reads as
  // Error.
  const wchar_t* kind = m_severity == kWarning ? L"Warning" : m_severity == kSevere ? L"Severe error" : L"Error";
  std::wstring text = kind;
  text += L" " + std::to_wstring(m_code) + L": ";
  std::wstring code = code_text();
  text += code.empty() ? L"(no text)" : code;
  if (!m_text_a.empty()) text += L"\n  " + m_text_a;
  if (!m_text_b.empty()) text += L"\n  " + m_text_b;
  if (!m_workfile.empty()) text += L"\n  " + m_workfile;
  for (const std::wstring& step : m_trail) text += L"\n  in " + step;
  return text;
}
