// PackBits on 21600-byte plane rows (36 inches at 600 dpi): white rows, CAD-like rows (white
// with lines, lettering and filled bars) and photo-like rows (smooth tones with noise), beside
// libtiff's PackBits encoder fed the same rows in the same run (the peer: one row per
// TIFFWriteScanline into strips of 16 rows, written to a sink that only counts bytes). Each
// benchmark runs five times unless --benchmark_repetitions says otherwise, the runs of all
// cases interleaved in a random order; the summary takes the median of each and the ratio of
// the medians, so that the load of other processes moves both sides alike. Rates are per CPU
// second, Google Benchmark's default.
#include "driver/job/packbits.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kRowBytes = 21600;
constexpr size_t kRows = 64;

using Rows = std::vector<std::vector<uint8_t>>;

enum Kind { white, cad, photo };
const char* const kKindNames[] = {"white", "cad", "photo"};
// The least rate in bytes per second, and the least ratio to libtiff, for each kind of row.
const double kTargets[] = {5e9, 8e9, 2e9};
constexpr double kTargetRatio = 5;
constexpr int kDefaultRepetitions = 5;

Rows make_rows(Kind kind) {
  std::mt19937 rng(1234 + unsigned(kind));
  Rows rows(kRows, std::vector<uint8_t>(kRowBytes, 0xFF));
  if (kind == white) return rows;
  if (kind == cad) {
    // Vertical lines at fixed columns, some horizontal lines and filled bars, clusters of
    // lettering with anti-aliased edges.
    std::vector<std::pair<size_t, size_t>> verticals;
    for (size_t x = 40; x < kRowBytes; x += std::uniform_int_distribution<size_t>(60, 500)(rng))
      verticals.push_back({x, std::uniform_int_distribution<size_t>(1, 3)(rng)});
    for (size_t y = 0; y < kRows; ++y) {
      auto& row = rows[y];
      for (auto [x, w] : verticals)
        for (size_t i = x; i < std::min(kRowBytes, x + w); ++i) row[i] = uint8_t(i % 2 ? 0x00 : 0x30);
      if (y % 8 == 3) {
        const size_t from = std::uniform_int_distribution<size_t>(0, kRowBytes - 6000)(rng);
        std::fill(row.begin() + long(from),
                  row.begin() + long(from + std::uniform_int_distribution<size_t>(500, 6000)(rng)), uint8_t(0x40));
      }
      for (int c = 0; c < 4; ++c) {
        const size_t from = std::uniform_int_distribution<size_t>(0, kRowBytes - 200)(rng);
        const size_t n = std::uniform_int_distribution<size_t>(30, 150)(rng);
        for (size_t i = from; i < from + n; ++i) {
          const int v = std::uniform_int_distribution<int>(0, 5)(rng);
          row[i] = v < 2 ? 0x00 : v < 4 ? 0xFF : uint8_t(std::uniform_int_distribution<int>(0x40, 0xC0)(rng));
        }
      }
    }
    return rows;
  }
  std::uniform_int_distribution<int> noise(-4, 4);
  for (size_t y = 0; y < kRows; ++y)
    for (size_t x = 0; x < kRowBytes; ++x) {
      const double v = 128 + 70 * std::sin(double(x) * 0.0031 + double(y) * 0.02) +
                       35 * std::sin(double(x) * 0.047 + double(y) * 0.013) + noise(rng);
      rows[y][x] = uint8_t(std::clamp(v, 0.0, 255.0));
    }
  return rows;
}

const Rows& rows_of(Kind kind) {
  static const Rows all[] = {make_rows(white), make_rows(cad), make_rows(photo)};
  return all[kind];
}

void BM_packbits(benchmark::State& state, Kind kind) {
  const Rows& rows = rows_of(kind);
  std::vector<uint8_t> out(packbits_bound(kRowBytes));
  size_t i = 0, compressed = 0;
  for (auto _ : state) {
    const long n = packbits_row_length(rows[i].data(), kRowBytes, out.data(), out.size());
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
    compressed += size_t(n);
    i = (i + 1) % kRows;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRowBytes));
  state.counters["out/in"] = double(compressed) / double(state.iterations() * kRowBytes);
}

// libtiff writes its strips into a sink that only counts them.
struct Sink {
  toff_t size = 0, pos = 0;
};
tmsize_t sink_read(thandle_t, void*, tmsize_t) { return 0; }
tmsize_t sink_write(thandle_t h, void*, tmsize_t n) {
  Sink* s = static_cast<Sink*>(h);
  s->pos += toff_t(n);
  s->size = std::max(s->size, s->pos);
  return n;
}
toff_t sink_seek(thandle_t h, toff_t off, int whence) {
  Sink* s = static_cast<Sink*>(h);
  s->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? s->pos + off : s->size + off;
  return s->pos;
}
int sink_close(thandle_t) { return 0; }
toff_t sink_size(thandle_t h) { return static_cast<Sink*>(h)->size; }
int sink_map(thandle_t, void**, toff_t*) { return 0; }
void sink_unmap(thandle_t, void*, toff_t) {}

constexpr uint32_t kTiffRows = 1u << 16;

TIFF* open_tiff(Sink& sink) {
  sink = Sink{};
  TIFF* t = TIFFClientOpen("bench", "w", &sink, sink_read, sink_write, sink_seek, sink_close, sink_size, sink_map,
                           sink_unmap);
  if (!t) return nullptr;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(kRowBytes));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, kTiffRows);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16u);
  return t;
}

void BM_libtiff(benchmark::State& state, Kind kind) {
  const Rows& rows = rows_of(kind);
  Sink sink;
  TIFF* t = open_tiff(sink);
  if (!t) {
    state.SkipWithError("libtiff cannot open its sink");
    return;
  }
  uint32_t row = 0;
  size_t i = 0;
  for (auto _ : state) {
    if (row == kTiffRows) {
      state.PauseTiming();
      TIFFClose(t);
      t = open_tiff(sink);
      row = 0;
      state.ResumeTiming();
    }
    // PackBits without a predictor leaves the scanline as it is.
    if (TIFFWriteScanline(t, const_cast<uint8_t*>(rows[i].data()), row++, 0) < 0) {
      state.SkipWithError("libtiff refused a scanline");
      break;
    }
    i = (i + 1) % kRows;
  }
  TIFFClose(t);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRowBytes));
}

// Keeps the median rate of each benchmark, and how many runs it is the median of, for the
// summary after the usual table.
class Summary : public benchmark::ConsoleReporter {
 public:
  struct Median {
    double rate;  // bytes per second
    int64_t runs;
  };
  std::map<std::string, Median> median;  // by benchmark name
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const auto c = r.counters.find("bytes_per_second");
      if (!r.error_occurred && r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && c != r.counters.end())
        median[r.run_name.str()] = {c->second.value, r.repetitions};
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

bool has_option(int argc, char** argv, const std::string& name) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind(name, 0) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  TIFFSetWarningHandler(nullptr);
  for (Kind k : {white, cad, photo}) {
    benchmark::RegisterBenchmark((std::string("packbits/") + kKindNames[k]).c_str(), BM_packbits, k);
    benchmark::RegisterBenchmark((std::string("libtiff/") + kKindNames[k]).c_str(), BM_libtiff, k);
  }
  // Five runs of each and their aggregates alone, unless the command line chooses. The runs of
  // all cases are interleaved in a random order, so that a spell of load on the machine falls on
  // both sides of a ratio alike; a flag on the command line still wins.
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(kDefaultRepetitions);
  std::string aggregates_only = "--benchmark_report_aggregates_only=true";
  if (!has_option(argc, argv, "--benchmark_repetitions")) args.push_back(repetitions.data());
  if (!has_option(argc, argv, "--benchmark_report_aggregates_only") &&
      !has_option(argc, argv, "--benchmark_display_aggregates_only"))
    args.push_back(aggregates_only.data());
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  benchmark::Shutdown();

  std::printf(
      "\nPackBits on %zu-byte rows: median GB/s (10^9 bytes of input per CPU second) of the runs, beside\n"
      "libtiff's PackBits encoder on the same rows in the same run, the runs interleaved at random.\n"
      "Met: at least the target GB/s and %.0fx libtiff.\n",
      kRowBytes, kTargetRatio);
  std::printf("%-8s %5s %10s %10s %8s %8s\n", "rows", "runs", "packbits", "libtiff", "ratio", "target");
  bool all_met = true;
  int compared = 0;
  for (Kind k : {white, cad, photo}) {
    const auto ours = summary.median.find(std::string("packbits/") + kKindNames[k]);
    const auto peer = summary.median.find(std::string("libtiff/") + kKindNames[k]);
    if (ours == summary.median.end() || peer == summary.median.end()) continue;  // filtered out
    ++compared;
    const double ratio = ours->second.rate / peer->second.rate;
    const bool met = ours->second.rate >= kTargets[k] && ratio >= kTargetRatio;
    all_met = all_met && met;
    std::printf("%-8s %5lld %10.2f %10.2f %7.1fx %8.0f %s\n", kKindNames[k],
                static_cast<long long>(std::min(ours->second.runs, peer->second.runs)), ours->second.rate / 1e9,
                peer->second.rate / 1e9, ratio, kTargets[k] / 1e9, met ? "met" : "MISSED");
  }
  if (compared == 0)
    std::printf("no medians: both sides of a row kind need --benchmark_repetitions of 2 or more (%d by default)\n",
                kDefaultRepetitions);
  else std::printf("%s\n", all_met ? "all targets met" : "some targets missed");
  return 0;
}
