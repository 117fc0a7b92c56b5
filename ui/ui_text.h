// Texts of the dialogs: the tables' narrow labels made wide as the system shows them.
#pragma once

#include <string>

namespace orlw {

// A narrow label of the driver tables (or a media name of the database) as the lists show it,
// read in the system's ANSI code page; bytes that code page cannot read become '?'.
std::wstring widen_label(const char* label);

}  // namespace orlw
