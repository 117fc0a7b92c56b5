// The lattice points of a triangle as the host's fills define them, found point by point: the
// tests of the host's standard fills and of the device's fills hold them to it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "heidi/ht_types.h"

namespace testenv {

using LatticePoint = std::pair<long long, long long>;

// The lattice points of one triangle, found point by point as the host defines them: those of
// the window inside it by the even-odd rule on their row (between the ceiling of an even
// crossing and the floor of the next, the crossings taken from the edges whose half-open extent
// [lower y, upper y) holds the row), and those its line walk along each edge finds within the
// window once the edge is cut to the window widened by half a pixel.
std::set<LatticePoint> triangle_points(const HT_DCI_Point* p, long long width, long long height) {
  std::set<LatticePoint> points;
  for (long long y = 0; y <= height; ++y) {
    std::vector<double> xs;
    for (int i = 0, j = 2; i < 3; j = i++) {
      const HT_DCI_Point& a = p[j];
      const HT_DCI_Point& b = p[i];
      if (std::min(a.y, b.y) <= y && y < std::max(a.y, b.y))
        xs.push_back(a.x + double(y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (long long x = 0; x <= width; ++x)
      for (size_t k = 0; k + 1 < xs.size(); k += 2)
        if (std::ceil(xs[k]) <= double(x) && double(x) <= std::floor(xs[k + 1])) points.insert({x, y});
  }
  for (int i = 0, j = 2; i < 3; j = i++) {
    const double x0 = p[j].x, y0 = p[j].y, dx = double(p[i].x) - x0, dy = double(p[i].y) - y0;
    // The part of the segment within -0.5..width + 0.5 and -0.5..height + 0.5.
    double t0 = 0, t1 = 1;
    bool meets = true;
    auto cut = [&](double d, double room) {  // keeps where d * t <= room
      if (d == 0) {
        meets = meets && room >= 0;
        return;
      }
      const double t = room / d;
      if (d < 0) {
        if (t > t1) meets = false;
        t0 = std::max(t0, t);
      } else {
        if (t < t0) meets = false;
        t1 = std::min(t1, t);
      }
    };
    cut(-dx, x0 + 0.5);
    if (meets) cut(dx, (width + 0.5) - x0);
    if (meets) cut(-dy, y0 + 0.5);
    if (meets) cut(dy, (height + 0.5) - y0);
    if (!meets) continue;
    long long ax = std::llround(x0 + t0 * dx), ay = std::llround(y0 + t0 * dy);
    const long long bx = std::llround(x0 + t1 * dx), by = std::llround(y0 + t1 * dy);
    const long long sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    const long long ex = std::llabs(bx - ax), ey = -std::llabs(by - ay);
    for (long long err = ex + ey;;) {
      if (ax >= 0 && ay >= 0 && ax <= width && ay <= height) points.insert({ax, ay});
      if (ax == bx && ay == by) break;
      const long long e2 = 2 * err;
      if (e2 >= ey) err += ey, ax += sx;
      if (e2 <= ex) err += ex, ay += sy;
    }
  }
  return points;
}

// Shapes as the host's renderer sends them, placed so that some lie partly or wholly outside
// the page: a line's quadrilateral, a convex polygon's zigzag strip, a rectangle, a lone
// triangle (often degenerate: a repeated corner or three corners on a line) and a triangle
// reaching far beyond the page.
std::vector<HT_DCI_Point> random_strip(std::mt19937& random, int width, int height) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  auto at = [](double x, double y) { return HT_DCI_Point{int(std::lround(x)), int(std::lround(y)), 0}; };
  const double cx = real(-15, width + 15), cy = real(-15, height + 15);
  std::vector<HT_DCI_Point> s;
  switch (pick(0, 4)) {
    case 0: {  // a line of a few pixels' width at any slant, or one thinner than a pixel
      const double angle = real(0, 6.3), length = real(0, 60), half = pick(0, 3) == 0 ? real(0, 0.7) : real(0, 4);
      const double ux = std::cos(angle), uy = std::sin(angle);
      const double x1 = cx + length * ux, y1 = cy + length * uy;
      s = {at(cx - half * uy, cy + half * ux), at(cx + half * uy, cy - half * ux), at(x1 - half * uy, y1 + half * ux),
           at(x1 + half * uy, y1 - half * ux)};
      break;
    }
    case 1: {  // a convex polygon, its corners taken from both ends in turn
      const int n = pick(3, 9);
      const double rx = real(0.5, 30), ry = pick(0, 2) == 0 ? real(0.2, 3) : real(0.5, 30), turn = real(0, 6.3);
      std::vector<double> angles(static_cast<size_t>(n));
      for (double& a : angles) a = real(0, 6.3);
      std::sort(angles.begin(), angles.end());
      std::vector<HT_DCI_Point> corners;
      for (double a : angles) {
        const double x = rx * std::cos(a), y = ry * std::sin(a);
        corners.push_back(
            at(cx + x * std::cos(turn) - y * std::sin(turn), cy + x * std::sin(turn) + y * std::cos(turn)));
      }
      for (size_t lo = 0, hi = corners.size() - 1, k = 0; lo <= hi; ++k) s.push_back(corners[k % 2 == 0 ? lo++ : hi--]);
      break;
    }
    case 2: {  // a rectangle
      const int x0 = int(cx), y0 = int(cy), x1 = x0 + pick(0, 30), y1 = y0 + pick(0, 20);
      s = {{x0, y0, 0}, {x0, y1, 0}, {x1, y0, 0}, {x1, y1, 0}};
      break;
    }
    case 3: {  // a triangle, thin, level, with a repeated corner or on a line
      const HT_DCI_Point a = at(cx, cy), b = at(cx + real(-30, 30), cy + real(-30, 30));
      switch (pick(0, 3)) {
        case 0: s = {a, b, at(cx + real(-30, 30), cy + real(-30, 30))}; break;
        case 1: s = {a, b, a}; break;
        case 2: s = {a, b, {2 * b.x - a.x, 2 * b.y - a.y, 0}}; break;
        default: s = {a, b, {b.x + pick(-1, 1), b.y + pick(-1, 1), 0}}; break;
      }
      break;
    }
    default: {  // corners far beyond the page on some sides
      auto far = [&] { return pick(0, 1) ? pick(-2000000000, 2000000000) : pick(-200000, 200000); };
      s = {at(cx, cy), {far(), far(), 0}, {far(), far(), 0}};
      if (pick(0, 1)) s.push_back({far(), far(), 0});
      break;
    }
  }
  return s;
}

}  // namespace testenv
