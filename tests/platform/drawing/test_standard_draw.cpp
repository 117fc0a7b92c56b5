#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "fill_reference.h"
#include "heidi/ht_draw_routines.h"
#include "testing/hoststub.h"

namespace {

// A renderer whose actions record what the host's routines hand them.
struct Recorder : HT_Renderer_Data {
  std::set<std::pair<int, int>> dots;
  struct Image {
    int action;
    HT_DCI_Point first, second;
    int row_length;
    std::vector<uint8_t> data;
    int format;
  };
  std::vector<Image> images;

  Recorder(int width, int height) {
    m_current_options.set_window_size(width, height);
    set_action(HT_ACTION_DRAW_DCI_DOT, reinterpret_cast<HT_Action_Function>(&dot));
  }
  void accept(int action) {
    if (action == HT_ACTION_DRAW_DCI_BITONAL_IMAGE) set_action(action, reinterpret_cast<HT_Action_Function>(&bitonal));
    else if (action == HT_ACTION_DRAW_RGB32_IMAGE) set_action(action, reinterpret_cast<HT_Action_Function>(&rgb32));
    else set_action(action, reinterpret_cast<HT_Action_Function>(&index8));
  }
  static void dot(HT_Renderer_Data* r, const HT_Rendition&, const HT_DCI_Point* p, const uint32_t*) {
    static_cast<Recorder*>(r)->dots.insert({p->x, p->y});
  }
  static void keep(HT_Renderer_Data* r, int action, const HT_DCI_Point* a, const HT_DCI_Point* b, int row_length,
                   const uint8_t* data, int format) {
    size_t rows = size_t(std::abs(b->y - a->y) + 1);
    static_cast<Recorder*>(r)->images.push_back(
        {action, *a, *b, row_length, std::vector<uint8_t>(data, data + rows * size_t(row_length)), format});
  }
  static void rgb32(HT_Renderer_Data* r, const HT_Rendition&, const HT_DCI_Point* a, const HT_DCI_Point* b, int n,
                    const uint8_t* d) {
    keep(r, HT_ACTION_DRAW_RGB32_IMAGE, a, b, n, d, 0);
  }
  static void index8(HT_Renderer_Data* r, const HT_Rendition&, const HT_DCI_Point* a, const HT_DCI_Point* b, int n,
                     const uint8_t* d) {
    keep(r, HT_ACTION_DRAW_INDEX8_IMAGE, a, b, n, d, 0);
  }
  static void bitonal(HT_Renderer_Data* r, const HT_Rendition&, const HT_DCI_Point* a, const HT_DCI_Point* b, int n,
                      const uint8_t* d, const HT_Bitonal_Format* f) {
    keep(r, HT_ACTION_DRAW_DCI_BITONAL_IMAGE, a, b, n, d, f->kind);
  }
};

class StandardDraw : public ::testing::Test {
 protected:
  void SetUp() override { hoststub::reset(); }
  void TearDown() override { hoststub::reset(); }
  HT_Rendition rendition;
};

std::set<std::pair<int, int>> box(int x0, int y0, int x1, int y1) {
  std::set<std::pair<int, int>> s;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) s.insert({x, y});
  return s;
}

TEST_F(StandardDraw, PolygonFillCoversItsLatticePointsAndIsRecorded) {
  Recorder r(100, 100);
  const HT_DCI_Point rect[] = {{2, 3, 0}, {6, 3, 0}, {6, 5, 0}, {2, 5, 0}};
  HD_Fill_2DI_Polygon(&r, rendition, 4, rect, 1, 30, true, false);
  EXPECT_EQ(r.dots, box(2, 3, 6, 5));
  ASSERT_EQ(hoststub::standard_draw_calls().size(), 1u);
  const auto& call = hoststub::standard_draw_calls()[0];
  EXPECT_EQ(call.routine, "HD_Fill_2DI_Polygon");
  EXPECT_EQ(call.points.size(), 4u);
  EXPECT_EQ(call.mode, 1);
  EXPECT_EQ(call.weight, 30);
  EXPECT_TRUE(call.flag_a);
  EXPECT_FALSE(call.flag_b);

  r.dots.clear();
  const HT_DCI_Point tri[] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
  HD_Fill_2DI_Polygon(&r, rendition, 3, tri, 1, 1, false, false);
  std::set<std::pair<int, int>> expected;
  for (int y = 0; y <= 4; ++y)
    for (int x = 0; x + y <= 4; ++x) expected.insert({x, y});
  EXPECT_EQ(r.dots, expected);
}

TEST_F(StandardDraw, ThinPolygonsLeaveNoGapsAndFillsStayInTheWindow) {
  Recorder r(20, 20);
  // A sliver much thinner than a pixel still marks a connected run from end to end.
  const HT_DCI_Point sliver[] = {{0, 0, 0}, {10, 3, 0}, {10, 4, 0}};
  HD_Fill_2DI_Polygon(&r, rendition, 3, sliver, 1, 1, true, false);
  for (int x = 0; x <= 10; ++x) {
    bool column = false;
    for (const auto& d : r.dots) column |= d.first == x;
    EXPECT_TRUE(column) << x;
  }
  r.dots.clear();
  const HT_DCI_Point huge[] = {{-1000000, -1000000, 0}, {2000000000, -5, 0}, {-5, 2000000000, 0}};
  HD_Fill_2DI_Polygon(&r, rendition, 3, huge, 1, 1, true, false);
  EXPECT_EQ(r.dots, box(0, 0, 20, 20));
}

TEST_F(StandardDraw, PolytriangleFillsEachTriangleOfTheStrip) {
  Recorder r(50, 50);
  const HT_DCI_Point strip[] = {{0, 0, 0}, {0, 3, 0}, {5, 0, 0}, {5, 3, 0}};
  HD_Standard_Draw_DCI_Polytriangle(&r, rendition, 4, strip);
  EXPECT_EQ(r.dots, box(0, 0, 5, 3));
  r.dots.clear();
  HD_Standard_Draw_DCI_Polytriangle(&r, rendition, 2, strip);
  EXPECT_TRUE(r.dots.empty());
  ASSERT_EQ(hoststub::standard_draw_calls().size(), 2u);
  EXPECT_EQ(hoststub::standard_draw_calls()[1].mode, 2);
}

TEST_F(StandardDraw, ImagesAreConvertedToTheEnabledImageAction) {
  HT_Shared_Image image;
  image.kind = HT_IMAGE_INDEX8;
  image.width = 3;
  image.height = 2;
  image.row_length = 4;
  image.pixels = {0, 1, 2, 9, 2, 1, 0, 9};
  image.palette.set_entry(0, 0xFF000000u);  // black
  image.palette.set_entry(1, 0xFFFFFFFFu);  // white
  image.palette.set_entry(2, 0xFF0000F0u);  // a dark blue
  HT_DCI_Point top_left{10, 20, 0};

  Recorder rgb(100, 100);
  rgb.accept(HT_ACTION_DRAW_RGB32_IMAGE);
  HD_Standard_Draw_DCI_Image(&rgb, rendition, &top_left, &image);
  ASSERT_EQ(rgb.images.size(), 1u);
  const Recorder::Image& a = rgb.images[0];
  EXPECT_EQ(a.first.x, 10);
  EXPECT_EQ(a.first.y, 20);
  EXPECT_EQ(a.second.x, 12);
  EXPECT_EQ(a.second.y, 19);
  EXPECT_EQ(a.row_length, 12);
  EXPECT_EQ(a.data[4 * 2 + 0], 0xF0);  // blue byte first
  EXPECT_EQ(a.data[12 + 4 * 1 + 2], 0xFF);

  Recorder indexed(100, 100);
  indexed.accept(HT_ACTION_DRAW_INDEX8_IMAGE);
  HT_Palette device;
  device.set_entry(7, 0xFFFFFFFFu);
  device.set_entry(8, 0xFF000000u);
  device.set_entry(9, 0xFF0000FFu);
  for (int i = 10; i < 256; ++i) device.set_entry(i, 0xFF808080u);
  for (int i = 0; i < 7; ++i) device.set_entry(i, 0xFF808080u);
  indexed.requested_options().set_palette(device);
  HD_Standard_Draw_DCI_Image(&indexed, rendition, &top_left, &image);
  ASSERT_EQ(indexed.images.size(), 1u);
  EXPECT_EQ(indexed.images[0].data, (std::vector<uint8_t>{8, 7, 9, 9, 7, 8}));

  Recorder bitonal(100, 100);
  bitonal.accept(HT_ACTION_DRAW_DCI_BITONAL_IMAGE);
  bitonal.current_options().set_bitonal_format(HT_BITONAL_SET_IS_DARK);
  HD_Standard_Draw_DCI_Image(&bitonal, rendition, &top_left, &image);
  ASSERT_EQ(bitonal.images.size(), 1u);
  EXPECT_EQ(bitonal.images[0].data, (std::vector<uint8_t>{0xA0, 0xA0}));  // dark: columns 0 and 2, then 2 and 0
  EXPECT_EQ(bitonal.images[0].format, HT_BITONAL_SET_IS_DARK);
}

TEST_F(StandardDraw, BitonalImageOfTheOtherFormatIsInverted) {
  Recorder r(100, 100);
  r.accept(HT_ACTION_DRAW_DCI_BITONAL_IMAGE);
  r.current_options().set_bitonal_format(HT_BITONAL_SET_IS_LIGHT);
  const uint8_t data[] = {0xF0, 0x0F};
  HT_DCI_Point a{0, 1, 0}, b{7, 0, 0};
  HT_Bitonal_Format dark{HT_BITONAL_SET_IS_DARK};
  HD_Standard_Draw_DCI_Bitonal_Image(&r, rendition, &a, &b, 1, data, &dark);
  ASSERT_EQ(r.images.size(), 1u);
  EXPECT_EQ(r.images[0].data, (std::vector<uint8_t>{0x0F, 0xF0}));
  EXPECT_EQ(r.images[0].format, HT_BITONAL_SET_IS_LIGHT);
  // The same format, or one it does not know, is not handed back again.
  HT_Bitonal_Format light{HT_BITONAL_SET_IS_LIGHT}, odd{7};
  HD_Standard_Draw_DCI_Bitonal_Image(&r, rendition, &a, &b, 1, data, &light);
  HD_Standard_Draw_DCI_Bitonal_Image(&r, rendition, &a, &b, 1, data, &odd);
  EXPECT_EQ(r.images.size(), 1u);
  EXPECT_EQ(hoststub::standard_draw_calls().size(), 3u);
}

// A renderer that records its dots in the order they come.
struct DotOrder : HT_Renderer_Data {
  std::vector<std::pair<int, int>> dots;
  DotOrder(int width, int height) {
    m_current_options.set_window_size(width, height);
    set_action(HT_ACTION_DRAW_DCI_DOT, reinterpret_cast<HT_Action_Function>(&dot));
  }
  static void dot(HT_Renderer_Data* r, const HT_Rendition&, const HT_DCI_Point* p, const uint32_t*) {
    static_cast<DotOrder*>(r)->dots.push_back({p->x, p->y});
  }
};

// The fill as it is meant, asked the plain way: each row's even-odd spans left to right, then
// the lattice points along each edge that no span of their row holds.
std::vector<std::pair<int, int>> reference_fill(const std::vector<HT_DCI_Point>& p, int width, int height) {
  std::vector<std::pair<int, int>> dots;
  const int n = int(p.size());
  long long min_y = p[0].y, max_y = p[0].y;
  for (const auto& q : p) min_y = std::min<long long>(min_y, q.y), max_y = std::max<long long>(max_y, q.y);
  std::vector<std::vector<std::pair<long long, long long>>> spans;
  for (long long y = std::max<long long>(min_y, 0); y <= std::min<long long>(max_y, height); ++y) {
    std::vector<double> xs;
    for (int i = 0, j = n - 1; i < n; j = i++)
      if ((p[j].y <= y && y < p[i].y) || (p[i].y <= y && y < p[j].y))
        xs.push_back(p[j].x + double(y - p[j].y) * (double(p[i].x) - p[j].x) / (double(p[i].y) - p[j].y));
    std::sort(xs.begin(), xs.end());
    spans.emplace_back();
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      long long from = std::max<long long>((long long)std::ceil(xs[k]), 0);
      long long to = std::min<long long>((long long)std::floor(xs[k + 1]), width);
      if (from <= to) spans.back().push_back({from, to});
      for (long long x = from; x <= to; ++x) dots.push_back({int(x), int(y)});
    }
  }
  auto spanned = [&](long long x, long long y) {
    const long long r = y - std::max<long long>(min_y, 0);
    if (r < 0 || r >= (long long)spans.size()) return false;
    for (const auto& s : spans[size_t(r)])
      if (s.first <= x && x <= s.second) return true;
    return false;
  };
  // Whole-number corners inside the window: every point of each edge's line is in the window.
  for (int i = 0, j = n - 1; i < n; j = i++) {
    long long ax = p[j].x, ay = p[j].y, bx = p[i].x, by = p[i].y;
    long long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    long long ex = std::llabs(bx - ax), ey = -std::llabs(by - ay), err = ex + ey;
    for (;;) {
      if (!spanned(ax, ay)) dots.push_back({int(ax), int(ay)});
      if (ax == bx && ay == by) break;
      long long e2 = 2 * err;
      if (e2 >= ey) err += ey, ax += sx;
      if (e2 <= ex) err += ex, ay += sy;
    }
  }
  return dots;
}

// Random polygons of many corners, whose rows hold many spans that meet at whole-number
// crossings, and random triangles: every dot of the reference once, rows bottom to top and each
// row left to right.
TEST_F(StandardDraw, FillsDotEachPointOfTheReferenceOnceRowByRow) {
  std::mt19937 random(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int trial = 0; trial < 400; ++trial) {
    const int corners = trial % 2 ? 3 : 3 + pick(60);
    std::vector<HT_DCI_Point> p;
    for (int i = 0; i < corners; ++i) {
      HT_DCI_Point q{pick(41), pick(41), 0};
      if (i > 0 && pick(4) == 0) q.y = p.back().y;
      if (i > 0 && pick(4) == 0) q.x = p.back().x;
      p.push_back(q);
    }
    DotOrder r(40, 40);
    HD_Fill_2DI_Polygon(&r, rendition, corners, p.data(), 1, 1, false, false);
    std::vector<std::pair<int, int>> expected = reference_fill(p, 40, 40);
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
      return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    ASSERT_EQ(r.dots, expected) << "trial " << trial;
  }
}

// A polytriangle dots every lattice point of each of its triangles, as each triangle on its own
// defines them, once, rows bottom to top and each row left to right: lines thin and wide at any
// slant, strips, rectangles, degenerate triangles and corners far outside the window, all cut to
// the window; with a visible region only those near its corners' extent. HD_Fill_2DI_Polygon
// dots a lone triangle's the same way.
TEST_F(StandardDraw, PolytrianglesDotTheLatticePointsOfTheirTrianglesOnceRowByRow) {
  const int width = 90, height = 70;
  const HT_Contour_Set_Data::Point region_corners[] = {{30.5f, 20.25f}, {70.2f, 35}, {52, 60.75f}};
  const long long near[4] = {30 - 8, 20 - 8, 71 + 8, 61 + 8};  // x0, y0, x1, y1 of the points dotted
  auto by_row = [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  };
  int dotted = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::mt19937 random{unsigned(trial)};
    const std::vector<HT_DCI_Point> strip = testenv::random_strip(random, width, height);
    const bool clipped = trial % 3 == 2;
    HT_Contour_Set_Data* region = nullptr;
    if (clipped) {
      region = new HT_Contour_Set_Data();
      region->add_contour(region_corners, 3);
    }
    rendition.set_visible_region(region);
    std::vector<std::pair<int, int>> expected;
    for (size_t i = 0; i + 2 < strip.size(); ++i)
      for (const testenv::LatticePoint& q : testenv::triangle_points(strip.data() + i, width, height))
        if (!clipped || (q.first >= near[0] && q.second >= near[1] && q.first <= near[2] && q.second <= near[3]))
          expected.push_back({int(q.first), int(q.second)});
    std::sort(expected.begin(), expected.end(), by_row);
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    dotted += expected.empty() ? 0 : 1;

    DotOrder r(width, height);
    HD_Standard_Draw_DCI_Polytriangle(&r, rendition, int(strip.size()), strip.data());
    ASSERT_EQ(r.dots, expected) << "trial " << trial << (clipped ? ", with a region" : "");
    if (strip.size() == 3) {
      DotOrder lone(width, height);
      HD_Fill_2DI_Polygon(&lone, rendition, 3, strip.data(), 1, 1, false, false);
      ASSERT_EQ(lone.dots, expected) << "trial " << trial << ", as a polygon";
    }
  }
  EXPECT_GT(dotted, 1500);
}

// Triangles whose long edge crosses a row of the window a 1/|dy| or two off a whole number, with
// the edge's numbers from well below to well above where the double crossing stops holding its
// ceiling and floor exactly: each fill dots the reference's points, both where the rows step their
// crossings in whole numbers and where they work them out as doubles.
TEST_F(StandardDraw, CrossingsNextToWholeNumbersOfLongEdgesDotTheReferencesPoints) {
  const int width = 90, height = 70;
  std::mt19937_64 random(11);
  auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  auto pick = [&](long long lo, long long hi) { return std::uniform_int_distribution<long long>(lo, hi)(random); };
  for (int trial = 0; trial < 3000; ++trial) {
    // The edge from a to a + (dx, dy), with (2 |dx| + |a.x|) |dy| about 2^48 .. 2^58. Row y crosses
    // it at x + off / dy, off 1, 2, dy - 1 or dy - 2: t rows from a, t dx = off (mod dy), t any of
    // its rows or its last but one (where the crossing lies farthest from a).
    const long long dy = (long long)std::exp2(real(1, 30));
    const long long off = std::vector<long long>{1, 2, dy - 1, dy - 2}[size_t(pick(0, 3))];
    const long long m = (long long)(std::exp2(real(48, 58)) / (3.0 * double(dy) * double(dy))) * (pick(0, 1) ? 1 : -1);
    long long dx = m * dy - off, t = dy - 1;
    if (trial % 2 == 0) {  // t from the inverse of dx modulo dy
      dx += pick(0, dy - 1);
      while (std::gcd(dx, dy) != 1) ++dx;
      long long inverse = 1;
      for (long long r0 = dy, r1 = ((dx % dy) + dy) % dy, s0 = 0, s1 = 1; r1 != 0;) {
        const long long q = r0 / r1;
        std::tie(r0, r1) = std::make_pair(r1, r0 - q * r1);
        std::tie(s0, s1) = std::make_pair(s1, s0 - q * s1);
        inverse = ((s0 % dy) + dy) % dy;
      }
      t = off * inverse % dy;
    }
    if (t == 0 || dx == 0 || std::llabs(dx) > (1LL << 30)) continue;
    const long long y = pick(0, height), x = pick(-1, width);
    const bool up = pick(0, 1) == 1;  // a below b, or above it
    const long long ax = x - (t * dx - off) / dy, ay = up ? y - t : y + t;
    const HT_DCI_Point a{int(ax), int(ay), 0}, b{int(ax + dx), int(up ? ay + dy : ay - dy), 0};
    const HT_DCI_Point c{int(ax + (pick(0, 1) ? 1 : -1) * pick(0, 1LL << 29)), int(ay + pick(-(1LL << 20), 1LL << 20)),
                         0};
    // Corners in each turn that keeps the edge from a to b.
    const std::vector<HT_DCI_Point> turns[3] = {{a, b, c}, {b, c, a}, {c, a, b}};
    const std::vector<HT_DCI_Point>& p = turns[trial % 3];
    const std::set<testenv::LatticePoint> reference = testenv::triangle_points(p.data(), width, height);
    const std::set<std::pair<int, int>> expected(reference.begin(), reference.end());
    Recorder strip(width, height), polygon(width, height);
    HD_Standard_Draw_DCI_Polytriangle(&strip, rendition, 3, p.data());
    HD_Fill_2DI_Polygon(&polygon, rendition, 3, p.data(), 1, 1, false, false);
    ASSERT_EQ(strip.dots, expected) << "trial " << trial << ": (" << a.x << ", " << a.y << ") (" << b.x << ", " << b.y
                                    << ") (" << c.x << ", " << c.y << ")";
    ASSERT_EQ(polygon.dots, expected) << "trial " << trial << ", as a polygon";
  }
}

}  // namespace
