#include "host/renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "heidi/ht_exception.h"
#include "host/png_source.h"
#include "host/stroke_font.h"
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

}  // namespace

double plot_resolution(const HT_Plotter_Definition& definition) {
  const HT_Plotter_Configuration* config = definition.get_plotter_configuration();
  const HT_Plotter_Capabilities* caps = definition.get_plotter_capabilities();
  const HT_Media_Configuration* media = config ? config->get_media_configuration() : nullptr;
  const HT_Media_Capabilities* media_caps = caps ? caps->get_media_capabilities() : nullptr;
  const HT_Media_Size* size = media && media_caps ? media_caps->find_size(media->get_size_name()) : nullptr;
  const HT_Media_Description* description = size ? media_caps->find_description(size->get_description_name()) : nullptr;
  const HT_ResColorMem_Configuration* rcm = config ? config->get_res_color_mem_configuration() : nullptr;
  if (!description || description->get_flag() == 0 || !rcm || !rcm->get_settings()) return 100;
  double dpi = rcm->get_settings()->get_resolution_xy()[0];
  return dpi > 0 ? dpi : 100;
}

Renderer::Renderer(HT_Renderer_Data* device, double dots_per_inch) : m_device(device), m_scale(dots_per_inch / 25.4) {}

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
void Renderer::line(const Point& a, const Point& b) {
  double half = (std::max(m_weight_mm * m_scale, 1.0) - 1) / 2;
  double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  if (length > 0) dx /= length, dy /= length;
  else dx = 1, dy = 0;
  Point from{a.x - dx * half, a.y - dy * half}, to{b.x + dx * half, b.y + dy * half};
  double nx = -dy * half, ny = dx * half;
  const HT_DCI_Point strip[] = {pixel({from.x - nx, from.y - ny}), pixel({from.x + nx, from.y + ny}),
                                pixel({to.x - nx, to.y - ny}), pixel({to.x + nx, to.y + ny})};
  ht_actions::draw_dci_polytriangle(m_device, m_rendition, 4, strip);
}

void Renderer::polyline(const std::vector<Point>& points) {
  for (size_t i = 0; i + 1 < points.size(); ++i) line(points[i], points[i + 1]);
}

// Convex polygons go as one strip; others as the triangles of ear clipping.
void Renderer::polygon(const std::vector<Point>& points) {
  size_t n = points.size();
  if (n < 3) return;
  int sign = 0;
  bool convex = true;
  for (size_t i = 0; i < n && convex; ++i) {
    const Point &a = points[i], &b = points[(i + 1) % n], &c = points[(i + 2) % n];
    double z = cross(b.x - a.x, b.y - a.y, c.x - b.x, c.y - b.y);
    int s = z > 0 ? 1 : z < 0 ? -1 : 0;
    if (s != 0 && sign != 0 && s != sign) convex = false;
    if (s != 0) sign = s;
  }
  if (convex) {
    std::vector<HT_DCI_Point> strip;
    for (size_t lo = 0, hi = n - 1, k = 0; lo <= hi; ++k) strip.push_back(pixel(points[k % 2 == 0 ? lo++ : hi--]));
    ht_actions::draw_dci_polytriangle(m_device, m_rendition, int(strip.size()), strip.data());
    return;
  }
  if (n > kMaxEarClippedCorners) {
    filled_through_region(points);
    return;
  }
  double area = 0;
  for (size_t i = 0; i < n; ++i) area += cross(points[i].x, points[i].y, points[(i + 1) % n].x, points[(i + 1) % n].y);
  std::vector<size_t> left(n);
  for (size_t i = 0; i < n; ++i) left[i] = i;
  auto ear = [&](size_t i) {
    size_t m = left.size();
    const Point &a = points[left[(i + m - 1) % m]], &b = points[left[i]], &c = points[left[(i + 1) % m]];
    double z = cross(b.x - a.x, b.y - a.y, c.x - b.x, c.y - b.y);
    if (area > 0 ? z <= 0 : z >= 0) return false;
    for (size_t j = 0; j < m; ++j) {
      if (j == i || j == (i + m - 1) % m || j == (i + 1) % m) continue;
      const Point& p = points[left[j]];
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
    const HT_DCI_Point tri[] = {pixel(points[left[(i + m - 1) % m]]), pixel(points[left[i]]),
                                pixel(points[left[(i + 1) % m]])};
    ht_actions::draw_dci_polytriangle(m_device, m_rendition, 3, tri);
    left.erase(left.begin() + long(i));
  }
  const HT_DCI_Point tri[] = {pixel(points[left[0]]), pixel(points[left[1]]), pixel(points[left[2]])};
  ht_actions::draw_dci_polytriangle(m_device, m_rendition, 3, tri);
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

// Parallel lines across the boundary's extent, drawn with the boundary as the visible region;
// only the lines that cross the device's window are drawn.
void Renderer::hatch(const Statement& s) {
  double spacing = s.numbers[0] * m_scale, angle = s.numbers[1] * kPi / 180;
  std::vector<Point> boundary = points_of(s, 2);
  double ux = std::cos(angle), uy = std::sin(angle), nx = -uy, ny = ux;
  // The extent across the lines (t) and along them (u), of the boundary and of the window.
  auto extent = [&](const std::vector<Point>& points, double& t0, double& t1, double& u0, double& u1) {
    t0 = u0 = INFINITY, t1 = u1 = -INFINITY;
    for (const Point& p : points) {
      double t = p.x * nx + p.y * ny, u = p.x * ux + p.y * uy;
      t0 = std::min(t0, t), t1 = std::max(t1, t), u0 = std::min(u0, u), u1 = std::max(u1, u);
    }
  };
  double t0, t1, u0, u1;
  extent(boundary, t0, t1, u0, u1);
  const HT_Renderer_Options& options = m_device->current_options();
  if (options.window_width() > 0 && options.window_height() > 0) {
    double w = options.window_width() + 1.0, h = options.window_height() + 1.0, wt0, wt1, wu0, wu1;
    extent({{-1, -1}, {w, -1}, {-1, h}, {w, h}}, wt0, wt1, wu0, wu1);
    t0 = std::max(t0, wt0), t1 = std::min(t1, wt1), u0 = std::max(u0, wu0), u1 = std::min(u1, wu1);
  }
  if (!(t0 <= t1 && u0 <= u1)) return;
  spacing = std::max(spacing, (t1 - t0) / kMaxHatchLines);
  if (!(spacing > 0)) return;
  m_rendition.set_visible_region(region_of(boundary));
  for (double k = std::ceil(t0 / spacing); k * spacing <= t1; ++k) {
    double t = k * spacing;
    line({nx * t + ux * u0, ny * t + uy * u0}, {nx * t + ux * u1, ny * t + uy * u1});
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
  HT_DCI_Point top_left{bottom_left.x, int32_t(std::min<long long>((long long)bottom_left.y + h - 1, INT32_MAX)), 0};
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
  HT_Shared_Image shared;
  shared.width = w;
  shared.height = h;
  // The pixels go in the buffer of the picture before, which every mode but bitonal overwrites
  // whole: a page of large pictures then takes its memory once.
  shared.pixels.swap(m_image_pixels);
  if (s.mode == ImageMode::kRgb) {
    shared.kind = HT_IMAGE_RGB32;
    shared.row_length = w * 4;
    shared.pixels.resize(size_t(w) * size_t(h) * 4);
    uint8_t* q = shared.pixels.data();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x, q += 4) {
        const uint8_t* p = image.pixel(x, y);
        q[0] = over_white(p[2], p[3]), q[1] = over_white(p[1], p[3]), q[2] = over_white(p[0], p[3]), q[3] = 255;
      }
  } else if (s.mode == ImageMode::kIndexed) {
    // Indexes of a 6 x 6 x 6 cube of the picture's own.
    shared.kind = HT_IMAGE_INDEX8;
    shared.row_length = w;
    for (int i = 0; i < 216; ++i)
      shared.palette.set_entry(
          i, 0xFF000000u | uint32_t(i / 36 * 51) << 16 | uint32_t(i / 6 % 6 * 51) << 8 | uint32_t(i % 6 * 51));
    shared.pixels.resize(size_t(w) * size_t(h));
    uint8_t* q = shared.pixels.data();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = image.pixel(x, y);
        auto level = [&](int c) { return (over_white(p[c], p[3]) + 25) / 51; };
        *q++ = uint8_t(level(0) * 36 + level(1) * 6 + level(2));
      }
  } else {
    int kind = m_device->current_options().bitonal_format().kind;
    shared.kind = HT_IMAGE_BITONAL;
    shared.bitonal_format.kind = kind == HT_BITONAL_SET_IS_LIGHT ? kind : HT_BITONAL_SET_IS_DARK;
    shared.row_length = (w + 7) / 8;
    shared.pixels.assign(size_t(shared.row_length) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = image.pixel(x, y);
        bool dark = p[3] >= 128 && is_dark(p[0], p[1], p[2]);
        bool bit = shared.bitonal_format.kind == HT_BITONAL_SET_IS_LIGHT ? !dark : dark;
        if (bit) shared.pixels[size_t(y) * size_t(shared.row_length) + size_t(x >> 3)] |= uint8_t(0x80u >> (x & 7));
      }
  }
  ht_actions::draw_dci_image(m_device, m_rendition, top_left, &shared);
  m_image_pixels.swap(shared.pixels);
}

bool Renderer::prepare(const Drawing& drawing, std::string& error) {
  m_pictures.clear();
  m_files.clear();
  for (const Statement& s : drawing.statements) {
    // Hatch lines closer than a pixel would draw the same pixels over and over.
    if (s.kind == Statement::kHatch && s.numbers[0] * m_scale < 1) {
      char pixel_mm[32];
      std::snprintf(pixel_mm, sizeof pixel_mm, "%.4g", 1 / m_scale);
      error =
          "line " + std::to_string(s.line) + ": the hatch lines are closer than one device pixel (" + pixel_mm + " mm)";
      return false;
    }
    if (s.kind != Statement::kImage) continue;
    std::filesystem::path file(s.text);
    if (file.is_relative()) file = drawing.folder / file;
    auto known = m_files.find(file.string());
    if (known == m_files.end()) {
      RgbaImage image;
      if (!load_png(file.string(), image, error)) {
        error = "line " + std::to_string(s.line) + ": " + error;
        return false;
      }
      known = m_files.emplace(file.string(), std::move(image)).first;
    }
    const RgbaImage& image = known->second;
    double w = std::round(s.numbers[2] * m_scale), h = std::round(s.numbers[3] * m_scale);
    if (w < 1 || h < 1 || w * h > double(kMaxImagePixels)) {
      error = "line " + std::to_string(s.line) + ": the picture would be " + std::to_string((long long)w) + " x " +
              std::to_string((long long)h) + " pixels on the device";
      return false;
    }
    m_pictures.emplace_back(image, int(w), int(h));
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
  const std::vector<double> work = progress ? work_of(drawing) : std::vector<double>();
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
    if (progress) progress(work[drawn++], work.back());
  }
}

// The work of the statements so far after each one, in pixels covered: a picture's pixels, the
// extent of a fill or hatch (a hatch's divided by its spacing), a line's length times its weight.
// One for every statement besides, and none above the page's pixels where the page is known.
std::vector<double> Renderer::work_of(const Drawing& drawing) const {
  const HT_Renderer_Options& options = m_device->current_options();
  const double page = options.window_width() > 0 && options.window_height() > 0
                          ? (double(options.window_width()) + 1) * (double(options.window_height()) + 1)
                          : INFINITY;
  std::vector<double> work;
  work.reserve(drawing.statements.size());
  double sum = 0, weight_px = 1;
  size_t picture = 0;
  for (const Statement& s : drawing.statements) {
    double extent = 0;  // of the bounding box, in pixels
    std::vector<Point> points;
    if (s.kind == Statement::kPolygon || s.kind == Statement::kHatch)
      points = points_of(s, s.kind == Statement::kHatch ? 2 : 0);
    if (s.kind == Statement::kRect)
      points = {to_device(s.numbers[0], s.numbers[1]),
                to_device(s.numbers[0] + s.numbers[2], s.numbers[1] + s.numbers[3])};
    if (!points.empty()) {
      double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
      for (const Point& p : points)
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      extent = (x1 - x0 + 1) * (y1 - y0 + 1);
    }
    double w = 0;
    switch (s.kind) {
      case Statement::kWeight: weight_px = std::max(s.numbers[0] * m_scale, 1.0); break;
      case Statement::kPolygon:
      case Statement::kRect: w = extent; break;
      case Statement::kHatch: w = extent * weight_px / std::max(s.numbers[0] * m_scale, 1.0); break;
      case Statement::kLine:
        for (size_t i = 0; i + 3 < s.numbers.size(); i += 2)
          w += std::hypot(s.numbers[i + 2] - s.numbers[i], s.numbers[i + 3] - s.numbers[i + 1]) * m_scale * weight_px;
        break;
      case Statement::kText: w = double(s.text.size()) * 3 * s.numbers[2] * m_scale * weight_px; break;
      case Statement::kImage:
        if (picture < m_pictures.size()) w = double(m_pictures[picture].width()) * m_pictures[picture].height();
        ++picture;
        break;
      default: break;
    }
    sum += 1 + std::min(w, page);
    work.push_back(sum);
  }
  return work;
}

}  // namespace plothost
