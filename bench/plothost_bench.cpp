// plothost printing a CAD sheet on ISO A0 at 600 dpi (the English plug-in, plain paper, the
// Color (CAD) mode): the whole print, from configuring the plot to the device's last byte, beside
// its own end_picture (the device turning the finished page raster into the job), measured in the
// same run. The sheet is examples/floor_plan.drw (an A3 plan) laid out two across and four up;
// the job goes to the plotter output only (no job file), so both figures leave the disk out; the
// plug-in module is loaded once, before the runs. Five runs; medians of each figure and of the ratio.
// The whole print should take at most twice its end_picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

struct Run {
  double print_seconds = 0, end_picture_seconds = 0;
};
std::vector<Run> runs;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
    plothost::Renderer renderer(device, plothost::plot_resolution(*definition));
    std::string error;
    if (!renderer.prepare(sheet, error)) {
      std::fprintf(stderr, "plothost bench: %s\n", error.c_str());
      printed = false;
    } else {
      try {
        plothost::print_on_device(*device, handler, *definition, renderer, sheet, [&] {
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

// What every run prints.
struct Print {
  const plothost::Plugin& plugin;
  const plothost::PlotSetup& setup;
  const std::vector<plothost::GivenSetting>& given;
  const plothost::Drawing& sheet;
};
const Print* the_print = nullptr;

void BM_print(benchmark::State& state) {
  for (auto _ : state) {
    Run run;
    if (!print_once(the_print->plugin, the_print->setup, the_print->given, the_print->sheet, run)) {
      for (const auto& box : hoststub::message_boxes())
        std::fprintf(stderr, "plothost bench: %s\n", wintext::to_utf8(box.text).c_str());
      state.SkipWithError("the print failed");
      return;
    }
    state.SetIterationTime(run.print_seconds);
    runs.push_back(run);
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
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

  plothost::Drawing plan;
  std::string error;
  if (!plothost::load_drawing(testenv::source_dir() / "examples" / "floor_plan.drw", plan, error)) {
    std::fprintf(stderr, "plothost bench: floor_plan.drw: %s\n", error.c_str());
    return 1;
  }
  const plothost::Drawing sheet = laid_out(plan, 2, 4);
  std::vector<std::string> args = {"--size",       "ISO_A0_(841.00_x_1189.00_MM)",
                                   "--colour",     "0",
                                   "--resolution", "1",
                                   "--set",        "QuixID=0x0100",
                                   "--set",        "QuixOptMode=2",
                                   "--set",        "SelectedColor=1"};
  plothost::PlotSetup setup;
  std::vector<plothost::GivenSetting> given;
  if (!plothost::take_plot_options(args, setup, given, error)) {
    std::fprintf(stderr, "plothost bench: %s\n", error.c_str());
    return 1;
  }
  const plothost::Plugin plugin(wintext::from_utf8(testenv::module_path('e').string()));
  if (!plugin.module()) {
    std::fprintf(stderr, "plothost bench: %s\n", plugin.error().c_str());
    return 1;
  }

  const Print job{plugin, setup, given, sheet};
  the_print = &job;
  benchmark::RegisterBenchmark("plothost/cad_sheet/a0_600dpi", BM_print)
      ->Iterations(1)
      ->Repetitions(5)
      ->UseManualTime()
      ->Unit(benchmark::kSecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (runs.empty()) return 1;

  std::vector<double> print, end_picture, ratio;
  for (const Run& r : runs) {
    print.push_back(r.print_seconds);
    end_picture.push_back(r.end_picture_seconds);
    ratio.push_back(r.print_seconds / r.end_picture_seconds);
  }
  const double median_ratio = median(ratio);
  std::printf("\nplothost, CAD sheet on ISO A0 at 600 dpi, %zu runs (medians)\n", runs.size());
  std::printf("%10s %14s %7s %7s %s\n", "print s", "end_picture s", "ratio", "target", "");
  std::printf("%10.2f %14.2f %6.2fx %7s %s\n", median(print), median(end_picture), median_ratio, "<=2x",
              median_ratio <= 2.0 ? "met" : "MISSED");
  std::printf("ratio of each run:");
  for (double r : ratio) std::printf(" %.2f", r);
  std::printf("\n");
  return 0;
}
