// Page output end to end inside one process: a page drawn through the device's actions comes
// out of the plotter output as a job that jobinspect passes, whose decoded planes are what was
// drawn (pass-through colour table, brightness 0), in each colour system.
#include <array>
#include <map>

#include "output_fixture.h"

using namespace outputtest;

namespace {

std::string findings(const jobinspect::Inspection& in) {
  std::string s;
  for (const auto& f : in.findings) s += std::to_string(f.file_offset) + ": " + f.message + "\n";
  return s;
}

// A host colour word of red, green, blue.
constexpr uint32_t host_rgb(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
}

struct Dot {
  int x, y;
  uint32_t colour;
};

// Dots on the page's corners and inside, the bottom host row (y = 0) among them.
std::vector<Dot> test_dots(int color_system, int w, int h) {
  if (color_system == 0) return {{0, 0, 5}, {w, 0, 40}, {3, 4, 200}, {w - 1, h, 17}, {7, 4, 230}};
  if (color_system == 2) return {{0, 0, 0}, {w, 0, 0}, {3, 4, 0}, {w - 1, h, 0}, {4, 4, 0}};
  return {{0, 0, host_rgb(200, 30, 10)},
          {w, 0, host_rgb(0, 0, 0)},
          {3, 4, host_rgb(10, 250, 128)},
          {w - 1, h, host_rgb(64, 64, 64)},
          {7, 4, host_rgb(1, 2, 3)}};
}

// The plane bytes a dot prints as, with a pass-through table and no adjustment.
std::array<uint8_t, 3> printed(const JobSpec& job, uint32_t colour) {
  if (job.color_system == 0) {
    const int* rgb = output_colour_table[colour & 0xFF];
    return {uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])};
  }
  const uint8_t r = uint8_t(colour >> 16), g = uint8_t(colour >> 8), b = uint8_t(colour);
  if (job.grey && !(r == g && g == b)) {
    const uint8_t v = uint8_t((r * 30 + g * 59 + b * 11) / 100);
    return {v, v, v};
  }
  return {r, g, b};
}

struct Case {
  const char* name;
  JobSpec job;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PagePrinted : public PageOutputTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PagePrinted, DecodedPlanesAreWhatWasDrawn) {
  const JobSpec& job = GetParam().job;
  prepare(job);
  const std::vector<Dot> dots = test_dots(job.color_system, job.width, job.height);
  for (const Dot& d : dots) dot(d.x, d.y, d.colour);
  device->end_picture();

  const jobinspect::Inspection in = inspect();
  ASSERT_TRUE(in.ok()) << findings(in);
  EXPECT_TRUE(boxes().empty());
  expect_cleaned_up();
  const auto page = jobinspect::decode_page(in);
  ASSERT_TRUE(page);
  RASTER_Driver& d = *device;
  // Rows run from the raster's top (host y = buffer height) down to host y = 0, which is
  // printed: the lowest dot is the last row.
  EXPECT_EQ(page->height,
            uint32_t(d.m_page.m_buffer_height + 1) * (job.color_system == 2 ? unsigned(job.scale_v) : 1u));
  if (job.color_system == 2) {
    EXPECT_EQ(page->kind, jobinspect::PageKind::bitonal);
    EXPECT_EQ(page->row_bytes, uint32_t((d.m_page.m_page_width * job.scale_h + 7) / 8));
    std::vector<uint8_t> expected(size_t(page->row_bytes) * page->height, 0);
    for (const Dot& dot : dots) {
      if (dot.x >= d.m_page.m_page_width) continue;  // the slack columns are not printed
      for (int v = 0; v < job.scale_v; ++v)
        for (int h = 0; h < job.scale_h; ++h) {
          const size_t row = size_t(d.m_page.m_buffer_height - dot.y) * size_t(job.scale_v) + size_t(v);
          const size_t bit = size_t(dot.x) * size_t(job.scale_h) + size_t(h);
          expected[row * page->row_bytes + bit / 8] |= uint8_t(0x80 >> (bit % 8));
        }
    }
    EXPECT_EQ(page->plane[0], expected);
    return;
  }
  const unsigned planes = job.grey ? 1 : 3;
  EXPECT_EQ(page->planes, planes);
  EXPECT_EQ(page->kind, job.grey ? jobinspect::PageKind::grey : jobinspect::PageKind::colour);
  ASSERT_EQ(page->row_bytes, uint32_t(d.m_page.m_page_width));
  for (unsigned p = 0; p < planes; ++p) {
    std::vector<uint8_t> expected(size_t(page->row_bytes) * page->height, 255);
    for (const Dot& dot : dots)
      if (dot.x < d.m_page.m_page_width)
        expected[size_t(d.m_page.m_buffer_height - dot.y) * page->row_bytes + size_t(dot.x)] =
            printed(job, dot.colour)[p];
    EXPECT_EQ(page->plane[p], expected) << "plane " << p;
  }
}

JobSpec with(int color_system, bool grey, int model = qxfgen::kLPR300) {
  JobSpec job;
  job.color_system = color_system;
  job.grey = grey;
  job.model = model;
  return job;
}

INSTANTIATE_TEST_SUITE_P(ColourSystems, PagePrinted,
                         ::testing::Values(Case{"rgb", with(1, false)}, Case{"rgb_grey", with(1, true)},
                                           Case{"palette", with(0, false)}, Case{"palette_grey", with(0, true)},
                                           Case{"bitonal", with(2, false)}, Case{"lpr200_rgb", with(1, false, 0)},
                                           Case{"lpr400_bitonal", with(2, false, 2)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stream of one page: set-up lines, tables, page format and rows, in order.
class StreamShape : public PageOutputTest {
 protected:
  jobinspect::Inspection print(const JobSpec& job, plothost::PlotSetup setup = {}) {
    prepare(job, setup);
    return print_prepared();
  }
  jobinspect::Inspection print_prepared() {
    device->end_picture();
    jobinspect::Inspection in = inspect();
    EXPECT_TRUE(in.ok()) << findings(in);
    return in;
  }
};

TEST_F(StreamShape, BlankRowsBetweenPrintedRowsAreOneSkipAndTrailingOnesAreDropped) {
  JobSpec job;
  job.height = 30;
  prepare(job);
  dot(2, 25, host_rgb(0, 0, 0));  // raster row 7
  dot(2, 10, host_rgb(0, 0, 0));  // raster row 22
  const jobinspect::Inspection in = print_prepared();
  ASSERT_TRUE(in.stream);
  ASSERT_EQ(in.stream->rows.size(), 2u);
  EXPECT_EQ(in.stream->rows[0].y, 7u);
  EXPECT_EQ(in.stream->rows[1].y, 22u);
  EXPECT_EQ(in.stream->skips, 2u);
  EXPECT_EQ(in.stream->height, 23u);
}

TEST_F(StreamShape, AnAllWhitePageHasNoRowCommands) {
  const jobinspect::Inspection in = print(JobSpec{});
  ASSERT_TRUE(in.stream);
  EXPECT_TRUE(in.stream->rows.empty());
  EXPECT_EQ(in.stream->skips, 0u);
}

TEST_F(StreamShape, ColourAndGreyPagesEmbedTheSixTablesInOrderAndBitonalPagesNone) {
  for (int cs : {1, 2}) {
    SCOPED_TRACE(cs);
    SetUp();
    JobSpec job;
    job.color_system = cs;
    const jobinspect::Inspection in = print(job);
    ASSERT_TRUE(in.stream);
    if (cs == 2) {
      EXPECT_TRUE(in.stream->tables.empty());
      continue;
    }
    ASSERT_EQ(in.stream->tables.size(), 6u);
    const char* order[] = {"ingamma.tbl", "csc2.tbl", "outgamma.tbl", "resoparam.tbl", "ed.tbl", "index.tbl"};
    for (int i = 0; i < 6; ++i) {
      const Bytes file = read_file(temp() / order[i]);
      const auto& t = in.stream->tables[size_t(i)];
      ASSERT_EQ(t.size, file.size()) << order[i];
      EXPECT_TRUE(std::equal(file.begin(), file.end(), in.job.stream.begin() + long(t.offset))) << order[i];
    }
  }
}

// Bitonal pages declare the resolution their rows were widened to, in a colour job as well.
TEST_F(StreamShape, BitonalPagesDeclareTheScaledResolution) {
  for (int colour_flag : {0, 1}) {
    SCOPED_TRACE(colour_flag);
    SetUp();
    JobSpec job;
    job.color_system = 2;
    prepare(job);
    device->m_config.m_color_flag = colour_flag;
    device->m_page.m_resolution = 600;
    dot(1, 1, 0);
    const jobinspect::Inspection in = print_prepared();
    ASSERT_TRUE(in.stream);
    EXPECT_EQ(in.stream->resolution_x, 2400u);
    EXPECT_EQ(in.stream->resolution_y, 1200u);
    EXPECT_EQ(in.stream->pjl.hresolution, 2400);
    EXPECT_EQ(in.stream->pjl.vresolution, 1200);
    const std::string stream(in.job.stream.begin(), in.job.stream.end());
    EXPECT_NE(stream.find("\x1b$r2400X\x1b$r1200Y"), std::string::npos);
  }
}

TEST_F(StreamShape, ColourPagesDeclareTheJobResolutionTwice) {
  JobSpec job;
  prepare(job);
  device->m_page.m_resolution = 600;
  const jobinspect::Inspection in = print_prepared();
  ASSERT_TRUE(in.stream);
  EXPECT_EQ(in.stream->pjl.hresolution, 600);
  EXPECT_EQ(in.stream->resolution_y, 600u);
  const std::string stream(in.job.stream.begin(), in.job.stream.end());
  EXPECT_NE(stream.find("\x1b*t600R"), std::string::npos);
}

// Margins in tenths of a millimetre from the printable area and the medium, raised to the
// model's and source's minimums; the orientation from the page's shape.
TEST_F(StreamShape, MarginsAndOrientation) {
  struct Row {
    int model;
    const wchar_t* source;
    HT_Printable_Area area;
    int top, bottom, left, right;
  };
  // ISO_A3 is 297 x 420 mm.
  const Row rows[] = {
      {1, L"P0", {5.0f, 292.0f, 5.0f, 415.0f}, 58, 42, 42, 58},
      {1, L"P0", {1.0f, 296.5f, 1.0f, 419.5f}, 30, 30, 30, 30},
      {0, L"P2", {1.0f, 296.5f, 1.0f, 419.5f}, 30, 230, 30, 30},
      {2, L"P1", {1.0f, 296.5f, 1.0f, 419.5f}, 30, 230, 30, 30},
      {2, L"P2", {1.0f, 296.5f, 1.0f, 419.5f}, 13, 2, 2, 13},
      {2, L"P3", {0.0f, 297.0f, 0.0f, 420.0f}, 8, -7, -7, 8},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "model " << r.model << " " << wintext::to_utf8(r.source));
    SetUp();
    JobSpec job;
    job.model = r.model;
    plothost::PlotSetup setup;
    setup.size_name = L"ISO_A3_(297.00_x_420.00_MM)";
    setup.source_name = r.source;
    setup.printable_area = r.area;
    setup.checked = false;
    const jobinspect::Inspection in = print(job, setup);
    ASSERT_TRUE(in.stream);
    const auto& pjl = in.stream->pjl;
    EXPECT_EQ(pjl.top_margin, r.top);
    EXPECT_EQ(pjl.bottom_margin, r.bottom);
    EXPECT_EQ(pjl.left_margin, r.left);
    EXPECT_EQ(pjl.right_margin, r.right);
    EXPECT_EQ(pjl.paper, "ISO_A3");
  }
}

TEST_F(StreamShape, LongEdgeOnlyForPagesWiderThanHigh) {
  for (auto [w, h, orientation] : {std::tuple{40, 12, "LONGEDGE"}, {12, 40, "SHORTEDGE"}, {20, 19, "SHORTEDGE"}}) {
    SCOPED_TRACE(orientation);
    SetUp();
    JobSpec job;
    job.width = w;
    job.height = h;
    plothost::PlotSetup setup;
    setup.size_name = L"ISO_A3_(297.00_x_420.00_MM)";
    const jobinspect::Inspection in = print(job, setup);
    ASSERT_TRUE(in.stream);
    // page height counts two rows more than the area's height
    EXPECT_EQ(in.stream->pjl.orientation, w + 1 > h + 2 ? "LONGEDGE" : "SHORTEDGE");
  }
}

// The pale-colour option lowers the saturation of colour pages and leaves neutral colours.
TEST_F(StreamShape, PaleColourLowersSaturationOfColours) {
  auto planes_of = [&](int strong) {
    SetUp();
    prepare(JobSpec{});
    device->job().strong_effective = strong;
    dot(2, 4, host_rgb(220, 40, 40));
    dot(3, 4, host_rgb(100, 100, 100));
    const jobinspect::Inspection in = print_prepared();
    const auto page = jobinspect::decode_page(in);
    std::array<std::array<int, 3>, 2> px{};
    for (int p = 0; p < 3; ++p)
      for (int k = 0; k < 2; ++k) {
        const uint32_t row = page->height - 1;  // the dots are the last printed row
        px[size_t(k)][size_t(p)] = page->plane[p][size_t(row) * page->row_bytes + size_t(2 + k)];
      }
    return px;
  };
  const auto plain = planes_of(0), pale = planes_of(1);
  EXPECT_EQ(plain[0], (std::array<int, 3>{220, 40, 40}));
  EXPECT_LT(pale[0][0] - pale[0][1], plain[0][0] - plain[0][1]);
  EXPECT_EQ(pale[1], plain[1]);
}

// Brightness comes from the job's row of the brightness table: +10 lightens, -10 darkens.
TEST_F(StreamShape, BrightnessRowOfTheJob) {
  auto grey_of = [&](int row) {
    SetUp();
    JobSpec job;
    job.grey = true;
    prepare(job);
    device->job().brightness_index = row;
    dot(2, 4, host_rgb(120, 120, 120));
    const auto page = jobinspect::decode_page(print_prepared());
    return int(page->plane[0][size_t(page->height - 1) * page->row_bytes + 2]);
  };
  const int darkest = grey_of(0), neutral = grey_of(2), lightest = grey_of(4);
  EXPECT_EQ(neutral, 120);
  EXPECT_LT(darkest, neutral);
  EXPECT_GT(lightest, neutral);
}

// A database hint with the 16-bit sample bits set would make the engine overrun the 8-bit
// row buffers; only the precision bits reach it.
TEST_F(StreamShape, SixteenBitHintBitsNeverReachTheEngine) {
  JobSpec job;
  qxfgen::Database db = qxfgen::describe(job.model);
  for (qxfgen::Media& m : db.media)
    for (qxfgen::Mode& mode : m.modes)
      for (qxfgen::Method& method : mode.methods)
        for (qxfgen::Quality& q : method.qualities) q.preproc_hint = q.csc1_hint = 0x0F;
  prepare(job);
  ASSERT_TRUE(qxfgen::write_file(database_path().string(), qxfgen::build_file(db)));
  dot(2, 4, host_rgb(220, 40, 40));
  const auto page = jobinspect::decode_page(print_prepared());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->row_bytes, uint32_t(device->m_page.m_page_width));
}

// A row the same as the last printed one goes out as that one did: blank rows between them,
// and rows that differ from it in one pixel, are printed as drawn. The csc1 table is a grid,
// so the page takes the one-pass row path.
TEST_F(StreamShape, RowsLikeTheLastPrintedOneArePrintedAlike) {
  JobSpec job;
  job.width = 60;
  job.height = 14;
  job.csc1 = tablegen::write_csc1(tablegen::csc1_grid(9, 0, [](const tablegen::Rgb& in) {
    return tablegen::Rgb{in[0] * in[0], 0.5 + 0.5 * in[1] * in[2], 1.0 - in[2] * 0.8};
  }));
  prepare(job);
  const int h = device->m_page.m_buffer_height;
  // The kinds of rows, top first: '.' blank, 'a' the main pattern, 'b' the same but one pixel.
  const std::string rows = "aaa..abab..bba";
  auto draw = [&](int raster_row, char kind) {
    const int y = h - raster_row;
    dot(3, y, host_rgb(200, 10, 10));
    for (int x = 20; x < 40; ++x) dot(x, y, host_rgb(10, 10, 200));
    dot(30, y, kind == 'a' ? host_rgb(10, 10, 200) : host_rgb(10, 180, 20));
  };
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r] != '.') draw(int(r), rows[r]);
  const auto page = jobinspect::decode_page(print_prepared());
  ASSERT_TRUE(page);
  ASSERT_EQ(page->planes, 3u);
  ASSERT_GE(page->height, uint32_t(rows.size()));
  auto row_of = [&](size_t r) {
    std::array<std::vector<uint8_t>, 3> planes;
    for (unsigned p = 0; p < 3; ++p)
      planes[p].assign(page->plane[p].begin() + long(r * page->row_bytes),
                       page->plane[p].begin() + long((r + 1) * page->row_bytes));
    return planes;
  };
  const size_t first_b = rows.find('b'), first_blank = rows.find('.');
  ASSERT_NE(row_of(0), row_of(first_b)) << "the rows differ in pixel 30";
  for (size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(testing::Message() << "row " << r << " '" << rows[r] << "'");
    EXPECT_EQ(row_of(r), row_of(rows[r] == 'a' ? 0 : rows[r] == 'b' ? first_b : first_blank));
  }
}

}  // namespace
