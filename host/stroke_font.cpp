/*
 * Draws characters as a stroke font: each glyph is a string of polylines on a small digit grid,
 * and glyph_strokes finds a character's entry and turns its string into point lists. Lower-case
 * letters share the capitals' glyphs.
 */
#include "host/stroke_font.h"

#include <cctype>
#include <cstring>

namespace plothost {

namespace {

// Each glyph: polylines separated by blanks, each a run of digit pairs "xy" on the grid.
struct Glyph {
  char c;
  const char* strokes;
};

// Searched from the start, so only the first entry for a character is ever used.
constexpr Glyph kGlyphs[] = {
    {'A', "0004264440 0343"},
    {'B', "00063645443303 3342413000"},
    {'C', "4536160501103041"},
    {'D', "00062644422000"},
    {'E', "40000646 0333"},
    {'F', "000646 0333"},
    {'G', "45361605011030414323"},
    {'H', "0006 4046 0343"},
    {'I', "1030 2026 1636"},
    {'J', "0110304146 2646"},
    {'K', "0006 4602 1340"},
    {'L', "060040"},
    {'M', "0006234640"},
    {'N', "00064046"},
    {'O', "100105163645413010"},
    {'P', "00063645443303"},
    {'Q', "100105163645413010 2240"},
    {'R', "00063645443303 3340"},
    {'S', "453616050413334241301001"},
    {'T', "0646 2620"},
    {'U', "060110304146"},
    {'V', "062046"},
    {'W', "0610233046"},
    {'X', "0046 0640"},
    {'Y', "062346 2320"},
    {'Z', "06460040"},
    {'0', "100105163645413010 0145"},
    {'1', "142620 1030"},
    {'2', "05163645440040"},
    {'3', "05163645443313 334241301001"},
    {'4', "30360242"},
    {'5', "460603334241301001"},
    {'6', "4536160501103041423303"},
    {'7', "064620"},
    {'8', "13040516364544331302011030414233"},
    {'9', "0110304145361605041343"},
    {'-', "0343"},
    {'+', "2125 0343"},
    {'=', "0242 0444"},
    {'.', "2021"},
    {',', "2110"},
    {':', "2021 2425"},
    {'/', "0046"},
    {'(', "30121436"},
    {')', "10323416"},
    {'\'', "2426"},
};

}  // namespace

std::vector<std::vector<StrokePoint>> glyph_strokes(char c) {
  // The char is cast to unsigned char first because toupper is undefined for negative values other
  // than EOF.
  char upper = char(std::toupper(static_cast<unsigned char>(c)));
  std::vector<std::vector<StrokePoint>> strokes;
  for (const Glyph& g : kGlyphs) {
    if (g.c != upper) continue;
    std::vector<StrokePoint> line;
    for (const char* p = g.strokes;; ++p) {
      if (*p == ' ' || *p == '\0') {
        // The moved-from vector is cleared so the next polyline starts empty; a blank that repeats
        // or ends a string adds no empty stroke.
        if (!line.empty()) strokes.push_back(std::move(line));
        line.clear();
        if (*p == '\0') break;
        continue;
      }
      // Each digit minus '0' gives a coordinate from 0 to 9, so a pair '3','4' becomes the point
      // (3, 4); the ++p here and the loop's own ++p step over the pair together.
      line.push_back({double(p[0] - '0'), double(p[1] - '0')});
      ++p;
    }
    break;
  }
  // A character with no glyph, such as a space, gives no strokes.
  return strokes;
}

}  // namespace plothost
