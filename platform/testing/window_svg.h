// Pictures of windows for a person to look at: a window and everything visible in it drawn as
// SVG, controls as boxes with their texts and states (checked, disabled, selection, slider
// position, tree items, progress) and the bitmaps they show. Owner-drawn controls are asked
// to draw themselves first, and their pixels are embedded.
#pragma once

#include <string>

#include "win32/windows.h"

namespace afx_stub {

struct SvgOptions {
  bool show_hidden = false;       // hidden windows as faint dashed outlines with their ids
  bool paint_owner_drawn = true;  // owner-drawn controls draw themselves before the picture
};

std::string svg(HWND window, const SvgOptions& options = {});
bool write_svg(HWND window, const std::string& path, const SvgOptions& options = {});

}  // namespace afx_stub
