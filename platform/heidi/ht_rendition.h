// The drawing attributes the host's renderer hands to every drawing action, and the visible
// region that may come with them.
#pragma once

#include <cstdint>
#include <vector>

#include "heidi/ht_object.h"

// A set of closed contours in device coordinates; a point is inside when it lies inside an
// odd number of them (or on an edge).
class HT_Contour_Set_Data : public HT_Counted {
 public:
  struct Point {
    float x = 0, y = 0;
  };

  // Adds a closed contour of n points (fewer than 3 are ignored).
  void add_contour(const Point* points, int n);

  // The points of every contour, one after another.
  const Point* points() const { return m_points.data(); }
  int point_count() const { return int(m_points.size()); }
  int contour_count() const { return int(m_sizes.size()); }
  int contour_size(int i) const { return m_sizes[size_t(i)]; }

  bool point_inside(float x, float y, float z) const;
  // How often point_inside was asked (the device asks per pixel).
  long inside_queries() const { return m_queries; }

 private:
  std::vector<Point> m_points;
  std::vector<int> m_sizes;
  mutable long m_queries = 0;
};

class HT_Rendition {
 public:
  // The colour word: blue, green, red, alpha in byte order (red in bits 16-23).
  uint32_t color() const { return m_color; }
  void set_color(uint32_t bgra) { m_color = bgra; }
  // The colour as an index of the renderer's palette.
  int color_index() const { return m_color_index; }
  void set_color_index(int index) { m_color_index = index; }
  float line_weight() const { return m_line_weight; }
  void set_line_weight(float weight) { m_line_weight = weight; }
  uint32_t fill_mode() const { return m_fill_mode; }
  void set_fill_mode(uint32_t mode) { m_fill_mode = mode; }
  // Null when everything is visible.
  const HT_Contour_Set_Data* visible_region() const { return m_region.get(); }
  void set_visible_region(HT_Contour_Set_Data* region) { m_region.reset(region); }

  static constexpr uint32_t kFillPattern = 64;  // fill mode of pattern fills

 private:
  uint32_t m_color = 0xFF000000u;
  int m_color_index = 0;
  float m_line_weight = 0;
  uint32_t m_fill_mode = 0;
  HT_Smart_Pointer<HT_Contour_Set_Data> m_region;
};
