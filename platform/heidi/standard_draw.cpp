// The host's way of calling a device's actions, and its standard polygon routines.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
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

// The runs of columns a fill has drawn, row by row from its first row, each row's left to right.
class Runs {
 public:
  void start(long long first_row) {
    m_first_row = first_row;
    m_row_start.clear();
    m_runs.clear();
  }
  void next_row() { m_row_start.push_back(m_runs.size()); }
  void add(long long from, long long to) { m_runs.push_back({from, to}); }
  bool holds(long long x, long long y) const {
    long long r = y - m_first_row;
    if (r < 0 || r >= (long long)m_row_start.size()) return false;
    const auto begin = m_runs.begin() + long(m_row_start[size_t(r)]);
    const auto end =
        size_t(r) + 1 < m_row_start.size() ? m_runs.begin() + long(m_row_start[size_t(r) + 1]) : m_runs.end();
    // The runs of a row go left to right, their ends too (runs meet at most at a point): the last
    // run that starts at or before x reaches furthest.
    auto after = std::upper_bound(
        begin, end, x, [](long long v, const std::pair<long long, long long>& run) { return v < run.first; });
    return after != begin && x <= std::prev(after)->second;
  }

 private:
  long long m_first_row = 0;
  std::vector<size_t> m_row_start;
  std::vector<std::pair<long long, long long>> m_runs;
};

// The lattice points of a segment, cut to the window first; those the fill has drawn already
// are left out (a dot drawn twice in one colour is the same dot).
void draw_edge(const Dots& dot, const Runs& filled, const Window& w, double x0, double y0, double x1, double y1) {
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
    if (ax >= 0 && ay >= 0 && ax <= w.width && ay <= w.height && !filled.holds(ax, ay)) dot(ax, ay);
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

// Every lattice point inside the polygon (even-odd) and on its edges, one dot each.
void fill_polygon(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count, const HT_DCI_Point* p) {
  if (count < 1 || !p) return;
  Window w = window_of(renderer);
  long long min_y = p[0].y, max_y = p[0].y;
  for (int i = 1; i < count; ++i) {
    min_y = std::min<long long>(min_y, p[i].y);
    max_y = std::max<long long>(max_y, p[i].y);
  }
  min_y = std::max<long long>(min_y, 0);
  max_y = std::min<long long>(max_y, w.height);
  const Dots dot(renderer, rendition);
  Runs filled;
  filled.start(min_y);
  std::vector<double> xs;
  for (long long y = min_y; y <= max_y; ++y) {
    filled.next_row();
    xs.clear();
    for (int i = 0, j = count - 1; i < count; j = i++) {
      const HT_DCI_Point& a = p[j];
      const HT_DCI_Point& b = p[i];
      if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
        xs.push_back(a.x + double(y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      long long from = std::max<long long>((long long)std::ceil(xs[k]), 0);
      long long to = std::min<long long>((long long)std::floor(xs[k + 1]), w.width);
      if (from <= to) filled.add(from, to);
      for (long long x = from; x <= to; ++x) dot(x, y);
    }
  }
  for (int i = 0, j = count - 1; i < count; j = i++) draw_edge(dot, filled, w, p[j].x, p[j].y, p[i].x, p[i].y);
}

}  // namespace

void HD_Standard_Draw_DCI_Polytriangle(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                                       const HT_DCI_Point* points) {
  hoststub::internal::record_standard_draw("HD_Standard_Draw_DCI_Polytriangle", points, count, count);
  for (int i = 0; points && i + 2 < count; ++i) fill_polygon(renderer, rendition, 3, points + i);
}

void HD_Fill_2DI_Polygon(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                         const HT_DCI_Point* points, int mode, int weight, bool wide, bool flag) {
  hoststub::internal::record_standard_draw("HD_Fill_2DI_Polygon", points, count, mode, weight, wide, flag);
  fill_polygon(renderer, rendition, count, points);
}
