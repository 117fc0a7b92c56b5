// Drawing-buffer rows into byte planes: the buffer's pixel conventions undone, the ink test,
// bit widening, and rows or planes too small for the pixel count.
#include "driver/job/zemo_rows.h"
#include "hex_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "simd_targets.h"

using orlw::test::hex;

namespace {

// Three output planes filled with a marker byte (0xAA by default), so a test can see which bytes a
// conversion wrote and which it left alone.
struct Planes {
  explicit Planes(size_t n, uint8_t fill = 0xAA) {
    for (auto& p : bytes) p.assign(n, fill);
  }
  // Points a RowPlanes at the three vectors, with their sizes as the room each plane has; it stays
  // valid only while the vectors are not resized.
  RowPlanes view() {
    return {{bytes[0].data(), bytes[1].data(), bytes[2].data()}, {bytes[0].size(), bytes[1].size(), bytes[2].size()}};
  }
  std::vector<uint8_t> bytes[3];
};

// A 32-bit buffer row from R, G, B triples as the drawing buffer stores them (alpha 0x77).
std::vector<uint8_t> rgb32(std::initializer_list<std::array<uint8_t, 3>> pixels) {
  // Each pixel takes four bytes, R, G, B and a pad sample; the pad is set to a nonzero value so
  // the conversion has to ignore it.
  std::vector<uint8_t> row;
  for (const auto& p : pixels) row.insert(row.end(), {p[0], p[1], p[2], 0x77});
  return row;
}

// Output bits of a 1-bit row: pixel i set -> bits i*d .. i*d+d-1 set, in bytes of 32-pixel groups.
std::vector<uint8_t> widened(const std::vector<int>& pixels, int d) {
  // Rounds the pixels up to whole 32-pixel groups of 4 bytes each, then multiplies by d: for 45
  // pixels at d = 3 that is 2 groups, 2 * 4 * 3 = 24 bytes; bits go most significant first, so
  // pixel 0 at d = 2 fills the top two bits, 0xC0.
  std::vector<uint8_t> out((pixels.size() + 31) / 32 * 4 * size_t(d), 0);
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i])
      for (size_t b = i * size_t(d); b < (i + 1) * size_t(d); ++b) out[b / 8] |= uint8_t(0x80 >> (b % 8));
  return out;
}

// Packs most significant bit first, so pixel i is bit 7 - i % 8 of byte i / 8; bytes past the last
// pixel stay 0.
std::vector<uint8_t> pack_bits(const std::vector<int>& pixels, size_t bytes) {
  std::vector<uint8_t> row(bytes, 0);
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i]) row[i / 8] |= uint8_t(0x80 >> (i % 8));
  return row;
}

}  // namespace

// Only the exact stored white and black swap back (0,0,0 gives FF and 255,255,255 gives 00);
// near-white 255,255,254 and near-black 0,0,1 pass through unchanged.
TEST(RowConversion, Rgb32UndoesTheWhiteBlackExchangeOnExactTriplesOnly) {
  const auto row = rgb32({{0, 0, 0}, {255, 255, 255}, {10, 20, 30}, {255, 255, 254}, {0, 0, 1}});
  Planes planes(5);
  EXPECT_EQ(convert_row_to_planes(row.data(), row.size(), kPixelRgb32, false, 5, planes.view(), 5, 1, nullptr),
            kRowInked);
  EXPECT_EQ(planes.bytes[0], hex("FF 00 0A FF 00"));
  EXPECT_EQ(planes.bytes[1], hex("FF 00 14 FF 00"));
  EXPECT_EQ(planes.bytes[2], hex("FF 00 1E FE 01"));
}

// With grey set, every plane receives the same level; the equal triple 100 stays 0x64, and stored
// 0,0,0 becomes white, FF, before any weighting.
TEST(RowConversion, Rgb32GreyLevelOnlyForUnequalTriples) {
  // (10*30 + 20*59 + 200*11) / 100 = 36; (255*30 + 255*59 + 0*11) / 100 = 226.
  const auto row = rgb32({{10, 20, 200}, {100, 100, 100}, {255, 255, 0}, {0, 0, 0}});
  Planes planes(4);
  convert_row_to_planes(row.data(), row.size(), kPixelRgb32, true, 4, planes.view(), 4, 1, nullptr);
  for (const auto& p : planes.bytes) EXPECT_EQ(p, hex("24 64 E2 FF"));
}

// Stored 255,255,255 means black, and table row 7 has G = 0, so both rows have their only ink at
// column 3: limits 0 and 3 stop before it, while 4 and 9 (past the 5 pixels) reach it.
TEST(RowConversion, InkCountsOnlyLeftOfTheInkLimit) {
  // Untouched pixels (all 0) are white; the one inked pixel sits at column 3.
  auto row = rgb32({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}});
  int table[256][3];
  for (auto& t : table) t[0] = t[1] = t[2] = 255;
  table[7][1] = 0;
  const std::vector<uint8_t> indexes = {0, 0, 0, 7, 0};
  for (int limit : {0, 3, 4, 9}) {
    const int want = limit > 3 ? kRowInked : kRowBlank;
    Planes a(5), b(5);
    EXPECT_EQ(convert_row_to_planes(row.data(), row.size(), kPixelRgb32, false, 5, a.view(), limit, 1, nullptr), want)
        << "rgb32, limit " << limit;
    EXPECT_EQ(convert_row_to_planes(indexes.data(), indexes.size(), kPixelIndex8, false, 5, b.view(), limit, 1, table),
              want)
        << "index8, limit " << limit;
  }
}

// Each target is forced in turn with the same seed, so every SIMD path sees identical rows and is
// checked against rgb32_pixel applied pixel by pixel.
TEST(RowConversion, Rgb32LongUntouchedStretchesOnEveryTarget) {
  // Untouched stretches of every length, pixels touched in one sample only, and pad samples set
  // on untouched pixels (which stay white): against the pixels taken one by one.
  for (const simdtest::Target& target : simdtest::targets()) {
    SCOPED_TRACE(target.name);
    const simdtest::OnTarget on(target.bits);
    std::mt19937 rng(31);
    for (int r = 0; r < 200; ++r) {
      const int n = 1 + int(rng() % 600);
      std::vector<uint8_t> row(4 * size_t(n), 0);
      for (int k = 0; k < n;) {
        k += int(rng() % 90);
        if (k >= n) break;
        uint8_t* p = &row[4 * size_t(k)];
        // A pixel with only its pad sample set still counts as untouched and must come out white;
        // one nonzero colour sample makes it touched.
        if (rng() % 3 == 0) p[3] = uint8_t(1 + rng() % 255);
        else p[rng() % 3] = uint8_t(1 + rng() % 255);
        ++k;
      }
      const int limit = int(rng() % (size_t(n) + 1));
      Planes planes{static_cast<size_t>(n)};
      // The position list gets room for one entry per pixel and one more; the conversion records
      // each non-white pixel left of the limit there, in ascending order.
      std::vector<uint32_t> positions(size_t(n) + 1);
      InkedPixels inked{positions.data(), 0};
      const int got = convert_row_to_planes(row.data(), row.size(), kPixelRgb32, false, n, planes.view(), limit, 1,
                                            nullptr, &inked);
      std::vector<uint32_t> want_positions;
      for (int k = 0; k < n; ++k) {
        uint8_t rgb[3];
        rgb32_pixel(&row[4 * size_t(k)], false, &rgb[0], &rgb[1], &rgb[2]);
        for (int c = 0; c < 3; ++c) ASSERT_EQ(planes.bytes[c][size_t(k)], rgb[c]) << "row " << r << " pixel " << k;
        if (k < limit && (rgb[0] & rgb[1] & rgb[2]) != 255) want_positions.push_back(uint32_t(k));
      }
      EXPECT_EQ(got, want_positions.empty() ? kRowBlank : kRowInked) << "row " << r;
      EXPECT_EQ(std::vector<uint32_t>(positions.begin(), positions.begin() + inked.count), want_positions)
          << "row " << r;
    }
  }
}

// Index 0 still maps to table row 0, which is white here (FF), and row 255 gives 200, 100, 50 as
// C8, 64, 32.
TEST(RowConversion, Index8TakesTheOutputColourTableRows) {
  int table[256][3] = {};
  for (int i = 0; i < 256; ++i) table[i][0] = table[i][1] = table[i][2] = 255;
  const int rows[][3] = {{1, 2, 3}, {200, 100, 50}};
  table[17][0] = rows[0][0], table[17][1] = rows[0][1], table[17][2] = rows[0][2];
  table[255][0] = rows[1][0], table[255][1] = rows[1][1], table[255][2] = rows[1][2];
  const std::vector<uint8_t> row = {17, 0, 255};
  Planes planes(3);
  EXPECT_EQ(convert_row_to_planes(row.data(), row.size(), kPixelIndex8, false, 3, planes.view(), 3, 1, table),
            kRowInked);
  EXPECT_EQ(planes.bytes[0], hex("01 FF C8"));
  EXPECT_EQ(planes.bytes[1], hex("02 FF 64"));
  EXPECT_EQ(planes.bytes[2], hex("03 FF 32"));
}

TEST(RowConversion, BitsWidenedByTheRepeatFactor) {
  // Set, clear x6, set with factor 2 gives C0 03.
  {
    // Bits 0 and 7 are set; at factor 2 pixel 0 fills output bits 0 and 1 (0xC0) and pixel 7 fills
    // bits 14 and 15, the low two bits of byte 1 (0x03).
    const std::vector<uint8_t> row = hex("81 00 00 00");
    Planes planes(8);
    EXPECT_EQ(convert_row_to_planes(row.data(), row.size(), kPixelBits, false, 8, planes.view(), 8, 2, nullptr),
              kRowInked);
    EXPECT_EQ(std::vector<uint8_t>(planes.bytes[0].begin(), planes.bytes[0].begin() + 2), hex("C0 03"));
  }
  // 45 pixels (a group and a part), one set pixel in each source byte, and set bits past the
  // last pixel that must not come out; every factor, the common ones and an odd one.
  std::vector<int> pixels(45, 0);
  for (int i : {0, 9, 18, 27, 31, 32, 40, 44}) pixels[size_t(i)] = 1;
  std::vector<uint8_t> row = pack_bits(pixels, 8);
  // Byte 5 holds pixels 40 to 47, so 0x07 sets pixels 45 to 47; bytes 6 and 7 hold pixels 48 to
  // 63; none of these may reach the output.
  row[5] |= 0x07;  // pixels 45..47
  row[6] = row[7] = 0xFF;
  for (int d : {1, 2, 3, 4, 8}) {
    const std::vector<uint8_t> want = widened(pixels, d);
    Planes planes(want.size() + 4);
    // An ink limit of 1 still counts as inked here, because pixel 0 is set.
    EXPECT_EQ(convert_row_to_planes(row.data(), row.size(), kPixelBits, false, 45, planes.view(), 1, d, nullptr),
              kRowInked);
    EXPECT_EQ(std::vector<uint8_t>(planes.bytes[0].begin(), planes.bytes[0].begin() + long(want.size())), want)
        << "d " << d;
    // The byte just past the widened groups must keep its marker, which shows the conversion
    // writes no more than whole groups.
    EXPECT_EQ(planes.bytes[0][want.size()], 0xAA) << "wrote past the groups, d " << d;
    EXPECT_EQ(planes.bytes[1], std::vector<uint8_t>(want.size() + 4, 0xAA)) << "bitonal rows touch plane 0 only";
  }
}

TEST(RowConversion, BitsBlankWithoutInkOrWithoutInkLimit) {
  Planes planes(16);
  const std::vector<uint8_t> empty = hex("00 00 00 00");
  // Only pixel 11 is set; the calls below expect a limit of 0 to give blank and a limit of 1 to
  // give inked, even though pixel 11 lies past that limit.
  const std::vector<uint8_t> inked = hex("00 10 00 00");
  EXPECT_EQ(convert_row_to_planes(empty.data(), 4, kPixelBits, false, 32, planes.view(), 32, 2, nullptr), kRowBlank);
  EXPECT_EQ(convert_row_to_planes(inked.data(), 4, kPixelBits, false, 32, planes.view(), 0, 2, nullptr), kRowBlank);
  EXPECT_EQ(convert_row_to_planes(inked.data(), 4, kPixelBits, false, 32, planes.view(), 1, 2, nullptr), kRowInked);
}

TEST(RowConversion, RowsAndPlanesTooSmallAreRefused) {
  int table[256][3] = {};
  const std::vector<uint8_t> row(4 * 10, 0);
  Planes planes(10), short_planes(9);
  // A null row with no bytes gets its own result, kNoRowLeft, which is kept apart from a row that
  // is too small.
  EXPECT_EQ(convert_row_to_planes(nullptr, 0, kPixelRgb32, false, 10, planes.view(), 10, 1, nullptr), kNoRowLeft);
  // Ten 32-bit pixels need 40 bytes, so 39 is refused; the call after it has the right row but
  // planes one byte short.
  EXPECT_EQ(convert_row_to_planes(row.data(), 39, kPixelRgb32, false, 10, planes.view(), 10, 1, nullptr),
            kRowDoesNotFit);
  EXPECT_EQ(convert_row_to_planes(row.data(), 40, kPixelRgb32, false, 10, short_planes.view(), 10, 1, nullptr),
            kRowDoesNotFit);
  EXPECT_EQ(convert_row_to_planes(row.data(), 9, kPixelIndex8, false, 10, planes.view(), 10, 1, table), kRowDoesNotFit);
  // An 8-bit row cannot be converted without a colour table, even when it has enough bytes.
  EXPECT_EQ(convert_row_to_planes(row.data(), 10, kPixelIndex8, false, 10, planes.view(), 10, 1, nullptr),
            kRowDoesNotFit);
  // 40 pixels at factor 8: two groups of 32 bytes each.
  Planes wide(63);
  // Two 32-pixel groups of 4 bytes each, at factor 8, give 2 * 4 * 8 = 64 bytes per plane.
  EXPECT_EQ(plane_bytes_needed(kPixelBits, 40, 8), 64u);
  EXPECT_EQ(convert_row_to_planes(row.data(), 5, kPixelBits, false, 40, wide.view(), 40, 8, nullptr), kRowDoesNotFit);
  // At factor 1, 40 pixels read two source groups, 8 bytes, so 4 bytes are refused.
  EXPECT_EQ(convert_row_to_planes(row.data(), 4, kPixelBits, false, 40, planes.view(), 40, 1, nullptr), kRowDoesNotFit);
  // The refused calls leave the planes exactly as they were filled.
  EXPECT_EQ(short_planes.bytes[0], std::vector<uint8_t>(9, 0xAA));
  EXPECT_EQ(wide.bytes[0], std::vector<uint8_t>(63, 0xAA));
  // Pixel kind 16 is refused with the same result.
  EXPECT_EQ(convert_row_to_planes(row.data(), 40, 16, false, 10, planes.view(), 10, 1, nullptr), kRowDoesNotFit);
}
