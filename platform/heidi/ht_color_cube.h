// A colour cube the host installs into a palette: r x g x b evenly spaced levels per primary.
#pragma once

#include <cstdint>

#include "heidi/ht_types.h"

class HT_Color_Cube {
 public:
  HT_Color_Cube(const HT_Int_RGB& dimensions, float gamma, int first_index);

  // Each dimension 2..256 with at most 256 entries in all; any other set leaves the cube as
  // it was and answers false.
  bool set_dimensions(int red, int green, int blue);
  void set_first_index(int index) { m_first_index = index; }

  const HT_Int_RGB& dimensions() const { return m_dimensions; }
  float gamma() const { return m_gamma; }
  int first_index() const { return m_first_index; }
  int entry_count() const { return m_dimensions.r * m_dimensions.g * m_dimensions.b; }
  // Entry n of the cube (red slowest, blue fastest) as a palette word: blue, green, red,
  // alpha 255 in byte order.
  uint32_t color(int n) const;

 private:
  HT_Int_RGB m_dimensions;
  float m_gamma;
  int m_first_index;
};
