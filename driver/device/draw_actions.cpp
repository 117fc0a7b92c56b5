#include "driver/device/draw_actions.h"

#include "driver/device/draw_internal.h"
#include "driver/device/raster_pixels.h"

using namespace orlw::draw;

namespace {

RASTER_Driver* device_of(HT_Renderer_Data* renderer) { return static_cast<RASTER_Driver*>(renderer); }

// A dot's pixel in the device's colour system: a palette index, a 32-bit buffer pixel or a bit.
inline uint32_t dot_value(const RASTER_Driver& d, const HT_Rendition& rendition, const uint32_t* colour,
                          const wchar_t* function) {
  switch (d.m_page.m_color_system) {
    case 0: return colour ? (*colour & 0xFFu) : (uint32_t(rendition.color_index()) & 0xFFu);
    case 1: return orlw::buffer_pixel_of(colour ? *colour : rendition.color());
    case 2: return uint32_t(orlw::bitonal_bit_of(colour ? *colour : rendition.color(), d.m_config.m_back_color));
    default: throw_colour_system(function);
  }
}

void put_dot(const RASTER_Driver& d, const Page_Writer& page, long long x, long long y, uint32_t value) {
  switch (d.m_page.m_color_system) {
    case 0: page.put8(x, y, uint8_t(value)); break;
    case 1: page.put32(x, y, value); break;
    default: page.put1(x, y, int(value)); break;
  }
}

bool inside_buffer(const RASTER_Driver& d, const HT_DCI_Point& p) {
  return p.y >= 0 && p.y <= d.m_page.m_buffer_height && p.x >= 0 && p.x <= d.m_page.m_buffer_width;
}

// Corners of an image rectangle in buffer rows and columns, ordered top-left first.
struct Buffer_Rect {
  long long x1, y1, x2, y2;
};

Buffer_Rect buffer_rect(const RASTER_Driver& d, const HT_DCI_Point& a, const HT_DCI_Point& b) {
  long long ax = (long long)a.x + d.m_page.m_origin_x, bx = (long long)b.x + d.m_page.m_origin_x;
  long long ay = (long long)d.m_page.m_buffer_height - ((long long)a.y + d.m_page.m_origin_y);
  long long by = (long long)d.m_page.m_buffer_height - ((long long)b.y + d.m_page.m_origin_y);
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// Where a block of side 2 or 4 starts for the dot at buffer column X and row Y (= y + origin):
// clamped at the buffer's edges as the block dot clamps.
long long block_column(const RASTER_Driver& d, int side, long long X) {
  const long long bw = d.m_page.m_buffer_width;
  if (side == 2) return std::min(X, bw - 1);
  return X > bw - 3 ? bw - 3 : X > 0 ? X - 1 : X;
}

long long block_row(const RASTER_Driver& d, int side, long long Y) {
  const long long bh = d.m_page.m_buffer_height;
  if (side == 2) return std::max(bh - Y - 1, 0LL);
  const long long r0 = bh - Y - 2;
  return r0 < 0 ? 0 : r0 > bh - 3 ? bh - 3 : r0;
}

// The pixels of the blocks of the dots first..last of row `row` (as the host gives them), cut to
// the page: the rectangle from the first block's column to the last block's over the blocks' rows
// (the clamped column moves by at most one from dot to dot). Empty when x0 > x1 or top > bottom.
struct Block_Rect {
  long long x0, x1, top, bottom;
};

Block_Rect block_rect(const RASTER_Driver& d, const Page_Writer& page, int side, long long first, long long last,
                      long long row) {
  const long long r0 = block_row(d, side, row + d.m_page.m_origin_y);
  const long long c0 = block_column(d, side, first + d.m_page.m_origin_x);
  const long long c1 = block_column(d, side, last + d.m_page.m_origin_x) + side - 1;
  return {std::max(c0, 0LL), std::min(c1, page.max_x()), std::max(r0, 0LL), std::min(r0 + side - 1, page.max_y())};
}

int depth_bits(const RASTER_Driver& d) {
  return d.m_page.m_color_system == 0 ? 8 : d.m_page.m_color_system == 1 ? 32 : 1;
}

// Pixels x0..x1 of row y that the visible region (asked at host position (x + ask_dx, ask_y)) lets
// through, written as runs of the value; without a region all of them.
void put_region_runs(const Page_Writer& page, int bits, const HT_Contour_Set_Data* region, long long y, long long x0,
                     long long x1, long long ask_dx, float ask_y, float z, uint32_t value) {
  if (!region) {
    page.put_span(bits, y, x0, x1 - x0 + 1, value);
    return;
  }
  long long run = 0;
  for (long long x = x0; x <= x1; ++x) {
    if (region->point_inside(float(x + ask_dx), ask_y, z)) {
      ++run;
      continue;
    }
    page.put_span(bits, y, x - run, run, value);
    run = 0;
  }
  page.put_span(bits, y, x1 + 1 - run, run, value);
}

// Starts a new run with the dot, after writing the run it does not join.
void start_dot_run(RASTER_Driver& d, int side, const HT_DCI_Point& point, uint32_t value,
                   const HT_Contour_Set_Data* region) {
  write_dot_run(d);
  Dot_Run& run = d.m_dot_run;
  run.pending = true;
  run.side = side;
  run.row = point.y;
  run.first = run.last = point.x;
  run.value = value;
  run.z = float(point.z);
  run.region = region;
}

// Takes the dot into the fill's run when a fill is under way; false when the dot is to be drawn now.
inline bool gather_dot(RASTER_Driver& d, int side, const HT_DCI_Point& point, uint32_t value,
                       const HT_Contour_Set_Data* region) {
  Dot_Run& run = d.m_dot_run;
  if (!run.gathering) return false;
  // A dot next to the run or within it (drawn again) joins it: the union of the blocks of a row of
  // neighbouring dots is the same whatever order they come in.
  if (run.pending && run.row == point.y && run.first - 1 <= point.x && point.x <= run.last + 1 && run.value == value &&
      run.side == side && run.z == float(point.z) && run.region == region) {
    if (point.x > run.last) run.last = point.x;
    else if (point.x < run.first) run.first = point.x;
    return true;
  }
  start_dot_run(d, side, point, value, region);
  return true;
}

// Gathers the dots of the fills the host makes while it lives (nested fills gather into the outer
// one's runs); the last run is written when the fill ends, also when it ends by an exception.
class Fill_Dots {
 public:
  explicit Fill_Dots(RASTER_Driver& d) : m_d(d), m_outer(!d.m_dot_run.gathering) {
    // A colour system the dots refuse leaves them to refuse each dot as it comes.
    if (m_outer && d.m_page.m_color_system >= 0 && d.m_page.m_color_system <= 2) {
      d.m_dot_run.gathering = true;
      d.m_dot_run.written = false;
    }
  }
  ~Fill_Dots() {
    try {
      finish();
    } catch (...) {  // an exception is already on its way
    }
  }
  void finish() {
    if (!m_outer || !m_d.m_dot_run.gathering) return;
    m_d.m_dot_run.gathering = false;
    write_dot_run(m_d);
    m_d.m_dot_run.written = false;
  }
  Fill_Dots(const Fill_Dots&) = delete;
  Fill_Dots& operator=(const Fill_Dots&) = delete;

 private:
  RASTER_Driver& m_d;
  bool m_outer;
};

}  // namespace

void orlw::draw::put_row_of(Atil::ImageContext& context, int bits, long long y, long long x, long long count,
                            uint32_t value) {
  constexpr long long kChunk = 1024;
  alignas(8) uint8_t pixels[kChunk * 4];
  const long long filled = std::min(count, kChunk);
  if (bits == 1) {
    std::memset(pixels, value ? 0xFF : 0x00, size_t((filled + 7) / 8));  // as put1: any value but 0 sets the bit
  } else if (bits == 8) {
    std::memset(pixels, int(value & 0xFFu), size_t(filled));
  } else {
    const uint8_t p[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    for (long long k = 0; k < filled; ++k) std::memcpy(pixels + k * 4, p, 4);
  }
  for (; count > 0; x += kChunk, count -= kChunk) context.putRow(int(y), int(x), int(std::min(count, kChunk)), pixels);
}

void orlw::draw::write_dot_run(RASTER_Driver& d) {
  Dot_Run& run = d.m_dot_run;
  if (!run.pending) return;
  run.pending = false;
  const Page_Writer page(d);
  const int bits = depth_bits(d);
  const long long bh = d.m_page.m_buffer_height;
  if (run.side == 1) {
    run.written = false;
    // The small dot: its pixel at (x + origin, height - (y + origin)), asked of the region at (x, y).
    const long long by = bh - (run.row + d.m_page.m_origin_y);
    const long long x0 = std::max(run.first + d.m_page.m_origin_x, 0LL);
    const long long x1 = std::min(run.last + d.m_page.m_origin_x, page.max_x());
    if (by >= 0 && by <= page.max_y() && x0 <= x1)
      put_region_runs(page, bits, run.region, by, x0, x1, -d.m_page.m_origin_x, float(run.row), run.z, run.value);
    return;
  }
  const Block_Rect r = block_rect(d, page, run.side, run.first, run.last, run.row);
  if (r.x0 > r.x1 || r.top > r.bottom) return;
  if (run.region) {
    for (long long y = r.top; y <= r.bottom; ++y)
      put_region_runs(page, bits, run.region, y, r.x0, r.x1, 0, float(bh - y), run.z, run.value);
    run.written = false;
    return;
  }
  for (long long y = r.top; y <= r.bottom; ++y) {
    if (!run.written || run.wrote != run.value || y < run.top || y > run.bottom) {
      page.put_span(bits, y, r.x0, r.x1 - r.x0 + 1, run.value);
      continue;
    }
    if (r.x0 < run.from) page.put_span(bits, y, r.x0, std::min(r.x1, run.from - 1) - r.x0 + 1, run.value);
    if (r.x1 > run.to) {
      const long long from = std::max(r.x0, run.to + 1);
      page.put_span(bits, y, from, r.x1 - from + 1, run.value);
    }
  }
  run.written = true;
  run.top = r.top, run.bottom = r.bottom, run.from = r.x0, run.to = r.x1, run.wrote = run.value;
}

void raster_plotter_draw_dci_dot(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point* point,
                                 const uint32_t* colour) {
  RASTER_Driver* d = device_of(renderer);
  if (!begin_dot_action(d) || !point) return;
  if (!inside_buffer(*d, *point)) return;
  const HT_Contour_Set_Data* region = rendition.visible_region();
  if (d->m_dot_run.gathering &&
      gather_dot(*d, 1, *point, dot_value(*d, rendition, colour, L"raster_plotter_draw_dci_dot"), region))
    return;
  if (region && !region->point_inside(float(point->x), float(point->y), float(point->z))) return;
  uint32_t value = dot_value(*d, rendition, colour, L"raster_plotter_draw_dci_dot");
  long long bx = (long long)point->x + d->m_page.m_origin_x;
  long long by = (long long)d->m_page.m_buffer_height - ((long long)point->y + d->m_page.m_origin_y);
  put_dot(*d, Page_Writer(*d), bx, by, value);
}

void raster_plotter_draw_over400dpi_dci_dot(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                            const HT_DCI_Point* point, const uint32_t* colour) {
  RASTER_Driver* d = device_of(renderer);
  if (!begin_dot_action(d) || !point) return;
  uint32_t value = dot_value(*d, rendition, colour, L"raster_plotter_draw_over400dpi_dci_dot");
  const int side = d->m_page.m_resolution <= 600 ? 2 : 4;
  const HT_Contour_Set_Data* region = rendition.visible_region();
  if (gather_dot(*d, side, *point, value, region)) return;
  // The block cut to the page, row by row, so the visible region is asked about one row after
  // another; the pixels of a row that are written side by side go in as one run.
  const Page_Writer page(*d);
  const Block_Rect r = block_rect(*d, page, side, point->x, point->x, point->y);
  const long long bh = d->m_page.m_buffer_height;
  const int bits = depth_bits(*d);
  for (long long y = r.top; r.x0 <= r.x1 && y <= r.bottom; ++y) {
    if (region) put_region_runs(page, bits, region, y, r.x0, r.x1, 0, float(bh - y), float(point->z), value);
    else page.put_run(bits, y, r.x0, int(r.x1 - r.x0 + 1), value);
  }
}

void raster_plotter_draw_dci_polytriangle(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                                          const HT_DCI_Point* points) {
  RASTER_Driver* d = device_of(renderer);
  if (!begin_action(d)) return;
  Fill_Dots dots(*d);
  if (rendition.visible_region() || rendition.fill_mode() == HT_Rendition::kFillPattern) {
    HD_Standard_Draw_DCI_Polytriangle(renderer, rendition, count, points);
    dots.finish();
    return;
  }
  if (!points) return;
  double w = rendition.line_weight() > 0 ? double(rendition.line_weight()) : 1.0;
  double product = double(d->m_page.m_resolution) * double(0.1f) * w;
  int weight = product >= 1.0 ? (product >= double(INT_MAX) ? INT_MAX : int(product)) : 1;
  for (int i = 0; i + 2 < count; ++i) {
    const HT_DCI_Point* t = points + i;
    long long min_x = std::min({t[0].x, t[1].x, t[2].x}), max_x = std::max({t[0].x, t[1].x, t[2].x});
    long long min_y = std::min({t[0].y, t[1].y, t[2].y}), max_y = std::max({t[0].y, t[1].y, t[2].y});
    HD_Fill_2DI_Polygon(renderer, rendition, 3, t, 1, weight, (max_y - min_y) < (max_x - min_x), false);
  }
  dots.finish();
}

namespace {

// The image workers: streamed images are drawn band by band, others go to the host.
void draw_image_at(RASTER_Driver* d, const HT_Rendition& rendition, const HT_DCI_Point& p,
                   const HT_Shared_Image* image) {
  if (!image) return;
  settle_dots(d);
  HT_DCI_Point start{p.x, saturate((long long)p.y - image->height + 1), p.z};
  d->set_current_renderer(d);
  if (image->kind == HT_IMAGE_STREAMED) raster_plotter_draw_dci_ism_image(d, rendition, start, image->source);
  else HD_Standard_Draw_DCI_Image(d, rendition, &p, image);
}

void draw_dci_image_int(RASTER_Driver* d, const HT_Rendition& rendition, const HT_DCI_Point* point,
                        const HT_Shared_Image* image) {
  if (point) draw_image_at(d, rendition, *point, image);
}

void draw_dci_image_float(RASTER_Driver* d, const HT_Rendition& rendition, const HT_Point* point,
                          const HT_Shared_Image* image) {
  if (point)
    draw_image_at(d, rendition, HT_DCI_Point{truncate(point->x), truncate(point->y), truncate(point->z)}, image);
}

}  // namespace

void raster_plotter_draw_dci_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point* start,
                                   const HT_Shared_Image* image) {
  draw_dci_image_int(device_of(renderer), rendition, start, image);
}

void raster_plotter_draw_dci_image_float(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                         const HT_Point* start, const HT_Shared_Image* image) {
  draw_dci_image_float(device_of(renderer), rendition, start, image);
}

void raster_plotter_draw_bitonal_image(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                       const HT_DCI_Point* first, const HT_DCI_Point* second, int row_length,
                                       const uint8_t* data, const HT_Bitonal_Format* format) {
  RASTER_Driver* d = device_of(renderer);
  if (!begin_action(d)) return;
  if (!format || format->kind != d->current_options().bitonal_format().kind) {
    HD_Standard_Draw_DCI_Bitonal_Image(renderer, rendition, first, second, row_length, data, format);
    return;
  }
  if (!first || !second || !data || row_length < 0 || !inside_buffer(*d, *first)) return;
  Buffer_Rect r = buffer_rect(*d, *first, *second);
  Page_Writer page(*d);
  long long top = std::max(r.y1, 0LL), bottom = std::min(r.y2, page.max_y());
  for (long long y = top; y <= bottom; ++y)
    page.put_bits(y, r.x1, r.x2 - r.x1 + 1, data + size_t(y - r.y1) * size_t(row_length));
}

void raster_plotter_draw_index8_image(HT_Renderer_Data* renderer, const HT_Rendition&, const HT_DCI_Point* first,
                                      const HT_DCI_Point* second, int row_length, const uint8_t* data) {
  RASTER_Driver* d = device_of(renderer);
  if (!begin_action(d) || !first || !second || !data || row_length < 0 || !inside_buffer(*d, *first)) return;
  Buffer_Rect r = buffer_rect(*d, *first, *second);
  if (r.y1 < 0 || r.y1 > d->m_page.m_buffer_height || r.x1 < 0 || r.x1 > d->m_page.m_buffer_width) return;
  Page_Writer page(*d);
  long long bottom = std::min(r.y2, page.max_y()), right = std::min(r.x2, page.max_x());
  for (long long y = r.y1; y <= bottom; ++y)
    page.put_pixels(8, y, r.x1, right - r.x1 + 1, data + size_t(y - r.y1) * size_t(row_length));
}

void raster_plotter_draw_rgb32_image(HT_Renderer_Data* renderer, const HT_Rendition&, const HT_DCI_Point* first,
                                     const HT_DCI_Point* second, int row_length, const uint8_t* data) {
  RASTER_Driver* d = device_of(renderer);
  if (!begin_action(d) || !first || !second || !data || !inside_buffer(*d, *first)) return;
  Buffer_Rect r = buffer_rect(*d, *first, *second);
  long long n = row_length >= 1 ? row_length / 4 : r.x2 - r.x1 + 1;
  Host_Block row(size_t(n) * 4);
  if (!row)
    throw HT_Severe_Error(get_resource_instance(), orlw::kErrDeviceInit, L"raster_plotter_draw_rgb32_image",
                          orlw::load_error_text(orlw::kErrMemory).c_str(), orlw::kWorkfileRasterDraw);
  uint8_t* pixels = row.as<uint8_t>();
  Page_Writer page(*d);
  long long top = std::max(r.y1, 0LL), bottom = std::min(r.y2, page.max_y());
  long long first_col = std::max(-r.x1, 0LL), last_col = std::min(n - 1, page.max_x() - r.x1);
  for (long long y = top; y <= bottom; ++y) {
    const uint8_t* source = data + size_t(y - r.y1) * size_t(n) * 4;
    for (long long j = first_col; j <= last_col; ++j) {
      const uint8_t* p = source + size_t(j) * 4;
      uint32_t word =
          orlw::buffer_pixel_of(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
      uint8_t* q = pixels + size_t(j) * 4;
      q[0] = uint8_t(word), q[1] = uint8_t(word >> 8), q[2] = uint8_t(word >> 16), q[3] = uint8_t(word >> 24);
    }
    page.put_pixels(32, y, r.x1 + first_col, last_col - first_col + 1, pixels + size_t(first_col) * 4);
  }
}

void raster_plotter_clear_drawing_buffer(HT_Renderer_Data* renderer) {
  RASTER_Driver* d = device_of(renderer);
  settle_dots(d);
  d->set_current_renderer(d);
  if (d->m_page.m_color_system < 0 || d->m_page.m_color_system > 2)
    throw_colour_system(L"raster_plotter_clear_drawing_buffer");
  Atil::Image* image = d->m_raster_buffer.image();
  if (image && image->impl()) image->impl()->fill();
}
