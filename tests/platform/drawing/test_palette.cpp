/*
 * Tests how a colour cube fills palette entries and what the palette refuses. A cube of r by g by
 * b levels is written into consecutive entries starting at its first index. Installing fails when
 * the cube runs past the 256 entries or the host reports failure. Separate tests cover the byte
 * layout of one entry and the even-odd point test of a contour set.
 */
#include <gtest/gtest.h>

#include "heidi/ht_color_cube.h"
#include "heidi/ht_palette.h"
#include "heidi/ht_rendition.h"
#include "testing/hoststub.h"

namespace {

class Palette : public ::testing::Test {
 protected:
  // The host stub is reset before and after each test so that an injected failure such as
  // fail_palette_install cannot carry into the next test.
  void SetUp() override { hoststub::reset(); }
  void TearDown() override { hoststub::reset(); }
};

// Six levels per channel step by 255 / 5 = 51, and index = first + 36 r + 6 g + b, so blue changes
// fastest. Entry 1 + 5*36 + 2*6 + 4 has levels 5, 2 and 4, which give red 0xFF, green 0x66 and
// blue 0xCC. Entries 0 and 217 lie outside 1..216 and keep their values.
TEST_F(Palette, CubeInstallsEvenLevelsFromItsFirstIndexBlueFastest) {
  HT_Color_Cube cube(HT_Int_RGB{2, 2, 2}, 1.0f, 0);
  ASSERT_TRUE(cube.set_dimensions(6, 6, 6));
  cube.set_first_index(1);
  HT_Palette palette;
  palette.set_entry(0, 0x12345678u);
  palette.set_entry(217, 0xAAAAAAAAu);
  ASSERT_TRUE(palette.install(cube));
  EXPECT_EQ(palette.entry(0), 0x12345678u);
  EXPECT_EQ(palette.entry(217), 0xAAAAAAAAu);
  EXPECT_EQ(palette.entry(1), 0xFF000000u);       // black
  EXPECT_EQ(palette.entry(2), 0xFF000033u);       // blue 51
  EXPECT_EQ(palette.entry(1 + 6), 0xFF003300u);   // green 51
  EXPECT_EQ(palette.entry(1 + 36), 0xFF330000u);  // red 51
  EXPECT_EQ(palette.entry(216), 0xFFFFFFFFu);     // white
  EXPECT_EQ(palette.entry(1 + 5 * 36 + 2 * 6 + 4), 0xFFFF66CCu);
  EXPECT_EQ(palette.used(), 217);
}

TEST_F(Palette, CubeThatDoesNotFitIsRefused) {
  HT_Color_Cube cube(HT_Int_RGB{2, 2, 2}, 1.0f, 0);
  // 7^3 = 343 entries cannot fit in 256, and a refused set_dimensions leaves the 2x2x2 cube's 8
  // entries in place.
  EXPECT_FALSE(cube.set_dimensions(7, 7, 7));
  EXPECT_FALSE(cube.set_dimensions(1, 6, 6));
  EXPECT_EQ(cube.entry_count(), 8);
  ASSERT_TRUE(cube.set_dimensions(6, 6, 6));
  HT_Palette palette;
  cube.set_first_index(41);  // 41 + 216 > 256
  EXPECT_FALSE(palette.install(cube));
  // The refused install did not write entry 255, which the cube would have reached.
  EXPECT_EQ(palette.entry(255), 0u);
  // 40 + 216 = 256, so the cube ends exactly at the last entry.
  cube.set_first_index(40);
  EXPECT_TRUE(palette.install(cube));
  hoststub::fail_palette_install(true);
  EXPECT_FALSE(palette.install(cube));
}

TEST_F(Palette, EntryHelperStoresBlueGreenRedAlphaInByteOrder) {
  HT_Palette palette;
  palette.entry_helper(3).set_color(0x01, 0x02, 0x03, 0x04);
  // The first argument lands in the lowest byte and the fourth in the highest.
  EXPECT_EQ(palette.entry(3), 0x04030201u);
  palette.entry_helper(256).set_color(9, 9, 9, 9);  // outside: a scratch entry
  palette.entry_helper(-1).set_color(9, 9, 9, 9);
  for (int i = 0; i < HT_Palette::kSize; ++i) {
    if (i != 3) {
      EXPECT_EQ(palette.entry(i), 0u) << i;
    }
  }
}

// Even-odd filling puts the hole's interior outside, while points exactly on an outer or hole
// edge, such as (0, 5) and (3, 5), count as inside.
TEST(ContourSet, EvenOddWithHolesAndEdgesInside) {
  HT_Contour_Set_Data region;
  const HT_Contour_Set_Data::Point outer[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const HT_Contour_Set_Data::Point hole[] = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};
  region.add_contour(outer, 4);
  region.add_contour(hole, 4);
  region.add_contour(outer, 2);  // too few points: ignored
  EXPECT_EQ(region.contour_count(), 2);
  EXPECT_EQ(region.point_count(), 8);
  struct {
    float x, y;
    bool inside;
  } cases[] = {{1, 1, true},   {5, 5, false},     {0, 5, true},    {10, 10, true},    {3, 5, true},
               {11, 5, false}, {-0.5f, 5, false}, {8, 9.5f, true}, {5, 10.01f, false}};
  for (const auto& c : cases) EXPECT_EQ(region.point_inside(c.x, c.y, 0), c.inside) << c.x << "," << c.y;
  EXPECT_EQ(region.inside_queries(), long(std::size(cases)));
}

}  // namespace
