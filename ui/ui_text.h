// Texts of the dialogs: the tables' narrow labels in the build's code page made wide, and the
// failure message of the Main page's lists.
#pragma once

#include <string>

namespace orlw {

// A narrow label of the driver tables (or a media name of the database) as the lists show it;
// bytes the build's code page cannot read become '?'.
std::wstring widen_label(const char* label);

}  // namespace orlw
