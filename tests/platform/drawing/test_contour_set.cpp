// The visible region's point test answers row by row from the edges that meet the row; it must
// admit exactly the pixels that testing every edge in turn admits, on edges and vertices too.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "heidi/ht_rendition.h"

namespace {

using Point = HT_Contour_Set_Data::Point;
using Contours = std::vector<std::vector<Point>>;

// Every edge asked in turn: even-odd crossings to the right, or on an edge.
bool inside_by_every_edge(const Contours& contours, float fx, float fy) {
  double x = fx, y = fy;
  auto cross = [](const Point& a, const Point& b, double x, double y) {
    return (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
  };
  auto on_segment = [&](const Point& a, const Point& b, double x, double y) {
    if (cross(a, b, x, y) != 0) return false;
    return x >= std::min<double>(a.x, b.x) && x <= std::max<double>(a.x, b.x) && y >= std::min<double>(a.y, b.y) &&
           y <= std::max<double>(a.y, b.y);
  };
  bool inside = false;
  for (const auto& c : contours) {
    int n = int(c.size());
    for (int i = 0, j = n - 1; i < n; j = i++) {
      if (on_segment(c[j], c[i], x, y)) return true;
      if ((c[i].y > fy) != (c[j].y > fy)) {
        double cx = c[i].x + (double(fy) - c[i].y) * (double(c[j].x) - c[i].x) / (double(c[j].y) - c[i].y);
        if (double(fx) < cx) inside = !inside;
      }
    }
  }
  return inside;
}

// Random contours whose corners and queries share a coarse grid of whole and half units, so
// that many queries land on vertices and on horizontal, vertical and slanted edges.
class RandomRegions {
 public:
  RandomRegions(unsigned seed, float scale, float offset) : m_random(seed), m_scale(scale), m_offset(offset) {}

  float coordinate() {
    switch (pick(5)) {
      case 0: return m_offset + m_scale * float(pick(21) - 5);
      case 1:
      case 2: return m_offset + m_scale * (float(pick(41)) / 2 - 5);
      case 3: return m_offset + m_scale * std::uniform_real_distribution<float>(-6, 16)(m_random);
      default: return m_offset + m_scale * (float(pick(21) - 5) + 0.25f);
    }
  }

  Contours contours() {
    Contours set(1 + pick(4));
    for (auto& c : set) {
      int n = 3 + pick(pick(4) == 0 ? 60 : 10);
      for (int i = 0; i < n; ++i) {
        Point p{coordinate(), coordinate()};
        // Repeat the last x or y now and then for vertical and horizontal edges.
        if (i > 0 && pick(4) == 0) p.x = c.back().x;
        else if (i > 0 && pick(4) == 0) p.y = c.back().y;
        c.push_back(p);
      }
    }
    return set;
  }

  // A point of the grid, a corner, a point along an edge, or anywhere.
  Point query(const Contours& set) {
    const auto& c = set[size_t(pick(int(set.size())))];
    const Point& a = c[size_t(pick(int(c.size())))];
    const Point& b = c[size_t(pick(int(c.size())))];
    switch (pick(4)) {
      case 0: return a;
      case 1: {
        float t = float(pick(5)) / 4;
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      }
      default: return {coordinate(), coordinate()};
    }
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

 private:
  std::mt19937 m_random;
  float m_scale, m_offset;
};

HT_Contour_Set_Data* region_of(const Contours& set) {
  auto* region = new HT_Contour_Set_Data();
  for (const auto& c : set) region->add_contour(c.data(), int(c.size()));
  return region;
}

TEST(ContourSetRows, AdmitExactlyWhatEveryEdgeAdmits) {
  // Grid units of a pixel and of a fraction, far from the origin, and tiny.
  const struct {
    float scale, offset;
  } placements[] = {{1, 0}, {0.5f, 0}, {3, 0.5f}, {1, 100000.5f}, {7.25f, -2000000}, {0.001f, 0}, {1e-30f, 0}};
  unsigned seed = 1;
  long compared = 0;
  for (const auto& place : placements) {
    for (int trial = 0; trial < 150; ++trial, ++seed) {
      RandomRegions random(seed, place.scale, place.offset);
      Contours set = random.contours();
      HT_Smart_Pointer<HT_Contour_Set_Data> region(region_of(set));
      std::vector<Point> queries;
      for (int k = 0; k < 300; ++k) queries.push_back(random.query(set));
      // Rows scanned as the device does, each pixel of a row in turn, besides the scattered ones.
      for (int row = 0; row < 6; ++row) {
        float y = random.coordinate();
        for (int column = -6; column <= 16; ++column) queries.push_back({place.offset + place.scale * column, y});
      }
      for (const Point& q : queries) {
        ASSERT_EQ(region->point_inside(q.x, q.y, 0), inside_by_every_edge(set, q.x, q.y))
            << "seed " << seed << " at " << q.x << "," << q.y;
        ++compared;
      }
      EXPECT_EQ(region->inside_queries(), long(queries.size()));
    }
  }
  EXPECT_GT(compared, 300000);
}

// A row scanned as a fill asks it: point after point along the row, each answered from the
// stretch of the one before while it lies there. The scans step across crossings, vertices and
// edges one way and the other, and two rows by turns; every answer must be that of every edge.
TEST(ContourSetRows, ScansAlongARowAnswerAsEveryEdge) {
  struct Scan {
    const char* name;
    float step;      // of x, in grid units
    bool backwards;  // right to left
    bool two_rows;   // the row and the one half a unit above, by turns
  } scans[] = {{"whole units", 1, false, false},
               {"quarter units", 0.25f, false, false},
               {"quarter units, leftwards", 0.25f, true, false},
               {"half units, two rows", 0.5f, false, true},
               {"whole units, two rows, leftwards", 1, true, true}};
  const struct { float scale, offset; } placements[] = {{1, 0}, {3, 0.5f}, {1, 100000.5f}, {0.001f, 0}};
  unsigned seed = 5000;
  for (const Scan& scan : scans)
    for (const auto& place : placements)
      for (int trial = 0; trial < 40; ++trial, ++seed) {
        RandomRegions random(seed, place.scale, place.offset);
        Contours set = random.contours();
        HT_Smart_Pointer<HT_Contour_Set_Data> region(region_of(set));
        for (int row = 0; row < 8; ++row) {
          // Rows through vertices, on horizontal edges and between them.
          const Point at = row < 4 ? random.query(set) : Point{0, random.coordinate()};
          const float ys[2] = {at.y, at.y + place.scale / 2};
          const int steps = int(24 / scan.step);
          for (int k = 0; k <= steps; ++k) {
            const float unit = -6 + scan.step * float(scan.backwards ? steps - k : k);
            const float x = place.offset + place.scale * unit;
            for (int r = 0; r < (scan.two_rows ? 2 : 1); ++r)
              ASSERT_EQ(region->point_inside(x, ys[r], 0), inside_by_every_edge(set, x, ys[r]))
                  << scan.name << ", seed " << seed << " at " << x << "," << ys[r];
          }
          // The row's vertices and crossings themselves, in the order of the contours.
          for (const auto& c : set)
            for (size_t i = 0; i < c.size(); ++i) {
              const Point& a = c[i];
              const Point& b = c[(i + 1) % c.size()];
              float x = a.x;
              if ((a.y > ys[0]) != (b.y > ys[0]))
                x = float(a.x + (double(ys[0]) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
              for (float dx : {0.0f, std::nextafter(x, -INFINITY) - x, std::nextafter(x, INFINITY) - x})
                ASSERT_EQ(region->point_inside(x + dx, ys[0], 0), inside_by_every_edge(set, x + dx, ys[0]))
                    << scan.name << ", seed " << seed << " at " << x + dx << "," << ys[0];
            }
        }
      }
}

// A run of whole-numbered points along a row, asked as the device asks a span of pixels: each
// stretch inside_run answers at once must hold the answer every edge gives each of its points,
// and every point counts as asked. Rows through vertices, on horizontal edges, between them and
// beyond the region; regions on the pixel grid, off it, far from the origin and wide.
TEST(ContourSetRows, RunsAlongARowAnswerAsEveryEdgePointByPoint) {
  const struct { float scale, offset; } placements[] = {{1, 0}, {3, 0.5f}, {0.5f, 0.25f}, {1, 100000.5f}, {40, -3}};
  unsigned seed = 9000;
  long points = 0, runs = 0;
  for (const auto& place : placements)
    for (int trial = 0; trial < 60; ++trial, ++seed) {
      RandomRegions random(seed, place.scale, place.offset);
      Contours set = random.contours();
      HT_Smart_Pointer<HT_Contour_Set_Data> region(region_of(set));
      const long long x0 = (long long)std::floor(place.offset + place.scale * -7);
      const long long x1 = (long long)std::ceil(place.offset + place.scale * 17);
      long asked = 0;
      for (int row = 0; row < 10; ++row) {
        const float y = row < 4   ? random.query(set).y
                        : row < 8 ? random.coordinate()
                                  : place.offset + place.scale * (row == 8 ? -40.0f : 40.0f);
        for (long long x = x0; x <= x1;) {
          bool inside = false;
          const int n = region->inside_run(x, y, 0, int(x1 - x + 1), inside);
          ASSERT_GE(n, 1) << "seed " << seed;
          ASSERT_LE(n, x1 - x + 1) << "seed " << seed;
          for (int k = 0; k < n; ++k)
            ASSERT_EQ(inside, inside_by_every_edge(set, float(x + k), y))
                << "seed " << seed << " at " << x + k << "," << y << ", " << k << " of a run of " << n << " from " << x;
          x += n, asked += n, ++runs;
        }
      }
      points += asked;
      EXPECT_EQ(region->inside_queries(), asked) << "seed " << seed;
    }
  EXPECT_LT(runs, points / 4) << "stretches answer many points at once";
}

TEST(ContourSetRows, AContourAddedAfterQuestionsCounts) {
  Contours set = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  HT_Contour_Set_Data region;
  region.add_contour(set[0].data(), 4);
  EXPECT_TRUE(region.point_inside(5, 5, 0));
  set.push_back({{3, 3}, {7, 3}, {7, 7}, {3, 7}});
  region.add_contour(set[1].data(), 4);
  for (float y = -1; y <= 11; y += 0.5f)
    for (float x = -1; x <= 11; x += 0.5f)
      EXPECT_EQ(region.point_inside(x, y, 0), inside_by_every_edge(set, x, y)) << x << "," << y;
  EXPECT_FALSE(region.point_inside(5, 5, 0));
}

TEST(ContourSetRows, CoordinatesThatAreNotFiniteAnswerAsEveryEdge) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const Contours sets[] = {
      {{{0, 0}, {inf, 0}, {5, 10}}},
      {{{0, 0}, {10, 0}, {nan, 5}, {0, 10}}},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{-inf, -inf}, {inf, -inf}, {0, inf}}},
  };
  const Point queries[] = {{5, 5}, {0, 0}, {10, 0}, {5, 0}, {-1, 5}, {11, 5}, {inf, 5}, {5, -inf}, {nan, 5}, {5, nan}};
  for (const auto& set : sets) {
    HT_Smart_Pointer<HT_Contour_Set_Data> region(region_of(set));
    for (const Point& q : queries)
      EXPECT_EQ(region->point_inside(q.x, q.y, 0), inside_by_every_edge(set, q.x, q.y)) << q.x << "," << q.y;
  }
  // A finite region asked at a point that is not finite.
  HT_Contour_Set_Data square;
  const Point corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  square.add_contour(corners, 4);
  for (const Point& q : queries)
    EXPECT_EQ(square.point_inside(q.x, q.y, 0), inside_by_every_edge({{corners, corners + 4}}, q.x, q.y))
        << q.x << "," << q.y;
}

// A comb of 100 000 corners over 500 x 500 pixels: teeth 1/128 wide every 1/64, from y 0.25 to
// 499.75.
static std::vector<Point> comb_corners() {
  std::vector<Point> comb;
  for (int i = 0; i < 25000; ++i) {
    float x = float(i) / 64;
    comb.push_back({x, 0.25f});
    comb.push_back({x, 499.75f});
    comb.push_back({x + 1.0f / 128, 499.75f});
    comb.push_back({x + 1.0f / 128, 0.25f});
  }
  return comb;
}

// On the comb, the edges are gathered once a row that meets them, not once a pixel, and the pixels of columns 0
// to 390 (on a tooth's left edge) of rows 1 to 499 are admitted.
TEST(ContourSetRows, ManyCornersAreGatheredOncePerRow) {
  const std::vector<Point> comb = comb_corners();
  HT_Contour_Set_Data region;
  region.add_contour(comb.data(), int(comb.size()));
  std::vector<std::vector<bool>> admitted(500, std::vector<bool>(500));
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 500; ++x) admitted[size_t(y)][size_t(x)] = region.point_inside(float(x), float(y), 0);
  EXPECT_EQ(region.inside_queries(), 500L * 500);
  EXPECT_EQ(region.rows_gathered(), 499);  // row 0 meets no edge
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 500; ++x) ASSERT_EQ(admitted[size_t(y)][size_t(x)], y >= 1 && x <= 390) << x << "," << y;
  // Between the pixels, against every edge in turn on two rows.
  const Contours set = {comb};
  for (float y : {1.0f, 250.5f})
    for (float x = 100; x < 101; x += 1.0f / 512)
      ASSERT_EQ(region.point_inside(x, y, 0), inside_by_every_edge(set, x, y)) << x << "," << y;
}

// Dots two pixels high ask two rows by turns, column by column: each row is still gathered
// once, and answers as a row asked pixel by pixel does.
TEST(ContourSetRows, TwoRowsAskedByTurnsAreGatheredOnceEach) {
  const std::vector<Point> comb = comb_corners();
  HT_Contour_Set_Data region;
  region.add_contour(comb.data(), int(comb.size()));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
          ASSERT_EQ(region.point_inside(float(x + i), float(y + j), 0), y + j >= 1) << x + i << "," << y + j;
  EXPECT_EQ(region.rows_gathered(), 100);  // rows 1 to 100; row 0 meets no edge
}

// Lines drawn up the page ask each pixel on a new row, over more rows than a sheet of A0 at 600
// dpi has: every whole row of the region is gathered once, however often and in whatever order
// it is asked, and the answers are those of every edge (on edges and vertices, on horizontal
// edges, between the rows too).
TEST(ContourSetRows, ColumnsAskedUpTheRowsGatherEachRowOnce) {
  for (unsigned seed : {11u, 12u, 13u}) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int rows = 30000;
    Contours set(2);
    for (auto& c : set)
      for (int i = 0; i < 300; ++i) {
        Point p{float(pick(65)) / (pick(3) == 0 ? 2 : 1), float(pick(rows)) + (pick(4) == 0 ? 0.5f : 0.0f)};
        if (i > 0 && pick(5) == 0) p.y = c.back().y;
        if (i > 0 && pick(5) == 0) p.x = c.back().x;
        c.push_back(p);
      }
    float low = set[0][0].y, high = low;
    for (const auto& c : set)
      for (const Point& p : c) low = std::min(low, p.y), high = std::max(high, p.y);
    HT_Smart_Pointer<HT_Contour_Set_Data> region(region_of(set));
    std::vector<bool> first;
    for (int x = 0; x <= 64; x += 8)
      for (int y = -2; y < rows + 2; ++y) {
        first.push_back(region->point_inside(float(x), float(y), 0));
        ASSERT_EQ(first.back(), inside_by_every_edge(set, float(x), float(y)))
            << "seed " << seed << " at " << x << "," << y;
      }
    // Again, down the rows.
    for (int x = 64; x >= 0; x -= 8)
      for (int y = rows + 1; y >= -2; --y)
        ASSERT_EQ(region->point_inside(float(x), float(y), 0), first[size_t(x / 8 * (rows + 4) + y + 2)])
            << "seed " << seed << " at " << x << "," << y;
    EXPECT_EQ(region->rows_gathered(), long(std::floor(high) - std::ceil(low) + 1)) << "seed " << seed;
    for (int x = 0; x <= 64; x += 7)
      for (int y = 0; y < rows; y += 9)
        for (float dy : {0.5f, 0.25f})
          ASSERT_EQ(region->point_inside(x + dy, y + dy, 0), inside_by_every_edge(set, x + dy, y + dy))
              << "seed " << seed << " at " << x + dy << "," << y + dy;
  }
}

}  // namespace
