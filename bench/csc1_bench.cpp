// csc1 conversion of one 21600-pixel row (36 inches at 600 dpi), random pixels and a CAD-like
// page, N = 17 and 33, 8-bit and 14-bit grids; LittleCMS 2 converts the same pixels through a
// device link built from the same nodes on the same N-point grid, in the same run. Each case
// runs five times, the runs of all cases interleaved in a random order; the summary prints the
// median rates, their ratio, and the largest difference between the two results. The tests'
// per-pixel kernel (tests/colour/csc1_pixel_kernel.cpp) runs beside them too.
//
// Every case runs on two sets of input rows: 32 rows (2 MiB, resident in the cache after the
// first pass) and a page band of at least 2048 rows (127 MiB), as many more as make it twice the
// last-level cache the system reports, so that each row comes from memory. Each iteration
// converts the next row of the set into one output row that is used again, on both sides alike.
// On the resident set every run starts at its first row, so both sides are given the same rows
// in the same order. On the page band each run starts at the row where the run before it (of
// any case) stopped, so no run finds rows in the cache that the one before it left there; both
// sides are given the same band, a few thousand of its rows per run.
#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "colour/colour.h"
#include "colour/csc1_object.h"
#include "csc1_pixel_kernel.h"
#include "tools/tablegen/table_writer.h"

namespace {

constexpr uint32_t kRow = 21600;
// Rows of the input set cycled through: the cache-resident set and the page-sized one.
constexpr int kResidentRows = 32, kLeastPageRows = 2048, kMostPageRows = 32768;
int page_rows() {
  static const int rows = [] {
    const long llc = sysconf(_SC_LEVEL3_CACHE_SIZE);
    const long twice = llc > 0 ? (2 * llc + long(kRow) * 3 - 1) / (long(kRow) * 3) : 0;
    return int(std::clamp<long>(twice, kLeastPageRows, kMostPageRows));
  }();
  return rows;
}
int rows_of(bool big) { return big ? page_rows() : kResidentRows; }
// The row a run starts at: on the page band where the run before it stopped.
int next_page_row = 0;
int first_row(bool big) { return big ? next_page_row : 0; }
void stopped_at(bool big, int row) {
  if (big) next_page_row = row;
}
const char* set_name(bool big) { return big ? "page" : "cached"; }

// A smooth, plainly non-linear colour mapping such as a printer table holds.
tablegen::Csc1Table make_table(unsigned n) {
  return tablegen::csc1_grid(n, 0, [](const tablegen::Rgb& in) {
    const double r = std::pow(in[0], 1.1), g = std::pow(in[1], 0.9), b = in[2];
    return tablegen::Rgb{0.85 * r + 0.1 * g + 0.05 * b, 0.05 * r + 0.9 * g + 0.05 * b,
                         0.1 * r + 0.1 * g + 0.8 * std::sqrt(b)};
  });
}

std::vector<uint8_t> random_page(int rows) {
  std::mt19937 rng(1);
  std::vector<uint8_t> px(size_t(kRow) * 3 * size_t(rows));
  for (size_t i = 0; i < px.size(); i += 4) {
    const uint32_t bits = rng();
    for (size_t k = 0; k < 4 && i + k < px.size(); ++k) px[i + k] = uint8_t(bits >> (8 * k));
  }
  return px;
}

// Mostly white paper with flat fills and a few gradients.
std::vector<uint8_t> cad_page(int rows) {
  std::mt19937 rng(2);
  std::vector<uint8_t> px;
  px.reserve(size_t(kRow) * 3 * size_t(rows));
  for (int row = 0; row < rows; ++row) {
    uint32_t x = 0;
    while (x < kRow) {
      const uint32_t kind = rng() % 100;
      const uint32_t len = std::min<uint32_t>(kRow - x, kind < 85 ? 200 + rng() % 1800 : 20 + rng() % 400);
      uint8_t a[3] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
      uint8_t b[3] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
      for (uint32_t i = 0; i < len; ++i)
        for (int c = 0; c < 3; ++c) {
          if (kind < 85) px.push_back(255);
          else if (kind < 97) px.push_back(a[c]);
          else px.push_back(uint8_t(a[c] + (int(b[c]) - int(a[c])) * int(i) / int(len)));
        }
      x += len;
    }
  }
  return px;
}

// The sets are made on first use; the resident ones are the first rows of the page-sized ones.
const std::vector<uint8_t>& page(bool cad, bool big) {
  if (big) {
    static const std::vector<uint8_t> r = random_page(page_rows()), c = cad_page(page_rows());
    return cad ? c : r;
  }
  static const std::vector<uint8_t> r = random_page(kResidentRows), c = cad_page(kResidentRows);
  return cad ? c : r;
}

struct Csc1Object {
  std::vector<uint8_t> block;
  Csc1Object(unsigned n, uint32_t flags, bool per_pixel = false) {
    const tablegen::Bytes rec = tablegen::write_csc1(make_table(n));
    block.resize(hbc2_create_csc1(uint32_t(rec.size()), rec.data(), flags, nullptr));
    hbc2_create_csc1(uint32_t(rec.size()), rec.data(), flags, block.data());
    if (per_pixel) {
      csc1::Header h = csc1::load_header(block.data());
      h.line = csc1_pixel_kernel(h);
      csc1::store_header(block.data(), h);
    }
  }
};

cmsHTRANSFORM make_lcms(unsigned n) {
  const tablegen::Csc1Table t = make_table(n);
  std::vector<cmsUInt16Number> clut;
  for (const auto& node : t.nodes) clut.insert(clut.end(), node.begin(), node.end());
  cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
  cmsSetDeviceClass(link, cmsSigLinkClass);
  cmsSetColorSpace(link, cmsSigRgbData);
  cmsSetPCS(link, cmsSigRgbData);
  cmsSetProfileVersion(link, 4.3);
  cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 3, 3);
  cmsPipelineInsertStage(pipe, cmsAT_BEGIN, cmsStageAllocCLut16bit(nullptr, n, 3, 3, clut.data()));
  cmsWriteTag(link, cmsSigAToB0Tag, pipe);
  cmsPipelineFree(pipe);
  cmsHTRANSFORM xf = cmsCreateMultiprofileTransform(&link, 1, TYPE_RGB_8, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  cmsCloseProfile(link);
  return xf;
}

void BM_csc1(benchmark::State& state, bool cad, bool big, unsigned n, uint32_t flags, bool per_pixel) {
  Csc1Object obj(n, flags, per_pixel);
  const std::vector<uint8_t>& in = page(cad, big);
  const int rows = rows_of(big);
  std::vector<uint8_t> out(size_t(kRow) * 3);
  int row = first_row(big);
  for (auto _ : state) {
    hbc2_xform_csc1(obj.block.data(), in.data() + size_t(row) * kRow * 3, nullptr, kRow, out.data());
    benchmark::DoNotOptimize(out.data());
    row = (row + 1) % rows;
  }
  stopped_at(big, row);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRow);
}

void BM_lcms(benchmark::State& state, bool cad, bool big, unsigned n) {
  cmsHTRANSFORM xf = make_lcms(n);
  const std::vector<uint8_t>& in = page(cad, big);
  const int rows = rows_of(big);
  std::vector<uint8_t> out(size_t(kRow) * 3);
  int row = first_row(big);
  for (auto _ : state) {
    cmsDoTransform(xf, in.data() + size_t(row) * kRow * 3, out.data(), kRow);
    benchmark::DoNotOptimize(out.data());
    row = (row + 1) % rows;
  }
  stopped_at(big, row);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRow);
  cmsDeleteTransform(xf);
}

// Largest per-sample difference between the two on the random rows of a set (its first
// kLeastPageRows rows at most).
int max_difference(bool big, unsigned n, uint32_t flags) {
  Csc1Object obj(n, flags);
  cmsHTRANSFORM xf = make_lcms(n);
  const std::vector<uint8_t>& in = page(false, big);
  const size_t pixels = std::min(in.size() / 3, size_t(kRow) * kLeastPageRows);
  std::vector<uint8_t> a(pixels * 3), b(pixels * 3);
  hbc2_xform_csc1(obj.block.data(), in.data(), nullptr, uint32_t(pixels), a.data());
  cmsDoTransform(xf, in.data(), b.data(), cmsUInt32Number(pixels));
  cmsDeleteTransform(xf);
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

constexpr int kRepetitions = 5;

// Keeps each case's median pixel rate for the summary (a single run's rate when the case ran
// only once).
class Collect : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rate;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      auto it = r.counters.find("items_per_second");
      if (it != r.counters.end() && (median || !rate.count(r.run_name.function_name)))
        rate[r.run_name.function_name] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

std::string name(const char* who, bool big, bool cad, unsigned n, const char* grid = nullptr) {
  std::string s = std::string(who) + "/" + set_name(big) + (cad ? "/cad" : "/random") + "/N" + std::to_string(n);
  return grid ? s + "/" + grid : s;
}

}  // namespace

int main(int argc, char** argv) {
  for (bool big : {false, true})
    for (bool cad : {false, true})
      for (unsigned n : {17u, 33u}) {
        for (benchmark::internal::Benchmark* b :
             {benchmark::RegisterBenchmark(name("lcms2", big, cad, n).c_str(), BM_lcms, cad, big, n),
              benchmark::RegisterBenchmark(name("csc1", big, cad, n, "grid8").c_str(), BM_csc1, cad, big, n, 0u, false),
              benchmark::RegisterBenchmark(name("csc1", big, cad, n, "grid14").c_str(), BM_csc1, cad, big, n, 4u,
                                           false),
              benchmark::RegisterBenchmark(name("csc1-pixel", big, cad, n, "grid8").c_str(), BM_csc1, cad, big, n, 0u,
                                           true),
              benchmark::RegisterBenchmark(name("csc1-pixel", big, cad, n, "grid14").c_str(), BM_csc1, cad, big, n, 4u,
                                           true)})
          b->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
      }
  // The runs of all cases are interleaved in a random order, so that a spell of load on the
  // machine falls on both sides of a ratio alike. A flag on the command line still wins.
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int arg_count = int(args.size());
  benchmark::Initialize(&arg_count, args.data());
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf(
      "\ncsc1 beside LittleCMS 2 (Mpixel/s, one thread, %u-pixel rows, median of %d runs\n"
      "interleaved at random;\n",
      kRow, kRepetitions);
  std::printf("LittleCMS 2 converts through a 16-bit table of the same nodes on the same N-point grid)\n");
  const long llc = sysconf(_SC_LEVEL3_CACHE_SIZE);
  for (bool big : {false, true}) {
    const double mib = double(kRow) * 3 * rows_of(big) / (1024.0 * 1024.0);
    std::printf("input %-6s: %d rows, %.1f MiB", set_name(big), rows_of(big), mib);
    if (llc > 0)
      std::printf(" (the system reports a last-level cache of %.1f MiB%s)", double(llc) / (1024.0 * 1024.0),
                  big && mib <= double(llc) / (1024.0 * 1024.0) ? "; this set is NOT larger than it" : "");
    std::printf("\n");
  }
  std::printf("%-7s %-8s %-4s %-7s %10s %10s %7s %10s %7s %9s\n", "input", "page", "N", "grid", "csc1", "lcms2",
              "ratio", "per-pixel", "ratio", "max diff");
  for (bool big : {false, true})
    for (bool cad : {false, true})
      for (unsigned n : {17u, 33u})
        for (const char* grid : {"grid8", "grid14"}) {
          const auto ours = reporter.rate.find(name("csc1", big, cad, n, grid));
          const auto pixel = reporter.rate.find(name("csc1-pixel", big, cad, n, grid));
          const auto anchor = reporter.rate.find(name("lcms2", big, cad, n));
          if (ours == reporter.rate.end() || pixel == reporter.rate.end() || anchor == reporter.rate.end()) continue;
          std::printf("%-7s %-8s %-4u %-7s %10.1f %10.1f %6.2fx %10.1f %6.2fx %9d\n", set_name(big),
                      cad ? "cad" : "random", n, grid, ours->second / 1e6, anchor->second / 1e6,
                      ours->second / anchor->second, pixel->second / 1e6, pixel->second / anchor->second,
                      max_difference(big, n, grid[4] == '1' ? 4u : 0u));
        }
  benchmark::Shutdown();
  return 0;
}
