// A small stroke font for drawing texts: capitals, digits and a few signs on a grid of
// 4 x 6 units (the capital height), advancing 6 units per character.
#pragma once

#include <vector>

namespace plothost {

struct StrokePoint {
  double x, y;  // in units from the character's bottom-left
};

inline constexpr double kGlyphHeight = 6;
inline constexpr double kGlyphAdvance = 6;

// The polylines of a character (lower case as capitals); none for a blank or an unknown one.
std::vector<std::vector<StrokePoint>> glyph_strokes(char c);

}  // namespace plothost
