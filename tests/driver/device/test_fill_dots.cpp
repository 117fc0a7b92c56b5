// Every fill the device's polytriangle action makes must leave the raster that its lattice
// points leave when each is handed to the device's dot action on its own.
#include "drawing_fixture.h"
#include "driver/device/draw_actions.h"
#include "fill_reference.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using Point = testenv::LatticePoint;
using testenv::random_strip;
using testenv::triangle_points;

std::string describe(const std::vector<HT_DCI_Point>& strip) {
  std::ostringstream text;
  for (const HT_DCI_Point& q : strip) text << " (" << q.x << ", " << q.y << ")";
  return text.str();
}

class FillDots : public DrawingTest {
 protected:
  // A white page of 40 x 30 in the colour system at dpi, with the dot action the page's set-up
  // installs for that resolution.
  void white_page_at(int system, int dpi) {
    page(system, 0xFFFFFFFFu, 40, 30);
    d()->m_page.m_resolution = dpi;
    d()->set_action(HT_ACTION_DRAW_DCI_DOT,
                    dpi > 400 ? reinterpret_cast<HT_Action_Function>(&raster_plotter_draw_over400dpi_dci_dot)
                              : reinterpret_cast<HT_Action_Function>(&raster_plotter_draw_dci_dot));
  }
};

TEST_F(FillDots, PolytriangleLeavesTheRasterOfItsLatticePointsDottedOneByOne) {
  const HT_Contour_Set_Data::Point slant[] = {{-3, 2}, {48.5f, 9.5f}, {30, 34}, {12.5f, 20}, {4, 31.5f}};
  const float weights[] = {0, 0.25f, 0.7f, 2, -1};
  enum Way { kPlain, kClipped, kPattern, kPatternClipped };
  const int kTrials = 60;
  int drawn = 0, trials = 0;  // drawn: the trials with a lattice point on the page
  for (int system : {0, 1, 2})
    for (int dpi : {300, 600, 720})
      for (Way way : {kPlain, kClipped, kPattern, kPatternClipped}) {
        white_page_at(system, dpi);
        const long long width = d()->current_options().window_width(), height = d()->current_options().window_height();
        rendition.set_color_index(7);
        rendition.set_color(system == 2 ? 0xFF000000u : 0xFF2080C0u);
        rendition.set_fill_mode(way == kPattern || way == kPatternClipped ? HT_Rendition::kFillPattern : 0);
        HT_Contour_Set_Data* region = nullptr;
        if (way == kClipped || way == kPatternClipped) {
          region = new HT_Contour_Set_Data();
          region->add_contour(slant, 5);
        }
        rendition.set_visible_region(region);
        for (int trial = 0; trial < kTrials; ++trial) {
          // Each trial's shape and line weight come from a seed of its own, told on failure.
          const unsigned seed = unsigned(((system * 3 + dpi) * 4 + int(way)) * 1000 + trial);
          std::mt19937 random(seed);
          std::vector<HT_DCI_Point> strip = random_strip(random, int(width), int(height));
          rendition.set_line_weight(weights[random() % std::size(weights)]);

          raster_plotter_clear_drawing_buffer(d());
          ASSERT_TRUE(ht_actions::draw_dci_polytriangle(d(), rendition, int(strip.size()), strip.data()));
          const testenv::RasterPicture filled = picture();

          raster_plotter_clear_drawing_buffer(d());
          std::set<Point> points;
          for (size_t i = 0; i + 2 < strip.size(); ++i) {
            const std::set<Point> t = triangle_points(strip.data() + i, width, height);
            points.insert(t.begin(), t.end());
          }
          for (const Point& q : points) dot(int(q.first), int(q.second));
          ++trials;
          drawn += points.empty() ? 0 : 1;
          ASSERT_TRUE(testenv::same_picture(picture(), filled))
              << "seed " << seed << ": colour system " << system << ", " << dpi << " dpi, "
              << (way == kPlain     ? "plain"
                  : way == kClipped ? "clipped"
                  : way == kPattern ? "pattern"
                                    : "pattern, clipped")
              << ", line weight " << rendition.line_weight() << ", strip" << describe(strip) << ", " << points.size()
              << " lattice points";
        }
      }
  EXPECT_GT(drawn, trials / 2) << "most shapes should reach the page";
  EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
}

// The fills of a drawing gather into one batch while their value and region stay, across
// polytriangle actions, and are written before anything else draws or reads the raster: a
// sequence of fills of two colours and three regions (none, a slanted one kept on the rendition,
// one the host makes for the fill and drops right after it, as a hatch's boundary), with dots of
// their own colour, images, clears and updates between, must leave the raster that the fills'
// lattice points dotted one by one leave, also when the raster is read halfway.
TEST_F(FillDots, FillsOfOneKindGatheredAcrossActionsLeaveTheRasterOfTheirDotsOneByOne) {
  const HT_Contour_Set_Data::Point slant[] = {{-3, 2}, {48.5f, 9.5f}, {30, 34}, {12.5f, 20}, {4, 31.5f}};
  const HT_Contour_Set_Data::Point band[] = {{2.5f, -4}, {14, -4}, {36.5f, 40}, {25, 40}};
  const uint32_t colours[] = {0xFF2080C0u, 0xFF000000u};
  enum Step { kFill, kOwnDot, kImage, kClear, kUpdate, kRead };
  const int kSequences = 40, kSteps = 12;
  int fills = 0;
  for (int system : {0, 1, 2})
    for (int dpi : {300, 600, 720}) {
      white_page_at(system, dpi);
      const long long width = d()->current_options().window_width(), height = d()->current_options().window_height();
      HT_Smart_Pointer<HT_Contour_Set_Data> kept(new HT_Contour_Set_Data());
      kept->add_contour(slant, 5);
      for (int sequence = 0; sequence < kSequences; ++sequence) {
        const unsigned seed = unsigned((system * 1000 + dpi) * 100 + sequence);
        std::mt19937 random(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        // The steps, drawn twice: through the polytriangle action, then dot by dot.
        struct Drawn {
          Step step;
          std::vector<HT_DCI_Point> strip;
          int colour, region;  // region: 0 none, 1 kept, 2 made for the fill and dropped
          HT_DCI_Point at;
        };
        std::vector<Drawn> steps;
        for (int k = 0; k < kSteps; ++k) {
          const int roll = pick(0, 19);
          Drawn s{roll < 13   ? kFill
                  : roll < 15 ? kOwnDot
                  : roll < 16 ? kImage
                  : roll < 17 ? kClear
                  : roll < 18 ? kUpdate
                              : kRead,
                  {},
                  pick(0, 1),
                  pick(0, 2),
                  {pick(0, int(width)), pick(0, int(height)), 0}};
          if (s.step == kFill) s.strip = random_strip(random, int(width), int(height));
          steps.push_back(s);
        }
        // The raster read halfway (at the first read step; empty when none) and at the end.
        auto draw = [&](bool by_action, testenv::RasterPicture& halfway, testenv::RasterPicture& end) {
          raster_plotter_clear_drawing_buffer(d());
          for (const Drawn& s : steps) {
            rendition.set_color(colours[s.colour]);
            rendition.set_color_index(s.colour ? 3 : 7);
            switch (s.step) {
              case kFill: {
                HT_Contour_Set_Data* region = s.region == 1 ? kept.get() : nullptr;
                if (s.region == 2) {
                  region = new HT_Contour_Set_Data();
                  region->add_contour(band, 4);
                }
                rendition.set_visible_region(region);
                if (by_action) {
                  ht_actions::draw_dci_polytriangle(d(), rendition, int(s.strip.size()), s.strip.data());
                } else {
                  std::set<Point> points;
                  for (size_t i = 0; i + 2 < s.strip.size(); ++i) {
                    const std::set<Point> t = triangle_points(s.strip.data() + i, width, height);
                    points.insert(t.begin(), t.end());
                  }
                  for (const Point& q : points) dot(int(q.first), int(q.second));
                }
                rendition.set_visible_region(nullptr);  // a region made for the fill goes with it
                fills += by_action ? 1 : 0;
                break;
              }
              case kOwnDot: {
                const uint32_t own = system == 0 ? 5u : 0xFF40A060u;
                dot(s.at.x, s.at.y, &own);
                break;
              }
              case kImage: {  // index or colour pixels where the page takes them, else bits
                const uint8_t pixels[16] = {9, 9, 9, 9, 200, 10, 30, 255, 9, 9, 9, 9, 10, 200, 30, 255};
                const HT_DCI_Point second{s.at.x + 1, s.at.y - 1, 0};
                if (system == 0) ht_actions::draw_index8_image(d(), rendition, s.at, second, 2, pixels);
                else if (system == 1) ht_actions::draw_rgb32_image(d(), rendition, s.at, second, 8, pixels);
                else
                  ht_actions::draw_dci_bitonal_image(d(), rendition, s.at, second, 1, pixels + 4,
                                                     d()->current_options().bitonal_format());
                break;
              }
              case kClear: raster_plotter_clear_drawing_buffer(d()); break;
              case kUpdate: d()->update_all(HT_Int_Rectangle()); break;
              case kRead:
                if (halfway.pixels.empty()) halfway = picture();
                break;
            }
          }
          end = picture();
        };
        testenv::RasterPicture halfway, end, halfway_by_dots, end_by_dots;
        draw(true, halfway, end);
        draw(false, halfway_by_dots, end_by_dots);
        ASSERT_TRUE(testenv::same_picture(end_by_dots, end))
            << "seed " << seed << ": colour system " << system << ", " << dpi << " dpi";
        ASSERT_TRUE(testenv::same_picture(halfway_by_dots, halfway))
            << "read halfway, seed " << seed << ": colour system " << system << ", " << dpi << " dpi";
      }
    }
  EXPECT_GT(fills, 0);
  EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
}

// A hatch: many lines of one colour and one region, one polytriangle action each, more than a
// batch keeps apart, at any slant and in either order across the page, with a lone dot of
// another colour near the end: the raster of their lattice points dotted one by one.
TEST_F(FillDots, AHatchOfManyLinesLeavesTheRasterOfItsDotsOneByOne) {
  const HT_Contour_Set_Data::Point slant[] = {{-3, 2}, {48.5f, 9.5f}, {30, 34}, {12.5f, 20}, {4, 31.5f}};
  for (int system : {0, 1, 2})
    for (int dpi : {300, 600, 720}) {
      white_page_at(system, dpi);
      const long long width = d()->current_options().window_width(), height = d()->current_options().window_height();
      const unsigned seed = unsigned(system * 1000 + dpi);
      std::mt19937 random(seed);
      auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
      // Lines across the page 0.02 to 0.3 pixels apart, thin and wide; each line's quadrilateral.
      const double angle = real(0, 3.14), ux = std::cos(angle), uy = std::sin(angle), half = real(0, 1.5);
      const bool backwards = random() % 2 == 1;
      std::vector<std::vector<HT_DCI_Point>> lines;
      for (double t = -28; t <= 28; t += real(0.02, 0.3)) {
        const double cx = 20 - uy * t, cy = 15 + ux * t;
        auto at = [](double x, double y) { return HT_DCI_Point{int(std::lround(x)), int(std::lround(y)), 0}; };
        lines.push_back({at(cx - 60 * ux - half * uy, cy - 60 * uy + half * ux),
                         at(cx - 60 * ux + half * uy, cy - 60 * uy - half * ux),
                         at(cx + 60 * ux - half * uy, cy + 60 * uy + half * ux),
                         at(cx + 60 * ux + half * uy, cy + 60 * uy - half * ux)});
      }
      if (backwards) std::reverse(lines.begin(), lines.end());
      ASSERT_GT(lines.size(), 300u);
      const uint32_t own = system == 0 ? 5u : 0xFF40A060u;
      rendition.set_color_index(7);
      rendition.set_color(system == 2 ? 0xFF000000u : 0xFF2080C0u);
      for (bool with_region : {false, true}) {
        HT_Contour_Set_Data* region = nullptr;
        if (with_region) {
          region = new HT_Contour_Set_Data();
          region->add_contour(slant, 5);
        }
        rendition.set_visible_region(region);
        raster_plotter_clear_drawing_buffer(d());
        for (size_t k = 0; k < lines.size(); ++k) {
          ASSERT_TRUE(ht_actions::draw_dci_polytriangle(d(), rendition, 4, lines[k].data()));
          if (k + 2 == lines.size()) dot(int(k % 40), int(k % 30), &own);
        }
        const testenv::RasterPicture hatched = picture();
        raster_plotter_clear_drawing_buffer(d());
        for (size_t k = 0; k < lines.size(); ++k) {
          std::set<Point> points;
          for (size_t i = 0; i < 2; ++i) {
            const std::set<Point> t = triangle_points(lines[k].data() + i, width, height);
            points.insert(t.begin(), t.end());
          }
          for (const Point& q : points) dot(int(q.first), int(q.second));
          if (k + 2 == lines.size()) dot(int(k % 40), int(k % 30), &own);
        }
        ASSERT_TRUE(testenv::same_picture(picture(), hatched))
            << "seed " << seed << ": colour system " << system << ", " << dpi << " dpi, "
            << (with_region ? "with a region" : "without a region") << (backwards ? ", lines backwards" : "");
      }
      rendition.set_visible_region(nullptr);
    }
  EXPECT_EQ(hoststub::refused_pixel_writes(), 0);
}

}  // namespace
