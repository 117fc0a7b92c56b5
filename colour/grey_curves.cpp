// Builders of the greyscale tone tables: power curves, the S-curve, the spline-shaped highlight
// and shadow curves, the user curve and the toning tables.
#include "colour/grey_curves.h"

#include <cmath>
#include <cstdlib>

namespace grey {
namespace {

// Adds 0.5 and truncates, which rounds halves up for non-negative x.
inline int64_t round_i(double x) { return static_cast<int64_t>(x + 0.5); }

template <class F>
void fill(uint32_t levels, uint16_t* t, F f) {
  // Samples f at i / (levels − 1), so entry 0 is f(0) and the last entry is f(1), then scales
  // back. At 1024 levels, f(x) = x gives t[i] = i.
  const double last = double(levels - 1);
  for (uint32_t i = 0; i < levels; ++i) t[i] = uint16_t(round_i(f(i / last) * last));
}

// v = ±30 gives 1.6, and v = 0 gives 1.
double exponent(int v) { return 1.0 + 0.02 * std::abs(v); }

// XYZ to non-linear sRGB with the coefficients and threshold of the toning path.
double tone_gamma(double c) {
  if (c <= 0.00304) return 12.92 * c;
  return 1.055 * std::pow(c, 0.4166666666666667) - 0.055;
}

void lab_to_xyz(double l, double a, double b, double xyz[3]) {
  const double q = 0.008620689655172414;
  double x, y, z;
  // Each component switches to a linear form on its side of the threshold.
  if (a > 34.481 - 4.3103 * l) {
    const double fx = (l + 16) * q + 0.002 * a;
    x = fx * fx * fx;
  } else {
    x = (0.002 * a + q * l) * 0.1284191601386927;
  }
  if (l > 8) {
    const double fy = (l + 16) * q;
    y = fy * fy * fy;
  } else {
    y = l * 0.0011070519207350825;
  }
  if (b < 1.7241 * l - 13.79235) {
    const double fz = (l + 16) * q - 0.005 * b;
    z = fz * fz * fz;
  } else {
    z = (q * l - 0.005 * b) * 0.1284191601386927;
  }
  xyz[0] = x * 0.9504;
  xyz[1] = y;
  xyz[2] = z * 1.0889;
}

}  // namespace

// m holds the second derivative divided by six, which is the form spline_eval's formula uses. The
// arrays of 5 allow at most 5 knots.
void spline_setup(Spline& s, const double* x, const double* y, int n) {
  s.n = n;
  for (int i = 0; i < n; ++i) {
    s.x[i] = x[i];
    s.y[i] = y[i];
    s.m[i] = 0.0;
  }
  // Natural ends (m = 0 at both); the interior rows form a tridiagonal system, solved forward
  // and back.
  double diag[5] = {}, rhs[5] = {};
  for (int i = 1; i < n - 1; ++i) {
    const double h0 = x[i] - x[i - 1], h1 = x[i + 1] - x[i];
    diag[i] = 2.0 * (h0 + h1);
    rhs[i] = (y[i + 1] - y[i]) / h1 - (y[i] - y[i - 1]) / h0;
  }
  // Forward elimination: the sub- and super-diagonal entries are both x[i] − x[i−1], so each row
  // subtracts w times the row before it.
  for (int i = 2; i < n - 1; ++i) {
    const double w = (x[i] - x[i - 1]) / diag[i - 1];
    diag[i] -= w * (x[i] - x[i - 1]);
    rhs[i] -= w * rhs[i - 1];
  }
  // Back substitution starts from m[n−1] = 0, the natural end.
  for (int i = n - 2; i >= 1; --i) s.m[i] = (rhs[i] - (x[i + 1] - x[i]) * s.m[i + 1]) / diag[i];
}

double spline_eval(const Spline& s, double x) {
  // Bisection: a value on a knot takes the segment that ends there; below the first knot the
  // first segment, above the last the last one.
  int lo = 0, hi = s.n - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (x > s.x[mid]) lo = mid;
    else hi = mid;
  }
  const double h = s.x[lo + 1] - s.x[lo];
  const double slope = (s.y[lo + 1] - s.y[lo]) / h;
  const double d = x - s.x[lo];
  const double mi = s.m[lo], mj = s.m[lo + 1];
  // A cubic in d on [x[lo], x[lo+1]] that meets y at both knots for the m values set up.
  return s.y[lo] + d * (slope - h * (2 * mi + mj) + d * (3 * mi + d * (mj - mi) / h));
}

void power_curve(int v, uint32_t levels, uint16_t* t) {
  double p = exponent(v);
  // A positive v uses 1/p (0.625 at v = 30), lifting every value between 0 and 1 above the
  // diagonal; a negative v bends the curve below it.
  if (v > 0) p = 1.0 / p;
  fill(levels, t, [p](double x) { return std::pow(x, p); });
}

void scurve(int v, uint32_t levels, uint16_t* t) {
  double p = exponent(v);
  if (v < 0) p = 1.0 / p;
  // Two scaled power curves meet at (0.5, 0.5). With p > 1 (positive v), both ends flatten and the
  // middle steepens.
  fill(levels, t, [p](double x) {
    if (x <= 0.5) return 0.5 * std::pow(2 * x, p);
    return 0.5 * (2 - std::pow(2 * (1 - x), p));
  });
}

void highlight_curve(int v, uint32_t levels, uint16_t* t) {
  const double x[5] = {0, 0.5, 0.75, 0.875, 1};
  // Only the knot at 0.875 moves, by v/30 × 0.0625: v = 30 lifts it to 0.9375, and v = −30 lowers
  // it to 0.8125. Inputs up to 0.75 pass through unchanged.
  const double y[5] = {0, 0.5, 0.75, 0.875 + v * (1.0 / 30) * 0.0625, 1};
  Spline s;
  spline_setup(s, x, y, 5);
  fill(levels, t, [&s](double u) { return u <= 0.75 ? u : spline_eval(s, u); });
}

void shadow_curve(int v, uint32_t levels, uint16_t* t) {
  const double x[5] = {0, 0.125, 0.25, 0.5, 1};
  // v = 30 lifts the knot at 0.125 to 0.1875. Inputs from 0.25 up pass through unchanged.
  const double y[5] = {0, 0.125 + v * (1.0 / 30) * 0.0625, 0.25, 0.5, 1};
  Spline s;
  spline_setup(s, x, y, 5);
  fill(levels, t, [&s](double u) { return u >= 0.25 ? u : spline_eval(s, u); });
}

void user_curve_table(const uint16_t* c, uint32_t levels, uint16_t* t) {
  fill(levels, t, [c](double x) {
    // Reads a 4096-entry curve. x = 0.5 gives pos 2047.5 and the mean of entries 2047 and 2048; x
    // = 1 clamps k to 4095.
    const double pos = 4095 * x;
    const int j = int(pos);
    const int k = j + 1 < 4095 ? j + 1 : 4095;
    return c[j] / 65535.0 + (c[k] / 65535.0 - c[j] / 65535.0) * (pos - j);
  });
}

void tone_colour(int tone_b, int tone_a, double rgb[3]) {
  const double l = 53.2;
  const double b = 0.055 * tone_b;
  // With tone_b = tone_a = 0 the second branch gives (4.9375 − 1.5) × 0.14545… − 0.5 ≈ 0, so a and
  // b are both about 0.
  const double a = tone_b > 0 ? 0.5 - 0.0625 * tone_a - 0.5
                              : (0.055 * tone_b - 1.5 + 4.9375) * 0.14545454545454545 - 0.0625 * tone_a - 0.5;
  double xyz[3];
  lab_to_xyz(l, a, b, xyz);
  const double X = xyz[0], Y = xyz[1], Z = xyz[2];
  rgb[0] = tone_gamma(3.241 * X - 1.5374 * Y - 0.4989 * Z);
  rgb[1] = tone_gamma(-0.9692 * X + 1.876 * Y + 0.0416 * Z);
  rgb[2] = tone_gamma(0.0556 * X - 0.204 * Y + 1.057 * Z);
}

void tone_tables(int tone_b, int tone_a, uint32_t levels, uint16_t* const t[3]) {
  double rgb[3];
  tone_colour(tone_b, tone_a, rgb);
  for (int c = 0; c < 3; ++c) {
    // Each channel's spline runs through (0, 0), (0.5, that channel of the tone colour) and (1,
    // 1), so the tint is strongest in the mid-tones and the ends stay fixed.
    const double x[3] = {0, 0.5, 1}, y[3] = {0, rgb[c], 1};
    Spline s;
    spline_setup(s, x, y, 3);
    fill(levels, t[c], [&s](double u) { return spline_eval(s, u); });
  }
}

}  // namespace grey
