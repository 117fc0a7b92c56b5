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

[[gnu::always_inline]] inline Block_Rect block_rect(const RASTER_Driver& d, const Page_Writer& page, int side,
                                                    long long first, long long last, long long row) {
  const long long r0 = block_row(d, side, row + d.m_page.m_origin_y);
  const long long c0 = block_column(d, side, first + d.m_page.m_origin_x);
  const long long c1 = block_column(d, side, last + d.m_page.m_origin_x) + side - 1;
  return {std::max(c0, 0LL), std::min(c1, page.max_x()), std::max(r0, 0LL), std::min(r0 + side - 1, page.max_y())};
}

int depth_bits(const RASTER_Driver& d) {
  return d.m_page.m_color_system == 0 ? 8 : d.m_page.m_color_system == 1 ? 32 : 1;
}

// Pixels x0..x1 of row y that the visible region (asked at host position (x + ask_dx, ask_y)) lets
// through, written as runs of the value; without a region all of them. The region answers a
// stretch of the row at once where its answer stays the same.
void put_region_runs(const Page_Writer& page, int bits, const HT_Contour_Set_Data* region, long long y, long long x0,
                     long long x1, long long ask_dx, float ask_y, float z, uint32_t value) {
  if (!region) {
    page.put_span(bits, y, x0, x1 - x0 + 1, value);
    return;
  }
  long long from = x0;  // of the pixels let through that wait to be written
  for (long long x = x0; x <= x1;) {
    bool inside = false;
    const int n = region->inside_run(x + ask_dx, ask_y, z, int(x1 - x + 1), inside);
    if (!inside) {
      page.put_span(bits, y, from, x - from, value);
      from = x + n;
    }
    x += n;
  }
  page.put_span(bits, y, from, x1 + 1 - from, value);
}

// Starts a new run with the dot, after putting the run it does not join into the batch.
void start_dot_run(RASTER_Driver& d, int side, const HT_DCI_Point& point, uint32_t value,
                   const HT_Contour_Set_Data* region) {
  Dot_Run& run = d.m_dot_run;
  if (run.pending) end_dot_run(d);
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
// one's runs); the last run goes into the batch when the fill ends, also when it ends by an
// exception.
class Fill_Dots {
 public:
  explicit Fill_Dots(RASTER_Driver& d) : m_d(d), m_outer(!d.m_dot_run.gathering) {
    // A colour system the dots refuse leaves them to refuse each dot as it comes.
    if (m_outer && d.m_page.m_color_system >= 0 && d.m_page.m_color_system <= 2) d.m_dot_run.gathering = true;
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
    if (m_d.m_dot_run.pending) end_dot_run(m_d);
  }
  Fill_Dots(const Fill_Dots&) = delete;
  Fill_Dots& operator=(const Fill_Dots&) = delete;

 private:
  RASTER_Driver& m_d;
  bool m_outer;
};

}  // namespace

namespace {

// The side-1 dot's pixel is at (x + origin, height - (y + origin)) and asks the region at (x, y);
// a block's pixel (x, Y) asks it at (x, height - Y).
struct Region_Ask {
  long long dx, y0;  // the pixel (x, Y) asks at (x + dx, y0 - Y)
};

Region_Ask region_ask(const RASTER_Driver& d, int side) {
  const long long bh = d.m_page.m_buffer_height;
  return side == 1 ? Region_Ask{-d.m_page.m_origin_x, bh - d.m_page.m_origin_y} : Region_Ask{0, bh};
}

// Writes the pixels of a block the page and the region let through without keeping a batch (its
// buffers cannot be had).
void write_block(RASTER_Driver& d, const Dot_Run::Block& block, int side, uint32_t value, float z,
                 const HT_Contour_Set_Data* region) {
  const Page_Writer page(d);
  const int bits = depth_bits(d);
  const Region_Ask ask = region_ask(d, side);
  const long long bottom = std::min<long long>(block.top + side - 1, page.max_y());
  for (long long y = block.top; y <= bottom; ++y)
    put_region_runs(page, bits, region, y, block.x0, block.x1, ask.dx, float(ask.y0 - y), z, value);
}

// Lets go of the batch's region.
void release_batch_region(Dot_Run::Batch& b) {
  if (b.region) {
    if (b.counted) b.region->release();
    else b.region->release_keep();
  }
  b.region = nullptr;
}

// The batch's buffers, made once; false when the host allocator has no room for them.
bool make_batch(RASTER_Driver& d) {
  Dot_Run::Batch& b = d.m_dot_run.batch;
  if (b.blocks) return true;
  b.blocks.reset(new (std::nothrow) Dot_Run::Block[Dot_Run::kBatchBlocks]);
  b.row.reset(new (std::nothrow) Dot_Run::Span[Dot_Run::kBatchBlocks]);
  if (b.blocks && b.row) return true;
  b.blocks.reset(), b.row.reset();
  return false;
}

}  // namespace

void orlw::draw::end_dot_run(RASTER_Driver& d) {
  Dot_Run& run = d.m_dot_run;
  if (!run.pending) return;
  run.pending = false;
  // The run's pixels cut to the page: the rows and columns its blocks cover.
  const Page_Writer page(d);
  Dot_Run::Block block;
  if (run.side == 1) {
    const long long by = d.m_page.m_buffer_height - (run.row + d.m_page.m_origin_y);
    const long long x0 = std::max(run.first + d.m_page.m_origin_x, 0LL);
    const long long x1 = std::min(run.last + d.m_page.m_origin_x, page.max_x());
    if (by < 0 || by > page.max_y() || x0 > x1) return;
    block = {int32_t(by), int32_t(x0), int32_t(x1)};
  } else {
    const Block_Rect r = block_rect(d, page, run.side, run.first, run.last, run.row);
    if (r.x0 > r.x1 || r.top > r.bottom) return;
    block = {int32_t(r.top), int32_t(r.x0), int32_t(r.x1)};
  }
  Dot_Run::Batch& b = run.batch;
  // A block below the one before starts a strand.
  const bool strand = b.count == 0 || block.top > b.blocks[b.count - 1].top;
  // A run of another kind, or one past the batch's room, writes the batch first.
  if (b.count && (b.value != run.value || b.side != run.side || b.z != run.z || b.region != run.region ||
                  b.count == Dot_Run::kBatchBlocks || (strand && b.strands == Dot_Run::kStrands)))
    write_dot_batch(d);
  if (b.count == 0) {
    if (!make_batch(d)) return write_block(d, block, run.side, run.value, run.z, run.region);
    b.value = run.value, b.side = run.side, b.z = run.z;
    b.region = run.region;
    if (b.region) {
      b.counted = b.region->ref_count() > 0;
      b.region->add_ref();
    }
    b.strands = 0;
  }
  if (strand || b.count == 0) b.strand_start[b.strands++] = uint32_t(b.count);  // b.count 0: the batch was written
  b.blocks[b.count++] = block;
}

void orlw::draw::write_dot_batch(RASTER_Driver& d) {
  Dot_Run::Batch& b = d.m_dot_run.batch;
  if (b.count == 0) return;
  const size_t count = b.count, strands = b.strands;
  b.count = 0;
  struct Release {  // the region goes with the batch, also when a question to it throws
    Dot_Run::Batch& b;
    ~Release() { release_batch_region(b); }
  } release{b};
  // The rows from the page's bottom up: each strand's blocks in their order, a cursor at the first
  // block of each that may still cover the row. The strands that cover the row are taken in their
  // order, which is that of a hatch's lines along the row.
  const Dot_Run::Block* blocks = b.blocks.get();
  const Page_Writer page(d);
  const int32_t reach = b.side - 1;  // a block covers the rows from its top to top + reach, cut to the page
  const int32_t max_y = int32_t(page.max_y());
  auto bottom = [&](uint32_t k) { return std::min(blocks[k].top + reach, max_y); };
  struct Cursor {
    uint32_t at, end;
  };
  Cursor cursor[Dot_Run::kStrands] = {};
  uint16_t by_start[Dot_Run::kStrands] = {},
           active[Dot_Run::kStrands] = {};  // strands by their lowest row; those begun
  for (size_t k = 0; k < strands; ++k) {
    cursor[k] = {b.strand_start[k], uint32_t(k + 1 < strands ? b.strand_start[k + 1] : count)};
    by_start[k] = uint16_t(k);
  }
  std::sort(by_start, by_start + strands,
            [&](uint16_t p, uint16_t q) { return bottom(cursor[p].at) > bottom(cursor[q].at); });
  size_t begun = 0, actives = 0;
  const int bits = depth_bits(d);
  const Region_Ask ask = region_ask(d, b.side);
  const HT_Contour_Set_Data* region = b.region;
  Dot_Run::Span* row = b.row.get();
  for (int32_t y = bottom(cursor[by_start[0]].at); actives > 0 || begun < strands;) {
    for (; begun < strands && bottom(cursor[by_start[begun]].at) >= y; ++begun) {
      const uint16_t k = by_start[begun];
      size_t at = actives++;
      for (; at > 0 && active[at - 1] > k; --at) active[at] = active[at - 1];
      active[at] = k;
    }
    // The row's spans, and the next row below it that a block covers.
    size_t n = 0, kept = 0;
    int32_t next = begun < strands ? bottom(cursor[by_start[begun]].at) : INT32_MIN;
    for (size_t i = 0; i < actives; ++i) {
      Cursor& c = cursor[active[i]];
      while (c.at < c.end && blocks[c.at].top > y) ++c.at;  // wholly below the row: written
      // A strand's blocks on the row (those from the cursor on whose rows reach it), those that
      // meet the one before joined (a fill's neighbouring rows).
      const size_t first = n;
      for (uint32_t j = c.at; j < c.end && blocks[j].top >= y - reach; ++j) {
        const Dot_Run::Block& k = blocks[j];
        if (n > first && k.x0 <= row[n - 1].x1 + 1 && k.x1 + 1 >= row[n - 1].x0) {
          row[n - 1].x0 = std::min(row[n - 1].x0, k.x0), row[n - 1].x1 = std::max(row[n - 1].x1, k.x1);
        } else {
          row[n++] = {k.x0, k.x1};
        }
      }
      if (c.at == c.end) continue;
      next = std::max(next, std::min(y - 1, bottom(c.at)));
      active[kept++] = active[i];
    }
    actives = kept;
    if (n > 0) {
      // Lines side by side come in the order of their offset, which may run right to left.
      if (row[0].x0 > row[n - 1].x0) std::reverse(row, row + n);
      // By insertion, as long as the spans are nearly in order; else a sort.
      const size_t budget = 8 * n;
      size_t moves = 0;
      for (size_t i = 1; i < n && moves <= budget; ++i) {
        const Dot_Run::Span s = row[i];
        size_t k = i;
        for (; k > 0 && row[k - 1].x0 > s.x0; --k, ++moves) row[k] = row[k - 1];
        row[k] = s;
      }
      if (moves > budget)
        std::sort(row, row + n, [](const Dot_Run::Span& p, const Dot_Run::Span& q) { return p.x0 < q.x0; });
      // The row's spans merged, each written where the region lets it through: the region is asked
      // a stretch at a time, from a span's first pixel on as far as the row's last span, so that
      // the spans of a stretch that holds many (a hatch's lines within its boundary) ask it once.
      const float ask_y = float(ask.y0 - y);
      int32_t end = row[0].x1;  // of the row's spans
      for (size_t k = 1; k < n; ++k) end = std::max(end, row[k].x1);
      long long known = LLONG_MIN;  // the region's answer holds up to this pixel
      bool inside = true;
      for (size_t k = 0; k < n;) {
        long long x0 = row[k].x0;
        long long x1 = row[k].x1;
        for (++k; k < n && row[k].x0 <= x1 + 1; ++k) x1 = std::max<long long>(x1, row[k].x1);
        if (!region) {
          page.put_span(bits, y, x0, x1 - x0 + 1, b.value);
          continue;
        }
        while (x0 <= x1) {
          if (x0 > known) {
            const int stretch = region->inside_run(x0 + ask.dx, ask_y, b.z, int(end - x0 + 1), inside);
            known = x0 + stretch - 1;
          }
          const long long last = std::min(x1, known);
          if (inside) page.put_span(bits, y, x0, last - x0 + 1, b.value);
          x0 = last + 1;
        }
      }
    }
    if (next == INT32_MIN) break;
    y = next;
  }
}

Dot_Run::~Dot_Run() { release_batch_region(batch); }

void Dot_Run::write_pending() {
  if (!device) return;
  if (pending) end_dot_run(*device);
  write_dot_batch(*device);
}

void Dot_Run::drop_pending() {
  pending = false;
  batch.count = 0;
  release_batch_region(batch);
}

namespace {

// Whether the dot comes next to the fill's run on its row, as the host's fills hand their dots
// over (each row left to right): then it only widens the run. The common case of every dot of
// a fill, so it is all the dot actions do besides their entry.
inline bool widens_run(RASTER_Driver& d, int side, const HT_DCI_Point& point, uint32_t value,
                       const HT_Contour_Set_Data* region) {
  Dot_Run& run = d.m_dot_run;  // a run waits only while a fill is under way
  if (!(run.pending && run.row == point.y && run.last + 1 == point.x && run.value == value && run.side == side &&
        run.region == region && run.z == float(point.z)))
    return false;
  // The small dot draws only on the buffer: its run's row is on it, and its columns from the first's on.
  if (side == 1 && point.x > d.m_page.m_buffer_width) return false;
  run.last = point.x;
  return true;
}

[[gnu::noinline]] void draw_small_dot(RASTER_Driver* d, const HT_DCI_Point& point, uint32_t value,
                                      const HT_Contour_Set_Data* region) {
  if (!inside_buffer(*d, point)) return;
  if (gather_dot(*d, 1, point, value, region)) return;
  settle_dots(d);
  if (region && !region->point_inside(float(point.x), float(point.y), float(point.z))) return;
  long long bx = (long long)point.x + d->m_page.m_origin_x;
  long long by = (long long)d->m_page.m_buffer_height - ((long long)point.y + d->m_page.m_origin_y);
  put_dot(*d, Page_Writer(*d), bx, by, value);
}

[[gnu::noinline]] void draw_block_dot(RASTER_Driver* d, int side, const HT_DCI_Point& point, uint32_t value,
                                      const HT_Contour_Set_Data* region) {
  if (gather_dot(*d, side, point, value, region)) return;
  settle_dots(d);
  // The block cut to the page, row by row, so the visible region is asked about one row after
  // another; the pixels of a row that are written side by side go in as one run.
  const Page_Writer page(*d);
  const Block_Rect r = block_rect(*d, page, side, point.x, point.x, point.y);
  const long long bh = d->m_page.m_buffer_height;
  const int bits = depth_bits(*d);
  for (long long y = r.top; r.x0 <= r.x1 && y <= r.bottom; ++y) {
    if (region) put_region_runs(page, bits, region, y, r.x0, r.x1, 0, float(bh - y), float(point.z), value);
    else page.put_run(bits, y, r.x0, int(r.x1 - r.x0 + 1), value);
  }
}

}  // namespace

void raster_plotter_draw_dci_dot(HT_Renderer_Data* renderer, const HT_Rendition& rendition, const HT_DCI_Point* point,
                                 const uint32_t* colour) {
  RASTER_Driver* d = device_of(renderer);
  if (!begin_dot_action(d) || !point) return;
  const uint32_t value = dot_value(*d, rendition, colour, L"raster_plotter_draw_dci_dot");
  const HT_Contour_Set_Data* region = rendition.visible_region();
  if (widens_run(*d, 1, *point, value, region)) return;
  draw_small_dot(d, *point, value, region);
}

void raster_plotter_draw_over400dpi_dci_dot(HT_Renderer_Data* renderer, const HT_Rendition& rendition,
                                            const HT_DCI_Point* point, const uint32_t* colour) {
  RASTER_Driver* d = device_of(renderer);
  if (!begin_dot_action(d) || !point) return;
  const uint32_t value = dot_value(*d, rendition, colour, L"raster_plotter_draw_over400dpi_dci_dot");
  const int side = d->m_page.m_resolution <= 600 ? 2 : 4;
  const HT_Contour_Set_Data* region = rendition.visible_region();
  if (widens_run(*d, side, *point, value, region)) return;
  draw_block_dot(d, side, *point, value, region);
}

void raster_plotter_draw_dci_polytriangle(HT_Renderer_Data* renderer, const HT_Rendition& rendition, int count,
                                          const HT_DCI_Point* points) {
  RASTER_Driver* d = device_of(renderer);
  // The batch of the fills before stays: this fill's runs join it when they are of its kind.
  if (!begin_dot_action(d)) return;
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
  d->set_current_renderer(d);
  if (d->m_page.m_color_system < 0 || d->m_page.m_color_system > 2) {
    settle_dots(d);
    throw_colour_system(L"raster_plotter_clear_drawing_buffer");
  }
  d->m_dot_run.drop_pending();  // the clear covers whatever waits to be written
  Atil::Image* image = d->m_raster_buffer.image();
  if (image && image->impl()) image->impl()->fill();
}
