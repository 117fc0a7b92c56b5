// The drawing attributes the host's renderer hands to every drawing action, and the visible
// region that may come with them.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "heidi/ht_object.h"

// A set of closed contours in device coordinates; a point is inside when it lies inside an
// odd number of them (or on an edge).
//
// The device asks point_inside for every pixel it draws, row after row. The first question
// files the edges in a tree by their extent in y; a question on a new row gathers that row's
// edges from the tree once, keeps their crossings sorted, and each pixel of the row is then
// answered by a binary search, so a fill costs the edges plus the pixels rather than their
// product. The rows asked last are kept (up to 256 rows and a million crossings), for shapes
// drawn side by side over the same rows and for dots drawn as small blocks of pixels. A lone
// question on a row that is not kept (the next one is on another row, as along a slanted
// edge) walks the row's edges once instead of gathering and sorting them.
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

  // Inline for a point on a row no edge meets, and for one of the two whole rows answered last
  // within the stretch of its last answer (see Stretch): a pixel of a run the device draws along
  // a row.
  bool point_inside(float x, float y, float z) const;
  // point_inside for the points float(x), float(x + 1), ..., float(x + n - 1) of row y, n >= 1:
  // the answer for the first in `inside`, and how many from the first on (1 to n) have that
  // answer, each counted as asked. Those past the first are answered by the comparisons
  // point_inside answers them with inline (a row no edge meets, the stretch of the last answer):
  // a run of pixels the device draws along a row, asked once for the stretch it lies in.
  int inside_run(long long x, float y, float z, int n, bool& inside) const;
  // How often point_inside was asked (the device asks per pixel).
  long inside_queries() const { return m_queries; }
  // How often a question fell on a row that was not kept and its edges were gathered.
  long rows_gathered() const { return m_rows_gathered; }

 private:
  // An edge from a to b in the contour's order, with its lowest and highest y.
  struct Edge {
    Point a, b;
    float low, high;
  };
  // A node of the edge tree: the edges whose extent in y holds `centre` are at [first, last)
  // of m_by_low (lowest first) and of m_by_high (highest first); the others lie wholly below
  // (node `below`) or wholly above (node `above`); -1 is no node.
  struct Node {
    double centre;
    size_t first, last;
    int below, above;
  };
  // Where a row meets an edge closely enough that the point may lie on it: the edge's x at the row.
  struct Near {
    double x;
    int edge;
  };
  struct Span {
    double from, to;
  };

  // The stretch of the row around the point asked last on it, over which every answer is the
  // same: between the same two near edges, none near enough to hold a point (every crossing is
  // one of them, so the crossings to the right are the same too), and after the same horizontal
  // span, which holds the point or not. A point of a filled span is then answered by comparing it
  // with the stretch's ends, as the searches would have found them.
  struct Stretch {
    bool valid = false;
    double near_below = 0, near_above = 0;  // the near edges' x on either side (infinite when none)
    double flat_from = 0, flat_next = 0;    // the from of the span before and of the one after
    double flat_to = 0;                     // the to of the span before
    bool odd = false;                       // an odd number of crossings to the right
  };
  // What a row needs for its answers: the x of every crossing of an edge that spans it,
  // sorted; the edges that meet it, by their x there, with the widest rounding gap among them;
  // and the horizontal edges on it, joined into spans; and the stretch of the last answer.
  struct Row {
    bool valid = false;
    double y = 0;
    std::vector<double> crossings;
    std::vector<Near> near;
    double near_gap = 0;
    std::vector<Span> flat;
    mutable Stretch stretch;
  };
  static constexpr int kKeptRows = 4096;      // as many rows as a hatch across a room covers at 600 dpi
  static constexpr size_t kRowSlots = 16384;  // of the table that finds kept rows by their y
  static constexpr size_t kKeptEntries = size_t(1) << 20;
  static constexpr size_t kTableRows = size_t(1) << 18;      // a sheet 9 m long at 720 dpi
  static constexpr size_t kTableEntries = size_t(12) << 20;  // 4 Mi crossings, their edges and spans

  void build_index() const;
  int build_node(std::vector<int>& edges) const;
  template <class F>
  void for_each_edge_at(double y, F&& f) const;
  bool point_inside_asked(float x, float y) const;
  const Row* kept_row(double y) const;
  const Row* table_row(double y) const;
  bool inside_row(const Row& row, double x, double y) const;
  const Row& new_row(double y) const;
  bool inside_by_row_edges(double x, double y) const;
  void gather_row(double y, Row& row) const;
  void forget_row(Row& row) const;

  std::vector<Point> m_points;
  std::vector<int> m_sizes;
  mutable long m_queries = 0;
  mutable long m_rows_gathered = 0;

  // The edge tree, built by the first question after a contour was added.
  mutable bool m_indexed = false;
  mutable bool m_finite = true;  // false: a coordinate is not finite, every edge is asked in turn
  mutable std::vector<Edge> m_edges;
  mutable std::vector<Node> m_nodes;
  mutable std::vector<int> m_by_low, m_by_high;
  mutable int m_root = -1;
  mutable float m_low = 0, m_high = 0;  // the lowest and highest y of an edge

  // The rows asked last; the next row gathered replaces the one at m_next_row. m_kept counts
  // the crossings, edges and spans they hold. A row is found through the slot its y hashes to
  // (m_row_slot, -1 or the row gathered there last; a row whose slot another took is gathered
  // again when asked). The two rows used last are tried first: a device that draws dots of two
  // pixels' height asks two rows by turns.
  mutable std::vector<Row> m_rows;
  mutable std::vector<int> m_row_slot;
  mutable int m_last_row = -1, m_other_row = -1, m_next_row = 0;
  mutable size_t m_kept = 0;
  // The whole rows from m_table_first to the highest end of an edge, when they are fewer than
  // kTableRows: m_table holds for each the index of its gathered row in m_table_rows, -1 until
  // it is first asked. Rows are gathered into it while they hold fewer than kTableEntries
  // crossings, edges and spans (m_table_entries, a row counting one besides); the kept rows above
  // serve the rest and the rows that are not whole.
  mutable std::vector<int> m_table;
  mutable std::deque<Row> m_table_rows;
  mutable int64_t m_table_first = 0;
  mutable size_t m_table_entries = 0;
  // The rows of the last two questions (m_asked of them so far, at most 2), latest first: a
  // row asked again while it is one of them is gathered.
  mutable int m_asked = 0;
  mutable double m_asked_y[2] = {0, 0};
  // The whole rows of m_table_rows answered last, latest first; null when none, after a contour
  // is added, and in a copy (whose rows are its own).
  struct Answered {
    const Row* row[2] = {nullptr, nullptr};
    Answered() = default;
    Answered(const Answered&) {}
    Answered& operator=(const Answered&) {
      row[0] = row[1] = nullptr;
      return *this;
    }
  };
  mutable Answered m_answered;
};

inline bool HT_Contour_Set_Data::point_inside(float x, float y, float) const {
  const double px = x, py = y;
  // A row no edge meets (as point_inside_asked finds it).
  if (m_indexed && m_finite && std::isfinite(x) && std::isfinite(y) && (m_edges.empty() || py < m_low || py > m_high)) {
    ++m_queries;
    return false;
  }
  for (const Row* row : m_answered.row) {
    if (!row || row->y != py) continue;
    // The comparisons inside_row answers a point of its last stretch with.
    const Stretch& s = row->stretch;
    if (s.valid && s.near_below < px - row->near_gap && px + row->near_gap < s.near_above && s.flat_from <= px &&
        px < s.flat_next) {
      ++m_queries;
      return s.flat_to >= px || s.odd;
    }
    break;
  }
  return point_inside_asked(x, y);
}

inline int HT_Contour_Set_Data::inside_run(long long x, float y, float z, int n, bool& inside) const {
  const double py = y;
  // A row no edge meets (as point_inside finds it; every point of the run is finite).
  if (m_indexed && m_finite && std::isfinite(y) && (m_edges.empty() || py < m_low || py > m_high)) {
    m_queries += n;
    inside = false;
    return n;
  }
  inside = point_inside(float(x), y, z);
  const Row* row = nullptr;  // the row point_inside answers the next points of with its stretch
  for (const Row* r : m_answered.row)
    if (r && r->y == py) {
      row = r;
      break;
    }
  if (!row || !row->stretch.valid) return 1;
  const Stretch& s = row->stretch;
  // Whether point k of the run lies in the stretch with the first's answer. The points that do
  // are those between two bounds along the row (each comparison holds on one side of a bound, and
  // the answer changes only at the span's end), so the run's points past the first that do, up to
  // the first that does not, are found from the second and the last point, else by halving.
  auto same = [&](int k) {
    const double px = float(x + k);
    return s.near_below < px - row->near_gap && px + row->near_gap < s.near_above && s.flat_from <= px &&
           px < s.flat_next && (s.flat_to >= px || s.odd) == inside;
  };
  int k = 1;  // the first point past the first without its answer
  if (n > 1 && same(1)) {
    if (same(n - 1)) {
      k = n;
    } else {
      int lo = 1;
      k = n - 1;
      while (k - lo > 1) {
        const int mid = lo + (k - lo) / 2;
        (same(mid) ? lo : k) = mid;
      }
    }
  }
  m_queries += k - 1;
  return k;
}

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
