// The host's way of calling a device's actions, and its standard polygon routines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "heidi/ht_draw_routines.h"
#include "testing/failure_injection.h"

namespace ht_actions {

namespace {
template <class F>
F action_of(const HT_Renderer_Data* renderer, int index, HT_Renderer_Data** target) {
  if (!renderer || index < 0 || index >= HT_ACTION_COUNT) return nullptr;
  const HT_Action_Record& r = renderer->action(index);
  if (!r.enabled || !r.function) return nullptr;
  *target = static_cast<HT_Renderer_Data*>(r.renderer);
  return reinterpret_cast<F>(r.function);
}
}  // namespace

bool enabled(const HT_Renderer_Data* renderer, int index) {
  HT_Renderer_Data* target = nullptr;
  return action_of<HT_Action_Function>(renderer, index, &target) != nullptr;
}

bool draw_dci_dot(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point& point,
                  const uint32_t* color) {
  HT_Renderer_Data* target = nullptr;
  auto f = action_of<HT_Draw_DCI_Dot_Action>(renderer, HT_ACTION_DRAW_DCI_DOT, &target);
  if (f) f(target, rendition, &point, color);
  return f != nullptr;
}

bool draw_dci_polytriangle(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                           const HT_DCI_Point* points) {
  HT_Renderer_Data* target = nullptr;
  auto f = action_of<HT_Draw_DCI_Polytriangle_Action>(renderer, HT_ACTION_DRAW_DCI_POLYTRIANGLE, &target);
  if (f) f(target, rendition, count, points);
  return f != nullptr;
}

bool draw_dci_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point& start,
                    const HT_Shared_Image* image) {
  HT_Renderer_Data* target = nullptr;
  auto f = action_of<HT_Draw_DCI_Image_Action>(renderer, HT_ACTION_DRAW_DCI_IMAGE, &target);
  if (f) f(target, rendition, &start, image);
  return f != nullptr;
}

bool draw_image_float(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_Point& start,
                      const HT_Shared_Image* image) {
  HT_Renderer_Data* target = nullptr;
  auto f = action_of<HT_Draw_Image_Float_Action>(renderer, HT_ACTION_DRAW_IMAGE_FLOAT, &target);
  if (f) f(target, rendition, &start, image);
  return f != nullptr;
}

bool draw_rgb32_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point& first,
                      const HT_DCI_Point& second, int row_length, const uint8_t* data) {
  HT_Renderer_Data* target = nullptr;
  auto f = action_of<HT_Draw_Raster_Image_Action>(renderer, HT_ACTION_DRAW_RGB32_IMAGE, &target);
  if (f) f(target, rendition, &first, &second, row_length, data);
  return f != nullptr;
}

bool draw_index8_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point& first,
                       const HT_DCI_Point& second, int row_length, const uint8_t* data) {
  HT_Renderer_Data* target = nullptr;
  auto f = action_of<HT_Draw_Raster_Image_Action>(renderer, HT_ACTION_DRAW_INDEX8_IMAGE, &target);
  if (f) f(target, rendition, &first, &second, row_length, data);
  return f != nullptr;
}

bool draw_dci_bitonal_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point& first,
                            const HT_DCI_Point& second, int row_length, const uint8_t* data,
                            const HT_Bitonal_Format& format) {
  HT_Renderer_Data* target = nullptr;
  auto f = action_of<HT_Draw_DCI_Bitonal_Image_Action>(renderer, HT_ACTION_DRAW_DCI_BITONAL_IMAGE, &target);
  if (f) f(target, rendition, &first, &second, row_length, data, &format);
  return f != nullptr;
}

bool clear_drawing_buffer(HT_Renderer_Data* renderer) {
  HT_Renderer_Data* target = nullptr;
  auto f = action_of<HT_Clear_Drawing_Buffer_Action>(renderer, HT_ACTION_CLEAR_DRAWING_BUFFER, &target);
  if (f) f(target);
  return f != nullptr;
}

}  // namespace ht_actions

namespace {

struct Window {
  int width, height;  // pixels 0..width and 0..height, both inclusive
};

Window window_of(const HT_Renderer_Data* renderer) {
  const HT_Renderer_Options& current = renderer->current_options();
  if (current.window_width() > 0 && current.window_height() > 0)
    return {current.window_width(), current.window_height()};
  const HT_Renderer_Options& requested = renderer->requested_options();
  return {std::max(requested.window_width(), 0), std::max(requested.window_height(), 0)};
}

// The lattice points a fill may dot, both ends included: the window's, and with a visible region
// only those near its corners' extent. A dot writes pixels within a few of its point (the largest
// a device here draws is a block of 4 x 4 pixels, clamped inside the window) and asks the region
// about each of them; outside its corners' extent the region holds no point, so a dot farther from
// it than a dot reaches leaves no pixel.
struct Lattice {
  long long x0, y0, x1, y1;
};

Lattice lattice_of(const Window& w, const HT_Rendition& rendition) {
  Lattice l{0, 0, w.width, w.height};
  const HT_Contour_Set_Data* region = rendition.visible_region();
  if (!region || region->point_count() == 0) return l;
  const HT_Contour_Set_Data::Point* p = region->points();
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int i = 0; i < region->point_count(); ++i) {
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return l;  // asked edge by edge, unbounded
    x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x), y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
  }
  auto below = [](float v) { return (long long)std::floor(double(v)) - HD_Standard_Fill_Reach; };
  auto above = [](float v) { return (long long)std::ceil(double(v)) + HD_Standard_Fill_Reach; };
  l.x0 = std::max(l.x0, below(x0)), l.x1 = std::min(l.x1, above(x1));
  l.y0 = std::max(l.y0, below(y0)), l.y1 = std::min(l.y1, above(y1));
  return l;
}

// The renderer's dot action, looked up once for the many dots of a fill; every dot has the
// rendition's colour.
class Dots {
 public:
  Dots(HT_Renderer_Data* renderer, const HT_Rendition& rendition)
      : m_action(ht_actions::action_of<HT_Draw_DCI_Dot_Action>(renderer, HT_ACTION_DRAW_DCI_DOT, &m_target)),
        m_rendition(rendition) {}
  void operator()(long long x, long long y) const {
    const HT_DCI_Point point{int32_t(x), int32_t(y), 0};
    if (m_action) m_action(m_target, m_rendition, &point, nullptr);
  }

 private:
  HT_Renderer_Data* m_target = nullptr;
  HT_Draw_DCI_Dot_Action m_action;
  const HT_Rendition& m_rendition;
};

// The lattice points of a fill, kept per row as runs of columns, for the rows from the first
// one set up on. Each is dotted once, rows bottom to top and each row left to right, whatever
// the shapes they came from: every dot of a fill has the rendition's colour, so a dot drawn
// twice is the same dot, and the order the dots come in leaves the same pixels. A row holds two
// runs in place (a line's row, a triangle's span and the edge points beside it, mostly one);
// the runs a row cannot hold wait in a list of their own, sorted when the fill is dotted.
class Fill_Points {
 public:
  explicit Fill_Points(const Dots& dot) : m_dot(dot), m_own(scratch().busy ? std::make_unique<Scratch>() : nullptr) {
    m_s.busy = true;
  }
  ~Fill_Points() {
    if (m_s.held) m_s.rows.clear();  // the points of a fill whose dots ended by an exception
    m_s.held = false;
    m_s.more.clear();
    m_s.busy = false;
  }
  Fill_Points(const Fill_Points&) = delete;
  Fill_Points& operator=(const Fill_Points&) = delete;

  // Rows first..last (of the window) take points from now on, none held yet.
  void rows(long long first, long long last) {
    m_first = first;
    m_rows = size_t(std::max<long long>(last - first + 1, 0));
    if (m_s.rows.size() < m_rows) m_s.rows.resize(m_rows);  // the rows kept are empty
  }

  // Columns from..to of row y (one of the rows set up), all of the window.
  void add(long long y, long long from, long long to) {
    m_s.held = true;
    Row& r = m_s.rows[size_t(y - m_first)];
    const int32_t f = int32_t(from), t = int32_t(to);
    auto meets = [&](int k) { return f <= r.to[k] + 1 && t + 1 >= r.from[k]; };
    switch (r.count) {
      case 0: r = {1, {f, 0}, {t, 0}}; return;
      case 1:
        if (meets(0)) {
          r.from[0] = std::min(r.from[0], f), r.to[0] = std::max(r.to[0], t);
        } else if (t < r.from[0]) {
          r = {2, {f, r.from[0]}, {t, r.to[0]}};
        } else {
          r = {2, {r.from[0], f}, {r.to[0], t}};
        }
        return;
      case 2:
        if (meets(0)) {
          r.from[0] = std::min(r.from[0], f), r.to[0] = std::max(r.to[0], t);
          if (r.to[0] + 1 >= r.from[1]) r = {1, {r.from[0], 0}, {std::max(r.to[0], r.to[1]), 0}};
          return;
        }
        if (meets(1)) {  // right of the first run: it stays apart
          r.from[1] = std::min(r.from[1], f), r.to[1] = std::max(r.to[1], t);
          return;
        }
        r.count = 3;
        break;
      default: break;
    }
    m_s.more.push_back({int32_t(y), f, t});
    if (m_s.more.size() >= kMaxMore) dot_all();  // a huge fill is dotted in parts
  }

  // Dots every point gathered so far once, and forgets them.
  void dot_all() {
    std::vector<Row>& rows = m_s.rows;
    std::vector<Run>& more = m_s.more;
    std::sort(more.begin(), more.end(),
              [](const Run& p, const Run& q) { return p.y != q.y ? p.y < q.y : p.from < q.from; });
    size_t next = 0;  // of more
    for (size_t k = 0; k < m_rows; ++k) {
      Row& r = rows[k];
      if (r.count == 0) continue;
      const long long y = m_first + (long long)k;
      if (r.count <= 2) {
        for (int i = 0; i < r.count; ++i)
          for (long long x = r.from[i]; x <= r.to[i]; ++x) m_dot(x, y);
      } else {
        // The row's two runs and those in the list, by column, those that meet joined.
        std::vector<Run>& row = m_s.row;
        row.assign({{int32_t(y), r.from[0], r.to[0]}, {int32_t(y), r.from[1], r.to[1]}});
        for (; next < more.size() && more[next].y == y; ++next) row.push_back(more[next]);
        std::sort(row.begin(), row.end(), [](const Run& p, const Run& q) { return p.from < q.from; });
        for (size_t i = 0; i < row.size();) {
          const long long from = row[i].from;
          long long to = row[i].to;
          for (++i; i < row.size() && row[i].from <= to + 1; ++i) to = std::max<long long>(to, row[i].to);
          for (long long x = from; x <= to; ++x) m_dot(x, y);
        }
      }
      r = Row{};
    }
    more.clear();
    m_s.held = false;
  }

 private:
  struct Row {
    int32_t count = 0;                         // runs held: 0, 1 or 2; 3: two, and more in the list
    int32_t from[2] = {0, 0}, to[2] = {0, 0};  // by column, apart by at least one column
  };
  struct Run {
    int32_t y, from, to;
  };
  // The buffers of the fills, kept from fill to fill (a fill within a fill has its own); every
  // row empty while no points are held.
  struct Scratch {
    bool busy = false, held = false;
    std::vector<Row> rows;
    std::vector<Run> more, row;
  };
  static Scratch& scratch() {
    thread_local Scratch kept;
    return kept;
  }
  static constexpr size_t kMaxMore = size_t(1) << 18;
  const Dots& m_dot;
  std::unique_ptr<Scratch> m_own;
  Scratch& m_s = m_own ? *m_own : scratch();
  long long m_first = 0;
  size_t m_rows = 0;  // from m_first on
};

// The lattice points of a segment (cut to the window first) that lie in l, each told to `point`.
template <class Point_Of>
void edge_points(Point_Of&& point, const Window& w, const Lattice& l, double x0, double y0, double x1, double y1) {
  double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
  auto clip = [&](double p, double q) {
    if (p == 0) return q >= 0;
    double t = q / p;
    if (p < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  if (!clip(-dx, x0 - (-0.5)) || !clip(dx, (w.width + 0.5) - x0) || !clip(-dy, y0 - (-0.5)) ||
      !clip(dy, (w.height + 0.5) - y0))
    return;
  long long ax = std::llround(x0 + t0 * dx), ay = std::llround(y0 + t0 * dy);
  long long bx = std::llround(x0 + t1 * dx), by = std::llround(y0 + t1 * dy);
  long long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
  long long ex = std::llabs(bx - ax), ey = -std::llabs(by - ay), err = ex + ey;
  for (;;) {
    if (ax >= l.x0 && ay >= l.y0 && ax <= l.x1 && ay <= l.y1) point(ax, ay);
    if (ax == bx && ay == by) break;
    long long e2 = 2 * err;
    if (e2 >= ey) {
      err += ey;
      ax += sx;
    }
    if (e2 <= ex) {
      err += ex;
      ay += sy;
    }
  }
}

// The points of an edge walk handed to a fill's rows as runs: a walk's neighbours along a row
// (a level or shallow edge steps one column at a time) make one run, so a long thin line adds a
// run per row instead of a point per column. The points kept are the same.
class Edge_Runs {
 public:
  explicit Edge_Runs(Fill_Points& points) : m_points(points) {}
  void operator()(long long x, long long y) {
    if (m_open && y == m_y && x == m_to + 1) {
      m_to = x;
      return;
    }
    if (m_open && y == m_y && x == m_from - 1) {
      m_from = x;
      return;
    }
    flush();
    m_open = true, m_y = y, m_from = m_to = x;
  }
  void flush() {
    if (m_open) m_points.add(m_y, m_from, m_to);
    m_open = false;
  }

 private:
  Fill_Points& m_points;
  bool m_open = false;
  long long m_y = 0, m_from = 0, m_to = 0;
};

// std::ceil and std::floor of a crossing as a whole number (crossings lie within a few times the
// 32-bit corners, far inside long long).
long long ceil_of(double v) {
  const long long t = (long long)v;  // toward zero
  return t + (double(t) < v ? 1 : 0);
}

long long floor_of(double v) {
  const long long t = (long long)v;
  return t - (double(t) > v ? 1 : 0);
}

// The crossing of row y with the edge from a to b (a.y != b.y).
inline double crossing(const HT_DCI_Point& a, const HT_DCI_Point& b, long long y) {
  return a.x + double(y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
}

// The floor and ceiling of an edge's crossings (crossing()) row after row, in whole numbers:
// a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) as a quotient and remainder stepped from row to
// row. They are those of crossing()'s double while the edge's numbers are small enough (start()
// says so): its two roundings then move it by less than 1 / |b.y - a.y|, the least distance of a
// crossing from a whole number it is not, and a whole-numbered crossing it gives exactly.
class Crossings {
 public:
  // From row y on, y within the edge's rows; false when the edge's numbers are too large.
  bool start(const HT_DCI_Point& a, const HT_DCI_Point& b, long long y) {
    const long long dx = (long long)b.x - a.x, dy = (long long)b.y - a.y;
    m_d = dy < 0 ? -dy : dy;
    if (m_d == 0 || (2.0 * double(dx < 0 ? -dx : dx) + std::fabs(double(a.x)) + 1) * double(m_d) >= 0x1p51)
      return false;
    const long long step = dy < 0 ? -dx : dx;  // the numerator over m_d grows by this a row
    m_step_q = floor_div(step, m_step_r);
    m_base = a.x;
    m_q = floor_div((dy < 0 ? -1 : 1) * (y - a.y) * dx, m_r);
    return true;
  }
  void next() {
    m_q += m_step_q, m_r += m_step_r;
    if (m_r >= m_d) m_r -= m_d, ++m_q;
  }
  long long floor() const { return m_base + m_q; }
  long long ceil() const { return m_base + m_q + (m_r != 0 ? 1 : 0); }

 private:
  // n / m_d rounded down, its remainder (0 <= r < m_d) in r.
  long long floor_div(long long n, long long& r) const {
    long long q = n / m_d;
    r = n % m_d;
    if (r < 0) r += m_d, --q;
    return q;
  }
  long long m_base = 0, m_d = 1, m_q = 0, m_r = 0, m_step_q = 0, m_step_r = 0;
};

// The lattice points of row y in l from crossing xa to crossing xb (xa <= xb).
inline void add_span(Fill_Points& points, const Lattice& l, long long y, double xa, double xb) {
  const long long from = std::max<long long>(ceil_of(xa), l.x0);
  const long long to = std::min<long long>(floor_of(xb), l.x1);
  if (from <= to) points.add(y, from, to);
}

// The rows of l from the lowest to the highest corner's, set up in points.
void set_up_rows(Fill_Points& points, const Lattice& l, int count, const HT_DCI_Point* p, long long& min_y,
                 long long& max_y) {
  min_y = p[0].y, max_y = p[0].y;
  for (int i = 1; i < count; ++i) {
    min_y = std::min<long long>(min_y, p[i].y);
    max_y = std::max<long long>(max_y, p[i].y);
  }
  min_y = std::max<long long>(min_y, l.y0);
  max_y = std::min<long long>(max_y, l.y1);
  points.rows(min_y, max_y);
}

// Every lattice point of l inside the polygon (even-odd) or on its edges.
void fill_polygon(Fill_Points& points, const Window& w, const Lattice& l, int count, const HT_DCI_Point* p) {
  if (count < 1 || !p) return;
  long long min_y, max_y;
  set_up_rows(points, l, count, p, min_y, max_y);
  // The edges that are not level, from (previous corner) a to (corner) b, by the first row they
  // cross; an edge crosses the rows from its lower end up to, not including, its upper end.
  struct Edge {
    long long low, high;
    const HT_DCI_Point *a, *b;
  };
  std::vector<Edge> edges;
  for (int i = 0, j = count - 1; i < count; j = i++)
    if (p[j].y != p[i].y)
      edges.push_back({std::min<long long>(p[j].y, p[i].y), std::max<long long>(p[j].y, p[i].y), &p[j], &p[i]});
  std::sort(edges.begin(), edges.end(), [](const Edge& e, const Edge& f) { return e.low < f.low; });
  std::vector<const Edge*> active;
  std::vector<double> xs;
  size_t next = 0;
  for (long long y = min_y; y <= max_y; ++y) {
    for (; next < edges.size() && edges[next].low <= y; ++next) active.push_back(&edges[next]);
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->high <= y; }),
                 active.end());
    xs.clear();
    for (const Edge* e : active) xs.push_back(crossing(*e->a, *e->b, y));
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) add_span(points, l, y, xs[k], xs[k + 1]);
  }
  Edge_Runs point(points);
  for (int i = 0, j = count - 1; i < count; j = i++) edge_points(point, w, l, p[j].x, p[j].y, p[i].x, p[i].y);
  point.flush();
}

// Every lattice point of l inside a triangle of the strip (p[i], p[i + 1], p[i + 2]) or on its
// edges, as fill_polygon finds them for each triangle: a triangle's rows between its lowest and
// middle corners cross the two edges from its lowest corner, those from the middle corner up to
// the highest the two edges to the highest (each edge from its triangle's previous corner, so
// each crossing is the same double). The edge from a corner to the next, which two triangles of
// the strip share, is walked once.
void fill_strip(Fill_Points& points, const Window& w, const Lattice& l, int count, const HT_DCI_Point* p) {
  if (count < 3 || !p) return;
  long long min_y, max_y;
  set_up_rows(points, l, count, p, min_y, max_y);
  for (int i = 0; i + 2 < count; ++i) {
    const HT_DCI_Point* t = p + i;
    // The edges (previous corner, corner): t2-t0, t0-t1, t1-t2.
    const HT_DCI_Point* from[3] = {&t[2], &t[0], &t[1]};
    const HT_DCI_Point* to[3] = {&t[0], &t[1], &t[2]};
    const long long y0 = std::min({t[0].y, t[1].y, t[2].y}), y2 = std::max({t[0].y, t[1].y, t[2].y});
    const long long y1 = (long long)t[0].y + t[1].y + t[2].y - y0 - y2;
    // The rows [lo, hi) of l that the edges holding all of them cross.
    auto rows = [&](long long lo, long long hi) {
      if (lo >= hi) return;
      int e[2], n = 0;
      for (int k = 0; k < 3 && n < 2; ++k)
        if (std::min(from[k]->y, to[k]->y) <= lo && hi <= std::max(from[k]->y, to[k]->y)) e[n++] = k;
      if (n < 2) return;
      const HT_DCI_Point &a0 = *from[e[0]], &b0 = *to[e[0]], &a1 = *from[e[1]], &b1 = *to[e[1]];
      const long long first = std::max(lo, min_y), last = std::min(hi - 1, max_y);
      if (first > last) return;
      Crossings ca, cb;
      if (ca.start(a0, b0, first) && cb.start(a1, b1, first)) {
        // ceil(min) and floor(max) of the two, as min of the ceilings and max of the floors.
        for (long long y = first; y <= last; ++y, ca.next(), cb.next()) {
          const long long from_x = std::max(std::min(ca.ceil(), cb.ceil()), l.x0);
          const long long to_x = std::min(std::max(ca.floor(), cb.floor()), l.x1);
          if (from_x <= to_x) points.add(y, from_x, to_x);
        }
        return;
      }
      for (long long y = first; y <= last; ++y) {
        double xa = crossing(a0, b0, y), xb = crossing(a1, b1, y);
        if (xb < xa) std::swap(xa, xb);
        add_span(points, l, y, xa, xb);
      }
    };
    rows(y0, y1);
    rows(y1, y2);
  }
  Edge_Runs point(points);
  for (int i = 0; i + 1 < count; ++i) edge_points(point, w, l, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
  for (int i = 0; i + 2 < count; ++i) edge_points(point, w, l, p[i + 2].x, p[i + 2].y, p[i].x, p[i].y);
  point.flush();
}

}  // namespace

void HD_Standard_Draw_DCI_Polytriangle(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                                       const HT_DCI_Point* points) {
  hoststub::internal::record_standard_draw("HD_Standard_Draw_DCI_Polytriangle", points, count, count);
  const Window w = window_of(renderer);
  const Dots dot(renderer, rendition);
  const Lattice l = lattice_of(w, rendition);
  Fill_Points lattice(dot);
  fill_strip(lattice, w, l, count, points);
  lattice.dot_all();
}

void HD_Fill_2DI_Polygon(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                         const HT_DCI_Point* points, int mode, int weight, bool wide, bool flag) {
  hoststub::internal::record_standard_draw("HD_Fill_2DI_Polygon", points, count, mode, weight, wide, flag);
  const Dots dot(renderer, rendition);
  const Window w = window_of(renderer);
  Fill_Points lattice(dot);
  const Lattice l = lattice_of(w, rendition);
  if (count == 3) fill_strip(lattice, w, l, count, points);
  else fill_polygon(lattice, w, l, count, points);
  lattice.dot_all();
}
