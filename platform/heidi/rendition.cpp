#include "heidi/ht_rendition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

void HT_Contour_Set_Data::add_contour(const Point* points, int n) {
  if (!points || n < 3) return;
  m_points.insert(m_points.end(), points, points + n);
  m_sizes.push_back(n);
  m_indexed = false;
  m_answered = Answered();
}

namespace {

using Point = HT_Contour_Set_Data::Point;

// Twice the signed area of (a, b, p); 0 when p lies on the line through a and b.
double cross(const Point& a, const Point& b, double x, double y) {
  return (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
}

bool on_segment(const Point& a, const Point& b, double x, double y) {
  if (cross(a, b, x, y) != 0) return false;
  return x >= std::min<double>(a.x, b.x) && x <= std::max<double>(a.x, b.x) && y >= std::min<double>(a.y, b.y) &&
         y <= std::max<double>(a.y, b.y);
}

// Where the edge from a to b crosses row y, for an edge that is not horizontal.
double crossing_x(const Point& a, const Point& b, double y) {
  return b.x + (y - b.y) * (double(a.x) - b.x) / (double(a.y) - b.y);
}

// Every edge asked in turn: for contours with coordinates that are not finite, whose edges
// cannot be ordered.
bool inside_by_every_edge(const std::vector<Point>& points, const std::vector<int>& sizes, double x, double y) {
  bool inside = false;
  size_t start = 0;
  for (int n : sizes) {
    const Point* c = points.data() + start;
    for (int i = 0, j = n - 1; i < n; j = i++) {
      if (on_segment(c[j], c[i], x, y)) return true;
      if ((c[i].y > y) != (c[j].y > y) && x < crossing_x(c[j], c[i], y)) inside = !inside;
    }
    start += size_t(n);
  }
  return inside;
}

// A point can be on an edge (cross() exactly 0) only within a few roundings of the edge's x at
// its row: solving cross() == 0 for x and computing crossing_x() each lose at most 6 units of
// the last place of |a.x| + |b.x|. Edges farther from the point than this share of their
// |a.x| + |b.x| (over 500 units) are not asked.
const double kNearShare = std::ldexp(1.0, -44);

// The slot of row y among `slots` (a power of two): a whole y by its low bits, so that rows asked
// one after another lie side by side in the table; any other by its bits mixed by a
// multiplication. Both zeros share one, as they compare equal.
size_t slot_of(double y, size_t slots) {
  if (y >= -2147483648.0 && y < 2147483648.0 && y == std::trunc(y)) return size_t(int64_t(y)) & (slots - 1);
  uint64_t bits;
  std::memcpy(&bits, &y, sizeof bits);
  return size_t((bits ^ (bits >> 29)) * 0x9E3779B97F4A7C15ull >> 40) & (slots - 1);
}

}  // namespace

void HT_Contour_Set_Data::build_index() const {
  m_edges.clear();
  m_nodes.clear();
  m_by_low.clear();
  m_by_high.clear();
  m_root = -1;
  m_rows.assign(kKeptRows, Row());
  m_row_slot.assign(kRowSlots, -1);
  m_last_row = m_other_row = -1;
  m_next_row = 0;
  m_kept = 0;
  m_table.clear();
  m_table_rows.clear();
  m_answered = Answered();
  m_table_first = 0;
  m_table_entries = 0;
  m_finite = std::all_of(m_points.begin(), m_points.end(),
                         [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
  m_indexed = true;
  if (!m_finite) return;
  m_edges.reserve(m_points.size());
  size_t start = 0;
  for (int n : m_sizes) {
    const Point* c = m_points.data() + start;
    for (int i = 0, j = n - 1; i < n; j = i++)
      m_edges.push_back({c[j], c[i], std::min(c[i].y, c[j].y), std::max(c[i].y, c[j].y)});
    start += size_t(n);
  }
  std::vector<int> all(m_edges.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
  m_root = build_node(all);
  // The whole rows the edges reach, when there are not too many of them.
  float low = m_edges.empty() ? 0 : m_edges[0].low, high = low;
  for (const Edge& e : m_edges) low = std::min(low, e.low), high = std::max(high, e.high);
  m_low = low, m_high = high;
  const double first = std::ceil(double(low)), last = std::floor(double(high));
  if (!m_edges.empty() && first <= last && last - first < double(kTableRows) && std::fabs(first) < 0x1p62) {
    m_table_first = int64_t(first);
    m_table.assign(size_t(last - first) + 1, -1);
  }
}

// Splits the edges at the median of their ends: at most half of them lie wholly on either
// side, so the tree is as deep as the logarithm of the edges.
int HT_Contour_Set_Data::build_node(std::vector<int>& edges) const {
  if (edges.empty()) return -1;
  std::vector<float> ends;
  ends.reserve(edges.size() * 2);
  for (int e : edges) ends.push_back(m_edges[size_t(e)].low), ends.push_back(m_edges[size_t(e)].high);
  auto middle = ends.begin() + long(ends.size() / 2);
  std::nth_element(ends.begin(), middle, ends.end());
  const float centre = *middle;
  std::vector<int> below, above, here;
  for (int e : edges) {
    const Edge& edge = m_edges[size_t(e)];
    (edge.high < centre ? below : edge.low > centre ? above : here).push_back(e);
  }
  edges = std::vector<int>();
  Node node{centre, m_by_low.size(), m_by_low.size() + here.size(), -1, -1};
  std::sort(here.begin(), here.end(), [&](int p, int q) { return m_edges[size_t(p)].low < m_edges[size_t(q)].low; });
  m_by_low.insert(m_by_low.end(), here.begin(), here.end());
  std::sort(here.begin(), here.end(), [&](int p, int q) { return m_edges[size_t(p)].high > m_edges[size_t(q)].high; });
  m_by_high.insert(m_by_high.end(), here.begin(), here.end());
  int index = int(m_nodes.size());
  m_nodes.push_back(node);
  int lower = build_node(below);
  int upper = build_node(above);
  m_nodes[size_t(index)].below = lower;
  m_nodes[size_t(index)].above = upper;
  return index;
}

// Calls f with the index of every edge whose extent in y holds y: walks the tree from the
// root, taking at each node the edges that reach y, down to the side of y.
template <class F>
void HT_Contour_Set_Data::for_each_edge_at(double y, F&& f) const {
  for (int n = m_root; n >= 0;) {
    const Node& node = m_nodes[size_t(n)];
    if (y < node.centre) {
      for (size_t k = node.first; k < node.last && m_edges[size_t(m_by_low[k])].low <= y; ++k) f(m_by_low[k]);
      n = node.below;
    } else if (y > node.centre) {
      for (size_t k = node.first; k < node.last && m_edges[size_t(m_by_high[k])].high >= y; ++k) f(m_by_high[k]);
      n = node.above;
    } else {
      for (size_t k = node.first; k < node.last; ++k) f(m_by_low[k]);
      break;
    }
  }
}

const HT_Contour_Set_Data::Row* HT_Contour_Set_Data::kept_row(double y) const {
  if (m_last_row >= 0 && m_rows[size_t(m_last_row)].y == y) return &m_rows[size_t(m_last_row)];
  if (m_other_row >= 0 && m_rows[size_t(m_other_row)].valid && m_rows[size_t(m_other_row)].y == y) {
    std::swap(m_last_row, m_other_row);
    return &m_rows[size_t(m_last_row)];
  }
  const int kept = m_row_slot[slot_of(y, kRowSlots)];
  if (kept < 0 || !m_rows[size_t(kept)].valid || m_rows[size_t(kept)].y != y) return nullptr;
  m_other_row = m_last_row;
  return &m_rows[size_t(m_last_row = kept)];
}

// Whole row y of the table, gathered when first asked; null for a row the table does not hold
// and once the table's rows hold as many entries as it may.
const HT_Contour_Set_Data::Row* HT_Contour_Set_Data::table_row(double y) const {
  if (m_table.empty() || !(y >= double(m_table_first)) || y != std::trunc(y)) return nullptr;
  const double r = y - double(m_table_first);
  if (r >= double(m_table.size())) return nullptr;
  int& index = m_table[size_t(r)];
  if (index >= 0) return &m_table_rows[size_t(index)];
  if (m_table_entries >= kTableEntries) return nullptr;
  index = int(m_table_rows.size());
  Row& row = m_table_rows.emplace_back();
  gather_row(y, row);
  m_table_entries += row.crossings.size() + row.near.size() + row.flat.size() + 1;
  return &row;
}

// Gathers row y into the next slot.
const HT_Contour_Set_Data::Row& HT_Contour_Set_Data::new_row(double y) const {
  m_other_row = m_last_row;
  m_last_row = m_next_row;
  m_next_row = (m_next_row + 1) % kKeptRows;
  Row& row = m_rows[size_t(m_last_row)];
  forget_row(row);
  gather_row(y, row);
  m_row_slot[slot_of(y, kRowSlots)] = m_last_row;
  m_kept += row.crossings.size() + row.near.size() + row.flat.size();
  // Rows of many crossings: the oldest others go.
  for (int others = kKeptRows - 1; m_kept > kKeptEntries && others > 0; --others) {
    forget_row(m_rows[size_t(m_next_row)]);
    m_next_row = (m_next_row + 1) % kKeptRows;
  }
  return row;
}

// Every edge that meets row y asked in turn, as inside_by_every_edge does: the others neither
// cross the row nor hold the point.
bool HT_Contour_Set_Data::inside_by_row_edges(double x, double y) const {
  bool on_edge = false, inside = false;
  for_each_edge_at(y, [&](int e) {
    const Edge& edge = m_edges[size_t(e)];
    if (on_edge) return;
    if (on_segment(edge.a, edge.b, x, y)) on_edge = true;
    else if (y < edge.high && edge.low < edge.high && x < crossing_x(edge.a, edge.b, y)) inside = !inside;
  });
  return on_edge || inside;
}

void HT_Contour_Set_Data::forget_row(Row& row) const {
  if (!row.valid) return;
  m_kept -= row.crossings.size() + row.near.size() + row.flat.size();
  row = Row();
}

// Gathers the edges that meet row y.
void HT_Contour_Set_Data::gather_row(double y, Row& row) const {
  ++m_rows_gathered;
  row.valid = true;
  row.y = y;
  row.crossings.clear();
  row.near.clear();
  row.flat.clear();
  row.near_gap = 0;
  row.stretch = Stretch();
  auto take = [&](int e) {
    const Edge& edge = m_edges[size_t(e)];
    if (edge.low == edge.high) {
      row.flat.push_back({std::min<double>(edge.a.x, edge.b.x), std::max<double>(edge.a.x, edge.b.x)});
      return;
    }
    double x;
    if (y < edge.high) {
      x = crossing_x(edge.a, edge.b, y);
      row.crossings.push_back(x);
    } else {
      x = edge.a.y == edge.high ? edge.a.x : edge.b.x;  // the row meets the edge's top end
    }
    row.near.push_back({x, e});
    row.near_gap = std::max(row.near_gap, kNearShare * (std::fabs(double(edge.a.x)) + std::fabs(double(edge.b.x))));
  };
  for_each_edge_at(y, take);
  std::sort(row.crossings.begin(), row.crossings.end());
  std::sort(row.near.begin(), row.near.end(), [](const Near& p, const Near& q) { return p.x < q.x; });
  std::sort(row.flat.begin(), row.flat.end(), [](const Span& p, const Span& q) { return p.from < q.from; });
  size_t joined = 0;
  for (const Span& s : row.flat) {
    Span* last = joined > 0 ? &row.flat[joined - 1] : nullptr;
    if (last && s.from <= last->to) last->to = std::max(last->to, s.to);
    else row.flat[joined++] = s;
  }
  row.flat.resize(joined);
}

// Inside when the point is on an edge or an odd number of the row's crossings lie to its right.
bool HT_Contour_Set_Data::point_inside_asked(float x, float y) const {
  ++m_queries;
  if (!m_indexed) build_index();
  if (!m_finite || !std::isfinite(x) || !std::isfinite(y)) return inside_by_every_edge(m_points, m_sizes, x, y);
  const double px = x, py = y;
  if (m_edges.empty() || py < m_low || py > m_high) return false;  // no edge meets the row
  const bool same_row = (m_asked > 0 && py == m_asked_y[0]) || (m_asked > 1 && py == m_asked_y[1]);
  if (m_asked == 0 || py != m_asked_y[0]) {
    m_asked_y[1] = m_asked_y[0];
    m_asked_y[0] = py;
    m_asked = std::min(m_asked + 1, 2);
  }
  if (const Row* row = table_row(py)) {
    if (m_answered.row[0] != row) m_answered.row[1] = m_answered.row[0], m_answered.row[0] = row;
    return inside_row(*row, px, py);
  }
  const Row* kept = kept_row(py);
  if (!kept && !same_row) return inside_by_row_edges(px, py);
  return inside_row(kept ? *kept : new_row(py), px, py);
}

// The answer of a gathered row. A point within the stretch of the last answer is answered from
// it: the comparisons are those of the searches below, so it finds what they would.
bool HT_Contour_Set_Data::inside_row(const Row& row, double px, double py) const {
  Stretch& s = row.stretch;
  const double below = px - row.near_gap, above = px + row.near_gap;
  if (s.valid && s.near_below < below && above < s.near_above && s.flat_from <= px && px < s.flat_next)
    return s.flat_to >= px || s.odd;
  constexpr double kNone = std::numeric_limits<double>::infinity();
  auto near =
      std::lower_bound(row.near.begin(), row.near.end(), below, [](const Near& n, double v) { return n.x < v; });
  s.valid = near == row.near.end() || near->x > above;
  s.near_below = near == row.near.begin() ? -kNone : std::prev(near)->x;
  s.near_above = near == row.near.end() ? kNone : near->x;
  for (; near != row.near.end() && near->x <= above; ++near) {
    const Edge& edge = m_edges[size_t(near->edge)];
    if (on_segment(edge.a, edge.b, px, py)) return true;
  }
  auto flat =
      std::upper_bound(row.flat.begin(), row.flat.end(), px, [](double v, const Span& f) { return v < f.from; });
  s.flat_from = flat == row.flat.begin() ? -kNone : std::prev(flat)->from;
  s.flat_to = flat == row.flat.begin() ? -kNone : std::prev(flat)->to;
  s.flat_next = flat == row.flat.end() ? kNone : flat->from;
  s.odd = (row.crossings.end() - std::upper_bound(row.crossings.begin(), row.crossings.end(), px)) % 2 != 0;
  return s.flat_to >= px || s.odd;
}
