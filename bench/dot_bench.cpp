// The device's dot actions on the dots of a filled area: the lattice points of a 2048 x 1536
// rectangle (3.1 million dots), row by row from the bottom and each row left to right, the way
// the host's fill hands them over, with no colour of their own (the rendition's colour), called
// through a pointer to the action as the host calls it. The page is ISO A4 on the 32-bit colour
// system (colour system 1), set up as the drawing tests set it up; the device's job monitor
// answers every cancel question "not cancelled". Cases:
//   300 dpi: raster_plotter_draw_dci_dot, one pixel per dot;
//   600 dpi: raster_plotter_draw_over400dpi_dci_dot, a 2 x 2 block per dot;
//   720 dpi: raster_plotter_draw_over400dpi_dci_dot, a 4 x 4 block per dot;
// each without a visible region and with one (a slanted quadrilateral over about half of the
// rectangle, set with HT_Contour_Set_Data on the rendition: some pixels pass, some do not).
//
// The peer, measured in the same run on the same dots: a plain writer given the same device
// (for its renderer call, cancel check and page geometry), the same rendition (colour and
// region) and a plain array of the page raster's size, zeroed as the raster starts. Per dot it
// does all that the device's action must do: RASTER_Driver::set_current_renderer, the device's
// cancel check (is_cancelled, which asks the job monitor), the colour rule
// (orlw::buffer_pixel_of of the rendition's colour), then at 300 dpi the buffer test, the region
// question and one store; at 600 dpi the block's clamps, and per pixel of the 2 x 2 block the
// page test, the region question and the store (4 stores); at 720 dpi the same for the 4 x 4
// block with its clamps (16 stores). The region is asked at the same points as the device asks
// it. It stores each pixel into the array with a plain assignment.
//
// Each case runs once of each unmeasured first (the raster's pieces and the array's pages are
// written for the first time then), then kRuns times each, the device and the plain writer in
// turn (which goes first alternates). After the runs the page raster is read back row by row
// through the image's own row reader and compared with the plain array: any pixel that differs
// fails the bench. Printed per case: the medians of the device and of the plain writer, their
// ratio (device / plain) against the target, and the ratio of every run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "driver/device/draw_actions.h"
#include "driver/device/raster_driver.h"
#include "driver/device/raster_pixels.h"
#include "driver/job/job_state.h"
#include "heidi/ht_draw_routines.h"
#include "heidi/ht_rendition.h"
#include "mfc/afxwin.h"
#include "page_setup.h"
#include "plotcfg/ht_plotter_io.h"
#include "plugin_pose.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "win32/text.h"

namespace {

using benchstats::median;

// Runs of each case; the figures are their medians.
constexpr int kRuns = 5;
// The speed target: the device within this many times the plain writer.
constexpr double kTargetRatio = 3.0;
// The filled rectangle, in lattice points.
constexpr int kFillWidth = 2048, kFillHeight = 1536;
// The host's colour of the dots (blue, green, red, alpha in byte order).
constexpr uint32_t kColour = 0xFF336699u;

struct Case {
  int dpi;
  bool region;
};
const Case kCases[] = {{300, false}, {300, true}, {600, false}, {600, true}, {720, false}, {720, true}};

std::string name_of(const Case& c) { return std::to_string(c.dpi) + "dpi/" + (c.region ? "region" : "whole"); }

// Never cancels; counts the questions.
class QuietMonitor : public HT_Job_Monitor {
 public:
  int job_status(int request) override {
    if (request == kCancelled) ++cancel_queries;
    return 0;
  }
  long long cancel_queries = 0;
};

// A page of 32-bit pixels in one array, zeroed by the system page by page as it is first written.
class PlainPage {
 public:
  PlainPage(int width, int height)
      : m_width(width),
        m_height(height),
        m_pixels(static_cast<uint32_t*>(std::calloc(size_t(width) * size_t(height), sizeof(uint32_t)))) {}
  ~PlainPage() { std::free(m_pixels); }
  PlainPage(const PlainPage&) = delete;
  PlainPage& operator=(const PlainPage&) = delete;
  explicit operator bool() const { return m_pixels != nullptr; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  uint32_t* row(long long y) const { return m_pixels + size_t(y) * size_t(m_width); }

 private:
  int m_width, m_height;
  uint32_t* m_pixels;
};

// One case: its device with its page raster, the rendition, the plain page and the rectangle.
struct Setup {
  Case c;
  QuietMonitor monitor;  // the device asks it until the device goes
  std::unique_ptr<RASTER_Driver> device;
  HT_Rendition rendition;
  std::unique_ptr<PlainPage> plain;
  int x0 = 0, y0 = 0;  // the rectangle's bottom-left lattice point, host coordinates
};

// ISO A4 (210 x 297 mm) in pixels at `dpi`.
int a4_pixels(double mm, int dpi) { return int(mm / 25.4 * dpi + 0.5); }

std::unique_ptr<Setup> set_up(const Case& c) {
  auto s = std::make_unique<Setup>();
  s->c = c;
  s->device.reset(static_cast<RASTER_Driver*>(HD_Create_Plotter_Device()));
  RASTER_Driver& d = *s->device;
  d.set_error_handler(HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()));
  // The page raster is width x height: the buffer's columns 0..width - 1 and rows 0..height - 1.
  const int width = a4_pixels(210, c.dpi), height = a4_pixels(297, c.dpi);
  testenv::prepare_page(d, 1, width - 11, height - 3);
  d.m_page.m_resolution = c.dpi;
  d.job().monitor = &s->monitor;
  if (d.m_raster_buffer.width() != width || d.m_raster_buffer.height() != height) {
    std::fprintf(stderr, "dot bench: the page raster is %d x %d pixels, %d x %d were asked for\n",
                 d.m_raster_buffer.width(), d.m_raster_buffer.height(), width, height);
    std::exit(1);
  }
  s->plain = std::make_unique<PlainPage>(width, height);
  if (!*s->plain) {
    std::fprintf(stderr, "dot bench: no memory for a plain page of %d x %d pixels\n", width, height);
    std::exit(1);
  }
  s->x0 = (d.m_page.m_buffer_width - kFillWidth) / 2;
  s->y0 = (d.m_page.m_buffer_height - kFillHeight) / 2;
  s->rendition.set_color(kColour);
  if (c.region) {
    // A slanted quadrilateral whose edges cross the rectangle: about half of it is visible.
    const float x0 = float(s->x0), y0 = float(s->y0), w = kFillWidth, h = kFillHeight;
    const HT_Contour_Set_Data::Point corners[] = {{x0 + 0.25f * w, y0 - 10.5f},
                                                  {x0 + w + 10.5f, y0 + 0.4f * h},
                                                  {x0 + 0.6f * w, y0 + h + 10.5f},
                                                  {x0 - 10.5f, y0 + 0.7f * h}};
    auto* region = new HT_Contour_Set_Data();
    region->add_contour(corners, 4);
    s->rendition.set_visible_region(region);
  }
  return s;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The device's action on every dot of the rectangle. Seconds.
double device_pass(Setup& s) {
  const HT_Draw_DCI_Dot_Action action =
      s.c.dpi > 400 ? &raster_plotter_draw_over400dpi_dci_dot : &raster_plotter_draw_dci_dot;
  HT_Renderer_Data* renderer = s.device.get();
  const auto t0 = std::chrono::steady_clock::now();
  for (int y = s.y0; y < s.y0 + kFillHeight; ++y)
    for (int x = s.x0; x < s.x0 + kFillWidth; ++x) {
      const HT_DCI_Point point{x, y, 0};
      action(renderer, s.rendition, &point, nullptr);
    }
  return seconds_since(t0);
}

// The plain writer on every dot of the rectangle, doing the device's per-dot work with the
// block of `kSide` x `kSide` pixels (1: the dot at 300 dpi). Seconds.
template <int kSide>
double plain_pass(Setup& s) {
  RASTER_Driver* d = s.device.get();
  const HT_Rendition& rendition = s.rendition;
  const PlainPage& page = *s.plain;
  const long long bw = d->m_page.m_buffer_width, bh = d->m_page.m_buffer_height;
  const long long ox = d->m_page.m_origin_x, oy = d->m_page.m_origin_y;
  const long long max_x = std::min<long long>(bw, page.width() - 1), max_y = std::min<long long>(bh, page.height() - 1);
  const auto t0 = std::chrono::steady_clock::now();
  for (int y = s.y0; y < s.y0 + kFillHeight; ++y)
    for (int x = s.x0; x < s.x0 + kFillWidth; ++x) {
      d->set_current_renderer(d);
      if (d->is_cancelled()) return seconds_since(t0);
      const HT_Contour_Set_Data* region = rendition.visible_region();
      if constexpr (kSide == 1) {
        if (y < 0 || y > bh || x < 0 || x > bw) continue;
        if (region && !region->point_inside(float(x), float(y), 0.0f)) continue;
        const uint32_t value = orlw::buffer_pixel_of(rendition.color());
        const long long bx = x + ox, by = bh - (y + oy);
        if (bx >= 0 && bx <= max_x && by >= 0 && by <= max_y) page.row(by)[bx] = value;
      } else {
        const uint32_t value = orlw::buffer_pixel_of(rendition.color());
        const long long X = x + ox, Y = y + oy;
        long long c0, r0;
        if constexpr (kSide == 2) {
          c0 = std::min(X, bw - 1);
          r0 = std::max(bh - Y - 1, 0LL);
        } else {
          c0 = X > bw - 3 ? bw - 3 : X > 0 ? X - 1 : X;
          r0 = bh - Y - 2;
          if (r0 < 0) r0 = 0;
          else if (r0 > bh - 3) r0 = bh - 3;
        }
        for (int j = 0; j < kSide; ++j) {
          const long long py = r0 + j;
          if (py < 0 || py > max_y) continue;
          uint32_t* row = page.row(py);
          for (int i = 0; i < kSide; ++i) {
            const long long px = c0 + i;
            if (px < 0 || px > max_x) continue;
            if (region && !region->point_inside(float(px), float(bh - py), 0.0f)) continue;
            row[px] = value;
          }
        }
      }
    }
  return seconds_since(t0);
}

double plain_pass(Setup& s) {
  switch (s.c.dpi > 600 ? 4 : s.c.dpi > 400 ? 2 : 1) {
    case 1: return plain_pass<1>(s);
    case 2: return plain_pass<2>(s);
    default: return plain_pass<4>(s);
  }
}

struct Run {
  double device_seconds = 0, plain_seconds = 0;
};
std::map<std::string, std::unique_ptr<Setup>> setups;
std::map<std::string, std::vector<Run>> runs;

void BM_dots(benchmark::State& state, Case c) {
  const std::string name = name_of(c);
  std::unique_ptr<Setup>& s = setups[name];
  if (!s) {
    s = set_up(c);
    // The first writes of the raster's pieces and the array's pages stay out of the figures.
    device_pass(*s);
    plain_pass(*s);
  }
  for (auto _ : state) {
    Run r;
    if (runs[name].size() % 2 == 0) {
      r.device_seconds = device_pass(*s);
      r.plain_seconds = plain_pass(*s);
    } else {
      r.plain_seconds = plain_pass(*s);
      r.device_seconds = device_pass(*s);
    }
    state.SetIterationTime(r.device_seconds);
    state.counters["Mdots/s"] = double(kFillWidth) * kFillHeight / 1e6 / r.device_seconds;
    runs[name].push_back(r);
  }
}

// The page raster against the plain page, row by row through the image's row reader. False
// after naming the first pixels that differ. `drawn` counts the pixels the plain page has set.
bool same_pixels(const Setup& s, long long& drawn) {
  const Atil::ImageImpl* image =
      s.device->m_raster_buffer.image() ? s.device->m_raster_buffer.image()->impl() : nullptr;
  if (!image || image->bitsPerPixel() != 32) {
    std::fprintf(stderr, "dot bench: %s: the device has no 32-bit page raster after the runs\n", name_of(s.c).c_str());
    return false;
  }
  const PlainPage& page = *s.plain;
  std::vector<uint8_t> row(image->rowBytes());
  long long differing = 0;
  drawn = 0;
  for (int y = 0; y < page.height(); ++y) {
    image->readRow(y, row.data());
    const uint32_t* plain = page.row(y);
    for (int x = 0; x < page.width(); ++x) {
      const uint8_t* p = row.data() + size_t(x) * 4;
      const uint32_t stored = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
      drawn += plain[x] != 0;
      if (stored != plain[x] && ++differing <= 8)
        std::fprintf(stderr, "dot bench: %s: pixel (%d, %d) of the page raster is 0x%08x, the plain writer's 0x%08x\n",
                     name_of(s.c).c_str(), x, y, stored, plain[x]);
    }
  }
  if (differing)
    std::fprintf(stderr, "dot bench: %s: %lld pixels differ between the device's page raster and the plain page\n",
                 name_of(s.c).c_str(), differing);
  return differing == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!benchpose::start_as_english_plugin("dot bench")) return 1;
  for (const Case& c : kCases)
    benchmark::RegisterBenchmark(("dot/a4_32bit/" + name_of(c)).c_str(), BM_dots, c)
        ->Iterations(1)
        ->Repetitions(kRuns)
        ->DisplayAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  const double dots = double(kFillWidth) * kFillHeight;
  std::printf(
      "\nDot actions on the %d x %d lattice points of a filled rectangle (%.1f M dots, row by row),\n"
      "ISO A4 page, 32-bit colour; medians of runs. plain: the same dots into a plain array doing\n"
      "the device's per-dot work (renderer call, cancel check, colour rule, clamps, region, stores)\n",
      kFillWidth, kFillHeight, dots / 1e6);
  std::printf("%-14s %4s %9s %9s %10s %10s %7s %7s %8s %s\n", "case", "runs", "device s", "plain s", "dev ns/dot",
              "pln ns/dot", "ratio", "target", "drawn %", "");
  bool all_same = true;
  for (const Case& c : kCases) {
    const std::string name = name_of(c);
    const auto it = runs.find(name);
    if (it == runs.end() || it->second.empty()) continue;
    long long drawn = 0;
    const bool same = same_pixels(*setups[name], drawn);
    all_same = all_same && same;
    // With a region some of the rectangle's pixels must pass and some not, or the case asks nothing.
    const int side = c.dpi > 600 ? 4 : c.dpi > 400 ? 2 : 1;
    const long long area = (long long)(kFillWidth + side - 1) * (kFillHeight + side - 1);
    if (c.region && (drawn == 0 || drawn >= area)) {
      std::fprintf(stderr, "dot bench: %s: the region lets %lld of %lld pixels through; it must cut the rectangle\n",
                   name.c_str(), drawn, area);
      all_same = false;
    }
    std::vector<double> device, plain;
    for (const Run& r : it->second) device.push_back(r.device_seconds), plain.push_back(r.plain_seconds);
    const double ratio = median(device) / median(plain);
    char target[16];
    std::snprintf(target, sizeof target, "<=%.0fx", kTargetRatio);
    std::printf("%-14s %4zu %9.3f %9.3f %10.2f %10.2f %6.2fx %7s %8.1f %s\n", name.c_str(), it->second.size(),
                median(device), median(plain), median(device) / dots * 1e9, median(plain) / dots * 1e9, ratio, target,
                100.0 * double(drawn) / double(area),
                !same                   ? "PIXELS DIFFER"
                : ratio <= kTargetRatio ? "met"
                                        : "MISSED");
    std::printf("               per run device/plain:");
    for (const Run& r : it->second)
      std::printf(" %.3f/%.3f=%.2fx", r.device_seconds, r.plain_seconds, r.device_seconds / r.plain_seconds);
    std::printf("\n");
    setups[name].reset();
  }
  if (hoststub::refused_pixel_writes() != 0) {
    std::fprintf(stderr, "dot bench: the page raster refused %ld pixel writes; the rectangle must lie on the page\n",
                 hoststub::refused_pixel_writes());
    all_same = false;
  }
  if (!all_same) {
    std::fprintf(stderr, "dot bench: FAILED: the device and the plain writer must leave the same pixels\n");
    return 1;
  }
  return 0;
}
