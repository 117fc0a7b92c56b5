// The picture files the resource compiler embeds, and the compiler's own input checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/byte_writer.h"
#include "run_program.h"
#include "test_env.h"
#include "tools/rescomp/image_file.h"

namespace {

// Expected pixels are ARGB with alpha in the top byte, the form compared against image.argb; each
// constant here is fully opaque.
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u,
                   kBlue = 0xFF0000FFu;

// A bitmap described field by field for dib_bytes; the tests' brace initialisers fill width,
// height, bits, compression, colours_used, palette, rows and masks in that order, so header_size,
// coming last, is set by assignment.
struct Dib {
  int width = 0, height = 0;  // negative height: top-down
  int bits = 8;
  uint32_t compression = 0;
  uint32_t colours_used = 0;
  std::vector<uint32_t> palette = {};           // 0x00RRGGBB
  std::vector<std::vector<uint8_t>> rows = {};  // file order, unpadded
  std::vector<uint32_t> masks = {};             // bit fields after the header
  // 40 writes the long info header and 12 the core header with 16-bit sizes and three-byte palette
  // entries; any other value is stored as given but laid out like 40, which is how the
  // unknown-header case is made.
  uint32_t header_size = 40;
};

// Serialises a Dib as an optional 14-byte file header, the info header, masks, palette, then the
// rows padded to 4-byte multiples. The height field is a parameter so a caller can write something
// other than d.height, as the icon entries (twice the height, to cover the mask) and the INT32_MIN
// case do; without the file header the bytes start at the info header, as inside an icon.
std::vector<uint8_t> dib_bytes(const Dib& d, bool with_file_header, int32_t height_field) {
  orlw::ByteWriter w;
  // Core headers take 3 bytes per colour, others 4: two colours under a 40-byte header give 8
  // bytes.
  size_t palette_bytes = d.palette.size() * (d.header_size == 12 ? 3 : 4);
  // Pixel data offset from the file's start: 14 + 40 + 0 + 8 = 62 for the two-colour 8-bit bitmap
  // of the refusal test.
  size_t offset = 14 + d.header_size + d.masks.size() * 4 + palette_bytes;
  if (with_file_header) {
    w.text("BM");
    w.u32le(0);
    w.u32le(0);
    // The offset lands at bytes 10 to 13, which the far_offset case overwrites.
    w.u32le(uint32_t(offset));
  }
  w.u32le(d.header_size);
  if (d.header_size == 12) {
    w.u16le(uint16_t(d.width));
    w.u16le(uint16_t(height_field));
    w.u16le(1);
    w.u16le(uint16_t(d.bits));
  } else {
    w.u32le(uint32_t(d.width));
    w.u32le(uint32_t(height_field));
    // The planes count of 1 sits at file byte 26 (14 + 4 + 4 + 4), the byte the two-planes case
    // sets to 2.
    w.u16le(1);
    w.u16le(uint16_t(d.bits));
    w.u32le(d.compression);
    // Image size and the two resolutions, left zero.
    w.zeros(12);
    w.u32le(d.colours_used);
    w.u32le(0);
  }
  // Bit-field masks follow the header directly; the 16-bit case supplies red, green and blue masks
  // together with compression 3.
  for (uint32_t m : d.masks) w.u32le(m);
  for (uint32_t c : d.palette) {
    // Palette entries go out as blue, green, red, plus a zero fourth byte except under the core
    // header.
    w.u8(uint8_t(c));
    w.u8(uint8_t(c >> 8));
    w.u8(uint8_t(c >> 16));
    if (d.header_size != 12) w.u8(0);
  }
  // Bytes per stored row, rounded up to 32 bits: 3 pixels at 1 bit give (3 + 31) / 32 * 4 = 4; 2
  // pixels at 24 bits give (48 + 31) / 32 * 4 = 8, so a 6-byte row gets 2 zero bytes.
  size_t stride = (size_t(d.width) * size_t(d.bits) + 31) / 32 * 4;
  for (const auto& row : d.rows) {
    w.put(row);
    w.zeros(stride > row.size() ? stride - row.size() : 0);  // rows are padded to 32 bits
  }
  return w.bytes();
}

// A complete bitmap file whose height field is the Dib's own height.
std::vector<uint8_t> bmp(const Dib& d) { return dib_bytes(d, true, d.height); }

struct BmpCase {
  const char* name;
  Dib dib;
  std::vector<uint32_t> pixels;  // top row first
};

// A positive height stores the bottom row first, so the reader turns it over: in the 1-bit case
// the file's first row 0xA0 (bits 1 0 1) is the bottom row white, black, white, and 0x40 (0 1 0)
// the top row black, white, black. The 32-bit case has alpha 0 yet expects an opaque pixel, and
// the 16-bit row 0x00 0xF8 reads as 0xF800, all red under the first mask.
TEST(PictureFiles, BitmapsOfEveryDepthReadTopRowFirst) {
  std::vector<BmpCase> cases = {
      {"1 bit",
       {3, 2, 1, 0, 0, {0x000000, 0xFFFFFF}, {{0xA0}, {0x40}}},
       {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}},
      {"4 bits", {3, 1, 4, 0, 2, {0xFF0000, 0x0000FF}, {{0x10, 0x10}}}, {kBlue, kRed, kBlue}},
      {"8 bits, 3 colours",
       {2, 2, 8, 0, 3, {0xFF0000, 0x00FF00, 0x0000FF}, {{2, 1}, {0, 0}}},
       {kRed, kRed, kBlue, kGreen}},
      {"24 bits top-down", {2, -1, 24, 0, 0, {}, {{0, 0, 0xFF, 0xFF, 0, 0}}}, {kRed, kBlue}},
      {"32 bits ignore alpha", {1, 1, 32, 0, 0, {}, {{0xFF, 0, 0, 0x00}}}, {kBlue}},
      {"16 bits 5-6-5", {1, 1, 16, 3, 0, {}, {{0x00, 0xF8}}, {0xF800, 0x07E0, 0x001F}}, {kRed}},
  };
  // The old core header with three-byte palette entries.
  Dib core{2, 1, 8, 0, 0, {0x0000FF, 0x00FF00}, {{1, 0}}};
  // A 12-byte header selects the core layout in dib_bytes.
  core.header_size = 12;
  // Pads the palette with black entries to 256, one per 8-bit value; row {1, 0} still indexes the
  // first two, green then blue.
  core.palette.resize(256, 0);
  cases.push_back({"core header", core, {kGreen, kBlue}});
  for (const BmpCase& c : cases) {
    SCOPED_TRACE(c.name);
    rescomp::Image image;
    std::string error;
    std::vector<uint8_t> bytes = bmp(c.dib);
    ASSERT_TRUE(rescomp::read_bmp(bytes.data(), bytes.size(), image, error)) << error;
    EXPECT_EQ(image.width, c.dib.width);
    EXPECT_EQ(image.bits_per_pixel, c.dib.bits);
    EXPECT_EQ(image.argb, c.pixels);
  }
}

// Each case starts from a valid 2 x 2, 8-bit, two-colour bitmap and breaks one thing; read_bmp
// must return false and leave a non-empty error.
TEST(PictureFiles, BadBitmapsAreRefusedWithAReason) {
  Dib good{2, 2, 8, 0, 2, {0x000000, 0xFFFFFF}, {{0, 1}, {1, 0}}};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Copies the good Dib, lets the given lambda alter the copy, and serialises it.
  auto changed = [&](auto change) {
    Dib d = good;
    change(d);
    return bmp(d);
  };
  std::vector<uint8_t> truncated = bmp(good);
  // Rows are 4 bytes each here, so losing 3 bytes leaves the last row incomplete.
  truncated.resize(truncated.size() - 3);
  std::vector<uint8_t> far_offset = bmp(good);
  // Sets the low two bytes of the pixel offset, turning 62 into 65535, past the end of the file.
  far_offset[10] = 0xFF;
  far_offset[11] = 0xFF;
  std::vector<uint8_t> planes = bmp(good);
  // Byte 26 holds the planes count written as 1.
  planes[26] = 2;
  std::vector<uint8_t> header_only = bmp(good);
  // Keeps the 14-byte file header and only 6 bytes of the info header.
  header_only.resize(20);
  const Case cases[] = {
      {"empty", {}},
      {"not a bitmap", {'P', 'K', 3, 4}},
      {"header only", header_only},
      {"pixels cut short", truncated},
      {"pixels beyond the file", far_offset},
      {"two planes", planes},
      {"no width", changed([](Dib& d) { d.width = 0; })},
      {"too wide", changed([](Dib& d) { d.width = 5000; })},
      {"lowest height", dib_bytes(good, true, INT32_MIN)},
      {"7 bits", changed([](Dib& d) { d.bits = 7; })},
      {"run-length coded", changed([](Dib& d) { d.compression = 1; })},
      {"palette larger than the depth", changed([](Dib& d) {
         // One bit allows 2 colours, fewer than the 3 declared.
         d.bits = 1;
         d.colours_used = 3;
       })},
      {"bit fields of 24 bits", changed([](Dib& d) {
         // Compression 3 requests bit fields, here at a depth of 24 and with no masks written.
         d.bits = 24;
         d.compression = 3;
       })},
      {"unknown header", changed([](Dib& d) { d.header_size = 20; })},
  };
  for (const Case& c : cases) {
    rescomp::Image image;
    std::string error;
    EXPECT_FALSE(rescomp::read_bmp(c.bytes.data(), c.bytes.size(), image, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// An icon file holding the given images (DIB bytes, or any bytes for a PNG entry).
std::vector<uint8_t> ico(const std::vector<std::pair<int, std::vector<uint8_t>>>& images) {
  // Writes an icon directory of 32-bit entries followed by the image bytes in entry order.
  orlw::ByteWriter w;
  // Reserved word 0 and resource type 1, then the entry count.
  w.u16le(0);
  w.u16le(1);
  w.u16le(uint16_t(images.size()));
  // Image data starts after the 6-byte header and 16 bytes per entry: one entry puts its image at
  // 22.
  uint32_t offset = uint32_t(6 + 16 * images.size());
  for (const auto& [size, bytes] : images) {
    // Width and height bytes both take size.
    w.u8(uint8_t(size));
    w.u8(uint8_t(size));
    // Colour count, reserved byte and planes are zero; the bit count is 32.
    w.zeros(4);
    w.u16le(32);
    w.u32le(uint32_t(bytes.size()));
    w.u32le(offset);
    // Each image is placed directly after the previous one.
    offset += uint32_t(bytes.size());
  }
  for (const auto& image : images) w.put(image.second);
  return w.bytes();
}

// The small entry is 1 x 2 at 4 bits with palette blue, red, its file rows putting blue at the
// bottom and red on top; the large 2 x 2, 32-bit entry carries alpha in its pixels, so its
// all-ones mask is overruled.
TEST(PictureFiles, IconsTakeTheLargestImageAndItsTransparency) {
  // 1 x 2, 4 bits, the upper pixel masked out.
  Dib small{1, 2, 4, 0, 2, {0x0000FF, 0xFF0000}, {{0x00}, {0x10}}};
  // Height field 4 is twice the picture's 2, counting the mask rows that follow.
  std::vector<uint8_t> small_dib = dib_bytes(small, false, 4);
  // Each 1-bit mask row is padded to 4 bytes; 0x00 keeps the bottom pixel, while 0x80 sets the
  // first bit of the top row and masks out the red pixel, giving 0x00FF0000 above 0xFF0000FF.
  for (uint8_t mask_row : {0x00, 0x80}) small_dib.insert(small_dib.end(), {mask_row, 0, 0, 0});
  // 2 x 2, 32 bits with its own alpha (and a mask that says otherwise).
  Dib large{2, 2, 32, 0, 0, {}, {{0, 0, 0xFF, 0x80, 0, 0xFF, 0, 0xFF}, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x00}}};
  std::vector<uint8_t> large_dib = dib_bytes(large, false, 4);
  // A mask of 8 bytes, two padded rows, all set.
  large_dib.insert(large_dib.end(), 8, 0xFF);
  rescomp::Image image;
  std::string error;
  std::vector<uint8_t> both = ico({{1, small_dib}, {2, large_dib}});
  ASSERT_TRUE(rescomp::read_ico(both.data(), both.size(), image, error)) << error;
  EXPECT_EQ(image.width, 2);
  // The file's first row, bytes B G R A, gives 0x80FF0000 and 0xFF00FF00 and ends up last; the top
  // row gives 0x00000000 and 0x00FFFFFF.
  EXPECT_EQ(image.argb, (std::vector<uint32_t>{0x00000000u, 0x00FFFFFFu, 0x80FF0000u, 0xFF00FF00u}));
  std::vector<uint8_t> only_small = ico({{1, small_dib}});
  ASSERT_TRUE(rescomp::read_ico(only_small.data(), only_small.size(), image, error)) << error;
  EXPECT_EQ(image.argb, (std::vector<uint32_t>{0x00FF0000u, 0xFF0000FFu}));

  // The committed test icon: a disc, transparent in its corners.
  std::ifstream in(std::string(TEST_RESOURCES_DIR) + "/test_icon.ico", std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(rescomp::read_ico(file.data(), file.size(), image, error)) << error;
  // The first pixel, a corner, must be fully transparent.
  EXPECT_EQ(image.argb[0] >> 24, 0u);
  // Index 8 * 16 + 8 is row 8, column 8 of a 16-pixel-wide picture.
  EXPECT_EQ(image.argb[8 * 16 + 8], 0xFF00A000u);

  // An entry starting with the PNG signature, which read_ico refuses.
  std::vector<uint8_t> png_entry = ico({{2, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0}}});
  // Drops the last 8 bytes, the whole mask.
  std::vector<uint8_t> no_mask = ico({{1, std::vector<uint8_t>(small_dib.begin(), small_dib.end() - 8)}});
  // The first entry's offset starts at byte 18 (6 + 12); 0xF0 moves it from 22 to 240, past the
  // 86-byte file.
  std::vector<uint8_t> outside = ico({{1, small_dib}});
  outside[18] = 0xF0;  // the entry's offset
  const std::vector<uint8_t>* bad[] = {&png_entry, &no_mask, &outside};
  for (const std::vector<uint8_t>* b : bad) EXPECT_FALSE(rescomp::read_ico(b->data(), b->size(), image, error));
  // A valid header announcing zero images.
  std::vector<uint8_t> empty_directory = {0, 0, 1, 0, 0, 0};
  EXPECT_FALSE(rescomp::read_ico(empty_directory.data(), empty_directory.size(), image, error));
}

// Each test gets its own temporary directory; inputs are written there, the resource compiler runs
// as a separate program, and outputs are read back by name.
class Compiler : public ::testing::Test {
 protected:
  testenv::ProgramResult compile(const std::string& rc) {
    // The temporary stream is flushed and closed at the end of this statement, before the program
    // reads the file.
    std::ofstream(dir_.path() / "input.rc") << rc;
    return testenv::run_program(RESCOMP_PROGRAM,
                                {"--depfile", (dir_.path() / "out.d").string(), (dir_.path() / "out.cpp").string(),
                                 (dir_.path() / "input.rc").string()});
  }
  // The texts header of a build, from its version and its texts.
  testenv::ProgramResult compile_texts(const std::string& version, const std::string& texts) {
    std::ofstream(dir_.path() / "version.rc") << version;
    std::ofstream(dir_.path() / "texts.rc") << texts;
    return testenv::run_program(RESCOMP_PROGRAM,
                                {"--texts", (dir_.path() / "out.h").string(), (dir_.path() / "version.rc").string(),
                                 (dir_.path() / "texts.rc").string()});
  }
  // Reads a whole output file; a file that was never written comes back empty.
  std::string read(const char* name) {
    std::ifstream in(dir_.path() / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  testenv::TempDir dir_;
};

TEST_F(Compiler, StylesByNamePicturesAndTheirDependencies) {
  // One 24-bit pixel whose bytes in blue, green, red order make it red.
  Dib picture{1, 1, 24, 0, 0, {}, {{0, 0, 0xFF}}};
  std::vector<uint8_t> bytes = bmp(picture);
  std::ofstream(dir_.path() / "dot.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  testenv::ProgramResult r = compile(
      "BITMAP 7 \"dot.bmp\"\n"
      "DIALOG 1 0 0 10 10 \"D\"\n"
      "  STYLE WS_POPUP | WS_CAPTION\n"
      "  CONTROL 5 COMBOBOX \"\" 0 0 5 5 CBS_DROPDOWNLIST | WS_TABSTOP\n"
      "  CONTROL IDC_STATIC STATIC \"x\" 0 0 5 5 NOT WS_VISIBLE EXSTYLE WS_EX_CLIENTEDGE\n"
      "END\n");
  ASSERT_EQ(r.status, 0) << r.output;
  std::string out = read("out.cpp");
  // IDC_STATIC comes out as -1 in the second entry; the two numbers after the position are the
  // combined styles and extended styles, which NOT and EXSTYLE change.
  EXPECT_NE(out.find("{5, L\"COMBOBOX\", L\"\", 0, 0, 5, 5, 1342242819u, 0u}"), std::string::npos) << out;
  EXPECT_NE(out.find("{-1, L\"STATIC\", L\"x\", 0, 0, 5, 5, 1073741824u, 512u}"), std::string::npos) << out;
  EXPECT_NE(out.find("0xFFFF0000u"), std::string::npos);  // the red pixel
  EXPECT_NE(out.find("{winres::Type::Bitmap, 7, &bitmap_7}"), std::string::npos);
  // The bitmap read for BITMAP 7 is listed as a dependency.
  EXPECT_NE(read("out.d").find("dot.bmp"), std::string::npos);

  // Each bad input must fail with status 1 and the given text in the output; input.rc serves as a
  // file that exists but is no bitmap, and ICON 0 is refused for its id.
  const struct {
    const char* rc;
    const char* message;
  } bad[] = {
      {"DIALOG 1 0 0 1 1 \"D\"\n STYLE WS_SPARKLE\nEND\n", "unknown style: WS_SPARKLE"},
      {"BITMAP 3 \"missing.bmp\"\n", "cannot read"},
      {"BITMAP 3 \"input.rc\"\n", "not a bitmap file"},
      {"ICON 0 \"dot.bmp\"\n", "resource id out of range"},
  };
  for (const auto& b : bad) {
    r = compile(b.rc);
    EXPECT_EQ(r.status, 1) << b.rc;
    EXPECT_NE(r.output.find(b.message), std::string::npos) << r.output;
  }
}

TEST_F(Compiler, TextsAndLabelsInTheBuildsCodePage) {
  // The VERSION line's last number, 932, is the code page of the narrow labels; TEXT entries
  // become wide strings and LABEL entries narrow ones.
  testenv::ProgramResult r = compile_texts("VERSION \"1.0\" 0x0411 932\n",
                                           "TEXT Caption \"\xE5\x8D\xB0\"\n"             // U+5370
                                           "LABEL Media 0x0B08 \"\xE3\x82\xBD\\\"x\"\n"  // U+30BD, '"', 'x'
                                           "LABEL Mode 0 \"Image\"\n");
  ASSERT_EQ(r.status, 0) << r.output;
  std::string out = read("out.h");
  EXPECT_NE(out.find("#define ORLW_NARROW_CODE_PAGE 932u\n"), std::string::npos) << out;
  // TEXT is written as a wide string with a \U escape.
  EXPECT_NE(out.find("#define ORLW_TEXT_Caption L\"\\U00005370\"\n"), std::string::npos) << out;
  // The trail byte 0x5C of U+30BD in code page 932 is escaped, not left to read as a backslash.
  EXPECT_NE(out.find("#define ORLW_LABEL_Media_0x0B08 \"\\203\\\\\\\"x\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("#define ORLW_LABEL_Mode_0 \"Image\"\n"), std::string::npos) << out;

  // Under 1252 the same label becomes the single byte octal 374 for U+00FC.
  r = compile_texts("VERSION \"1.0\" 0x0407 1252\n", "LABEL Mode 0 \"Gr\xC3\xBC\x6E\"\n");  // U+00FC
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(read("out.h").find("#define ORLW_LABEL_Mode_0 \"Gr\\374n\"\n"), std::string::npos);

  // Failures: a character outside the code page, labels without a VERSION, a repeated text or
  // label, and a name with a hyphen.
  const struct {
    const char* version;
    const char* texts;
    const char* message;
  } bad[] = {
      {"VERSION \"1.0\" 0x0407 1252\n", "LABEL Mode 0 \"\xE5\x8D\xB0\"\n", "cannot be written in CP1252"},
      {"", "LABEL Mode 0 \"x\"\n", "labels need a VERSION"},
      {"VERSION \"1.0\" 0x0409 1252\n", "TEXT A \"x\"\nTEXT A \"y\"\n", "text A given twice"},
      {"VERSION \"1.0\" 0x0409 1252\n", "LABEL Mode 0 \"x\"\nLABEL Mode 0 \"y\"\n", "label Mode 0 given twice"},
      {"VERSION \"1.0\" 0x0409 1252\n", "TEXT a-b \"x\"\n", "not a name"},
  };
  for (const auto& b : bad) {
    r = compile_texts(b.version, b.texts);
    EXPECT_EQ(r.status, 1) << b.texts;
    EXPECT_NE(r.output.find(b.message), std::string::npos) << r.output;
  }
}

}  // namespace
