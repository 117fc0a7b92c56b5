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

constexpr long long kDotReach = 8;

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
  auto below = [](float v) { return (long long)std::floor(double(v)) - kDotReach; };
  auto above = [](float v) { return (long long)std::ceil(double(v)) + kDotReach; };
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

// The lattice points of a fill, as runs of columns of a row. Each is dotted once, rows bottom to
// top and each row left to right, whatever the shapes they came from: every dot of a fill has the
// rendition's colour, so a dot drawn twice is the same dot, and the order the dots come in leaves
// the same pixels.
class Fill_Points {
 public:
  explicit Fill_Points(const Dots& dot) : m_dot(dot), m_own(scratch().busy ? std::make_unique<Scratch>() : nullptr) {
    m_s.busy = true;
  }
  ~Fill_Points() {
    m_s.runs.clear();
    m_s.busy = false;
  }
  Fill_Points(const Fill_Points&) = delete;
  Fill_Points& operator=(const Fill_Points&) = delete;

  // Columns from..to of row y, all of the window; a run next to the one added last on its row
  // joins it.
  void add(long long y, long long from, long long to) {
    std::vector<Run>& runs = m_s.runs;
    if (!runs.empty()) {
      Run& last = runs.back();
      if (last.y == y && from <= last.to + 1 && to + 1 >= last.from) {
        last.from = int32_t(std::min<long long>(last.from, from));
        last.to = int32_t(std::max<long long>(last.to, to));
        return;
      }
    }
    runs.push_back({int32_t(y), int32_t(from), int32_t(to)});
    if (runs.size() >= kMaxRuns) dot_all();  // a huge fill is dotted in parts
  }

  // The one span of each row of a polygon being filled, its points not added yet (fill_polygon).
  struct Row_Span {
    int32_t from, to;
    int8_t spans;  // 0: none, 1: one, 2: more (added as they came)
  };
  std::vector<Row_Span>& row_spans() { return m_s.rows; }

  // Dots every point gathered so far once, and forgets them.
  void dot_all() {
    std::vector<Run>& runs = m_s.runs;
    std::vector<Run>& by_row = m_s.by_row;
    std::vector<uint32_t>& row_start = m_s.row_start;
    if (runs.empty()) return;
    // The runs by row (a counting sort: a fill's rows are few beside its runs), each row's by column.
    int32_t first = runs[0].y, last = first;
    for (const Run& r : runs) first = std::min(first, r.y), last = std::max(last, r.y);
    row_start.assign(size_t(int64_t(last) - first) + 2, 0);
    for (const Run& r : runs) ++row_start[size_t(r.y - first) + 1];
    for (size_t k = 1; k < row_start.size(); ++k) row_start[k] += row_start[k - 1];
    by_row.resize(runs.size());
    for (const Run& r : runs) by_row[row_start[size_t(r.y - first)]++] = r;
    for (size_t begin = 0; begin < by_row.size();) {
      size_t end = begin + 1;
      while (end < by_row.size() && by_row[end].y == by_row[begin].y) ++end;
      std::sort(by_row.begin() + long(begin), by_row.begin() + long(end),
                [](const Run& p, const Run& q) { return p.from < q.from; });
      const long long y = by_row[begin].y;
      for (size_t k = begin; k < end;) {
        const long long from = by_row[k].from;
        long long to = by_row[k].to;
        for (++k; k < end && by_row[k].from <= to + 1; ++k) to = std::max<long long>(to, by_row[k].to);
        for (long long x = from; x <= to; ++x) m_dot(x, y);
      }
      begin = end;
    }
    runs.clear();
  }

 private:
  struct Run {
    int32_t y, from, to;
  };
  // The buffers of the fills, kept from fill to fill (a fill within a fill has its own).
  struct Scratch {
    bool busy = false;
    std::vector<Run> runs, by_row;
    std::vector<uint32_t> row_start;
    std::vector<Row_Span> rows;
  };
  static Scratch& scratch() {
    thread_local Scratch kept;
    return kept;
  }
  static constexpr size_t kMaxRuns = size_t(1) << 18;
  const Dots& m_dot;
  std::unique_ptr<Scratch> m_own;
  Scratch& m_s = m_own ? *m_own : scratch();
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

// Every lattice point of l inside the polygon (even-odd) or on its edges.
void fill_polygon(Fill_Points& points, const Window& w, const Lattice& l, int count, const HT_DCI_Point* p) {
  if (count < 1 || !p) return;
  long long min_y = p[0].y, max_y = p[0].y;
  for (int i = 1; i < count; ++i) {
    min_y = std::min<long long>(min_y, p[i].y);
    max_y = std::max<long long>(max_y, p[i].y);
  }
  min_y = std::max<long long>(min_y, l.y0);
  max_y = std::min<long long>(max_y, l.y1);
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
  // A row's one span waits for the edges' points on its row, which mostly lie in it or next to
  // it, and is added with them; a row of more spans adds them as they come.
  using Row_Span = Fill_Points::Row_Span;
  std::vector<Row_Span>& rows = points.row_spans();
  rows.assign(size_t(std::max<long long>(max_y - min_y + 1, 0)), Row_Span{0, 0, 0});
  size_t next = 0;
  for (long long y = min_y; y <= max_y; ++y) {
    for (; next < edges.size() && edges[next].low <= y; ++next) active.push_back(&edges[next]);
    active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->high <= y; }),
                 active.end());
    Row_Span& row = rows[size_t(y - min_y)];
    auto crossing = [y](const Edge* e) {
      const HT_DCI_Point &a = *e->a, &b = *e->b;
      return a.x + double(y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
    };
    // The lattice points from crossing xa to crossing xb of the row, in l.
    auto span = [&](double xa, double xb) {
      long long from = std::max<long long>(ceil_of(xa), l.x0);
      long long to = std::min<long long>(floor_of(xb), l.x1);
      if (from > to) return;
      if (row.spans == 0) {
        row = {int32_t(from), int32_t(to), 1};
        return;
      }
      if (row.spans == 1) points.add(y, row.from, row.to);
      row.spans = 2;
      points.add(y, from, to);
    };
    if (active.size() == 2) {  // a triangle's row
      double xa = crossing(active[0]), xb = crossing(active[1]);
      if (xb < xa) std::swap(xa, xb);
      span(xa, xb);
      continue;
    }
    xs.clear();
    for (const Edge* e : active) xs.push_back(crossing(e));
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) span(xs[k], xs[k + 1]);
  }
  auto point = [&](long long x, long long y) {
    Row_Span* row = y >= min_y && y <= max_y ? &rows[size_t(y - min_y)] : nullptr;
    if (row && row->spans == 0) {
      *row = {int32_t(x), int32_t(x), 1};
    } else if (row && row->spans == 1 && row->from - 1 <= x && x <= row->to + 1) {
      row->from = int32_t(std::min<long long>(row->from, x));
      row->to = int32_t(std::max<long long>(row->to, x));
    } else {
      points.add(y, x, x);
    }
  };
  for (int i = 0, j = count - 1; i < count; j = i++) edge_points(point, w, l, p[j].x, p[j].y, p[i].x, p[i].y);
  for (size_t k = 0; k < rows.size(); ++k)
    if (rows[k].spans == 1) points.add(min_y + (long long)k, rows[k].from, rows[k].to);
}

}  // namespace

void HD_Standard_Draw_DCI_Polytriangle(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                                       const HT_DCI_Point* points) {
  hoststub::internal::record_standard_draw("HD_Standard_Draw_DCI_Polytriangle", points, count, count);
  const Window w = window_of(renderer);
  const Dots dot(renderer, rendition);
  const Lattice l = lattice_of(w, rendition);
  Fill_Points lattice(dot);
  for (int i = 0; points && i + 2 < count; ++i) fill_polygon(lattice, w, l, 3, points + i);
  lattice.dot_all();
}

void HD_Fill_2DI_Polygon(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                         const HT_DCI_Point* points, int mode, int weight, bool wide, bool flag) {
  hoststub::internal::record_standard_draw("HD_Fill_2DI_Polygon", points, count, mode, weight, wide, flag);
  const Dots dot(renderer, rendition);
  const Window w = window_of(renderer);
  Fill_Points lattice(dot);
  fill_polygon(lattice, w, lattice_of(w, rendition), count, points);
  lattice.dot_all();
}
