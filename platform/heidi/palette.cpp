/*
 * Maps entry numbers of a colour cube to opaque colour words with evenly spaced channel levels,
 * and copies a cube's entries into the palette from its first index.
 */
#include <algorithm>

#include "heidi/ht_color_cube.h"
#include "heidi/ht_palette.h"
#include "testing/failure_injection.h"

HT_Color_Cube::HT_Color_Cube(const HT_Int_RGB& dimensions, float gamma, int first_index)
    : m_dimensions{2, 2, 2}, m_gamma(gamma), m_first_index(first_index) {
  set_dimensions(dimensions.r, dimensions.g, dimensions.b);
}

bool HT_Color_Cube::set_dimensions(int red, int green, int blue) {
  auto fits = [](int n) { return n >= 2 && n <= 256; };
  // Each side must be 2 to 256 and their product at most 256; otherwise the dimensions stay as
  // they were and false is returned.
  if (!fits(red) || !fits(green) || !fits(blue) || red * green * blue > 256) return false;
  m_dimensions = HT_Int_RGB{red, green, blue};
  return true;
}

uint32_t HT_Color_Cube::color(int n) const {
  int nb = m_dimensions.b, ng = m_dimensions.g, nr = m_dimensions.r;
  // Blue varies fastest, then green, then red: entry 5 of a 3 x 3 x 3 cube has b 2, g 1, r 0.
  int b = n % nb, g = n / nb % ng, r = n / (nb * ng) % nr;
  auto level = [](int i, int count) { return uint32_t(i * 255 / (count - 1)); };
  return level(b, nb) | level(g, ng) << 8 | level(r, nr) << 16 | 0xFF000000u;
}

bool HT_Palette::install(const HT_Color_Cube& cube) {
  int first = cube.first_index(), count = cube.entry_count();
  if (hoststub::internal::palette_install_should_fail() || first < 0 || first + count > kSize) return false;
  for (int n = 0; n < count; ++n) m_entries[first + n] = cube.color(n);
  // m_used only grows, to one past the last entry written.
  m_used = std::max(m_used, first + count);
  return true;
}
