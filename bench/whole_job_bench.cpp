// The whole print job of an ISO A0 page at 600 dpi on the 24-bit colour path: end_picture from
// the finished page raster to the last byte sent to the plotter output (colour table, image
// adjustment, PackBits, job stream file, wrapping, sending). Beside it, in the same run, the
// physical floor: the same page raster streamed once through memory. CAD-like and photo-like
// pages; seconds, Mpixel/s, and the peak resident memory against the page raster.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "colour/ctab_container.h"
#include "driver/device/output_colours.h"
#include "driver/device/raster_driver.h"
#include "mfc/afxwin.h"
#include "page_setup.h"
#include "plotcfg/ht_plotter_definition.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "tools/qxfgen/qxfgen.h"
#include "win32/text.h"

extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, void*);

namespace {

// ISO A0, 841 x 1189 mm, at 600 dpi.
constexpr int kWidth = 19866, kHeight = 28087;
constexpr double kMiB = 1024.0 * 1024.0;

enum Kind { cad, photo };
const char* const kKindNames[] = {"cad", "photo"};

long long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
  return -1;
}
// Starts a new peak of the resident set (the kernel keeps the highest value since).
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

using Bytes = std::vector<uint8_t>;

Bytes table_of(const Bytes& container, const char* name) {
  ctab_buffer in{uint32_t(container.size()), const_cast<uint8_t*>(container.data())};
  ctab_buffer out{0, nullptr};
  if (hbc2_extract_table(&in, &out, name) != 1) return {};
  Bytes table(out.size);
  out.bytes = table.data();
  return hbc2_extract_table(&in, &out, name) == 1 ? table : Bytes();
}

void write_file(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A scratch folder with the LPR300 database and the device tables of plain paper, method 2,
// 600 dpi, colour matching "h_srgb_per".
struct Installation {
  testenv::TempDir dir;
  std::string database;
  std::string temp;
  uint16_t quality_value = 0;  // of plain paper's method 2, flag 2
  uint16_t media_codes[2] = {};
  Installation() {
    const qxfgen::Database db = qxfgen::describe(qxfgen::kLPR300);
    database = (dir.path() / qxfgen::file_name(qxfgen::kLPR300)).string();
    qxfgen::write_file(database, qxfgen::build_file(db));
    temp = (dir.path() / "tmp").string() + "/";
    std::filesystem::create_directories(temp);
    const qxfgen::Media* media = db.find(0x0100);
    const qxfgen::Quality* q = media->modes.front().method(2)->quality(2);
    quality_value = q->quality_value;
    media_codes[0] = media->kind, media_codes[1] = media->code;
    const qxfgen::Sections& t = db.tables_of(*media);
    auto put = [&](const qxfgen::Sections& from, int section, uint16_t n, const char* name, const char* file) {
      write_file(temp + file, table_of(from.block(section, n)->payload, name));
    };
    put(t, qxfgen::kCsc1, q->csc1, "h_srgb_per", "csc1.tbl");
    put(db.db, qxfgen::kInGamma, 1, "x_08", "ingamma.tbl");
    put(t, qxfgen::kCsc2, q->csc2, "x_std", "csc2.tbl");
    put(t, qxfgen::kOutGamma, q->outgamma, "x_std", "outgamma.tbl");
    put(t, qxfgen::kEd, q->ed, "x_std", "ed.tbl");
    put(t, qxfgen::kResoParam, q->resoparam, "x_std", "resoparam.tbl");
    put(t, qxfgen::kIndex, q->index, "x_std", "index.tbl");
  }
};

// Stored 32-bit pixels (red, green, blue, alpha; white and black exchanged, so white is 0).
uint32_t stored(uint8_t r, uint8_t g, uint8_t b) {
  if (r == 255 && g == 255 && b == 255) return 0;
  if (r == 0 && g == 0 && b == 0) return 0x00FFFFFFu;
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

// Fills the device's page raster row by row.
void draw_page(RASTER_Driver& d, Kind kind) {
  Atil::ImageContext* context = d.m_raster_buffer.context();
  const int w = d.m_raster_buffer.width(), h = d.m_raster_buffer.height();
  std::vector<uint32_t> row(static_cast<size_t>(w));
  std::mt19937 rng(77 + unsigned(kind));
  // CAD: a grid of thin lines in a few pen colours, walls as bars, lettering as dense clusters.
  const uint32_t pens[] = {stored(0, 0, 0), stored(200, 20, 20), stored(20, 60, 200), stored(90, 90, 90)};
  for (int y = 0; y < h; ++y) {
    if (kind == cad) {
      std::fill(row.begin(), row.end(), 0u);
      for (int x = 150; x < w; x += 300) row[size_t(x)] = row[size_t(x) + 1] = pens[(x / 300) % 4];
      if (y % 240 < 3) std::fill(row.begin(), row.end(), pens[(y / 240) % 4]);
      if (y % 1200 < 40) std::fill(row.begin() + 2000, row.begin() + 2080, pens[0]);
      if ((y / 60) % 7 == 3)
        for (int c = 0; c < 6; ++c) {
          const int from = int(rng() % unsigned(w - 400));
          for (int x = from; x < from + 300; ++x)
            if (rng() % 3 == 0) row[size_t(x)] = pens[0];
        }
    } else {
      for (int x = 0; x < w; ++x) {
        const double v = 128 + 70 * std::sin(x * 0.0011 + y * 0.0007) + 30 * std::sin(x * 0.013 - y * 0.009);
        const int n = int(rng() % 9) - 4;
        row[size_t(x)] = stored(uint8_t(std::clamp(v + n, 0.0, 255.0)), uint8_t(std::clamp(255 - v + n, 0.0, 255.0)),
                                uint8_t(std::clamp(v * 0.6 + 40 + n, 0.0, 255.0)));
      }
    }
    context->putRow(y, 0, w, row.data());
  }
}

struct Result {
  double job_seconds = 0, floor_seconds = 0;
  double raster_mib = 0, before_mib = 0, peak_mib = 0;
  long long sent = 0;
};
std::map<Kind, Result> results;

std::unique_ptr<RASTER_Driver> prepared_device(const Installation& install, Kind kind) {
  std::unique_ptr<RASTER_Driver> d(static_cast<RASTER_Driver*>(HD_Create_Plotter_Device()));
  d->set_error_handler(HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()));
  testenv::prepare_page(*d, 1, kWidth - 1, kHeight - 2);
  d->m_resolution = 600;
  d->m_job.valid = 1;
  d->m_job.database_path = install.database;
  d->m_model_index = 1;
  d->m_job.media_id = 0x0100;
  d->m_job.priority = 2;
  d->m_job.key = {{2, 2}, install.quality_value};
  d->m_job.media_codes[0] = install.media_codes[0], d->m_job.media_codes[1] = install.media_codes[1];
  d->m_job.brightness_index = 2;
  d->m_job.copy_count = 1;
  d->m_color_flag = 1;
  rgb_to_grey = 0;
  const std::wstring folder = wintext::from_utf8(install.temp);
  std::wcsncpy(d->m_job.temp_path, folder.c_str(), 2047);
  draw_page(*d, kind);
  return d;
}

void BM_whole_job(benchmark::State& state, Kind kind) {
  static Installation install;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = prepared_device(install, kind);
    Result& r = results[kind];
    // The floor: every row of the raster read once.
    {
      std::unique_ptr<Atil::RowProvider> rows(d->m_raster_buffer.make_row_provider(0, 0));
      Atil::ImageImpl* image = d->m_raster_buffer.image()->impl();
      std::vector<uint8_t> row(image->rowBytes());
      uint64_t sum = 0;
      const auto t0 = std::chrono::steady_clock::now();
      for (int y = 0; y < image->size().height; ++y) {
        image->readRow(y, row.data());
        sum += row[size_t(y) % row.size()];
      }
      r.floor_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      benchmark::DoNotOptimize(sum);
      r.raster_mib = double(image->rowBytes()) * image->size().height / kMiB;
    }
    reset_peak();
    const long long before = status_kib("VmRSS:");
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    d->end_picture();
    r.job_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    r.peak_mib = double(status_kib("VmHWM:")) / 1024.0;
    r.before_mib = double(before) / 1024.0;
    r.sent = hoststub::last_plotter_io()->total_written();
    d.reset();
    state.ResumeTiming();
  }
  state.counters["Mpix/s"] = double(kWidth) * kHeight / 1e6 / results[kind].job_seconds;
}

}  // namespace

int main(int argc, char** argv) {
  hoststub::reset();
  // The executable poses as the English plug-in beside its built resource library.
  HMODULE self = module_from_address(reinterpret_cast<const void*>(&DllMain));
  hoststub::set_module_path(self, wintext::from_utf8(testenv::module_path('e').string()));
  if (!DllMain(self, DLL_PROCESS_ATTACH, nullptr)) {
    std::fprintf(stderr, "whole_job: the module's start-up failed\n");
    return 1;
  }
  hoststub::PlotterIoSetup io;
  io.keep_bytes = false;  // the plotter output only counts what it is sent
  hoststub::set_plotter_io_setup(io);
  for (Kind k : {cad, photo})
    benchmark::RegisterBenchmark((std::string("whole_job/a0_600dpi/") + kKindNames[k]).c_str(), BM_whole_job, k)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nWhole job, ISO A0 at 600 dpi (%d x %d pixels), 24-bit colour path\n", kWidth, kHeight);
  std::printf("%-6s %8s %8s %8s %7s %7s %10s %10s %10s %9s %s\n", "page", "job s", "Mpix/s", "floor s", "ratio",
              "target", "raster MiB", "RSS before", "peak RSS", "sent MiB", "");
  for (Kind k : {cad, photo}) {
    const auto it = results.find(k);
    if (it == results.end()) continue;
    const Result& r = it->second;
    const double ratio = r.job_seconds / r.floor_seconds;
    // The resident set before the job holds the page raster and the process; the job may add 64 MiB.
    const bool memory_met = r.peak_mib <= r.before_mib + 64;
    const bool speed_met = k != cad || ratio <= 8.0;
    std::printf("%-6s %8.2f %8.1f %8.3f %6.1fx %7s %10.0f %10.0f %10.0f %9.1f %s\n", kKindNames[k], r.job_seconds,
                double(kWidth) * kHeight / 1e6 / r.job_seconds, r.floor_seconds, ratio, k == cad ? "<=8x" : "-",
                r.raster_mib, r.before_mib, r.peak_mib, double(r.sent) / kMiB,
                speed_met && memory_met ? "met" : "MISSED");
  }
  return 0;
}
