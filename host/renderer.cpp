#include "host/renderer.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "heidi/ht_exception.h"
#include "host/png_source.h"
#include "host/stroke_font.h"
#include "host/text_file.h"
#include "plotcfg/ht_plotter_definition.h"

namespace plothost {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxHatchLines = 100000;
// Concave polygons of more corners are filled through a visible region rather than cut into
// triangles, which costs the cube of the corners.
constexpr size_t kMaxEarClippedCorners = 256;

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The nearest entry of a palette to a colour (red in bits 16-23).
int nearest_entry(const HT_Palette& palette, uint32_t rgb, int skip = -1) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < HT_Palette::kSize; ++i) {
    if (i == skip) continue;
    uint32_t e = palette.entry(i);
    long d = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      long c = long((rgb >> shift) & 0xFF) - long((e >> shift) & 0xFF);
      d += c * c;
    }
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

uint8_t over_white(uint8_t c, uint8_t alpha) { return uint8_t((c * alpha + 255 * (255 - alpha)) / 255); }

bool is_dark(uint8_t r, uint8_t g, uint8_t b) { return r * 30 + g * 59 + b * 11 < 128 * 100; }

template <class P>
bool is_convex(const std::vector<P>& points) {
  size_t n = points.size();
  int sign = 0;
  for (size_t i = 0; i < n; ++i) {
    const P &a = points[i], &b = points[(i + 1) % n], &c = points[(i + 2) % n];
    double z = cross(b.x - a.x, b.y - a.y, c.x - b.x, c.y - b.y);
    int s = z > 0 ? 1 : z < 0 ? -1 : 0;
    if (s != 0 && sign != 0 && s != sign) return false;
    if (s != 0) sign = s;
  }
  return true;
}

// The triangles that ear clipping cuts a polygon into, as its corners' indexes in the order they
// are drawn; answers how many corners it tested on the way.
template <class P>
double ear_triangles(const std::vector<P>& points, std::vector<std::array<size_t, 3>>& triangles) {
  size_t n = points.size();
  double tests = 0;
  double area = 0;
  for (size_t i = 0; i < n; ++i) area += cross(points[i].x, points[i].y, points[(i + 1) % n].x, points[(i + 1) % n].y);
  std::vector<size_t> left(n);
  for (size_t i = 0; i < n; ++i) left[i] = i;
  auto ear = [&](size_t i) {
    size_t m = left.size();
    ++tests;
    const P &a = points[left[(i + m - 1) % m]], &b = points[left[i]], &c = points[left[(i + 1) % m]];
    double z = cross(b.x - a.x, b.y - a.y, c.x - b.x, c.y - b.y);
    if (area > 0 ? z <= 0 : z >= 0) return false;
    for (size_t j = 0; j < m; ++j) {
      if (j == i || j == (i + m - 1) % m || j == (i + 1) % m) continue;
      ++tests;
      const P& p = points[left[j]];
      double d1 = cross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y);
      double d2 = cross(c.x - b.x, c.y - b.y, p.x - b.x, p.y - b.y);
      double d3 = cross(a.x - c.x, a.y - c.y, p.x - c.x, p.y - c.y);
      bool has_neg = d1 < 0 || d2 < 0 || d3<0, has_pos = d1> 0 || d2 > 0 || d3 > 0;
      if (!(has_neg && has_pos)) return false;
    }
    return true;
  };
  while (left.size() > 3) {
    size_t m = left.size(), i = 0;
    while (i < m && !ear(i)) ++i;
    if (i == m) i = 0;  // a polygon that crosses itself: cut the first corner anyway
    triangles.push_back({left[(i + m - 1) % m], left[i], left[(i + 1) % m]});
    left.erase(left.begin() + long(i));
  }
  triangles.push_back({left[0], left[1], left[2]});
  return tests;
}

// A convex polygon's corners as one triangle strip.
template <class P>
std::vector<P> convex_strip(const std::vector<P>& points) {
  std::vector<P> strip;
  for (size_t lo = 0, hi = points.size() - 1, k = 0; lo <= hi; ++k) strip.push_back(points[k % 2 == 0 ? lo++ : hi--]);
  return strip;
}

// What a visible region costs the device: its edges counted once for every device row they
// span (rows 0..height when height is above 0).
template <class P>
double region_crossings(const std::vector<P>& points, double height) {
  double crossings = 0;
  for (size_t i = 0, n = points.size(); i < n; ++i) {
    const P &a = points[i], &b = points[(i + 1) % n];
    double low = std::ceil(std::min(a.y, b.y)), high = std::floor(std::max(a.y, b.y));
    if (height > 0) low = std::max(low, 0.0), high = std::min(high, std::floor(height));
    if (low <= high) crossings += high - low + 1;
  }
  return crossings;
}

// What the host's fill of one triangle does within a box of lattice points: the rows where it
// dots and the pixels it dots there (its area cut to the box), with the points it walks along its
// edges (their length), which cost as much.
struct Cover {
  double rows = 0, pixels = 0;
};

struct XY {
  double x, y;
};

Cover triangle_cover(const XY& a, const XY& b, const XY& c, double x0, double y0, double x1, double y1) {
  Cover cover;
  // The triangle cut to the box, one side after the other (Sutherland-Hodgman): at most 7 corners.
  std::array<XY, 8> shape{a, b, c}, next;
  size_t n = 3;
  auto cut = [&](auto inside, auto meet) {
    size_t m = 0;
    for (size_t i = 0; i < n; ++i) {
      const XY &p = shape[i], &q = shape[(i + 1) % n];
      const bool p_in = inside(p), q_in = inside(q);
      if (p_in) next[m++] = p;
      if (p_in != q_in) next[m++] = meet(p, q);
    }
    shape = next, n = m;
  };
  auto at_x = [](double x) {
    return [x](const XY& p, const XY& q) { return XY{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)}; };
  };
  auto at_y = [](double y) {
    return [y](const XY& p, const XY& q) { return XY{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y}; };
  };
  cut([&](const XY& p) { return p.x >= x0; }, at_x(x0));
  cut([&](const XY& p) { return p.x <= x1; }, at_x(x1));
  cut([&](const XY& p) { return p.y >= y0; }, at_y(y0));
  cut([&](const XY& p) { return p.y <= y1; }, at_y(y1));
  if (n == 0) return cover;
  double low = INFINITY, high = -INFINITY;
  for (size_t i = 0; i < n; ++i) low = std::min(low, shape[i].y), high = std::max(high, shape[i].y);
  cover.rows = std::max(0.0, std::floor(high) - std::ceil(low) + 1);
  double area = 0, edges = 0;
  for (size_t i = 0; i < n; ++i) {
    const XY &p = shape[i], &q = shape[(i + 1) % n];
    area += cross(p.x, p.y, q.x, q.y);
    edges += std::hypot(q.x - p.x, q.y - p.y);
  }
  cover.pixels = std::abs(area) / 2 + edges + 1;
  return cover;
}

// A part of a picture: its first and last columns and rows (the top row first).
struct PictureCut {
  int first_column = 0, last_column = -1, first_row = 0, last_row = -1;
  bool empty() const { return first_column > last_column || first_row > last_row; }
  int width() const { return last_column - first_column + 1; }
  int height() const { return last_row - first_row + 1; }
};

// The part of a picture of width x height pixels, its top-left pixel at host (x, top), that lies
// on a window of columns 0..window_width and rows 0..window_height (host y grows upwards); empty
// when none does.
PictureCut cut_to_window(long long x, long long top, int width, int height, int window_width, int window_height) {
  const long long first_column = std::max(0LL, -x), last_column = std::min(width - 1LL, window_width - x);
  const long long first_row = std::max(0LL, top - window_height), last_row = std::min(height - 1LL, top);
  if (first_column > last_column || first_row > last_row) return {};
  return {int(first_column), int(last_column), int(first_row), int(last_row)};
}

std::string figure(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

}  // namespace

namespace {

// The description of the configured media size; null when the plot has none.
const HT_Media_Description* media_description(const HT_Plotter_Definition& definition) {
  const HT_Plotter_Configuration* config = definition.get_plotter_configuration();
  const HT_Plotter_Capabilities* caps = definition.get_plotter_capabilities();
  const HT_Media_Configuration* media = config ? config->get_media_configuration() : nullptr;
  const HT_Media_Capabilities* media_caps = caps ? caps->get_media_capabilities() : nullptr;
  const HT_Media_Size* size = media && media_caps ? media_caps->find_size(media->get_size_name()) : nullptr;
  return size ? media_caps->find_description(size->get_description_name()) : nullptr;
}

}  // namespace

double plot_resolution(const HT_Plotter_Definition& definition) {
  const HT_Plotter_Configuration* config = definition.get_plotter_configuration();
  const HT_Media_Description* description = media_description(definition);
  const HT_ResColorMem_Configuration* rcm = config ? config->get_res_color_mem_configuration() : nullptr;
  if (!description || description->get_flag() == 0 || !rcm || !rcm->get_settings()) return 100;
  double dpi = rcm->get_settings()->get_resolution_xy()[0];
  return dpi > 0 ? dpi : 100;
}

PlotArea plot_area(const HT_Plotter_Definition& definition) {
  const HT_Media_Description* description = media_description(definition);
  if (!description) return {};
  // An area the device takes in pixels is at 100 dots per inch.
  const double unit = description->get_flag() != 0 ? 1 : 25.4 / 100;
  HT_Printable_Area a = definition.get_plotter_configuration()->get_media_configuration()->get_printable_area();
  return {std::max(0.0, (double(a.x_max) - a.x_min) * unit), std::max(0.0, (double(a.y_max) - a.y_min) * unit)};
}

Renderer::Renderer(HT_Renderer_Data* device, double dots_per_inch, PlotArea sheet)
    : m_device(device), m_scale(dots_per_inch / 25.4), m_sheet(sheet) {}

HT_DCI_Point Renderer::pixel(const Point& p) const {
  auto to_int = [](double v) { return int32_t(std::clamp<double>(std::round(v), INT32_MIN, INT32_MAX)); };
  return HT_DCI_Point{to_int(p.x), to_int(p.y), 0};
}

Renderer::Point Renderer::to_device(double x_mm, double y_mm) const { return {x_mm * m_scale, y_mm * m_scale}; }

std::vector<Renderer::Point> Renderer::points_of(const Statement& s, size_t first) const {
  std::vector<Point> points;
  for (size_t i = first; i + 1 < s.numbers.size(); i += 2) points.push_back(to_device(s.numbers[i], s.numbers[i + 1]));
  return points;
}

// On a bitonal device dark colours are drawn black and light ones white, as a monochrome plot.
void Renderer::set_colour(int red, int green, int blue) {
  m_rgb = uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
  if (m_device->current_options().color_system() == 2)
    m_rgb = is_dark(uint8_t(red), uint8_t(green), uint8_t(blue)) ? 0 : 0xFFFFFFu;
  m_rendition.set_color(0xFF000000u | m_rgb);
  const HT_Renderer_Options& requested = m_device->requested_options();
  m_rendition.set_color_index(requested.has_palette() ? nearest_entry(requested.palette(), m_rgb) : 0);
}

// A dot's own colour: a palette index for palette devices, else the colour word.
uint32_t Renderer::colour_argument() const {
  return m_device->current_options().color_system() == 0 ? uint32_t(m_rendition.color_index()) : m_rendition.color();
}

// A line of w pixels covers the pixels within (w - 1) / 2 of its centre line, square ends
// included; the thinnest is one pixel.
std::array<HT_DCI_Point, 4> Renderer::line_strip(const Point& a, const Point& b, double weight_mm) const {
  double half = (std::max(weight_mm * m_scale, 1.0) - 1) / 2;
  double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  if (length > 0) dx /= length, dy /= length;
  else dx = 1, dy = 0;
  Point from{a.x - dx * half, a.y - dy * half}, to{b.x + dx * half, b.y + dy * half};
  double nx = -dy * half, ny = dx * half;
  return {pixel({from.x - nx, from.y - ny}), pixel({from.x + nx, from.y + ny}), pixel({to.x - nx, to.y - ny}),
          pixel({to.x + nx, to.y + ny})};
}

void Renderer::line(const Point& a, const Point& b) {
  const std::array<HT_DCI_Point, 4> strip = line_strip(a, b, m_weight_mm);
  ht_actions::draw_dci_polytriangle(m_device, m_rendition, 4, strip.data());
}

void Renderer::polyline(const std::vector<Point>& points) {
  for (size_t i = 0; i + 1 < points.size(); ++i) line(points[i], points[i + 1]);
}

// Convex polygons go as one strip; others as the triangles of ear clipping.
void Renderer::polygon(const std::vector<Point>& points) {
  size_t n = points.size();
  if (n < 3) return;
  if (is_convex(points)) {
    std::vector<HT_DCI_Point> strip;
    for (const Point& p : convex_strip(points)) strip.push_back(pixel(p));
    ht_actions::draw_dci_polytriangle(m_device, m_rendition, int(strip.size()), strip.data());
    return;
  }
  if (n > kMaxEarClippedCorners) {
    filled_through_region(points);
    return;
  }
  std::vector<std::array<size_t, 3>> triangles;
  ear_triangles(points, triangles);
  for (const auto& t : triangles) {
    const HT_DCI_Point tri[] = {pixel(points[t[0]]), pixel(points[t[1]]), pixel(points[t[2]])};
    ht_actions::draw_dci_polytriangle(m_device, m_rendition, 3, tri);
  }
}

// The polygon's bounding box drawn with the polygon as the visible region.
void Renderer::filled_through_region(const std::vector<Point>& points) {
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (const Point& p : points)
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  m_rendition.set_visible_region(region_of(points));
  const HT_DCI_Point strip[] = {pixel({x0, y0}), pixel({x0, y1}), pixel({x1, y0}), pixel({x1, y1})};
  ht_actions::draw_dci_polytriangle(m_device, m_rendition, 4, strip);
  m_rendition.set_visible_region(m_clip.get());
}

// A region the host cannot allocate fails the plot: drawn without it, the shape would spill
// over its boundary or clip.
HT_Contour_Set_Data* Renderer::region_of(const std::vector<Point>& points) const {
  auto* region = new HT_Contour_Set_Data();
  if (!region) throw HT_Error(nullptr, 100, L"plothost::Renderer::region_of", L"HT_Contour_Set_Data", L"");
  std::vector<HT_Contour_Set_Data::Point> contour;
  for (const Point& p : points) contour.push_back({float(p.x), float(p.y)});
  region->add_contour(contour.data(), int(contour.size()));
  return region;
}

// The hatch's lines: their direction (u) and the direction across them (n), and the extent
// across (t) and along (u) of the boundary, cut to a window of the size given (none when 0).
Renderer::Hatch Renderer::hatch_lines(const std::vector<Point>& boundary, const Statement& s, int window_width,
                                      int window_height) const {
  Hatch h{};
  h.spacing = s.numbers[0] * m_scale;
  double angle = s.numbers[1] * kPi / 180;
  h.ux = std::cos(angle), h.uy = std::sin(angle), h.nx = -h.uy, h.ny = h.ux;
  auto extent = [&](const std::vector<Point>& points, double& t0, double& t1, double& u0, double& u1) {
    t0 = u0 = INFINITY, t1 = u1 = -INFINITY;
    for (const Point& p : points) {
      double t = p.x * h.nx + p.y * h.ny, u = p.x * h.ux + p.y * h.uy;
      t0 = std::min(t0, t), t1 = std::max(t1, t), u0 = std::min(u0, u), u1 = std::max(u1, u);
    }
  };
  extent(boundary, h.t0, h.t1, h.u0, h.u1);
  if (window_width > 0 && window_height > 0) {
    double w = window_width + 1.0, ht = window_height + 1.0, wt0, wt1, wu0, wu1;
    extent({{-1, -1}, {w, -1}, {-1, ht}, {w, ht}}, wt0, wt1, wu0, wu1);
    h.t0 = std::max(h.t0, wt0), h.t1 = std::min(h.t1, wt1), h.u0 = std::max(h.u0, wu0), h.u1 = std::min(h.u1, wu1);
  }
  h.empty = !(h.t0 <= h.t1 && h.u0 <= h.u1);
  if (!h.empty) h.spacing = std::max(h.spacing, (h.t1 - h.t0) / kMaxHatchLines);
  if (!(h.spacing > 0)) h.empty = true;
  return h;
}

// Parallel lines across the boundary's extent, drawn with the boundary as the visible region;
// only the lines that cross the device's window are drawn.
void Renderer::hatch(const Statement& s) {
  std::vector<Point> boundary = points_of(s, 2);
  const HT_Renderer_Options& options = m_device->current_options();
  const Hatch h = hatch_lines(boundary, s, options.window_width(), options.window_height());
  if (h.empty) return;
  m_rendition.set_visible_region(region_of(boundary));
  for (double k = std::ceil(h.t0 / h.spacing); k * h.spacing <= h.t1; ++k) {
    double t = k * h.spacing;
    line({h.nx * t + h.ux * h.u0, h.ny * t + h.uy * h.u0}, {h.nx * t + h.ux * h.u1, h.ny * t + h.uy * h.u1});
  }
  m_rendition.set_visible_region(m_clip.get());
}

void Renderer::text(const Statement& s) {
  double unit = s.numbers[2] / kGlyphHeight;
  double x = s.numbers[0];
  for (char c : s.text) {
    for (const auto& stroke : glyph_strokes(c)) {
      std::vector<Point> points;
      for (const StrokePoint& p : stroke) points.push_back(to_device(x + p.x * unit, s.numbers[1] + p.y * unit));
      polyline(points);
    }
    x += kGlyphAdvance * unit;
  }
}

void Renderer::picture(const Statement& s, const ScaledPicture& image) {
  int w = image.width(), h = image.height();
  HT_DCI_Point bottom_left = pixel(to_device(s.numbers[0], s.numbers[1]));
  const long long top = (long long)bottom_left.y + h - 1;
  HT_DCI_Point top_left{bottom_left.x, int32_t(std::min<long long>(top, INT32_MAX)), 0};
  if (s.mode == ImageMode::kStreamed) {
    PictureSource source(image, bottom_left, m_rendition.visible_region(), m_rgb);
    HT_Shared_Image shared;
    shared.kind = HT_IMAGE_STREAMED;
    shared.width = w;
    shared.height = h;
    shared.source = source.source();
    ht_actions::draw_image_float(m_device, m_rendition, HT_Point{float(top_left.x), float(top_left.y), 0}, &shared);
    return;
  }
  // Only the part on the device's window goes, with its own top-left pixel: the device draws an
  // image whose top-left pixel lies on its page, cut at the page's bottom and right edges. Without
  // a window (no page set up yet) the picture goes whole.
  const HT_Renderer_Options& options = m_device->current_options();
  PictureCut cut{0, w - 1, 0, h - 1};
  if (options.window_width() > 0 && options.window_height() > 0) {
    cut = cut_to_window(bottom_left.x, top, w, h, options.window_width(), options.window_height());
    if (cut.empty()) return;
    // On the window, so within int.
    top_left.x = int32_t(bottom_left.x + cut.first_column), top_left.y = int32_t(top - cut.first_row);
  }
  const int cw = cut.width(), ch = cut.height();
  HT_Shared_Image shared;
  shared.width = cw;
  shared.height = ch;
  // The pixels go in the buffer of the picture before, which every mode but bitonal overwrites
  // whole: a page of large pictures then takes its memory once.
  shared.pixels.swap(m_image_pixels);
  if (s.mode == ImageMode::kRgb) {
    shared.kind = HT_IMAGE_RGB32;
    shared.row_length = cw * 4;
    shared.pixels.resize(size_t(cw) * size_t(ch) * 4);
    uint8_t* q = shared.pixels.data();
    for (int y = cut.first_row; y <= cut.last_row; ++y)
      for (int x = cut.first_column; x <= cut.last_column; ++x, q += 4) {
        const uint8_t* p = image.pixel(x, y);
        q[0] = over_white(p[2], p[3]), q[1] = over_white(p[1], p[3]), q[2] = over_white(p[0], p[3]), q[3] = 255;
      }
  } else if (s.mode == ImageMode::kIndexed) {
    // Indexes of a 6 x 6 x 6 cube of the picture's own.
    shared.kind = HT_IMAGE_INDEX8;
    shared.row_length = cw;
    for (int i = 0; i < 216; ++i)
      shared.palette.set_entry(
          i, 0xFF000000u | uint32_t(i / 36 * 51) << 16 | uint32_t(i / 6 % 6 * 51) << 8 | uint32_t(i % 6 * 51));
    shared.pixels.resize(size_t(cw) * size_t(ch));
    uint8_t* q = shared.pixels.data();
    for (int y = cut.first_row; y <= cut.last_row; ++y)
      for (int x = cut.first_column; x <= cut.last_column; ++x) {
        const uint8_t* p = image.pixel(x, y);
        auto level = [&](int c) { return (over_white(p[c], p[3]) + 25) / 51; };
        *q++ = uint8_t(level(0) * 36 + level(1) * 6 + level(2));
      }
  } else {
    int kind = m_device->current_options().bitonal_format().kind;
    shared.kind = HT_IMAGE_BITONAL;
    shared.bitonal_format.kind = kind == HT_BITONAL_SET_IS_LIGHT ? kind : HT_BITONAL_SET_IS_DARK;
    shared.row_length = (cw + 7) / 8;
    shared.pixels.assign(size_t(shared.row_length) * size_t(ch), 0);
    // Each row of the part starts at bit 0 of its first byte.
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) {
        const uint8_t* p = image.pixel(cut.first_column + x, cut.first_row + y);
        bool dark = p[3] >= 128 && is_dark(p[0], p[1], p[2]);
        bool bit = shared.bitonal_format.kind == HT_BITONAL_SET_IS_LIGHT ? !dark : dark;
        if (bit) shared.pixels[size_t(y) * size_t(shared.row_length) + size_t(x >> 3)] |= uint8_t(0x80u >> (x & 7));
      }
  }
  ht_actions::draw_dci_image(m_device, m_rendition, top_left, &shared);
  m_image_pixels.swap(shared.pixels);
}

void Renderer::window(int& width, int& height) const {
  const HT_Renderer_Options& options = m_device->current_options();
  width = options.window_width(), height = options.window_height();
  if (width > 0 && height > 0) return;
  width = int(std::min(std::round(m_sheet.width_mm * m_scale), double(INT_MAX)));
  height = int(std::min(std::round(m_sheet.height_mm * m_scale), double(INT_MAX)));
}

// The lattice points a fill may dot: the printable area's (unbounded when it is not known).
Renderer::Box Renderer::page() const {
  int width, height;
  window(width, height);
  if (width > 0 && height > 0) return {0, 0, double(width), double(height)};
  return {-1e300, -1e300, 1e300, 1e300};
}

// The lattice points a fill may dot with a visible region: those of the page within a dot's
// reach of the region's extent.
Renderer::Box Renderer::region_box(const std::vector<Point>& region) const {
  Box box = page();
  if (region.empty()) return box;
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  for (const Point& p : region) {
    // The device keeps a region's corners in single precision.
    const double x = double(float(p.x)), y = double(float(p.y));
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  constexpr double kDotReach = double(HD_Standard_Fill_Reach);  // the standard fills' own
  box.x0 = std::max(box.x0, std::floor(x0) - kDotReach), box.x1 = std::min(box.x1, std::ceil(x1) + kDotReach);
  box.y0 = std::max(box.y0, std::floor(y0) - kDotReach), box.y1 = std::min(box.y1, std::ceil(y1) + kDotReach);
  return box;
}

// One shape the host fills: a triangle strip of `count` corners, its triangles' rows and pixels
// within the box, through a visible region or not.
double Renderer::strip_work(const HT_DCI_Point* strip, size_t count, const Box& box, bool region) const {
  double rows = 0, pixels = 0;
  for (size_t i = 0; i + 2 < count; ++i) {
    const auto xy = [](const HT_DCI_Point& p) { return XY{double(p.x), double(p.y)}; };
    const Cover c = triangle_cover(xy(strip[i]), xy(strip[i + 1]), xy(strip[i + 2]), box.x0, box.y0, box.x1, box.y1);
    rows += c.rows, pixels += c.pixels;
  }
  return work::kShape + rows * work::kRow + pixels * (region ? work::kRegionPixel : work::kPixel);
}

// A polyline's segments, each its strip of two triangles.
double Renderer::polyline_work(const std::vector<Point>& points, double weight_mm, const Box& box, bool region) const {
  double total = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const std::array<HT_DCI_Point, 4> strip = line_strip(points[i], points[i + 1], weight_mm);
    total += strip_work(strip.data(), strip.size(), box, region);
  }
  return total;
}

// What drawing a statement costs at the job's resolution, in the units of the work budget; the
// statement's weight and clip go into `state` for those after it. `picture` is an image's, at
// device size. The count of a statement of many shapes stops once it passes `enough`.
double Renderer::statement_work(const Statement& s, WorkState& state, const ScaledPicture* picture,
                                double enough) const {
  double total = work::kStatement;
  const Box page_box = page();
  const Box& box = state.clipped ? state.clip : page_box;
  const double page_rows = page_box.y1 < 1e300 ? page_box.y1 : 0;
  switch (s.kind) {
    case Statement::kWeight: state.weight_mm = s.numbers[0]; break;
    case Statement::kClip: {
      const std::vector<Point> region = points_of(s, 0);
      total += region_crossings(region, page_rows) * work::kCrossing;
      state.clipped = true;
      state.clip = region_box(region);
      break;
    }
    case Statement::kNoClip: state.clipped = false; break;
    case Statement::kLine: total += polyline_work(points_of(s, 0), state.weight_mm, box, state.clipped); break;
    case Statement::kText: {
      const double unit = s.numbers[2] / kGlyphHeight;
      double x = s.numbers[0];
      for (char c : s.text) {
        for (const auto& stroke : glyph_strokes(c)) {
          std::vector<Point> points;
          for (const StrokePoint& p : stroke) points.push_back(to_device(x + p.x * unit, s.numbers[1] + p.y * unit));
          total += polyline_work(points, state.weight_mm, box, state.clipped);
        }
        if (total > enough) break;
        x += kGlyphAdvance * unit;
      }
      break;
    }
    case Statement::kRect:
    case Statement::kPolygon: {
      std::vector<Point> points = points_of(s, 0);
      if (s.kind == Statement::kRect) {
        const double x = s.numbers[0], y = s.numbers[1], w = s.numbers[2], h = s.numbers[3];
        points = {to_device(x, y), to_device(x + w, y), to_device(x + w, y + h), to_device(x, y + h)};
      }
      std::vector<HT_DCI_Point> corners;
      if (points.size() < 3) break;
      if (is_convex(points)) {
        for (const Point& p : convex_strip(points)) corners.push_back(pixel(p));
        total += strip_work(corners.data(), corners.size(), box, state.clipped);
      } else if (points.size() <= kMaxEarClippedCorners) {
        std::vector<std::array<size_t, 3>> triangles;
        total += ear_triangles(points, triangles) * work::kEarTest;
        for (const auto& t : triangles) {
          const HT_DCI_Point tri[] = {pixel(points[t[0]]), pixel(points[t[1]]), pixel(points[t[2]])};
          total += strip_work(tri, 3, box, state.clipped);
        }
      } else {
        // Its bounding box, drawn with the polygon as the visible region.
        double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
        for (const Point& p : points)
          x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        const HT_DCI_Point strip[] = {pixel({x0, y0}), pixel({x0, y1}), pixel({x1, y0}), pixel({x1, y1})};
        total += region_crossings(points, page_rows) * work::kCrossing + strip_work(strip, 4, region_box(points), true);
      }
      break;
    }
    case Statement::kDot: total += work::kShape; break;
    case Statement::kHatch: {
      const std::vector<Point> boundary = points_of(s, 2);
      total += region_crossings(boundary, page_rows) * work::kCrossing;
      int window_width, window_height;
      window(window_width, window_height);
      const Hatch h = hatch_lines(boundary, s, window_width, window_height);
      if (h.empty) break;
      const Box lines_box = region_box(boundary);
      for (double k = std::ceil(h.t0 / h.spacing); k * h.spacing <= h.t1; ++k) {
        const double t = k * h.spacing;
        const std::array<HT_DCI_Point, 4> strip =
            line_strip({h.nx * t + h.ux * h.u0, h.ny * t + h.uy * h.u0},
                       {h.nx * t + h.ux * h.u1, h.ny * t + h.uy * h.u1}, state.weight_mm);
        total += strip_work(strip.data(), strip.size(), lines_box, true);
        if (total > enough) break;
      }
      break;
    }
    case Statement::kImage:
      if (picture) {
        double pixels = double(picture->width()) * picture->height();
        int window_width, window_height;
        window(window_width, window_height);
        // The device asks for a streamed picture whole; of any other the host hands it the part
        // on the page.
        if (s.mode != ImageMode::kStreamed && window_width > 0 && window_height > 0) {
          const HT_DCI_Point bottom_left = pixel(to_device(s.numbers[0], s.numbers[1]));
          const PictureCut cut = cut_to_window(bottom_left.x, (long long)bottom_left.y + picture->height() - 1,
                                               picture->width(), picture->height(), window_width, window_height);
          pixels = cut.empty() ? 0 : double(cut.width()) * cut.height();
        }
        total += pixels * (s.mode == ImageMode::kStreamed ? work::kStreamedPixel : work::kPicturePixel);
      }
      break;
    default: break;
  }
  return total;
}

// Why a visible region a statement makes would not fit the region's table of rows, and what to
// do; empty when it fits.
std::string Renderer::check_region(const Statement& s) const {
  int window_width, window_height;
  window(window_width, window_height);
  const char* what = nullptr;
  std::vector<Point> points;
  switch (s.kind) {
    case Statement::kClip: what = "the clip", points = points_of(s, 0); break;
    case Statement::kHatch: what = "the hatch's boundary", points = points_of(s, 2); break;
    case Statement::kPolygon:
      points = points_of(s, 0);
      if (points.size() > kMaxEarClippedCorners && !is_convex(points)) what = "the polygon";
      break;
    default: break;
  }
  if (!what) return "";
  const double crossings = region_crossings(points, window_height);
  if (crossings <= kMaxRegionCrossings) return "";
  return std::string(what) + " crosses the device's rows " + figure(crossings) +
         " times (each edge once for every row it spans), more than the " + figure(kMaxRegionCrossings) +
         " a visible region may; give it fewer corners or print at a lower resolution";
}

// Reads the picture file of an image statement, unless the drawing's pictures hold it already,
// and sizes the picture for the device; `read` is the file's pixels when it was read here.
bool Renderer::prepare_picture(const Drawing& drawing, const Statement& s, long long& picture_pixels, double& read,
                               std::string& error) {
  const std::filesystem::path file = picture_file(drawing, s);
  const std::string name = printable(file.string());
  // One file under several names is read once.
  struct stat identity {};
  if (::stat(file.c_str(), &identity) != 0) {
    error = name + ": " + std::strerror(errno);
    return false;
  }
  auto known = m_files.find({identity.st_dev, identity.st_ino});
  if (known == m_files.end()) {
    RgbaImage image;
    const long long left = kMaxDrawingPicturePixels - picture_pixels;
    if (!load_png(file.string(), image, error, std::min(kMaxImagePixels, left))) {
      const long long pixels = (long long)image.width * image.height;
      const std::string size = std::to_string(image.width) + " x " + std::to_string(image.height);
      if (pixels > kMaxImagePixels)
        error = name + ": the picture is " + size + " pixels, more than the " + std::to_string(kMaxImagePixels) +
                " (64 Mi) a picture may have; use a smaller picture";
      else if (pixels > left)
        error = name + ": the picture is " + size + " pixels; with the pictures before it the drawing's " +
                "pictures would hold " + std::to_string(picture_pixels + pixels) + " pixels, more than the " +
                std::to_string(kMaxDrawingPicturePixels) + " (128 Mi) they may together; use fewer or smaller " +
                "picture files";
      return false;
    }
    read = double(image.width) * image.height;
    picture_pixels += (long long)image.width * image.height;
    known = m_files.emplace(std::make_pair(identity.st_dev, identity.st_ino), std::move(image)).first;
  }
  const RgbaImage& image = known->second;
  double w = std::round(s.numbers[2] * m_scale), h = std::round(s.numbers[3] * m_scale);
  const std::string size = std::to_string((long long)w) + " x " + std::to_string((long long)h);
  if (w < 1 || h < 1) {
    error = "the picture would be " + size + " pixels on the device";
    return false;
  }
  if (s.mode == ImageMode::kStreamed && w * h > double(kMaxStreamedPixels)) {
    error = "the picture would be " + size + " pixels on the device, more than the " +
            std::to_string(kMaxStreamedPixels) +
            " (1 Gi) a streamed picture may have; draw it smaller or print at a lower resolution";
    return false;
  }
  if (s.mode != ImageMode::kStreamed && w * h > double(kMaxImagePixels)) {
    error = "the picture would be " + size + " pixels on the device, more than the " + std::to_string(kMaxImagePixels) +
            " (64 Mi) a picture may have in this mode; draw it in the streamed mode (up to 1 Gi pixels) or print "
            "at a lower resolution";
    return false;
  }
  m_pictures.emplace_back(image, int(w), int(h));
  return true;
}

bool Renderer::prepare(const Drawing& drawing, std::string& error) {
  m_pictures.clear();
  m_work.clear();
  m_files.clear();
  m_warning.clear();
  long long picture_pixels = 0;  // of the files read
  WorkState state;
  double work = 0;  // of the statements so far
  for (const Statement& s : drawing.statements) {
    const std::string at = "line " + std::to_string(s.line) + ": ";
    // Hatch lines closer than a pixel would draw the same pixels over and over.
    if (s.kind == Statement::kHatch && s.numbers[0] * m_scale < 1) {
      char pixel_mm[32];
      std::snprintf(pixel_mm, sizeof pixel_mm, "%.4g", 1 / m_scale);
      error = at + "the hatch lines are closer than one device pixel (" + pixel_mm + " mm)";
      return false;
    }
    error = check_region(s);
    if (!error.empty()) {
      error = at + error;
      return false;
    }
    double read = 0;  // the pixels of a picture file this statement reads
    if (s.kind == Statement::kImage && !prepare_picture(drawing, s, picture_pixels, read, error)) {
      error = at + error;
      return false;
    }
    const double statement =
        statement_work(s, state, s.kind == Statement::kImage ? &m_pictures.back() : nullptr, work::kBudget - work) +
        read * work::kReadPixel;
    if (work + statement > work::kBudget) {
      error = at + "with this statement the drawing's work would be " + figure(std::ceil((work + statement) / 1e6)) +
              " million (" + figure(std::floor(work / 1e6)) + " million up to it), more than the " +
              figure(work::kBudget / 1e6) +
              " million a drawing may have (work counts the device pixels and rows its statements draw at the "
              "job's resolution); draw fewer or smaller fills, space hatch lines wider, print at a lower resolution "
              "or split the drawing";
      return false;
    }
    work += statement;
    m_work.push_back(work);
  }
  // A drawing larger than the printable area is cut at its edge.
  int window_width, window_height;
  window(window_width, window_height);
  double sheet_width = m_sheet.width_mm, sheet_height = m_sheet.height_mm;
  if (!(sheet_width > 0 && sheet_height > 0))
    sheet_width = window_width / m_scale, sheet_height = window_height / m_scale;
  const double slack = 0.5 / m_scale;  // half a device pixel is rounding
  if (sheet_width > 0 && sheet_height > 0 &&
      (drawing.width_mm > sheet_width + slack || drawing.height_mm > sheet_height + slack)) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "the drawing's size is %g x %g mm, larger than the printable area of %g x %g mm; what lies outside "
                  "that area is not printed",
                  drawing.width_mm, drawing.height_mm, sheet_width, sheet_height);
    m_warning = text;
  }
  return true;
}

void Renderer::render(const Drawing& drawing, const Progress& progress) {
  // Every drawing starts in black, with the thinnest lines and no clip.
  m_clip.reset();
  m_rendition = HT_Rendition();
  m_weight_mm = 0;
  set_colour(0, 0, 0);
  size_t picture = 0;
  size_t drawn = 0;
  for (const Statement& s : drawing.statements) {
    switch (s.kind) {
      case Statement::kSize: break;
      case Statement::kColour: set_colour(int(s.numbers[0]), int(s.numbers[1]), int(s.numbers[2])); break;
      case Statement::kWeight:
        m_weight_mm = s.numbers[0];
        m_rendition.set_line_weight(float(s.numbers[0]));
        break;
      case Statement::kLine: polyline(points_of(s, 0)); break;
      case Statement::kPolygon: polygon(points_of(s, 0)); break;
      case Statement::kRect: {
        double x = s.numbers[0], y = s.numbers[1], w = s.numbers[2], h = s.numbers[3];
        polygon({to_device(x, y), to_device(x + w, y), to_device(x + w, y + h), to_device(x, y + h)});
        break;
      }
      case Statement::kDot: {
        uint32_t colour = colour_argument();
        ht_actions::draw_dci_dot(m_device, m_rendition, pixel(to_device(s.numbers[0], s.numbers[1])), &colour);
        break;
      }
      case Statement::kHatch: hatch(s); break;
      case Statement::kText: text(s); break;
      case Statement::kClip:
        m_clip = region_of(points_of(s, 0));
        m_rendition.set_visible_region(m_clip.get());
        break;
      case Statement::kNoClip:
        m_clip.reset();
        m_rendition.set_visible_region(nullptr);
        break;
      case Statement::kImage:
        if (picture < m_pictures.size()) this->picture(s, m_pictures[picture++]);
        break;
      case Statement::kClear: ht_actions::clear_drawing_buffer(m_device); break;
    }
    if (progress && drawn < m_work.size()) progress(m_work[drawn++], m_work.back());
  }
}

}  // namespace plothost
