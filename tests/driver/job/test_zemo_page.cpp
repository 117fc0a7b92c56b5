// Whole pages through the writer in each colour system, read back command by command with
// jobinspect's parser: row order, blank-row skips, trailing white rows; then the ways a job
// stream can fail to be written.
#include "driver/job/packbits.h"
#include "driver/job/page_output.h"
#include "driver/job/zemo_rows.h"
#include "job_stream.h"
#include "tools/jobcheck/zemo_stream.h"
#include "win32/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <string>

using namespace std::string_literals;
using orlw::test::StreamFile;

namespace {

using Row = std::vector<uint8_t>;
using Rgb = std::array<uint8_t, 3>;

// A page as page output hands it to the writer, without the colour engine.
struct Page {
  int pixel_kind = kPixelRgb32;
  bool grey = false;  // one grey plane
  bool rgb_to_grey = false;
  int page_width = 0;
  int buffer_width = 0;  // the drawing buffer is 9 pixels wider than the page
  int resolution = 600;
  int scale_h = 1, scale_v = 1;
  const int (*colour_table)[3] = nullptr;
  std::vector<Row> rows;  // drawing-buffer rows, top first, buffer_width + 1 pixels each
};

std::string issues_text(const jobinspect::ZemoStream& z) {
  std::string s;
  for (const auto& i : z.issues) s += std::to_string(i.offset) + ": " + i.message + "\n";
  return s;
}

void put_tables(StreamFile& f) {
  for (int i = 0; i < kZemoTableCount; ++i)
    orlw::test::write_file(f.dir.path() / ZemoTableNames[i], Row(size_t(100 + i), uint8_t(0xA0 + i)));
}

// The job start as page output writes it (for a medium the configuration does not size, so
// the margins are the LPR200's lowest), then the rows.
std::vector<uint8_t> write_page(const Page& p, StreamFile& f) {
  const bool bitonal = p.pixel_kind == kPixelBits;
  if (!bitonal) put_tables(f);
  orlw::PageFormat format;
  format.pixels = p.pixel_kind;
  format.bitonal = bitonal;
  format.grey = p.grey;
  format.rgb_to_grey = p.rgb_to_grey;
  format.colours = p.colour_table;
  orlw::PageGeometry geometry;
  geometry.resolution = p.resolution;
  geometry.buffer_width = p.buffer_width;
  geometry.page_width = geometry.page_height = p.page_width;  // not wider than high: short edge first
  orlw::JobState job;
  job.scale_h = p.scale_h, job.scale_v = p.scale_v;
  std::strcpy(job.paper_name, "ISO_A2");
  const std::wstring folder = wintext::from_utf8(f.folder());
  folder.copy(job.temp_path, std::size(job.temp_path) - 1);
  EXPECT_TRUE(orlw::start_job_stream(f.file, job, format, geometry, orlw::MediaGeometry{}, 0));
  ZemoWriterState& s = zemo_writer_state;

  Row plane0(size_t(p.buffer_width) * 4 + 4), plane1(size_t(p.buffer_width) + 1), plane2(size_t(p.buffer_width) + 1);
  const RowPlanes planes{{plane0.data(), plane1.data(), plane2.data()}, {plane0.size(), plane1.size(), plane2.size()}};
  const uint8_t* const out[3] = {plane0.data(), plane1.data(), plane2.data()};
  for (const Row& row : p.rows) {
    const int blank = convert_row_to_planes(row.data(), row.size(), p.pixel_kind, p.rgb_to_grey, p.buffer_width, planes,
                                            p.page_width, p.scale_h, p.colour_table);
    EXPECT_GE(blank, 0);
    if (blank != kRowInked) {
      s.blank_rows += bitonal ? p.scale_v : 1;
      continue;
    }
    if (bitonal)
      EXPECT_TRUE(write_printed_row(f.file, out, 1, (size_t(p.page_width) * size_t(p.scale_h) + 7) / 8, p.scale_v));
    else EXPECT_TRUE(write_printed_row(f.file, out, p.grey ? 1 : 3, size_t(p.page_width)));
  }
  write_raster_end(f.file);
  write_page_end(f.file);
  write_job_end(f.file);
  free_row_buffer();
  return f.bytes();
}

struct Parsed {
  jobinspect::ZemoStream z;
  std::vector<std::array<Row, 3>> rows;  // decoded, top first
};

Parsed parse(const std::vector<uint8_t>& stream, jobinspect::ZemoOptions options = {}) {
  Parsed p;
  p.z = jobinspect::parse_zemo(stream.data(), stream.size(), options);
  EXPECT_TRUE(p.z.complete);
  EXPECT_TRUE(p.z.issues.empty()) << issues_text(p.z);
  EXPECT_TRUE(jobinspect::decode_rows(stream.data(), p.z, [&](uint32_t, const std::vector<uint8_t>* planes) {
    p.rows.push_back({planes[0], planes[1], planes[2]});
  }));
  return p;
}

// The colour a test picture has at (x, y): literals, runs longer than 128, dark and light.
Rgb picture(int x, int y) {
  return {uint8_t(x < 140 ? 0x20 : (x * 7 + y) & 0xFF), uint8_t((x / 3) * 5), uint8_t(x == 17 ? 0 : 255 - y)};
}

// A 32-bit buffer row: the picture where `inked`, untouched (white) elsewhere; pixels are
// stored with pure white and pure black exchanged.
Row rgb32_row(int pixels, int y, bool inked, int ink_from = 0) {
  Row row(size_t(pixels) * 4, 0);
  if (!inked) return row;
  for (int x = ink_from; x < pixels; ++x) {
    Rgb c = picture(x, y);
    swap_white_black(&c[0], &c[1], &c[2]);
    std::memcpy(&row[size_t(x) * 4], c.data(), 3);
    row[size_t(x) * 4 + 3] = 0xFF;
  }
  return row;
}

}  // namespace

TEST(ZemoPage, ColourPageRowsSkipsAndTrailingWhite) {
  Page p;
  p.page_width = 300;
  p.buffer_width = 309;
  // Rows 2, 6 and 7 are inked; row 4 only in the buffer's slack columns past the page width,
  // which does not count; rows 8 and 9 are white at the end.
  const std::vector<int> inked = {2, 6, 7};
  for (int y = 0; y < 10; ++y) {
    const bool ink = std::find(inked.begin(), inked.end(), y) != inked.end();
    p.rows.push_back(y == 4 ? rgb32_row(p.buffer_width + 1, y, true, p.page_width)
                            : rgb32_row(p.buffer_width + 1, y, ink));
  }
  StreamFile f;
  const Parsed got = parse(write_page(p, f));
  const auto& z = got.z;
  EXPECT_EQ(z.kind, jobinspect::PageKind::colour);
  EXPECT_EQ(z.pjl.hresolution, 600);
  EXPECT_EQ(z.resolution_x, 600u);
  EXPECT_EQ(z.resolution_y, 600u);
  EXPECT_EQ(z.pjl.paper, "ISO_A2");
  ASSERT_EQ(z.tables.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(z.tables[i].size, 100 + i) << "table order";
  EXPECT_EQ(z.row_bytes, 300u);
  EXPECT_EQ(z.height, 8u) << "the page ends with its last inked row";
  EXPECT_EQ(z.skips, 2u);
  EXPECT_EQ(z.skipped_rows, 5u);
  ASSERT_EQ(got.rows.size(), 8u);
  for (int y = 0; y < 8; ++y) {
    const bool ink = std::find(inked.begin(), inked.end(), y) != inked.end();
    for (int x = 0; x < p.page_width; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(got.rows[size_t(y)][size_t(c)][size_t(x)], ink ? picture(x, y)[size_t(c)] : 255)
            << "row " << y << " x " << x << " plane " << c;
  }
}

TEST(ZemoPage, GreyPagesFromPaletteAndFromRgb) {
  // Colour system 0 with a grey palette, and colour system 1 turned grey.
  int grey_table[256][3];
  for (int i = 0; i < 256; ++i) grey_table[i][0] = grey_table[i][1] = grey_table[i][2] = i == 0 ? 255 : (i * 3) % 255;
  for (int kind : {kPixelIndex8, kPixelRgb32}) {
    Page p;
    p.pixel_kind = kind;
    p.grey = true;
    p.rgb_to_grey = kind == kPixelRgb32;
    p.colour_table = grey_table;
    p.page_width = 200;
    p.buffer_width = 209;
    std::vector<Row> want;
    for (int y = 0; y < 4; ++y) {
      Row grey(size_t(p.page_width), 255);
      if (kind == kPixelIndex8) {
        Row row(size_t(p.buffer_width) + 1, 0);
        if (y != 1)
          for (int x = 0; x < p.page_width; ++x) {
            row[size_t(x)] = uint8_t(x < 150 ? 9 : x);
            grey[size_t(x)] = uint8_t(grey_table[row[size_t(x)]][0]);
          }
        p.rows.push_back(row);
      } else {
        p.rows.push_back(rgb32_row(p.buffer_width + 1, y, y != 1));
        if (y != 1)
          for (int x = 0; x < p.page_width; ++x) {
            const Rgb c = picture(x, y);
            grey[size_t(x)] = c[0] == c[1] && c[1] == c[2] ? c[0] : uint8_t((c[0] * 30 + c[1] * 59 + c[2] * 11) / 100);
          }
      }
      want.push_back(grey);
    }
    StreamFile f;
    const Parsed got = parse(write_page(p, f));
    EXPECT_EQ(got.z.kind, jobinspect::PageKind::grey) << kind;
    EXPECT_EQ(got.z.planes, 1u);
    EXPECT_EQ(got.z.skips, 1u);
    ASSERT_EQ(got.rows.size(), 4u) << kind;
    for (size_t y = 0; y < 4; ++y) EXPECT_EQ(got.rows[y][0], want[y]) << "kind " << kind << " row " << y;
  }
}

TEST(ZemoPage, BitonalPageWidenedAndRepeated) {
  // 600 dpi, scale 4 x 2: 100 pixels give 50 bytes per row, each row twice, skips in device rows.
  Page p;
  p.pixel_kind = kPixelBits;
  p.page_width = 100;
  p.buffer_width = 109;
  p.scale_h = 4;
  p.scale_v = 2;
  const size_t source_bytes = (size_t(p.buffer_width) + 1 + 31) / 32 * 4;
  auto row_with = [&](std::initializer_list<int> pixels) {
    Row row(source_bytes, 0);
    for (int x : pixels) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    return row;
  };
  p.rows = {row_with({}), row_with({0, 1, 50, 99}), row_with({}), row_with({}), row_with({7, 8}), row_with({})};
  StreamFile f;
  const Parsed got = parse(write_page(p, f), jobinspect::ZemoOptions{4, 2});
  const auto& z = got.z;
  EXPECT_EQ(z.kind, jobinspect::PageKind::bitonal);
  EXPECT_TRUE(z.tables.empty());
  EXPECT_EQ(z.pjl.hresolution, 2400);
  EXPECT_EQ(z.pjl.vresolution, 1200);
  EXPECT_EQ(z.resolution_x, 2400u);
  EXPECT_EQ(z.resolution_y, 1200u);
  EXPECT_EQ(z.row_bytes, 50u);
  EXPECT_EQ(z.height, 10u);
  EXPECT_EQ(z.skipped_rows, 6u);
  ASSERT_EQ(got.rows.size(), 10u);
  auto device_row = [](std::initializer_list<int> pixels) {
    Row row(50, 0);
    for (int x : pixels) row[size_t(x) / 2] |= uint8_t(x % 2 ? 0x0F : 0xF0);
    return row;
  };
  const Row white(50, 0), first = device_row({0, 1, 50, 99}), second = device_row({7, 8});
  const Row want[10] = {white, white, first, first, white, white, white, white, second, second};
  for (size_t y = 0; y < 10; ++y) EXPECT_EQ(got.rows[y][0], want[y]) << "device row " << y;
}

TEST(ZemoPage, WhitePageHasNoRowCommands) {
  Page p;
  p.page_width = 50;
  p.buffer_width = 59;
  p.rows.assign(5, Row(size_t(p.buffer_width + 1) * 4, 0));
  StreamFile f;
  const std::vector<uint8_t> stream = write_page(p, f);
  const Parsed got = parse(stream);
  EXPECT_TRUE(got.z.rows.empty());
  EXPECT_EQ(got.z.skips, 0u);
  const std::string end = "\x1B*b2M\x1B*rC\x1B$E\x1B%-12345X";
  EXPECT_EQ(orlw::test::text(stream).substr(stream.size() - end.size()), end);
}

TEST(ZemoPage, RandomPagesReadBackAsWritten) {
  // Any width from 1 pixel, every pixel kind, scale factors 1 to 8, blank stretches anywhere.
  std::mt19937 rng(4711);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static int table[256][3];
  for (int round = 0; round < 80; ++round) {
    Page p;
    p.pixel_kind = std::array<int, 3>{kPixelRgb32, kPixelIndex8, kPixelBits}[size_t(round % 3)];
    p.page_width = pick(1, 700);
    p.buffer_width = p.page_width + 9;
    const bool bitonal = p.pixel_kind == kPixelBits;
    if (bitonal) {
      p.scale_h = 1 << pick(0, 3);
      p.scale_v = 1 << pick(0, 3);
    }
    p.grey = !bitonal && pick(0, 1);
    p.rgb_to_grey = p.grey && p.pixel_kind == kPixelRgb32;
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) table[i][c] = i == 0 ? 255 : p.grey ? (i * 5) % 256 : pick(0, 255);
    p.colour_table = table;
    const int pixels = p.buffer_width + 1;
    const size_t row_size = p.pixel_kind == kPixelRgb32 ? size_t(pixels) * 4
                            : bitonal                   ? (size_t(pixels) + 31) / 32 * 4
                                                        : size_t(pixels);
    const int rows = pick(0, 12);
    for (int y = 0; y < rows; ++y) {
      Row row(row_size, 0);
      if (pick(0, 9) >= 4) {
        // Stretches of one value, some long, between random bytes; sparse for bits.
        for (size_t i = 0; i < row.size();) {
          const size_t n = std::min(row.size() - i, size_t(pick(1, 200)));
          const bool run = pick(0, 1);
          const uint8_t v = uint8_t(pick(0, 255));
          for (size_t k = i; k < i + n; ++k) row[k] = run ? v : uint8_t(pick(0, 255));
          if (bitonal && pick(0, 1)) std::fill(row.begin() + long(i), row.begin() + long(i + n), 0);
          i += n;
        }
      }
      p.rows.push_back(row);
    }

    // What the parser must give back: each inked row's sent planes, white for blank rows,
    // nothing after the last inked row.
    const size_t bytes = bitonal ? (size_t(p.page_width) * size_t(p.scale_h) + 7) / 8 : size_t(p.page_width);
    const unsigned planes = bitonal || p.grey ? 1 : 3;
    const uint8_t white = bitonal ? 0x00 : 0xFF;
    std::vector<std::array<Row, 3>> want;
    size_t printed = 0;
    for (const Row& row : p.rows) {
      Row a(size_t(p.buffer_width) * 32 + 64), b(a.size()), c(a.size());
      const RowPlanes view{{a.data(), b.data(), c.data()}, {a.size(), b.size(), c.size()}};
      const bool inked = convert_row_to_planes(row.data(), row.size(), p.pixel_kind, p.rgb_to_grey, p.buffer_width,
                                               view, p.page_width, p.scale_h, table) == kRowInked;
      std::array<Row, 3> device;
      const Row* got[3] = {&a, &b, &c};
      for (unsigned k = 0; k < 3; ++k)
        device[k] = k >= planes ? Row()
                    : inked     ? Row(got[k]->begin(), got[k]->begin() + long(bytes))
                                : Row(bytes, white);
      for (int r = 0; r < (bitonal ? p.scale_v : 1); ++r) want.push_back(device);
      if (inked) printed = want.size();
    }
    want.resize(printed);

    StreamFile f;
    const std::vector<uint8_t> stream = write_page(p, f);
    const jobinspect::ZemoOptions options{unsigned(p.scale_h), unsigned(p.scale_v)};
    const Parsed got = parse(stream, options);
    ASSERT_EQ(got.rows.size(), want.size()) << "round " << round;
    for (size_t y = 0; y < want.size(); ++y)
      for (unsigned k = 0; k < planes; ++k)
        ASSERT_EQ(got.rows[y][k], want[y][k]) << "round " << round << " row " << y << " plane " << k;
    if (HasFailure()) return;
  }
}

// Failures: the file that cannot be created, the full disk, the row buffer below the bound.

TEST(ZemoFailure, StreamFileIsNotCreatedThroughALink) {
  testenv::TempDir dir;
  const auto target = dir.path() / "elsewhere";
  orlw::test::write_file(target, {1, 2, 3});
  std::filesystem::create_symlink(target, dir.path() / "Zemo.dat");
  JobStreamFile file;
  EXPECT_FALSE(file.create((dir.path() / "Zemo.dat").string().c_str()));
  EXPECT_EQ(file.error(), ELOOP);
  EXPECT_FALSE(file.write("x", 1));
  EXPECT_EQ(orlw::test::read_file(target), std::vector<uint8_t>({1, 2, 3}));
}

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr) << "the test needs /dev/full";
    file.emplace(full);
    reset_stream_state();
    clear_table_paths();
  }
  void TearDown() override { free_row_buffer(); }
  std::optional<JobStreamFile> file;
};

TEST_F(FullDisk, JobStartIsFlushedAndAShortStreamFailsAtClose) {
  // The job start goes to the disk at its end, so it meets the full disk itself.
  EXPECT_EQ(ZEMOG_SendJobStart(*file, 0, 0, 0), -1);
  EXPECT_EQ(file->error(), ENOSPC);
  EXPECT_FALSE(write_page_end(*file));

  // A line that fits the stream's buffer meets the full disk only at the close.
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  file.emplace(full);
  EXPECT_TRUE(write_page_end(*file));
  EXPECT_FALSE(file->close());
  EXPECT_EQ(file->error(), ENOSPC);
}

TEST_F(FullDisk, RowsStopOnceAWriteFailed) {
  ASSERT_TRUE(allocate_row_buffer(packbits_bound(4096)));
  Row noise(4096);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 131 + i / 7);
  const uint8_t* planes[1] = {noise.data()};
  int written = 0;
  while (written < 100 && write_printed_row(*file, planes, 1, noise.size())) ++written;
  EXPECT_LT(written, 100) << "a full disk must show before 400 KiB went out";
  EXPECT_TRUE(file->failed());
  EXPECT_FALSE(write_raster_end(*file)) << "the failure sticks";
  EXPECT_FALSE(file->close());
  EXPECT_EQ(file->error(), ENOSPC);
}

TEST_F(FullDisk, JobStartFailsWhenATableCannotBeWritten) {
  testenv::TempDir dir;
  orlw::test::write_file(dir.path() / "ingamma.tbl", Row(65536, 0x42));
  zemo_writer_state.table_paths[0] = (dir.path() / "ingamma.tbl").string();
  EXPECT_EQ(ZEMOG_SendJobStart(*file, 0, 0, 0), -1);
  EXPECT_EQ(file->error(), ENOSPC);
}

// Large blocks bypass the stream's buffer: they must land after what was buffered, and a
// failure of theirs sticks like any other.
TEST(ZemoFailure, LargeBlocksKeepTheirPlaceAndTheirFailure) {
  const size_t large = JobStreamFile::kDirectBytes;
  Row block(large + 3);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 + i / 251);
  {
    StreamFile f;
    EXPECT_TRUE(f.file.write("head", 4));
    EXPECT_TRUE(f.file.write(block.data(), block.size()));
    EXPECT_TRUE(f.file.write("mid", 3));
    EXPECT_TRUE(f.file.write(block.data(), large));
    EXPECT_TRUE(f.file.write("tail", 4));
    Row want = {'h', 'e', 'a', 'd'};
    want.insert(want.end(), block.begin(), block.end());
    want.insert(want.end(), {'m', 'i', 'd'});
    want.insert(want.end(), block.begin(), block.begin() + std::ptrdiff_t(large));
    want.insert(want.end(), {'t', 'a', 'i', 'l'});
    EXPECT_TRUE(f.bytes() == want);
  }
  for (bool buffered_first : {false, true}) {
    SCOPED_TRACE(buffered_first);
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr) << "the test needs /dev/full";
    JobStreamFile file(full);
    if (buffered_first) {
      EXPECT_TRUE(file.write("x", 1));  // held in the buffer until the block
    }
    EXPECT_FALSE(file.write(block.data(), block.size()));
    EXPECT_EQ(file.error(), ENOSPC);
    EXPECT_FALSE(file.write("y", 1));
    EXPECT_FALSE(file.close());
  }
}

// A row kept in the row buffer goes out again as the same bytes, after the blank rows counted
// before it; without room for its planes side by side it is not kept, and nothing goes out.
TEST(ZemoPage, KeptRowGoesOutAgainAsWritten) {
  std::mt19937 rng(5);
  Row planes_bytes[3];
  for (Row& p : planes_bytes) {
    p.assign(300, 0);
    for (size_t i = 0; i < p.size(); ++i) p[i] = i % 50 < 30 ? 0 : uint8_t(rng());
  }
  const uint8_t* planes[3] = {planes_bytes[0].data(), planes_bytes[1].data(), planes_bytes[2].data()};
  for (int count : {1, 3}) {
    SCOPED_TRACE(count);
    reset_stream_state();
    ASSERT_TRUE(allocate_row_buffer(300 * 8));
    StreamFile twice, again;
    EXPECT_TRUE(write_printed_row(twice.file, planes, count, 300));
    zemo_writer_state.blank_rows = 4;
    EXPECT_TRUE(write_printed_row(twice.file, planes, count, 300));
    CodedRow coded;
    EXPECT_TRUE(write_printed_row(again.file, planes, count, 300, 1, &coded));
    ASSERT_TRUE(coded.kept);
    zemo_writer_state.blank_rows = 4;
    EXPECT_TRUE(write_coded_row(again.file, coded));
    EXPECT_EQ(again.bytes(), twice.bytes());
    EXPECT_EQ(zemo_writer_state.blank_rows, 0);
  }
  reset_stream_state();
  ASSERT_TRUE(allocate_row_buffer(2 * packbits_bound(300)));  // room for two planes, not three
  StreamFile f, once;
  CodedRow coded;
  EXPECT_TRUE(write_printed_row(f.file, planes, 3, 300, 1, &coded));
  EXPECT_FALSE(coded.kept);
  EXPECT_FALSE(write_coded_row(f.file, coded));
  EXPECT_TRUE(write_printed_row(once.file, planes, 3, 300));
  EXPECT_EQ(f.bytes(), once.bytes());
  free_row_buffer();
}

TEST(ZemoFailure, RowBufferBelowTheBoundRefusesTheRow) {
  reset_stream_state();
  StreamFile f;
  const Row plane(256, 0);  // compresses to 4 bytes, but the buffer must hold the worst case
  const uint8_t* planes[1] = {plane.data()};
  ASSERT_TRUE(allocate_row_buffer(packbits_bound(plane.size()) - 1));
  EXPECT_FALSE(write_printed_row(f.file, planes, 1, plane.size()));
  ASSERT_TRUE(allocate_row_buffer(packbits_bound(plane.size())));
  EXPECT_TRUE(write_printed_row(f.file, planes, 1, plane.size()));
  free_row_buffer();
  EXPECT_EQ(orlw::test::text(f.bytes()), "\x1B*b4W\x81\x00\x81\x00"s);
}
