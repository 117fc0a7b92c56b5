// A small picture drawn through the action table, compared with the page raster pixel for
// pixel in each colour system.
#include "drawing_fixture.h"

namespace {

using testenv::picture_from_text;
using testenv::same_picture;
using testenv::stored;

class Pictures : public DrawingTest {
 protected:
  // A filled rectangle of host x 1..6, y 1..3 as a triangle strip, one dot of its own colour
  // at the top, and a 2 x 2 image (red, green / blue, white) whose top-left pixel is (15, 5).
  void draw_scene(uint32_t dot_colour) {
    const HT_DCI_Point strip[] = {{1, 1, 0}, {1, 3, 0}, {6, 1, 0}, {6, 3, 0}};
    ASSERT_TRUE(ht_actions::draw_dci_polytriangle(d(), rendition, 4, strip));
    dot(10, 8, &dot_colour);
    HT_Shared_Image image;
    image.kind = HT_IMAGE_RGB32;
    image.width = image.height = 2;
    image.row_length = 8;
    const uint32_t pixels[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    image.pixels.assign(reinterpret_cast<const uint8_t*>(pixels), reinterpret_cast<const uint8_t*>(pixels) + 16);
    ASSERT_TRUE(ht_actions::draw_dci_image(d(), rendition, HT_DCI_Point{15, 5, 0}, &image));
  }
};

TEST_F(Pictures, PaletteIndexes) {
  page(0);
  rendition.set_color_index(31);  // cube green
  draw_scene(217);                // the grey ramp's black
  // The host maps the image to the nearest palette entries: red 181, green 31, blue 6, and
  // white to entry 0, the (white) background.
  testenv::RasterPicture expected = picture_from_text(8,
                                                      {
                                                          "..........K..........",
                                                          ".....................",
                                                          ".....................",
                                                          "...............RG....",
                                                          "...............B.....",
                                                          ".GGGGGG..............",
                                                          ".GGGGGG..............",
                                                          ".GGGGGG..............",
                                                          ".....................",
                                                      },
                                                      {{'G', 31}, {'K', 217}, {'R', 181}, {'B', 6}});
  EXPECT_TRUE(same_picture(expected, picture()));
}

TEST_F(Pictures, RgbWords) {
  page(1);
  rendition.set_color(0xFF00FF00u);
  draw_scene(0xFF000000u);
  testenv::RasterPicture expected = picture_from_text(32,
                                                      {
                                                          "..........K..........",
                                                          ".....................",
                                                          ".....................",
                                                          "...............RG....",
                                                          "...............BW....",
                                                          ".GGGGGG..............",
                                                          ".GGGGGG..............",
                                                          ".GGGGGG..............",
                                                          ".....................",
                                                      },
                                                      {{'G', stored(0, 255, 0, 255)},
                                                       {'K', stored(255, 255, 255, 255)},
                                                       {'R', stored(255, 0, 0, 255)},
                                                       {'B', stored(0, 0, 255, 255)},
                                                       {'W', stored(0, 0, 0, 255)}});
  EXPECT_TRUE(same_picture(expected, picture()));
}

TEST_F(Pictures, BitonalOnLightAndOnBlackPaper) {
  page(2);
  rendition.set_color(0xFF000000u);
  draw_scene(0xFF000000u);
  // Dark pixels (black, red, blue) are ink on light paper.
  testenv::RasterPicture expected = picture_from_text(1, {
                                                             "..........1..........",
                                                             ".....................",
                                                             ".....................",
                                                             "...............1.....",
                                                             "...............1.....",
                                                             ".111111..............",
                                                             ".111111..............",
                                                             ".111111..............",
                                                             ".....................",
                                                         });
  EXPECT_TRUE(same_picture(expected, picture()));

  // On black paper set bits are light: white shapes, and the light pixels of the image.
  page(2, 0xFF000000u);
  rendition.set_color(0xFFFFFFFFu);
  draw_scene(0xFFFFFFFFu);
  expected.at(15, 3) = expected.at(15, 4) = 0;
  expected.at(16, 3) = expected.at(16, 4) = 1;
  EXPECT_TRUE(same_picture(expected, picture()));
}

}  // namespace
