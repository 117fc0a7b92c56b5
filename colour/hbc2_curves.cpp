// Builders of the hbc2 stage tables. Every expression is evaluated in double in the order the
// adjustment is defined, so the tables come out the same on every build of this library.
#include "colour/hbc2_curves.h"

#include <algorithm>
#include <cmath>

#include "colour/hbc_common.h"

namespace hbc2 {
namespace {

constexpr Levels kLevelTable[5] = {
    {256, 256, 256}, {256, 256, 16384}, {256, 65536, 16384}, {65536, 256, 16384}, {65536, 65536, 16384},
};

// Truncation toward zero of a value known to lie in range.
inline int64_t trunc_i(double x) { return static_cast<int64_t>(x); }
inline int64_t round_i(double x) { return static_cast<int64_t>(x + 0.5); }

double power_exponent(int v) {
  double p = 1.0 + 0.02 * std::abs(v);
  return p;
}

// e^y through the one run-time function the engine calls.
double exp_in_place(double y) { return std::pow(2.718281828459045, y); }

// The daylight locus as a colour of luminance 1.
void daylight_xyz(double t, double xyz[3]) {
  double x;
  if (t <= 7000.0) x = -4.6070e9 / (t * t * t) + 2.9678e6 / (t * t) + 0.09911e3 / t + 0.244063;
  else x = -2.0064e9 / (t * t * t) + 1.9081e6 / (t * t) + 0.24748e3 / t + 0.237040;
  double y = 2.870 * x - 3.000 * (x * x) - 0.275;
  xyz[0] = x / y;
  xyz[1] = 1.0;
  xyz[2] = (1.0 - x - y) / y;
}

double srgb_gamma(double c) {
  if (c <= 0.0031308) return 12.92 * c;
  return 1.055 * std::pow(c, 0.4166666666666667) - 0.055;
}

void xyz_to_srgb(const double xyz[3], double rgb[3]) {
  const double X = xyz[0], Y = xyz[1], Z = xyz[2];
  rgb[0] = srgb_gamma(3.2406 * X - 1.5372 * Y - 0.4986 * Z);
  rgb[1] = srgb_gamma(-0.9689 * X + 1.8758 * Y + 0.0415 * Z);
  rgb[2] = srgb_gamma(0.0557 * X - 0.2040 * Y + 1.0570 * Z);
}

// The bump that pushes the diagonal across itself.
double balance_bump(double a, double x) {
  x = std::clamp(x, 0.0, 1.0);
  return a * (1.0 - exp_in_place(-7.0 * x) - exp_in_place(-7.0 * (1.0 - x)));
}

}  // namespace

uint8_t format_index(uint32_t flags) {
  const bool in16 = flags & hbc::kFlagIn16, out16 = flags & hbc::kFlagOut16;
  if (in16 && out16) return 4;
  if (in16) return 3;
  if (out16) return 2;
  return (flags & (hbc::kFlagHighPrec | hbc::kFlagFold)) ? 1 : 0;
}

Levels format_levels(uint8_t format) { return kLevelTable[format < 5 ? format : 0]; }

void saturation_pair(const Levels& lv, bool last, int v, int32_t pair[2]) {
  const double a = double(lv.in - 1);
  const double b = double((last ? lv.out : lv.internal) - 1);
  const double d = 1024.0 * b / a + 0.5;
  const double s = v >= 0 ? 1.0 + 0.01 * v : 1.0 / (1.0 - 0.01 * v);
  const int32_t off = int32_t(trunc_i(d * (1.0 - s) * 0.5));
  pair[0] = int32_t(trunc_i(d)) - 2 * off;
  pair[1] = off;
}

void brightness_curve(int v, uint32_t n, uint32_t m, uint16_t* t) {
  double p = power_exponent(v);
  if (v < 0) p = 1.0 / p;
  const double last = double(n - 1), M = double(m);
  for (uint32_t i = 0; i < n; ++i) t[i] = uint16_t(m - trunc_i(M * std::pow(double(n - 1 - i) / last, p)));
}

void contrast_curve(int v, uint32_t n, uint32_t m, uint16_t* t) {
  double p = power_exponent(v);
  if (v < 0) p = 1.0 / p;
  const double last = double(n - 1), M = double(m);
  const uint32_t h = n / 2;
  for (uint32_t i = 0; i < h; ++i) t[i] = uint16_t(trunc_i(std::pow(2.0 * i / last, p) * M * 0.5));
  for (uint32_t i = h; i < n; ++i) t[i] = uint16_t(trunc_i((1.0 - 0.5 * std::pow(2.0 * (1.0 - i / last), p)) * M));
}

void temperature_gains(int v, double k[3]) {
  double xyz[3], at_t[3], at_6500[3];
  daylight_xyz(6500.0 - 50.0 * v, xyz);
  xyz_to_srgb(xyz, at_t);
  daylight_xyz(6500.0, xyz);
  xyz_to_srgb(xyz, at_6500);
  for (int c = 0; c < 3; ++c) k[c] = at_t[c] / at_6500[c];
}

void temperature_curves(int v, uint32_t n, uint32_t m, uint16_t* const t[3]) {
  double k[3];
  temperature_gains(v, k);
  const double g = double(m) / double(n - 1);
  const uint32_t q = (3 * n) / 4, r = (3 * m + 3) / 4;
  for (int c = 0; c < 3; ++c) {
    for (uint32_t i = 0; i < q; ++i) t[c][i] = uint16_t(trunc_i(i * g * k[c]));
    for (uint32_t i = q; i < n; ++i) {
      const double e = i * g;
      const double j = (e - r) / double(m - r);
      t[c][i] = uint16_t(std::min<int64_t>(m, trunc_i(e * (k[c] - (k[c] - 1.0) * j))));
    }
  }
}

void balance_curve(int v, uint32_t n, uint32_t m, uint16_t* t) {
  double amp = 0.0;
  if (v != 0) {
    const double k = 0.00277296777 * v;
    amp = k * (k / balance_bump(k, 0.09));
  }
  const uint32_t samples = n == 256 ? 256 : 1024;
  const double e = double(samples - 1), last = double(n - 1), M = double(m);
  const double step = (1.0 / e) * (1.0 / 30);
  double f = 0.0, pos = 0.0;
  uint32_t i = 0;
  // Walk along the bent diagonal and take a sample each time it passes the next input position.
  while (i < samples) {
    const double g = balance_bump(amp, f) * 0.7071067812;
    const double x = f - g, y = f + g;
    if (x >= pos) {
      t[round_i(last * i / e)] = uint16_t(round_i(M * std::clamp(y, 0.0, 1.0)));
      ++i;
      pos += 1.0 / e;
    }
    f += step;
  }
  t[0] = 0;
  t[n - 1] = uint16_t(m);
  if (n != samples) {
    for (uint32_t j = 1; j < samples; ++j) {
      const int64_t a = round_i(last * (j - 1) / e), b = round_i(last * j / e);
      for (int64_t x = a + 1; x < b; ++x)
        t[x] = uint16_t(round_i(t[a] + (double(t[b]) - double(t[a])) / double(b - a) * double(x - a)));
    }
  }
}

void resample_curve(const uint16_t* curve, uint32_t n, uint32_t m, uint16_t* t) {
  // The index width of n entries and the value width of m always give I = n - 1 and V = m.
  const double I = double(n - 1), V = double(m);
  for (uint32_t i = 0; i < n; ++i) {
    if (curve) t[i] = uint16_t(round_i(curve[round_i(4095.0 * i / I)] * V / 65535.0));
    else t[i] = uint16_t(round_i(i * V / I));
  }
}

}  // namespace hbc2
