// plothost printing sheets at 600 dpi through the English plug-in: the whole print, from
// configuring the plot to the device's last byte, beside its own end_picture (the device
// turning the finished page raster into the job), measured in the same run, and the print's
// peak memory beside the page raster's size.
//   cad: a CAD sheet on ISO A0, plain paper in the Color (CAD) mode: examples/floor_plan.drw
//        (an A3 plan) laid out two across and four up. The whole print within 4x its end_picture.
//   photo: a photo poster on ISO A0, coated paper in the image mode (as the demo prints the
//        poster): the lake picture (examples/lake.png) stretched over the sheet's whole printable
//        area. plothost refuses a picture of that size in the rgb mode (more than 64 Mi device
//        pixels) and tells the user to draw it streamed, so it is drawn in the streamed mode, as
//        a user printing the poster then does. The whole print within 2x its end_picture.
//   fill: ISO A0, plain paper in the Color (CAD) mode (32-bit page): three rectangles over the
//        whole printable area, red, green and blue, one after the other.
//   hatch: ISO A0, as fill: the whole printable area hatched at 45 degrees, 1.2 mm apart, with
//        0.25 mm lines (each line a polytriangle action with the hatch's boundary as visible
//        region).
//   floor: ISO A1, as fill: a floor with 32 column islands (8 across, 4 up, as one even-odd
//        boundary: the outer wall and, per row of columns, a bridge from the left wall through
//        the columns and back) hatched at 45 degrees, 1.5 mm apart, with 0.18 mm lines.
//
// Drawing time per covered pixel, for fill, hatch and floor: the time from the end of the
// drawing's first statement (a colour or weight, no drawing) to the end of the device's update
// (HT_Plotter_Device_Data::update_all over the page, which writes the fill dots the device has
// gathered and not written yet; plothost's print leaves that to end_picture), so it holds the
// host's fills, the device's dots and their writes, and the kernel's zeroing of the raster's
// pages on first touch. Covered pixels: the pixels a statement colours, counted by reading the
// page raster back after the update (untimed, before end_picture): the pixels that are no longer
// the raster's zero pixel (none of the sheets draws that value). Each rectangle of the fill sheet
// covers the printable area, so it colours every pixel read back: its statements cover three
// times as many. Printed per sheet: drawing seconds, covered pixels, nanoseconds per covered
// pixel; for the fill sheet also each rectangle's statement time (the device writes a fill's
// dots when the next fill of another colour starts, so the first rectangle's time is its dots
// alone, the second's holds the first's writes and the first touch of the raster) and the first
// rectangle's time per dot (every lattice point of the window is a dot). The kernel's time in
// the print's process over the drawing (getrusage's system time), nearly all of it the zeroing
// of the raster's pages on first touch - a floor of any drawing that writes every page of the
// raster, and one that varies with the machine's memory - is printed beside, and each figure
// per covered pixel also without it. The hatch/fill ratio per covered pixel (target: 2x) is
// printed for the hatch and the floor against the fill sheet's median, with and without it.
//
// The job goes to the plotter output only (no job file), so no figure holds the disk; the
// plug-in module is loaded once, before the runs. Five runs of each sheet; medians of each
// figure and of the ratio, and the ratio of every run.
//
// Memory: each measured print runs in a child process of its own (forked after the set-up).
// Its peak is the child's ru_maxrss as wait4 reports it less the child's VmRSS read just
// before the print starts (the set-up it shares with this process); the print then holds its
// plotting state, the page raster and the job's buffers. The bound is the page raster's size -
// (the device's window + 1) x (window + 1) pixels at the bytes per pixel of its colour system,
// as the device makes it for the job - plus 64 MiB, checked against the largest peak of the runs.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "atil/image.h"
#include "atil/row_provider.h"
#include "bench_stats.h"
#include "driver/device/raster_driver.h"
#include "host/configuration.h"
#include "host/drawing.h"
#include "host/plot_options.h"
#include "host/plugin.h"
#include "host/print_job.h"
#include "host/renderer.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "tools/qxfgen/qxfgen.h"
#include "win32/text.h"

namespace {

using benchstats::median;
using benchstats::status_kib;

using plothost::Statement;

// The A3 plan (420 x 297 mm) repeated in a grid of `across` x `up`, each copy moved by the
// plan's size; the `size` statement is left out.
plothost::Drawing laid_out(const plothost::Drawing& plan, int across, int up) {
  plothost::Drawing sheet = plan;
  sheet.statements.clear();
  for (int row = 0; row < up; ++row)
    for (int column = 0; column < across; ++column)
      for (Statement s : plan.statements) {
        size_t first = 0, last = 2;  // the numbers that are x, y pairs
        switch (s.kind) {
          case Statement::kSize: continue;
          case Statement::kLine:
          case Statement::kPolygon:
          case Statement::kClip: last = s.numbers.size(); break;
          case Statement::kHatch: first = 2, last = s.numbers.size(); break;
          case Statement::kRect:
          case Statement::kDot:
          case Statement::kText:
          case Statement::kImage: break;
          default: last = 0; break;
        }
        last = std::min(last, s.numbers.size());
        for (size_t i = first; i + 2 <= last; i += 2) {
          s.numbers[i] += 420.0 * column;
          s.numbers[i + 1] += 297.0 * row;
        }
        sheet.statements.push_back(std::move(s));
      }
  return sheet;
}

// The lake picture stretched over the whole printable area of `area`, drawn streamed.
bool photo_poster(const plothost::PlotArea& area, plothost::Drawing& poster, std::string& error) {
  char text[128];
  std::snprintf(text, sizeof text, "drawing 1\nimage 0 0 %.6f %.6f lake.png streamed\n", area.width_mm, area.height_mm);
  if (!plothost::parse_drawing(text, poster, error)) return false;
  poster.folder = testenv::source_dir() / "examples";
  return true;
}

// Sheets drawn over the printable area of `area`: three rectangles of different colours over all
// of it; all of it hatched; the floor of 32 column islands hatched.
std::string fill_sheet(const plothost::PlotArea& area) {
  char text[512];
  std::snprintf(text, sizeof text,
                "drawing 1\ncolour 200 30 30\nrect 0 0 %.6f %.6f\ncolour 30 200 30\nrect 0 0 %.6f %.6f\n"
                "colour 30 30 200\nrect 0 0 %.6f %.6f\n",
                area.width_mm, area.height_mm, area.width_mm, area.height_mm, area.width_mm, area.height_mm);
  return text;
}

std::string hatch_sheet(const plothost::PlotArea& area, double spacing_mm, double pen_mm) {
  char text[256];
  std::snprintf(text, sizeof text, "drawing 1\nweight %g\nhatch %g 45 0 0 %.6f 0 %.6f %.6f 0 %.6f\n", pen_mm,
                spacing_mm, area.width_mm, area.width_mm, area.height_mm, area.height_mm);
  return text;
}

std::string floor_sheet(const plothost::PlotArea& area, double spacing_mm, double pen_mm) {
  const double m = 10, x0 = m, y0 = m, x1 = area.width_mm - m, y1 = area.height_mm - m;
  const double side = std::min(area.width_mm, area.height_mm) / 40;  // of a column
  std::vector<std::pair<double, double>> points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (int j = 3; j >= 0; --j) {
    const double cy = y0 + (j + 0.5) * (y1 - y0) / 4;
    points.push_back({x0, cy});
    for (int i = 0; i < 8; ++i) {
      const double cx = x0 + (i + 0.5) * (x1 - x0) / 8 - side / 2;
      points.insert(points.end(), {{cx, cy},
                                   {cx, cy - side / 2},
                                   {cx + side, cy - side / 2},
                                   {cx + side, cy + side / 2},
                                   {cx, cy + side / 2},
                                   {cx, cy}});
    }
    points.push_back({x0, cy});
  }
  char head[64];
  std::snprintf(head, sizeof head, "drawing 1\nweight %g\nhatch %g 45", pen_mm, spacing_mm);
  std::string text = head;
  for (const auto& [x, y] : points) {
    char pair[64];
    std::snprintf(pair, sizeof pair, " %.3f %.3f", x, y);
    text += pair;
  }
  return text + "\n";
}

struct Run {
  double print_seconds = 0, end_picture_seconds = 0;
  // The drawing (see the header), the pixels its statements cover, the kernel's time in the
  // process meanwhile, and each statement's end from the first's.
  double draw_seconds = 0, covered = 0, sys_seconds = 0;
  static constexpr int kMarks = 8;
  double marks[kMarks] = {};
  int statements = 0;
  long long before_kib = 0, peak_kib = 0;  // the child's VmRSS before the print; its ru_maxrss
  double raster_bytes = 0;                 // the device's page raster
  double peak_over_mib() const { return double(peak_kib - before_kib) / 1024.0; }
};

// The kernel's time in this process so far.
double system_seconds() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The bytes of the page raster the device made for the job: (window + 1) x (window + 1) pixels
// of its colour system (0: palette indexes, 1: 32-bit pixels, 2: bits in 32-bit groups).
double raster_bytes_of(const HT_Renderer_Data& device) {
  const HT_Renderer_Options& o = device.current_options();
  const double width = double(o.window_width()) + 1, height = double(o.window_height()) + 1;
  switch (o.color_system()) {
    case 0: return width * height;
    case 1: return width * height * 4;
    default: return double((long long)(width + 31) / 32 * 4) * height;
  }
}

// The pixels of the device's page raster that are not its zero pixel (32-bit pages), read back
// row by row through the image's own row reader; -1 for another page.
double drawn_pixels(HT_Plotter_Device_Data& device) {
  const Raster_Buffer& raster = static_cast<RASTER_Driver&>(device).m_raster_buffer;
  Atil::Image* image = raster.image();
  if (!image || raster.bits_per_pixel() != 32) return -1;
  std::unique_ptr<Atil::RowProvider> rows(image->makeRowProvider(Atil::Offset(0, 0), image->size()));
  if (!rows) return -1;
  double drawn = 0;
  Atil::DataBuffer buffer;
  while (rows->rowsRemaining() > 0) {
    rows->getNextRow(buffer);
    const uint8_t* p = buffer.dataPtr();
    for (int x = 0; x < image->size().width; ++x, p += 4) drawn += (p[0] | p[1] | p[2] | p[3]) != 0 ? 1 : 0;
  }
  return drawn;
}

// What every run of a sheet prints, and how fast it should.
struct Sheet {
  const char* name;
  plothost::PlotSetup setup;
  std::vector<plothost::GivenSetting> given;
  plothost::Drawing drawing;
  double target_ratio;  // the print within this many times its end_picture; 0: no such target
  // Its drawing timed and its covered pixels counted; how many statements (of the first) each
  // pixel read back stands for.
  bool drawing_timed = false;
  double covers = 1;
  const char* paper = "a0";
};

// One print as plothost's print_drawing makes it, with end_picture timed on its own.
bool print_once(const plothost::Plugin& plugin, const Sheet& s, Run& run) {
  const plothost::PlotSetup& setup = s.setup;
  const std::vector<plothost::GivenSetting>& given = s.given;
  const plothost::Drawing& sheet = s.drawing;
  const auto t0 = std::chrono::steady_clock::now();
  HT_Smart_Pointer<HT_Error_Handler> handler(new HT_Error_Handler());
  HT_Smart_Pointer<HT_Plotter_Definition> definition =
      plothost::configured_definition(plugin, handler, setup, stderr, given);
  if (!definition) return false;
  HT_Plotter_Device_Data* device = plugin.create_device()();
  if (!device) return false;
  bool printed = true;
  {
    plothost::Renderer renderer(device, plothost::plot_resolution(*definition), plothost::plot_area(*definition));
    std::string error;
    if (!renderer.prepare(sheet, error)) {
      std::fprintf(stderr, "plothost bench: %s\n", error.c_str());
      printed = false;
    } else {
      try {
        std::chrono::steady_clock::time_point first;
        double first_sys = 0;
        auto progress = [&](double, double) {
          const auto now = std::chrono::steady_clock::now();
          if (run.statements == 0) first = now, first_sys = system_seconds();
          if (run.statements < Run::kMarks)
            run.marks[run.statements] = std::chrono::duration<double>(now - first).count();
          ++run.statements;
        };
        plothost::print_on_device(
            *device, handler, *definition, renderer, sheet,
            [&] {
              run.raster_bytes = raster_bytes_of(*device);
              if (s.drawing_timed) {
                device->update_all(HT_Int_Rectangle());
                run.draw_seconds = seconds_since(first);
                run.sys_seconds = system_seconds() - first_sys;
                run.covered = drawn_pixels(*device) * s.covers;
              }
              const auto t1 = std::chrono::steady_clock::now();
              device->end_picture_all();
              run.end_picture_seconds = seconds_since(t1);
            },
            progress);
        // The plotter output goes with the device.
        const HT_Plotter_IO* io = hoststub::last_plotter_io();
        printed = io && io->total_written() > 0;
      } catch (const HT_Exception& e) {
        plothost::show_exception(e, stderr);
        printed = false;
      }
    }
  }
  delete device;
  run.print_seconds = seconds_since(t0);
  return printed;
}

const plothost::Plugin* the_plugin = nullptr;
std::map<std::string, std::vector<Run>> runs;
bool a_print_failed = false;

// print_once in a child process of its own; its peak resident set from wait4. False after
// saying why when the print failed.
bool measured_print(const Sheet& sheet, Run& run) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    std::fprintf(stderr, "plothost bench: cannot make a pipe: %s\n", std::strerror(errno));
    return false;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child < 0) {
    std::fprintf(stderr, "plothost bench: cannot fork: %s\n", std::strerror(errno));
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return false;
  }
  if (child == 0) {
    ::close(pipe_ends[0]);
    Run r;
    r.before_kib = status_kib("VmRSS:");
    const bool printed = print_once(*the_plugin, sheet, r);
    if (!printed)
      for (const auto& box : hoststub::message_boxes())
        std::fprintf(stderr, "plothost bench: %s\n", wintext::to_utf8(box.text).c_str());
    const bool sent = ::write(pipe_ends[1], &r, sizeof r) == ssize_t(sizeof r);
    std::fflush(stderr);
    // Nothing of the parent's (its scratch folder above all) is cleaned up by the child.
    ::_exit(printed && sent ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  Run r;
  size_t got = 0;
  while (got < sizeof r) {
    const ssize_t n = ::read(pipe_ends[0], reinterpret_cast<char*>(&r) + got, sizeof r - got);
    if (n > 0) got += size_t(n);
    else if (n == 0 || errno != EINTR) break;
  }
  ::close(pipe_ends[0]);
  int status = 0;
  struct rusage usage {};
  while (::wait4(child, &status, 0, &usage) < 0)
    if (errno != EINTR) {
      std::fprintf(stderr, "plothost bench: cannot wait for the print's process: %s\n", std::strerror(errno));
      return false;
    }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != sizeof r) {
    if (WIFSIGNALED(status))
      std::fprintf(stderr, "plothost bench: the print's process died of signal %d\n", WTERMSIG(status));
    return false;
  }
  r.peak_kib = usage.ru_maxrss;  // KiB on Linux
  run = r;
  return true;
}

void BM_print(benchmark::State& state, const Sheet* sheet) {
  for (auto _ : state) {
    Run run;
    if (!measured_print(*sheet, run)) {
      a_print_failed = true;
      state.SkipWithError("the print failed");
      return;
    }
    state.SetIterationTime(run.print_seconds);
    runs[sheet->name].push_back(run);
  }
}

bool take_options(std::vector<std::string> args, Sheet& sheet) {
  std::string error;
  if (plothost::take_plot_options(args, sheet.setup, sheet.given, error)) return true;
  std::fprintf(stderr, "plothost bench: %s sheet: %s\n", sheet.name, error.c_str());
  return false;
}

// The whole print beside its end_picture, and the peak memory, of every sheet.
void print_summary(const std::vector<const Sheet*>& sheets) {
  std::printf("\nplothost at 600 dpi, each print in a process of its own (medians of runs)\n");
  std::printf(
      "peak: the print's process's ru_maxrss (wait4) less its VmRSS just before the print starts;\n"
      "bound: the page raster (width x height x bytes per pixel) + 64 MiB, against the largest peak\n");
  std::printf("%-6s %4s %8s %14s %7s %7s %7s %9s %11s %10s %7s\n", "sheet", "runs", "print s", "end_picture s", "ratio",
              "target", "", "peak MiB", "raster MiB", "bound MiB", "");
  for (const Sheet* sheet : sheets) {
    const auto it = runs.find(sheet->name);
    if (it == runs.end() || it->second.empty()) continue;
    std::vector<double> print, end_picture, ratio;
    double peak = 0, raster = 0;
    for (const Run& r : it->second) {
      print.push_back(r.print_seconds);
      end_picture.push_back(r.end_picture_seconds);
      ratio.push_back(r.print_seconds / r.end_picture_seconds);
      peak = std::max(peak, r.peak_over_mib());
      raster = std::max(raster, r.raster_bytes / (1024.0 * 1024.0));
    }
    const double median_ratio = median(ratio), bound = raster + 64;
    char target[16] = "-";
    if (sheet->target_ratio > 0) std::snprintf(target, sizeof target, "<=%.0fx", sheet->target_ratio);
    std::printf("%-6s %4zu %8.2f %14.2f %6.2fx %7s %7s %9.0f %11.0f %10.0f %7s\n", sheet->name, it->second.size(),
                median(print), median(end_picture), median_ratio, target,
                sheet->target_ratio <= 0              ? ""
                : median_ratio <= sheet->target_ratio ? "met"
                                                      : "MISSED",
                peak, raster, bound, peak <= bound ? "met" : "MISSED");
    std::printf("       ratio of each run:");
    for (double r : ratio) std::printf(" %.2f", r);
    std::printf("\n       peak MiB of each run:");
    for (const Run& r : it->second)
      std::printf(" %.0f (%.0f before, %.0f at most)", r.peak_over_mib(), double(r.before_kib) / 1024.0,
                  double(r.peak_kib) / 1024.0);
    std::printf("\n");
  }
}

// Seconds per covered pixel in nanoseconds.
double ns_per(double seconds, double pixels) { return pixels > 0 ? seconds / pixels * 1e9 : 0; }

// The drawing per covered pixel of the fill sheet and of each hatch, and each hatch's ratio to
// the fill, with the kernel's time (the first touch of fresh memory) and without it.
void print_drawing(const Sheet& fill, const std::vector<const Sheet*>& hatches) {
  auto figures = [](const Sheet& sheet, std::vector<double>& ns, std::vector<double>& ns_untouched) {
    const auto it = runs.find(sheet.name);
    if (it == runs.end()) return false;
    for (const Run& r : it->second) {
      ns.push_back(ns_per(r.draw_seconds, r.covered));
      ns_untouched.push_back(ns_per(r.draw_seconds - r.sys_seconds, r.covered));
    }
    return !ns.empty();
  };
  std::printf(
      "\ndrawing per covered pixel (see the header): from the end of the first statement to the device's update;\n"
      "sys s: the kernel's time in the print's process meanwhile (getrusage), nearly all of it zeroing the\n"
      "raster's pages on first touch; \"less sys\": the drawing less that\n");
  std::printf("%-6s %4s %10s %12s %9s %12s %14s\n", "sheet", "runs", "drawing s", "covered Mpx", "sys s", "ns/covered",
              "less sys ns");
  std::vector<double> fill_ns, fill_untouched;
  figures(fill, fill_ns, fill_untouched);
  std::vector<const Sheet*> all = {&fill};
  all.insert(all.end(), hatches.begin(), hatches.end());
  for (const Sheet* sheet : all) {
    const auto it = runs.find(sheet->name);
    if (it == runs.end() || it->second.empty()) continue;
    std::vector<double> draw, covered, sys, ns, untouched;
    for (const Run& r : it->second) {
      draw.push_back(r.draw_seconds), covered.push_back(r.covered / 1e6), sys.push_back(r.sys_seconds);
      ns.push_back(ns_per(r.draw_seconds, r.covered));
      untouched.push_back(ns_per(r.draw_seconds - r.sys_seconds, r.covered));
    }
    std::printf("%-6s %4zu %10.3f %12.1f %9.3f %12.2f %14.2f\n", sheet->name, it->second.size(), median(draw),
                median(covered), median(sys), median(ns), median(untouched));
    if (sheet == &fill) {
      // The rectangles' statements (the second, fourth and sixth), each from the statement before.
      std::vector<double> first, second, third, per_dot;
      for (const Run& r : it->second) {
        if (r.statements < 6) continue;
        first.push_back(r.marks[1] - r.marks[0]), second.push_back(r.marks[3] - r.marks[2]);
        third.push_back(r.marks[5] - r.marks[4]);
        per_dot.push_back(ns_per(r.marks[1] - r.marks[0], r.covered / sheet->covers));
      }
      std::printf("       rectangles' statements s: %.3f, %.3f, %.3f; the first per dot (its dots alone): %.2f ns\n",
                  median(first), median(second), median(third), median(per_dot));
      continue;
    }
    if (fill_ns.empty()) continue;  // the fill sheet was not run
    std::vector<double> ratio, ratio_untouched;
    for (size_t k = 0; k < ns.size(); ++k) {
      ratio.push_back(ns[k] / median(fill_ns));
      ratio_untouched.push_back(untouched[k] / median(fill_untouched));
    }
    const double r = median(ratio), ru = median(ratio_untouched);
    std::printf("       per covered pixel against the fill's median: %.2fx (target <=2x: %s), less sys %.2fx (%s)\n", r,
                r <= 2 ? "met" : "MISSED", ru, ru <= 2 ? "met" : "MISSED");
    std::printf("       ratio of each run:");
    for (double v : ratio) std::printf(" %.2f", v);
    std::printf("; less sys:");
    for (double v : ratio_untouched) std::printf(" %.2f", v);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  hoststub::reset();
  // An installation with the models' databases; the job's own files go to its folder.
  testenv::TempDir dir;
  const std::string drivers = (dir.path() / "drivers").string();
  if (!qxfgen::write_driver_dir(drivers)) {
    std::fprintf(stderr, "plothost bench: cannot write the databases into %s\n", drivers.c_str());
    return 1;
  }
  plothost::set_driver_directory(drivers);
  setenv("TMPDIR", dir.path().c_str(), 1);
  hoststub::PlotterIoSetup io;
  io.keep_bytes = false;  // the plotter output only counts what it is sent
  hoststub::set_plotter_io_setup(io);
  const plothost::Plugin plugin(wintext::from_utf8(testenv::module_path('e').string()));
  if (!plugin.module()) {
    std::fprintf(stderr, "plothost bench: %s\n", plugin.error().c_str());
    return 1;
  }
  the_plugin = &plugin;

  Sheet cad{"cad", {}, {}, {}, 4.0};
  Sheet photo{"photo", {}, {}, {}, 2.0};
  Sheet fill{"fill", {}, {}, {}, 0, true, 3};
  Sheet hatch{"hatch", {}, {}, {}, 0, true};
  Sheet floor{"floor", {}, {}, {}, 0, true, 1, "a1"};
  const std::vector<std::string> cad_paper = {"--colour",      "0",     "--resolution",  "1",     "--set",
                                              "QuixID=0x0100", "--set", "QuixOptMode=2", "--set", "SelectedColor=1"};
  auto on = [&](const char* size) {
    std::vector<std::string> args = {"--size", size};
    args.insert(args.end(), cad_paper.begin(), cad_paper.end());
    return args;
  };
  if (!take_options(on("ISO_A0_(841.00_x_1189.00_MM)"), cad) ||
      !take_options(on("ISO_A0_(841.00_x_1189.00_MM)"), fill) ||
      !take_options(on("ISO_A0_(841.00_x_1189.00_MM)"), hatch) ||
      !take_options(on("ISO_A1_(594.00_x_841.00_MM)"), floor) ||
      !take_options({"--size", "ISO_A0_(841.00_x_1189.00_MM)", "--colour", "0", "--resolution", "1", "--set",
                     "QuixID=0x0400", "--set", "QuixOptMode=4", "--set", "SelectedColor=0"},
                    photo))
    return 1;
  plothost::Drawing plan;
  std::string error;
  if (!plothost::load_drawing(testenv::source_dir() / "examples" / "floor_plan.drw", plan, error)) {
    std::fprintf(stderr, "plothost bench: floor_plan.drw: %s\n", error.c_str());
    return 1;
  }
  cad.drawing = laid_out(plan, 2, 4);
  {
    // The photo covers the printable area of its plot.
    HT_Smart_Pointer<HT_Error_Handler> handler(new HT_Error_Handler());
    HT_Smart_Pointer<HT_Plotter_Definition> definition =
        plothost::configured_definition(plugin, handler, photo.setup, stderr, photo.given);
    if (!definition) return 1;
    const plothost::PlotArea area = plothost::plot_area(*definition);
    if (area.width_mm <= 0 || area.height_mm <= 0 || !photo_poster(area, photo.drawing, error)) {
      std::fprintf(stderr, "plothost bench: no photo sheet over the printable area of %.1f x %.1f mm: %s\n",
                   area.width_mm, area.height_mm, error.c_str());
      return 1;
    }
  }

  // The fill and hatch sheets over the printable area of their plots.
  for (Sheet* sheet : {&fill, &hatch, &floor}) {
    HT_Smart_Pointer<HT_Error_Handler> handler(new HT_Error_Handler());
    HT_Smart_Pointer<HT_Plotter_Definition> definition =
        plothost::configured_definition(plugin, handler, sheet->setup, stderr, sheet->given);
    if (!definition) return 1;
    const plothost::PlotArea area = plothost::plot_area(*definition);
    const std::string text = sheet == &fill    ? fill_sheet(area)
                             : sheet == &hatch ? hatch_sheet(area, 1.2, 0.25)
                                               : floor_sheet(area, 1.5, 0.18);
    if (area.width_mm <= 0 || area.height_mm <= 0 || !plothost::parse_drawing(text, sheet->drawing, error)) {
      std::fprintf(stderr, "plothost bench: no %s sheet over the printable area of %.1f x %.1f mm: %s\n", sheet->name,
                   area.width_mm, area.height_mm, error.c_str());
      return 1;
    }
  }

  const Sheet* sheets[] = {&cad, &photo, &fill, &hatch, &floor};
  for (const Sheet* sheet : sheets)
    benchmark::RegisterBenchmark(
        (std::string("plothost/") + sheet->name + "_sheet/" + sheet->paper + "_600dpi").c_str(), BM_print, sheet)
        ->Iterations(1)
        ->Repetitions(5)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (runs.empty()) return 1;
  print_summary({std::begin(sheets), std::end(sheets)});
  print_drawing(fill, {&hatch, &floor});
  return a_print_failed ? 1 : 0;
}
