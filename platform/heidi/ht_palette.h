// The host's palette: 256 entries of blue, green, red, alpha in byte order.
#pragma once

#include <cstdint>

#include "heidi/ht_object.h"

class HT_Color_Cube;

// One palette entry, as the palette's entry helper hands it out.
class HT_Palette_Entry {
 public:
  explicit HT_Palette_Entry(uint32_t* slot) : m_slot(slot) {}
  void set_color(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
    *m_slot = uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16 | uint32_t(alpha) << 24;
  }
  uint32_t word() const { return *m_slot; }

 private:
  uint32_t* m_slot;
};

class HT_Palette : public HT_Counted {
 public:
  static constexpr int kSize = 256;

  HT_Palette() { clear(); }

  uint32_t entry(int index) const { return (index >= 0 && index < kSize) ? m_entries[index] : 0; }
  void set_entry(int index, uint32_t bgra) {
    if (index >= 0 && index < kSize) m_entries[index] = bgra;
  }
  // The entry of an index; an index outside the palette gets a scratch entry.
  HT_Palette_Entry entry_helper(int index) {
    return HT_Palette_Entry(index >= 0 && index < kSize ? &m_entries[index] : &m_scratch);
  }
  // Writes the cube's colours from its first index on; false when they do not fit.
  bool install(const HT_Color_Cube& cube);
  int used() const { return m_used; }
  void set_used(int n) { m_used = n < 0 ? 0 : n > kSize ? kSize : n; }
  // Drops every entry.
  void clear() {
    for (uint32_t& e : m_entries) e = 0;
    m_used = 0;
  }

 private:
  uint32_t m_entries[kSize];
  uint32_t m_scratch = 0;
  int m_used = 0;
};
