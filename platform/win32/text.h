// Conversions between the platform's wide texts and the UTF-8 and path forms Linux wants.
#pragma once

#include <string>

namespace wintext {

std::string to_utf8(const std::wstring& text);
std::wstring from_utf8(const std::string& text);
// A Windows-style path as Linux takes it: UTF-8, with '\\' turned into '/'.
std::string native_path(const wchar_t* path);
std::string native_path(const std::wstring& path);

// Bytes in a code page (1252 or 932) to wide text and back; false when the text cannot be
// converted (invalid bytes, or a character the code page lacks).
bool decode(unsigned code_page, const std::string& bytes, std::wstring& out);
bool encode(unsigned code_page, const std::wstring& text, std::string& out);

}  // namespace wintext
