// Rows of 8- and 24-bit pages into the printed planes in one pass, against the rows split into
// planes with every inked pixel converted on its own by the line transforms and the white ones
// given the answer for white: random rows of untouched, stored white, black, grey and random
// pixels, long untouched stretches, odd lengths and ink limits, on every SIMD target.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "colour/colour.h"
#include "colour/row_transform.h"
#include "csc1_reference.h"
#include "driver/job/page_rows.h"
#include "driver/job/zemo_rows.h"
#include "hbc2_fixture.h"
#include "simd_targets.h"

namespace {

// A csc1 object and an hbc2 or greyscale one, as a page sets them up.
struct Engine {
  std::vector<uint64_t> csc1, grey_block;
  Hbc2Object hbc2;
  hbc_gray_preproc* grey = nullptr;
  RowTransform transform;
  uint8_t white[3] = {255, 255, 255};

  Engine(const tablegen::Bytes& table, uint32_t grid_flags, const Hbc2Settings* colour, int8_t grey_brightness) {
    const uint32_t size = hbc2_create_csc1(uint32_t(table.size()), table.data(), grid_flags, nullptr);
    csc1.assign((size + 7) / 8, 0);
    EXPECT_EQ(hbc2_create_csc1(uint32_t(table.size()), table.data(), grid_flags, csc1.data()), size);
    if (colour) {
      hbc2 = make_hbc2(*colour);
    } else {
      const uint32_t bytes = hbc_create_preproc(0, 0, 0, 0, grey_brightness, 0, 0, nullptr, grid_flags, nullptr);
      grey_block.assign((bytes + 7) / 8, 0);
      EXPECT_EQ(hbc_create_preproc(0, 0, 0, 0, grey_brightness, 0, 0, nullptr, grid_flags, grey_block.data()), bytes);
      grey = hbc_set_preproc_format(reinterpret_cast<hbc_gray_preproc*>(grey_block.data()), 10);
    }
    EXPECT_TRUE(transform.set_up(csc1.data(), hbc2.obj, grey));
    const uint8_t rgb[3] = {255, 255, 255};
    convert(rgb, white);
  }

  // One pixel through the line transforms.
  void convert(const uint8_t rgb[3], uint8_t* out) {
    uint8_t converted[3];
    hbc2_xform_csc1(csc1.data(), rgb, nullptr, 1, converted);
    if (grey) hbc_xform_preproc(grey, converted, 1, out);
    else hbc_xform_preproc3(hbc2.obj, converted, nullptr, 1, out);
  }
};

// A 24-bit row as the drawing buffer stores it (pad samples random): untouched stretches of any
// length, stored white (printed black), black, greys, colours with one sample 0 or 255, runs.
std::vector<uint8_t> random_rgb32(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> row;
  std::array<uint8_t, 3> cur = {0, 0, 0};
  const int untouched_share = int(rng() % 4);  // from rows all but empty to rows of colour
  while (row.size() < 4 * n) {
    const bool stretch = int(rng() % 4) < untouched_share;
    const size_t len = stretch ? 1 + rng() % 700 : 1 + rng() % 30;
    if (stretch) cur = {0, 0, 0};
    for (size_t k = 0; k < len; ++k) {
      if (!stretch) switch (rng() % 9) {
          case 0: cur = {0, 0, 0}; break;
          case 1: cur = {255, 255, 255}; break;
          case 2: cur[0] = cur[1] = cur[2] = uint8_t(rng()); break;
          case 3: cur = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())}; break;
          case 4: cur = {0, 0, uint8_t(1 + rng() % 255)}; break;
          case 5: cur = {255, 255, uint8_t(rng())}; break;
          default: break;
        }
      row.insert(row.end(), {cur[0], cur[1], cur[2], uint8_t(rng())});
    }
  }
  row.resize(4 * n);
  return row;
}

// Pixels [0, limit) as the page printed them before: split into planes, the inked ones
// converted one by one, the white ones given the answer for white.
int split_and_convert(Engine& e, const uint8_t* row, size_t row_size, int kind, bool grey, int n, int ink_limit,
                      const int (*table)[3], std::array<std::vector<uint8_t>, 3>& printed) {
  std::array<std::vector<uint8_t>, 3> split;
  for (auto& p : split) p.assign(size_t(std::max(n, 0)), 0);
  const RowPlanes planes{{split[0].data(), split[1].data(), split[2].data()},
                         {split[0].size(), split[1].size(), split[2].size()}};
  const int result = convert_row_to_planes(row, row_size, kind, grey, n, planes, ink_limit, 1, table);
  if (result != kRowInked) return result;
  const size_t limit = size_t(std::clamp(ink_limit, 0, n));
  const int used = e.grey ? 1 : 3;
  for (size_t k = 0; k < limit; ++k) {
    const uint8_t rgb[3] = {split[0][k], split[1][k], split[2][k]};
    uint8_t out[3];
    if ((rgb[0] & rgb[1] & rgb[2]) == 255) std::copy(e.white, e.white + 3, out);
    else e.convert(rgb, out);
    for (int p = 0; p < used; ++p) printed[size_t(p)][k] = out[p];
  }
  return result;
}

// Both ways on one row; planes past the printed pixels, and all planes of blank rows, untouched.
void check_row(Engine& e, const std::vector<uint8_t>& row, size_t row_size, int kind, bool grey, int n, int ink_limit,
               const int (*table)[3]) {
  const size_t room = size_t(std::max(n, 0)) + 8;
  std::array<std::vector<uint8_t>, 3> want, got;
  for (auto& p : want) p.assign(room, 0xA5);
  for (auto& p : got) p.assign(room, 0xA5);
  const RowPlanes planes{{got[0].data(), got[1].data(), got[2].data()}, {room, room, room}};
  const uint8_t* data = row_size ? row.data() : nullptr;
  const int expect = split_and_convert(e, data, row_size, kind, grey, n, ink_limit, table, want);
  ASSERT_EQ(colour_row_to_planes(data, row_size, kind, grey, n, planes, ink_limit, table, e.transform, e.white),
            expect);
  ASSERT_EQ(got, want) << (expect == kRowInked ? "printed pixels" : "planes of a row that is not printed");
}

struct EngineSetup {
  const char* name;
  uint32_t grid_flags;
  bool colour;
  Hbc2Settings hbc2;
  int8_t grey_brightness;
};

const EngineSetup kSetups[] = {
    {"no adjustment", 0, true, {}, 0},
    {"strong colours, brighter, folded", 0, true, {.saturation = -15, .brightness = 10, .flags = 8}, 0},
    {"14-bit grid, brighter, folded", 4, true, {.brightness = 10, .flags = 4 | 8}, 0},
    {"14-bit grid, strong colours", 4, true, {.saturation = -15, .flags = 4}, 0},
    {"greyscale", 0, false, {}, 12},
    {"14-bit grid, greyscale inverted", 4 | 16, false, {}, -6},
};

}  // namespace

TEST(PageRows, Rgb32RowsGiveTheSplitPathsResults) {
  for (const simdtest::Target& target : simdtest::targets()) {
    SCOPED_TRACE(target.name);
    const simdtest::OnTarget on(target.bits);
    std::mt19937 rng(19);
    for (const EngineSetup& s : kSetups) {
      SCOPED_TRACE(s.name);
      Engine e(tablegen::write_csc1(random_table(2 + rng() % 20, 3, rng, true)), s.grid_flags,
               s.colour ? &s.hbc2 : nullptr, s.grey_brightness);
      for (int r = 0; r < 60; ++r) {
        const int n = int(rng() % 1700);
        // Ink limits inside the row, at its end, beyond it and none.
        const int limits[] = {n, int(rng() % (size_t(n) + 1)), n + 5, 0, -3};
        const int ink_limit = limits[rng() % 5];
        const bool grey = rng() % 3 == 0;
        SCOPED_TRACE(testing::Message() << "row " << r << " of " << n << " pixels, ink limit " << ink_limit
                                        << (grey ? ", grey" : ""));
        const std::vector<uint8_t> row = random_rgb32(rng, size_t(n));
        check_row(e, row, row.size(), kPixelRgb32, grey, n, ink_limit, nullptr);
      }
    }
  }
}

TEST(PageRows, Index8RowsGiveTheSplitPathsResults) {
  std::mt19937 rng(23);
  for (const EngineSetup& s : kSetups) {
    SCOPED_TRACE(s.name);
    Engine e(tablegen::write_csc1(random_table(2 + rng() % 20, 3, rng, true)), s.grid_flags,
             s.colour ? &s.hbc2 : nullptr, s.grey_brightness);
    // A palette of mostly white rows, greys, colours, and values that wrap to white in a byte.
    int table[256][3];
    for (auto& c : table) {
      switch (rng() % 5) {
        case 0:
        case 1: c[0] = c[1] = c[2] = 255; break;
        case 2: c[0] = c[1] = c[2] = int(rng() % 256); break;
        case 3: c[0] = 511, c[1] = 255, c[2] = -1; break;
        default:
          for (int& v : c) v = int(rng() % 256);
      }
    }
    for (int r = 0; r < 60; ++r) {
      const int n = int(rng() % 1200);
      const int ink_limit = rng() % 4 ? n : int(rng() % (size_t(n) + 2));
      std::vector<uint8_t> row(static_cast<size_t>(n));
      const bool sparse = rng() % 2;
      for (auto& v : row) v = sparse && rng() % 50 ? 0 : uint8_t(rng());
      table[0][0] = table[0][1] = table[0][2] = 255;  // index 0 is white here
      SCOPED_TRACE(testing::Message() << "row " << r << " of " << n << " pixels, ink limit " << ink_limit);
      check_row(e, row, row.size(), kPixelIndex8, false, n, ink_limit, table);
    }
  }
}

TEST(PageRows, MissingAndShortRowsAndPlanes) {
  std::mt19937 rng(3);
  Engine e(tablegen::write_csc1(random_table(9, 3, rng, true)), 0, &kSetups[1].hbc2, 0);
  const std::vector<uint8_t> row = random_rgb32(rng, 40);
  int table[256][3] = {};
  check_row(e, row, 0, kPixelRgb32, false, 10, 10, nullptr);                           // no row left
  check_row(e, row, 39, kPixelRgb32, false, 10, 10, nullptr);                          // row too short
  check_row(e, row, 9, kPixelIndex8, false, 10, 10, table);                            // row too short
  check_row(e, row, 40, kPixelIndex8, false, 10, 10, nullptr);                         // no colour table
  check_row(e, std::vector<uint8_t>(40, 0), 40, kPixelRgb32, false, 10, 10, nullptr);  // untouched: blank
  std::vector<uint8_t> small(9, 0xA5);
  const RowPlanes planes{{small.data(), small.data(), small.data()}, {9, 9, 9}};
  EXPECT_EQ(colour_row_to_planes(row.data(), 40, kPixelBits, false, 8, planes, 8, nullptr, e.transform, e.white),
            kRowDoesNotFit)
      << "bitonal rows are not colour rows";
  EXPECT_EQ(colour_row_to_planes(row.data(), 40, kPixelRgb32, false, 10, planes, 10, nullptr, e.transform, e.white),
            kRowDoesNotFit);
  EXPECT_EQ(small, std::vector<uint8_t>(9, 0xA5));
}
