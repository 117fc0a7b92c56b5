#include "heidi/ht_rendition.h"

#include <algorithm>

void HT_Contour_Set_Data::add_contour(const Point* points, int n) {
  if (!points || n < 3) return;
  m_points.insert(m_points.end(), points, points + n);
  m_sizes.push_back(n);
}

namespace {

// Twice the signed area of (a, b, p); 0 when p lies on the line through a and b.
double cross(const HT_Contour_Set_Data::Point& a, const HT_Contour_Set_Data::Point& b, double x, double y) {
  return (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
}

bool on_segment(const HT_Contour_Set_Data::Point& a, const HT_Contour_Set_Data::Point& b, double x, double y) {
  if (cross(a, b, x, y) != 0) return false;
  return x >= std::min<double>(a.x, b.x) && x <= std::max<double>(a.x, b.x) && y >= std::min<double>(a.y, b.y) &&
         y <= std::max<double>(a.y, b.y);
}

}  // namespace

bool HT_Contour_Set_Data::point_inside(float x, float y, float) const {
  ++m_queries;
  bool inside = false;
  size_t start = 0;
  for (int n : m_sizes) {
    const Point* c = m_points.data() + start;
    for (int i = 0, j = n - 1; i < n; j = i++) {
      if (on_segment(c[j], c[i], x, y)) return true;
      if ((c[i].y > y) != (c[j].y > y)) {
        double cx = c[i].x + (double(y) - c[i].y) * (double(c[j].x) - c[i].x) / (double(c[j].y) - c[i].y);
        if (double(x) < cx) inside = !inside;
      }
    }
    start += size_t(n);
  }
  return inside;
}
