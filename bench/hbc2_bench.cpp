// Line transforms of the preprocessing objects on 21600-pixel rows (a 36-inch row at 600 dpi),
// random and CAD-like, each timed beside a plain three-lookup loop over the same rows in the
// same iteration. The anchor is given the same rows and writes the same 8-bit samples; its three
// tables are small enough to stay in the first-level cache. Counters, each the median over the
// kIterations iterations of a run: Mpix_s (subject), anchor_Mpix_s, and ratio (the subject's
// speed over the anchor's, taken per iteration so both sides see the same load).
//
// Each case runs kRepetitions times, the runs of all cases interleaved in a random order. The
// summary prints every case, those slower than the anchor too, with the median over the runs of
// each run's figures, and the lowest and highest ratio of a run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "colour/colour.h"

namespace {

using benchstats::median;

constexpr uint32_t kWidth = 21600;
constexpr int kRows = 16;
// Iterations of each run, the iterations a run's medians are taken over.
constexpr int kIterations = 51;
// Runs of each case, the runs the summary's medians are taken over.
constexpr int kRepetitions = 5;

using Rows = std::vector<std::vector<uint8_t>>;

Rows random_rows() {
  std::mt19937 rng(1);
  Rows rows(kRows, std::vector<uint8_t>(3 * kWidth));
  for (auto& r : rows)
    for (auto& b : r) b = uint8_t(rng());
  return rows;
}

// Drawing-like rows: about 85 % of the pixels in white runs, 12 % in flat colour runs and 3 %
// in short gradients.
Rows cad_rows() {
  std::mt19937 rng(2);
  Rows rows(kRows, std::vector<uint8_t>(3 * kWidth));
  for (auto& r : rows) {
    uint32_t x = 0;
    while (x < kWidth) {
      const uint32_t pick = rng() % 100;
      uint8_t a[3], b[3];
      uint32_t len;
      for (auto& v : a) v = uint8_t(rng());
      for (auto& v : b) v = uint8_t(rng());
      if (pick < 85) {
        len = 200;
        a[0] = a[1] = a[2] = 255;
        b[0] = b[1] = b[2] = 255;
      } else if (pick < 97) {
        len = 20;
        for (int c = 0; c < 3; ++c) b[c] = a[c];
      } else {
        len = 20;
      }
      for (uint32_t k = 0; k < len && x < kWidth; ++k, ++x)
        for (int c = 0; c < 3; ++c) r[3 * x + c] = uint8_t(a[c] + (int(b[c]) - a[c]) * int(k) / int(len));
    }
  }
  return rows;
}

const Rows& rows_of(int64_t content) {
  static const Rows random = random_rows(), cad = cad_rows();
  return content ? cad : random;
}

// The anchor: three 256-entry u16 tables, one lookup per sample, 8-bit store.
struct Anchor {
  uint16_t t[3][256];
  Anchor() {
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 256; ++i) t[c][i] = uint16_t(255 - (i * (c + 1)) % 256);
  }
  void run(const uint8_t* in, uint8_t* out) const {
    for (uint32_t i = 0; i < kWidth; ++i) {
      out[3 * i] = uint8_t(t[0][in[3 * i]]);
      out[3 * i + 1] = uint8_t(t[1][in[3 * i + 1]]);
      out[3 * i + 2] = uint8_t(t[2][in[3 * i + 2]]);
    }
  }
};

// One run's medians of a case.
struct RunFigures {
  double subject_mpix_s, anchor_mpix_s, ratio;
};
// The runs of each case, by the case's name and its rows ("/0" random, "/1" CAD).
std::map<std::string, std::vector<RunFigures>> runs;
// The figures of the run that ended last.
RunFigures last_run;

template <class Subject>
void side_by_side(benchmark::State& state, Subject&& subject, size_t out_per_pixel) {
  const Rows& rows = rows_of(state.range(0));
  static const Anchor anchor;
  std::vector<uint8_t> out(out_per_pixel * kWidth), anchor_out(3 * kWidth);
  using clock = std::chrono::steady_clock;
  std::vector<double> subject_s, anchor_s, ratio;
  for (auto _ : state) {
    auto t0 = clock::now();
    for (const auto& r : rows) subject(r.data(), out.data());
    auto t1 = clock::now();
    for (const auto& r : rows) anchor.run(r.data(), anchor_out.data());
    auto t2 = clock::now();
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(anchor_out.data());
    benchmark::ClobberMemory();
    subject_s.push_back(std::chrono::duration<double>(t1 - t0).count());
    anchor_s.push_back(std::chrono::duration<double>(t2 - t1).count());
    ratio.push_back(anchor_s.back() / subject_s.back());
    state.SetIterationTime(subject_s.back());
  }
  const double pixels = double(kRows) * kWidth;
  const RunFigures run{pixels / median(subject_s) / 1e6, pixels / median(anchor_s) / 1e6, median(ratio)};
  state.counters["Mpix_s"] = run.subject_mpix_s;
  state.counters["anchor_Mpix_s"] = run.anchor_mpix_s;
  state.counters["ratio"] = run.ratio;
  state.SetLabel(state.range(0) ? "cad" : "random");
  last_run = run;
}

struct Hbc2 {
  std::vector<uint64_t> block;
  hbc2_preproc* obj;
  Hbc2(int8_t saturation, int8_t contrast, int8_t brightness, int8_t temperature, uint32_t flags) {
    const uint32_t size =
        hbc2_create_preproc(nullptr, nullptr, saturation, contrast, brightness, temperature, flags, nullptr);
    block.resize((size + 7) / 8);
    hbc2_create_preproc(nullptr, nullptr, saturation, contrast, brightness, temperature, flags, block.data());
    obj = reinterpret_cast<hbc2_preproc*>(block.data());
    hbc2_set_preproc_format(obj, 0);
  }
  void operator()(const uint8_t* in, uint8_t* out) { hbc_xform_preproc3(obj, in, nullptr, kWidth, out); }
};

void BM_hbc2_folded_brightness(benchmark::State& state) { side_by_side(state, Hbc2(0, 0, 10, 0, 8), 3); }
void BM_hbc2_folded_saturation_brightness(benchmark::State& state) { side_by_side(state, Hbc2(-15, 0, 10, 0, 8), 3); }
// Saturation alone is never folded: the arithmetic with no table, the strong-colour page of the driver.
void BM_hbc2_saturation(benchmark::State& state) { side_by_side(state, Hbc2(-15, 0, 0, 0, 12), 3); }
void BM_hbc2_chained_brightness(benchmark::State& state) { side_by_side(state, Hbc2(0, 0, 10, 0, 0), 3); }
void BM_hbc2_chained_three_stages(benchmark::State& state) { side_by_side(state, Hbc2(0, 12, 10, -8, 4), 3); }

struct Grey {
  std::vector<uint64_t> block;
  hbc_gray_preproc* obj;
  Grey(int8_t brightness, uint32_t flags, uint32_t type) {
    const uint32_t size = hbc_create_preproc(0, 0, 0, 0, brightness, 0, 0, nullptr, flags, nullptr);
    block.resize((size + 7) / 8);
    hbc_create_preproc(0, 0, 0, 0, brightness, 0, 0, nullptr, flags, block.data());
    obj = reinterpret_cast<hbc_gray_preproc*>(block.data());
    hbc_set_preproc_format(obj, type);
  }
  void operator()(const uint8_t* in, uint8_t* out) { hbc_xform_preproc(obj, in, kWidth, out); }
};

void BM_grey_brightness_to_grey(benchmark::State& state) { side_by_side(state, Grey(10, 0, 10), 1); }
void BM_grey_brightness_to_rgb(benchmark::State& state) { side_by_side(state, Grey(10, 0, 0), 3); }
void BM_grey_brightness_14bit_to_grey(benchmark::State& state) { side_by_side(state, Grey(10, 4, 10), 1); }

}  // namespace

int main(int argc, char** argv) {
  const std::pair<const char*, void (*)(benchmark::State&)> cases[] = {
      {"BM_hbc2_folded_brightness", BM_hbc2_folded_brightness},
      {"BM_hbc2_folded_saturation_brightness", BM_hbc2_folded_saturation_brightness},
      {"BM_hbc2_saturation", BM_hbc2_saturation},
      {"BM_hbc2_chained_brightness", BM_hbc2_chained_brightness},
      {"BM_hbc2_chained_three_stages", BM_hbc2_chained_three_stages},
      {"BM_grey_brightness_to_grey", BM_grey_brightness_to_grey},
      {"BM_grey_brightness_to_rgb", BM_grey_brightness_to_rgb},
      {"BM_grey_brightness_14bit_to_grey", BM_grey_brightness_14bit_to_grey}};
  for (const auto& [name, fn] : cases)
    benchmark::RegisterBenchmark(name,
                                 [name = name, fn = fn](benchmark::State& state) {
                                   fn(state);
                                   runs[std::string(name) + "/" + std::to_string(state.range(0))].push_back(last_run);
                                 })
        ->Arg(0)
        ->Arg(1)
        ->UseManualTime()
        ->Iterations(kIterations)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
  // The runs of all cases are interleaved in a random order, so that a spell of load on the
  // machine falls on every case alike. A flag on the command line still wins.
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int arg_count = int(args.size());
  benchmark::Initialize(&arg_count, args.data());
  if (benchmark::ReportUnrecognizedArguments(arg_count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf(
      "\nhbc2 and grey line transforms beside the three-lookup anchor (Mpixel/s, one thread, %u-pixel rows;\n"
      "median over the runs of each run's median over %d iterations; ratio = the case's speed over the\n"
      "anchor's, below 1.00x where the case is slower)\n",
      kWidth, kIterations);
  std::printf("%-38s %-7s %4s %10s %10s %7s %15s %s\n", "case", "rows", "runs", "case", "anchor", "ratio",
              "ratio low-high", "");
  for (const auto& [name, fn] : cases)
    for (const char* rows : {"random", "cad"}) {
      const auto it = runs.find(std::string(name) + (rows[0] == 'c' ? "/1" : "/0"));
      if (it == runs.end() || it->second.empty()) continue;
      std::vector<double> subject, anchor, ratio;
      for (const RunFigures& r : it->second)
        subject.push_back(r.subject_mpix_s), anchor.push_back(r.anchor_mpix_s), ratio.push_back(r.ratio);
      const double low = *std::min_element(ratio.begin(), ratio.end());
      const double high = *std::max_element(ratio.begin(), ratio.end());
      const double mid = median(ratio);
      std::printf("%-38s %-7s %4zu %10.1f %10.1f %6.2fx %7.2f-%-6.2f %s\n", name + 3, rows, ratio.size(),
                  median(subject), median(anchor), mid, low, high, mid < 1 ? "slower than the anchor" : "");
    }
  return 0;
}
