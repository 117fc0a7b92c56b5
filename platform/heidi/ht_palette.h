// The host's palette: 256 entries of blue, green, red, alpha in byte order.
#pragma once

#include <cstdint>

#include "heidi/ht_object.h"

class HT_Palette : public HT_Counted {
 public:
  static constexpr int kSize = 256;

  HT_Palette() { clear(); }

  uint32_t entry(int index) const { return (index >= 0 && index < kSize) ? m_entries[index] : 0; }
  void set_entry(int index, uint32_t bgra) {
    if (index >= 0 && index < kSize) m_entries[index] = bgra;
  }
  int used() const { return m_used; }
  void set_used(int n) { m_used = n < 0 ? 0 : n > kSize ? kSize : n; }
  // Drops every entry.
  void clear() {
    for (uint32_t& e : m_entries) e = 0;
    m_used = 0;
  }

 private:
  uint32_t m_entries[kSize];
  int m_used = 0;
};
