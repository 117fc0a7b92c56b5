// plothost printing two sheets on ISO A0 at 600 dpi through the English plug-in: the whole print,
// from configuring the plot to the device's last byte, beside its own end_picture (the device
// turning the finished page raster into the job), measured in the same run, and the print's
// peak memory beside the page raster's size.
//   cad: a CAD sheet, plain paper in the Color (CAD) mode: examples/floor_plan.drw (an A3
//        plan) laid out two across and four up. The whole print within 4x its end_picture.
//   photo: a photo poster, coated paper in the image mode (as the demo prints the poster): the
//        lake picture (examples/lake.png) stretched over the sheet's whole printable area.
//        plothost refuses a picture of that size in the rgb mode (more than 64 Mi device
//        pixels) and tells the user to draw it streamed, so it is drawn in the streamed mode,
//        as a user printing the poster then does. The whole print within 2x its end_picture.
// The job goes to the plotter output only (no job file), so both figures leave the disk out;
// the plug-in module is loaded once, before the runs. Five runs of each sheet; medians of each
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

#include "bench_stats.h"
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

struct Run {
  double print_seconds = 0, end_picture_seconds = 0;
  long long before_kib = 0, peak_kib = 0;  // the child's VmRSS before the print; its ru_maxrss
  double raster_bytes = 0;                 // the device's page raster
  double peak_over_mib() const { return double(peak_kib - before_kib) / 1024.0; }
};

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

// One print as plothost's print_drawing makes it, with end_picture timed on its own.
bool print_once(const plothost::Plugin& plugin, const plothost::PlotSetup& setup,
                const std::vector<plothost::GivenSetting>& given, const plothost::Drawing& sheet, Run& run) {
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
        plothost::print_on_device(*device, handler, *definition, renderer, sheet, [&] {
          run.raster_bytes = raster_bytes_of(*device);
          const auto t1 = std::chrono::steady_clock::now();
          device->end_picture_all();
          run.end_picture_seconds = seconds_since(t1);
        });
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

// What every run of a sheet prints, and how fast it should.
struct Sheet {
  const char* name;
  plothost::PlotSetup setup;
  std::vector<plothost::GivenSetting> given;
  plothost::Drawing drawing;
  double target_ratio;  // the print within this many times its end_picture
};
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
    const bool printed = print_once(*the_plugin, sheet.setup, sheet.given, sheet.drawing, r);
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
  if (!take_options({"--size", "ISO_A0_(841.00_x_1189.00_MM)", "--colour", "0", "--resolution", "1", "--set",
                     "QuixID=0x0100", "--set", "QuixOptMode=2", "--set", "SelectedColor=1"},
                    cad) ||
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

  const Sheet* sheets[] = {&cad, &photo};
  for (const Sheet* sheet : sheets)
    benchmark::RegisterBenchmark((std::string("plothost/") + sheet->name + "_sheet/a0_600dpi").c_str(), BM_print, sheet)
        ->Iterations(1)
        ->Repetitions(5)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (runs.empty()) return 1;

  std::printf("\nplothost on ISO A0 at 600 dpi, each print in a process of its own (medians of runs)\n");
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
    char target[16];
    std::snprintf(target, sizeof target, "<=%.0fx", sheet->target_ratio);
    std::printf("%-6s %4zu %8.2f %14.2f %6.2fx %7s %7s %9.0f %11.0f %10.0f %7s\n", sheet->name, it->second.size(),
                median(print), median(end_picture), median_ratio, target,
                median_ratio <= sheet->target_ratio ? "met" : "MISSED", peak, raster, bound,
                peak <= bound ? "met" : "MISSED");
    std::printf("       ratio of each run:");
    for (double r : ratio) std::printf(" %.2f", r);
    std::printf("\n       peak MiB of each run:");
    for (const Run& r : it->second)
      std::printf(" %.0f (%.0f before, %.0f at most)", r.peak_over_mib(), double(r.before_kib) / 1024.0,
                  double(r.peak_kib) / 1024.0);
    std::printf("\n");
  }
  return a_print_failed ? 1 : 0;
}
