// The whole print job of an ISO A0 page at 600 dpi on the 24-bit colour path: end_picture from
// the finished page raster to the last byte sent to the plotter output (colour table, image
// adjustment, PackBits, job stream file, wrapping, sending). CAD-like and photo-like pages, and
// the photo-like page with grain of its own in each channel: a new colour at nearly every pixel,
// which the job's table of colours seen last cannot answer (no target, shown for what it costs);
// and the bands page: four rows of that grain and four rows of flat fills of a few colours in
// turn, so that the fills come right after stretches of fresh colours (no target either: it
// shows how soon the table answers the fills again after the grain).
//
// Beside it, in the same run and on the same page, the floor: what the job has to move at the
// least, done the plainest fast way.
//   1. the page raster read once, row by row, through the image's own row reader;
//   2. a file of exactly the size of the job stream file the job just wrote (Zemo.dat),
//      written from one 1 MiB buffer with write();
//   3. that file copied into a second file with copy_file_range (read/write through a 1 MiB
//      buffer where the file system refuses it);
//   4. the second file read back in 1 MiB reads and handed to the device's plotter output
//      (RASTER_Driver::write_output, the sink the job sends through) in chunks of 65536 bytes.
// Parts 2 to 4 run after the job (its files are deleted first, as a job folder goes with its
// job); the floor is the sum of parts 1 and 2 to 4. The floor moves the stream bytes where the
// job's file carries them wrapped in packets (0.03 % more), and it computes nothing.
//
// The page raster is drawn before the timed region, so its first write - the kernel handing out
// its pages zeroed on first touch - is not in the job's figure (what the job allocates and writes
// itself is). Beside it, each run measures that cost on its own: after the job and its device
// are gone, a fresh mapping of the raster's size (2 MiB aligned, huge pages asked for, as the
// image maps its blocks) is touched once per 4 KiB and the time taken printed as "touch s".
//
// Each page kind runs kRuns times (page drawn afresh each time); the figures are the medians
// of the job, of the first touch and of the floor, the ratio of the medians (also with the first
// touch added to the job), and the ratio of every run. The peak resident set is taken over the
// job alone against the resident set just before it, which holds the page raster.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "colour/colour.h"
#include "driver/device/output_colours.h"
#include "driver/device/raster_driver.h"
#include "driver/job/job_state.h"
#include "mfc/afxwin.h"
#include "page_setup.h"
#include "plotcfg/ht_plotter_definition.h"
#include "plugin_pose.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "tools/qxfgen/qxfgen.h"
#include "win32/text.h"

namespace {

using benchstats::median;
using benchstats::status_kib;

// ISO A0, 841 x 1189 mm, at 600 dpi.
constexpr int kWidth = 19866, kHeight = 28087;
constexpr double kMiB = 1024.0 * 1024.0;
// Runs of each page kind; the figures are their medians.
constexpr int kRuns = 5;
// The speed target: the job within this many times its floor.
constexpr double kTargetRatio = 3.0;

enum Kind { cad, photo, grain, bands };
const char* const kKindNames[] = {"cad", "photo", "grain", "bands"};
constexpr Kind kKinds[] = {cad, photo, grain, bands};
// The kinds the speed target holds for.
bool has_target(Kind k) { return k == cad || k == photo; }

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
  // Photo: two slanted waves and noise, the same in the three channels (grain: each channel's
  // own; bands: grain where y % 8 < 4, else slanted stripes 1000 pixels wide, each one pen's
  // colour or a light tint, so that no row repeats the one above). The waves' sines of x come
  // from tables, added to the row's part by the angle sum (the same page as sin() per pixel, to
  // the last bit or so).
  const uint32_t fills[] = {pens[1], pens[2], pens[3], stored(250, 235, 160), stored(180, 220, 190)};
  std::vector<double> sin_a, cos_a, sin_b, cos_b;
  if (kind != cad)
    for (int x = 0; x < w; ++x) {
      sin_a.push_back(std::sin(x * 0.0011)), cos_a.push_back(std::cos(x * 0.0011));
      sin_b.push_back(std::sin(x * 0.013)), cos_b.push_back(std::cos(x * 0.013));
    }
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
      const double sa = std::sin(y * 0.0007), ca = std::cos(y * 0.0007);
      const double sb = std::sin(-y * 0.009), cb = std::cos(-y * 0.009);
      const size_t photo_end = kind == bands && y % 8 >= 4 ? 0 : size_t(w);
      for (size_t x = 0; x < photo_end; ++x) {
        const double v = 128 + 70 * (sin_a[x] * ca + cos_a[x] * sa) + 30 * (sin_b[x] * cb + cos_b[x] * sb);
        const int n = int(rng() % 9) - 4;
        const int ng = kind == photo ? n : int(rng() % 9) - 4, nb = kind == photo ? n : int(rng() % 9) - 4;
        row[x] = stored(uint8_t(std::clamp(v + n, 0.0, 255.0)), uint8_t(std::clamp(255 - v + ng, 0.0, 255.0)),
                        uint8_t(std::clamp(v * 0.6 + 40 + nb, 0.0, 255.0)));
      }
      for (size_t x = photo_end; x < size_t(w); ++x) row[x] = fills[(x + size_t(y)) / 1000 % 5];
    }
    context->putRow(y, 0, w, row.data());
  }
}

// One run of a page kind.
struct Run {
  double job_seconds = 0;
  double raster_seconds = 0, files_seconds = 0;  // the floor's two parts
  double floor_seconds() const { return raster_seconds + files_seconds; }
  double touch_seconds = 0;  // first touch of a fresh mapping of the raster's size
  double raster_mib = 0, before_mib = 0, peak_mib = 0;
  long long stream_bytes = 0, job_file_bytes = 0, sent = 0;
};
std::map<Kind, std::vector<Run>> runs;

std::unique_ptr<RASTER_Driver> prepared_device(const Installation& install, Kind kind) {
  std::unique_ptr<RASTER_Driver> d(static_cast<RASTER_Driver*>(HD_Create_Plotter_Device()));
  d->set_error_handler(HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()));
  testenv::prepare_page(*d, 1, kWidth - 1, kHeight - 2);
  d->m_page.m_resolution = 600;
  d->job().valid = 1;
  d->job().database_path = install.database;
  d->m_config.m_model_index = 1;
  d->job().media_id = 0x0100;
  d->job().priority = 2;
  d->job().key = {{2, 2}, install.quality_value};
  d->job().media_codes[0] = install.media_codes[0], d->job().media_codes[1] = install.media_codes[1];
  d->job().brightness_index = 2;
  d->job().copy_count = 1;
  d->m_config.m_color_flag = 1;
  rgb_to_grey = 0;
  const std::wstring folder = wintext::from_utf8(install.temp);
  std::wcsncpy(d->job().temp_path, folder.c_str(), 2047);
  draw_page(*d, kind);
  return d;
}

// The floor's first part: every row of the page raster read once. Seconds.
double read_raster_once(RASTER_Driver& d, double& raster_mib) {
  std::unique_ptr<Atil::RowProvider> rows(d.m_raster_buffer.make_row_provider(0, 0));
  Atil::ImageImpl* image = d.m_raster_buffer.image()->impl();
  std::vector<uint8_t> row(image->rowBytes());
  uint64_t sum = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int y = 0; y < image->size().height; ++y) {
    image->readRow(y, row.data());
    sum += row[size_t(y) % row.size()];
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  benchmark::DoNotOptimize(sum);
  raster_mib = double(image->rowBytes()) * image->size().height / kMiB;
  return seconds;
}

[[noreturn]] void fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "whole_job: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
  std::exit(1);
}

int open_file(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) fail("cannot open", path);
  return fd;
}

void write_all(int fd, const uint8_t* bytes, size_t count, const std::string& path) {
  while (count) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n <= 0) fail("cannot write", path);
    bytes += n, count -= size_t(n);
  }
}

// The floor's file part: a file of `bytes` bytes written, copied into a second file, and the
// second file read back into the device's plotter output in the job's chunks. Seconds.
double move_files(RASTER_Driver& d, const std::string& folder, long long bytes) {
  const std::string stream = folder + "floor-stream.dat", copy = folder + "floor-job.dat";
  constexpr size_t kBlock = size_t(1) << 20, kChunk = 65536;
  std::vector<uint8_t> block(kBlock);
  for (size_t i = 0; i < kBlock; ++i) block[i] = uint8_t(i * 131 + i / 977);
  const auto t0 = std::chrono::steady_clock::now();

  int fd = open_file(stream, O_WRONLY | O_CREAT | O_TRUNC);
  for (long long left = bytes; left > 0; left -= (long long)kBlock)
    write_all(fd, block.data(), size_t(std::min<long long>(left, kBlock)), stream);
  if (::close(fd) != 0) fail("cannot close", stream);

  const int in = open_file(stream, O_RDONLY), out = open_file(copy, O_WRONLY | O_CREAT | O_TRUNC);
  long long copied = 0;
  while (copied < bytes) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(bytes - copied), 0);
    if (n > 0) {
      copied += n;
      continue;
    }
    if (n == 0 || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP))
      fail("cannot copy into", copy);
    // No in-kernel copy here: the rest through the buffer.
    for (ssize_t got; (got = ::read(in, block.data(), kBlock)) > 0; copied += got)
      write_all(out, block.data(), size_t(got), copy);
    if (copied != bytes) fail("cannot read", stream);
  }
  if (::close(in) != 0 || ::close(out) != 0) fail("cannot close", copy);

  fd = open_file(copy, O_RDONLY);
  long long sent = 0;
  for (ssize_t got; (got = ::read(fd, block.data(), kBlock)) > 0; sent += got)
    for (size_t at = 0; at < size_t(got); at += kChunk)
      d.write_output(block.data() + at, int(std::min(kChunk, size_t(got) - at)));
  ::close(fd);
  if (sent != bytes) fail("cannot read back", copy);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::filesystem::remove(stream);
  std::filesystem::remove(copy);
  return seconds;
}

// The first touch of a fresh mapping of `bytes` bytes: mapped as the image maps its blocks
// (2 MiB aligned, huge pages asked for), one byte written in every 4 KiB. Seconds.
double first_touch(size_t bytes) {
  constexpr size_t kAlign = size_t(2) << 20, kStep = 4096;
  bytes = (bytes + kAlign - 1) / kAlign * kAlign;
  void* p = ::mmap(nullptr, bytes + kAlign, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) fail("cannot map", std::to_string(bytes) + " bytes");
  uint8_t* at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + kAlign - 1) / kAlign * kAlign);
  ::madvise(at, bytes, MADV_HUGEPAGE);
  const auto t0 = std::chrono::steady_clock::now();
  for (size_t i = 0; i < bytes; i += kStep) at[i] = uint8_t(i >> 12);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  benchmark::DoNotOptimize(at);
  ::munmap(p, bytes + kAlign);
  return seconds;
}

void BM_whole_job(benchmark::State& state, Kind kind) {
  static Installation install;
  for (auto _ : state) {
    auto d = prepared_device(install, kind);
    Run r;
    r.raster_seconds = read_raster_once(*d, r.raster_mib);
    reset_peak();
    const long long before = status_kib("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    d->end_picture();
    r.job_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(r.job_seconds);
    r.peak_mib = double(status_kib("VmHWM:")) / 1024.0;
    r.before_mib = double(before) / 1024.0;
    r.sent = hoststub::last_plotter_io()->total_written();
    // The job's files go, as its folder would, before the floor writes its own.
    const std::string stream = install.temp + "Zemo.dat", job_file = install.temp + "MRTA.dat";
    std::error_code ec;
    r.stream_bytes = (long long)std::filesystem::file_size(stream, ec);
    if (ec) fail("no job stream file", stream);
    r.job_file_bytes = (long long)std::filesystem::file_size(job_file, ec);
    std::filesystem::remove(stream);
    std::filesystem::remove(job_file);
    r.files_seconds = move_files(*d, install.temp, r.stream_bytes);
    d.reset();
    // With the raster gone, the first touch of as many bytes does not add to the memory.
    r.touch_seconds = first_touch(size_t(r.raster_mib * kMiB));
    state.counters["Mpix/s"] = double(kWidth) * kHeight / 1e6 / r.job_seconds;
    runs[kind].push_back(r);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!benchpose::start_as_english_plugin("whole_job")) return 1;
  hoststub::PlotterIoSetup io;
  io.keep_bytes = false;  // the plotter output only counts what it is sent
  hoststub::set_plotter_io_setup(io);
  for (Kind k : kKinds)
    benchmark::RegisterBenchmark((std::string("whole_job/a0_600dpi/") + kKindNames[k]).c_str(), BM_whole_job, k)
        ->Iterations(1)
        ->Repetitions(kRuns)
        ->DisplayAggregatesOnly(true)
        ->Unit(benchmark::kSecond)
        ->UseManualTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nWhole job, ISO A0 at 600 dpi (%d x %d pixels), 24-bit colour path, medians of runs\n", kWidth,
              kHeight);
  std::printf(
      "floor: the raster read once + a file of the job stream's size written, copied (copy_file_range)\n"
      "       and read back into the plotter output\n"
      "job s: end_picture only; the page raster's first write (the kernel zeroing its pages on first\n"
      "       touch) is NOT inside it: the page is drawn before the timing starts\n"
      "touch s: first touch of a fresh mapping of the raster's size (huge pages asked for), per 4 KiB;\n"
      "       ratio+t: (job s + touch s) / floor s\n");
  std::printf("%-6s %4s %7s %7s %8s %8s %8s %7s %7s %7s %10s %10s %10s %10s %9s %s\n", "page", "runs", "job s",
              "touch s", "Mpix/s", "floor s", "raster s", "ratio", "ratio+t", "target", "raster MiB", "RSS before",
              "peak RSS", "stream MiB", "sent MiB", "");
  for (Kind k : kKinds) {
    const auto it = runs.find(k);
    if (it == runs.end() || it->second.empty()) continue;
    const std::vector<Run>& all = it->second;
    std::vector<double> job, floor, raster, touch;
    double peak_over = -1e9;
    const Run* worst = &all.front();
    for (const Run& r : all) {
      job.push_back(r.job_seconds), floor.push_back(r.floor_seconds()), raster.push_back(r.raster_seconds);
      touch.push_back(r.touch_seconds);
      if (r.peak_mib - r.before_mib > peak_over) peak_over = r.peak_mib - r.before_mib, worst = &r;
    }
    const double ratio = median(job) / median(floor);
    // The resident set before the job holds the page raster and the process; the job may add 64 MiB.
    const bool memory_met = peak_over <= 64;
    const bool speed_met = !has_target(k) || ratio <= kTargetRatio;
    char target[16] = "-";
    if (has_target(k)) std::snprintf(target, sizeof target, "<=%.0fx", kTargetRatio);
    std::printf("%-6s %4zu %7.2f %7.3f %8.1f %8.3f %8.3f %6.2fx %6.2fx %7s %10.0f %10.0f %10.0f %10.1f %9.1f %s\n",
                kKindNames[k], all.size(), median(job), median(touch), double(kWidth) * kHeight / 1e6 / median(job),
                median(floor), median(raster), ratio, (median(job) + median(touch)) / median(floor), target,
                worst->raster_mib, worst->before_mib, worst->peak_mib, double(all.front().stream_bytes) / kMiB,
                double(all.front().sent) / kMiB, speed_met && memory_met ? "met" : "MISSED");
    std::printf("       per run job/floor:");
    for (const Run& r : all)
      std::printf(" %.2f/%.2f=%.2fx", r.job_seconds, r.floor_seconds(), r.job_seconds / r.floor_seconds());
    std::printf("\n");
  }
  return 0;
}
