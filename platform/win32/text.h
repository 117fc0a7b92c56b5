// Conversions between the platform's wide texts and the UTF-8 and path forms Linux wants.
#pragma once

#include <string>

namespace wintext {

std::string to_utf8(const std::wstring& text);
std::wstring from_utf8(const std::string& text);
// A Windows-style path as Linux takes it: UTF-8, with '\\' turned into '/'. Linux paths are
// bytes, not always UTF-8: a byte that is not UTF-8 travels in the wide form as U+DC80 + byte
// (see wide_path) and becomes that byte again here.
std::string native_path(const wchar_t* path);
std::string native_path(const std::wstring& path);
// A Linux path in the wide form: UTF-8 decoded, each byte that is not UTF-8 kept as
// U+DC80 + byte, so native_path gives back the same bytes.
std::wstring wide_path(const std::string& path);

// Bytes in a code page (1252 or 932) to wide text and back; false when the text cannot be
// converted (invalid bytes, or a character the code page lacks).
bool decode(unsigned code_page, const std::string& bytes, std::wstring& out);
bool encode(unsigned code_page, const std::wstring& text, std::string& out);

}  // namespace wintext
