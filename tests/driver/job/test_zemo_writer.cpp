// The writer's pieces byte for byte: job header, embedded tables, configure-image-data and the
// page commands.
#include "hex_bytes.h"
#include "job_stream.h"

#include <cstring>

using orlw::test::hex;
using orlw::test::StreamFile;
using orlw::test::text;

namespace {

// Each test starts from a reset stream with no table paths, PJL output at 600 x 600 dpi and raster
// output at 1200 x 600 dpi.
class ZemoWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the table paths cleared, ZEMOG_SendJobStart embeds no tables, so the header goes
    // straight from the PCL entry to ESC&a1N.
    reset_stream_state();
    clear_table_paths();
    ZemoWriterState& s = zemo_writer_state;
    s.pjl_resolution_x = s.pjl_resolution_y = 600;
    s.raster_resolution_x = 1200;
    s.raster_resolution_y = 600;
  }
  // Frees the row buffer that allocate_row_buffer takes, so no buffer outlives a test.
  void TearDown() override { free_row_buffer(); }
  // Copies at most 31 bytes; every name used here is shorter, so strncpy's padding terminates it.
  static void paper(const char* name) { std::strncpy(zemo_writer_state.paper_name, name, 31); }
};

const std::string kEsc = "\x1B";
// The PJL part of the header ends here; embedded tables come after this point.
const std::string kPclEntry = kEsc + "%0A" + kEsc + "E";

}  // namespace

// Custom paper takes its size from the millimetre arguments in tenths: 297 becomes PAPERWIDTH=2970
// and 420 becomes PAPERLENGTH=4200. Margins are written as given, including the negative right
// margin -5.
TEST_F(ZemoWriter, JobHeaderForCustomPaper) {
  ZemoWriterState& s = zemo_writer_state;
  paper("CUSTOM");
  s.margin_top = 30, s.margin_bottom = 230, s.margin_left = 42, s.margin_right = -5;
  StreamFile f;
  EXPECT_EQ(ZEMOG_SendJobStart(f.file, 0, 297, 420), 0);
  EXPECT_EQ(text(f.bytes()), kEsc +
                                 "%-12345X@PJL\n@PJL RESET\n"
                                 "@PJL SET HRESOLUTION=600\n@PJL SET VRESOLUTION=600\n"
                                 "@PJL SET PAPER=CUSTOM\n@PJL SET PAPERLENGTH=4200\n@PJL SET PAPERWIDTH=2970\n"
                                 "@PJL SET TOPMARGIN=30\n@PJL SET BOTTOMMARGIN=230\n"
                                 "@PJL SET LEFTMARGIN=42\n@PJL SET RIGHTMARGIN=-5\n" +
                                 kPclEntry + kEsc + "&a1N");
}

TEST_F(ZemoWriter, JobHeaderResolutionAndOrientation) {
  // With flag 1, HRESOLUTION comes from the raster x resolution (1200); with flag 0 it comes from
  // the PJL one (600). A short_edge of 1 gives SHORTEDGE. An empty name and "CUSTOMER" get no size
  // lines, like ISO_A4.
  struct Case {
    int flag;
    const char* paper;
    uint8_t short_edge;
    const char* resolution;
    const char* paper_lines;
  } cases[] = {
      {0, "ISO_A4", 1, "HRESOLUTION=600\n@PJL SET VRESOLUTION=600\n", "PAPER=ISO_A4\n@PJL SET PAPERORIENT=SHORTEDGE\n"},
      {1, "ISO_A4", 0, "HRESOLUTION=1200\n@PJL SET VRESOLUTION=600\n", "PAPER=ISO_A4\n@PJL SET PAPERORIENT=LONGEDGE\n"},
      {0, "", 1, "HRESOLUTION=600\n", "PAPER=\n@PJL SET PAPERORIENT=SHORTEDGE\n"},
      {0, "CUSTOMER", 1, "HRESOLUTION=600\n", "PAPER=CUSTOMER\n@PJL SET PAPERORIENT=SHORTEDGE\n"},
  };
  for (const Case& c : cases) {
    // The fixture resets the shared state only in SetUp, so each case calls it again before
    // changing paper and orientation.
    SetUp();
    paper(c.paper);
    zemo_writer_state.short_edge = c.short_edge;
    StreamFile f;
    ASSERT_EQ(ZEMOG_SendJobStart(f.file, c.flag, 297, 420), 0);
    const std::string out = text(f.bytes());
    EXPECT_NE(out.find(std::string("@PJL SET ") + c.resolution), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("@PJL SET ") + c.paper_lines + "@PJL SET TOPMARGIN=0\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("PAPERLENGTH"), std::string::npos);
  }
}

TEST_F(ZemoWriter, TablesEmbeddedWholeAndInOrder) {
  StreamFile f;
  std::vector<std::vector<uint8_t>> tables;
  for (int i = 0; i < kZemoTableCount; ++i) {
    // Table 0's 1234 bytes give a four-digit length in its ESC$b...W command.
    std::vector<uint8_t> bytes(i == 0 ? 1234 : size_t(10 + i));
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = uint8_t(k * 7 + i);
    if (i == 1) bytes[3] = 0x1B;  // table bytes are opaque
    orlw::test::write_file(f.dir.path() / ZemoTableNames[i], bytes);
    tables.push_back(bytes);
  }
  set_table_paths(f.folder());
  ASSERT_EQ(ZEMOG_SendJobStart(f.file, 0, 0, 0), 0);
  const std::string out = text(f.bytes());
  std::string want = kPclEntry;
  for (int i = 0; i < kZemoTableCount; ++i)
    want += kEsc + "$b" + std::to_string(tables[size_t(i)].size()) + "W" + text(tables[size_t(i)]);
  want += kEsc + "&a1N";
  ASSERT_GE(out.size(), want.size());
  // Each table follows the PCL entry as ESC$b<size>W plus its raw bytes, in ZemoTableNames order,
  // and ESC&a1N comes last.
  EXPECT_EQ(out.substr(out.size() - want.size()), want);
  // The first "$b1234W" sits right after the PCL entry, so table 0 is first and nothing earlier
  // matches it.
  EXPECT_EQ(out.find(kEsc + "$b1234W"), out.size() - want.size() + kPclEntry.size());
}

TEST_F(ZemoWriter, TableThatCannotBeEmbeddedEndsTheHeader) {
  // The third table is missing, empty or no file; the first two went out, nothing after them.
  enum Bad { missing, empty, folder };
  // Only the missing file is checked for its exact message; the other two kinds are checked for
  // the "ERROR!: " prefix alone.
  for (Bad bad : {missing, empty, folder}) {
    StreamFile f;
    for (int i = 0; i < kZemoTableCount; ++i) orlw::test::write_file(f.dir.path() / ZemoTableNames[i], hex("0102"));
    const auto third = f.dir.path() / ZemoTableNames[2];
    std::filesystem::remove(third);
    if (bad == empty) orlw::test::write_file(third, {});
    if (bad == folder) std::filesystem::create_directory(third);
    set_table_paths(f.folder());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZEMOG_SendJobStart(f.file, 0, 0, 0), -1) << bad;
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = text(f.bytes());
    const std::string table = kEsc + "$b2W" + "\x01\x02";
    // The output ends with the first two tables, so no ESC&a1N follows a failed table.
    EXPECT_EQ(out.substr(out.size() - kPclEntry.size() - 2 * table.size()), kPclEntry + table + table) << bad;
    // rfind at position 0 tests whether the text starts with the prefix.
    EXPECT_EQ(err.rfind("ERROR!: ", 0), 0u) << err;
    if (bad == missing) {
      EXPECT_EQ(err, "ERROR!: Can't open the file \"" + third.string() + "\".\n");
    }
  }
}

// There are two forms. ESC*v6W carries colour space, encoding, 0 and three primary bit counts,
// with 0x80 written as 0. ESC*v10W carries colour space, encoding 1, four zeros, the plane bits
// and three zeros. Colour space 7 comes out as space 5 with plane bits 1, and plane bits 0 fall
// back to the short form.
TEST_F(ZemoWriter, ConfigureImageDataForms) {
  struct Case {
    const char* name;
    uint8_t c, e, p1, p2, p3, g;
    const char* bytes;
  } cases[] = {
      {"colour page", 2, 3, 8, 8, 8, 0xFF, "1B 2A 76 36 57 02 03 00 08 08 08"},
      {"grey page", 2, 1, 0xFF, 0xFF, 0xFF, 8, "1B 2A 76 31 30 57 02 01 00 00 00 00 08 00 00 00"},
      {"bitonal page", 5, 6, 0xFF, 0xFF, 0xFF, 1, "1B 2A 76 31 30 57 05 01 00 00 00 00 01 00 00 00"},
      {"primaries of 0x80 are absent", 2, 9, 0x80, 0x80, 0x80, 4, "1B 2A 76 31 30 57 02 01 00 00 00 00 04 00 00 00"},
      {"one primary absent", 2, 3, 8, 0x80, 8, 0xFF, "1B 2A 76 36 57 02 03 00 08 00 08"},
      {"grey form needs plane bits", 2, 1, 0xFF, 0xFF, 0xFF, 0, "1B 2A 76 36 57 02 01 00 00 00 00"},
      {"colour space 18", 18, 0x90, 1, 2, 3, 8, "1B 2A 76 36 57 12 90 00 01 02 03"},
      {"other colour space", 7, 3, 8, 8, 8, 8, "1B 2A 76 31 30 57 05 01 00 00 00 00 01 00 00 00"},
  };
  for (const Case& c : cases) {
    // The state is not reset between cases, so each case sets every field the command reads.
    ZemoWriterState& s = zemo_writer_state;
    s.colour_space = c.c, s.encoding = c.e, s.plane_bits = c.g;
    s.primary_bits[0] = c.p1, s.primary_bits[1] = c.p2, s.primary_bits[2] = c.p3;
    StreamFile f;
    EXPECT_TRUE(write_configure_image_data(f.file));
    EXPECT_EQ(f.bytes(), hex(c.bytes)) << c.name;
  }
}

TEST_F(ZemoWriter, PageCommands) {
  ZemoWriterState& s = zemo_writer_state;
  s.colour_space = 2, s.encoding = 3, s.plane_bits = 0xFF, s.compression_mode = 2;
  s.primary_bits[0] = s.primary_bits[1] = s.primary_bits[2] = 8;
  struct Case {
    int x, y;
    std::string resolution;
  } cases[] = {{600, 600, kEsc + "*t600R"}, {1200, 600, kEsc + "$r1200X" + kEsc + "$r600Y"}};
  for (const Case& c : cases) {
    s.raster_resolution_x = c.x, s.raster_resolution_y = c.y;
    s.blank_rows = 7;
    StreamFile f;
    EXPECT_TRUE(write_page_start(f.file));
    EXPECT_EQ(s.blank_rows, 0);
    EXPECT_TRUE(write_position(f.file, 0, 0));
    EXPECT_TRUE(write_raster_start(f.file));
    EXPECT_TRUE(write_raster_end(f.file));
    EXPECT_TRUE(write_page_end(f.file));
    EXPECT_TRUE(write_job_end(f.file));
    // The configure-image-data bytes come first, then the resolution. Raster start is ESC*r1A
    // followed by compression mode 2 as ESC*b2M, and the job ends with the UEL sequence.
    EXPECT_EQ(text(f.bytes()), kEsc + "*v6W" + text(hex("02 03 00 08 08 08")) + c.resolution + kEsc + "*p0x0Y" + kEsc +
                                   "*r1A" + kEsc + "*b2M" + kEsc + "*rC" + kEsc + "$E" + kEsc + "%-12345X");
  }
}

// Every stream field is first set to a value unlike its default, so the test can see which fields
// reset_stream_state restores and which it leaves alone.
TEST_F(ZemoWriter, ResetKeepsResolutionsTablesAndRowBuffer) {
  ZemoWriterState& s = zemo_writer_state;
  s.colour_space = s.encoding = s.plane_bits = s.compression_mode = s.short_edge = 0x5C;
  s.primary_bits[0] = s.primary_bits[1] = s.primary_bits[2] = 0x5C;
  s.margin_top = s.margin_bottom = s.margin_left = s.margin_right = -7;
  paper("LETTER");
  s.blank_rows = 12;
  set_table_paths("/t/");
  ASSERT_TRUE(allocate_row_buffer(64));
  uint8_t* const buffer = s.row_buffer;
  reset_stream_state();
  EXPECT_EQ(s.colour_space, 0);
  EXPECT_EQ(s.encoding, 0);
  EXPECT_EQ(s.primary_bits[0] & s.primary_bits[1] & s.primary_bits[2], 255);
  EXPECT_EQ(s.plane_bits, 255);
  EXPECT_EQ(s.compression_mode, 0);
  EXPECT_EQ(s.margin_top | s.margin_bottom | s.margin_left | s.margin_right, 0);
  EXPECT_EQ(s.paper_name[0], 0);
  EXPECT_EQ(s.short_edge, 1);
  EXPECT_EQ(s.blank_rows, 0);
  EXPECT_EQ(s.raster_resolution_x, 1200);
  EXPECT_EQ(s.pjl_resolution_y, 600);
  // Table paths are the folder string with each table name appended: index 0 is ingamma.tbl and
  // index 5 is index.tbl.
  EXPECT_EQ(s.table_paths[0], "/t/ingamma.tbl");
  EXPECT_EQ(s.table_paths[5], "/t/index.tbl");
  EXPECT_EQ(s.row_buffer, buffer);
  free_row_buffer();
  EXPECT_EQ(s.row_buffer, nullptr);
  EXPECT_EQ(s.row_buffer_size, 0u);
}

TEST(ZemoText, WideStringLength) {
  // Counts 16-bit units up to the first zero: 'M', 0x30A2 and 'B' give 3, and a string starting at
  // the zero gives 0.
  const uint16_t text[] = {'M', 0x30A2, 'B', 0, 'X', 0};
  EXPECT_EQ(wide_string_length(text), 3u);
  EXPECT_EQ(wide_string_length(text + 3), 0u);
}
