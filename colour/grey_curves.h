// Table builders of the greyscale preprocessing. Each table maps a grey value i of L levels
// through a curve f on the unit range: t[i] = round(f(i / (L - 1)) * (L - 1)).
#pragma once

#include <cstdint>

namespace grey {

// A natural cubic spline through up to five knots; m holds the second derivatives / 6.
struct Spline {
  int n = 0;
  double x[5] = {}, y[5] = {}, m[5] = {};
};
void spline_setup(Spline& s, const double* x, const double* y, int n);
double spline_eval(const Spline& s, double x);

void power_curve(int v, uint32_t levels, uint16_t* t);
void scurve(int v, uint32_t levels, uint16_t* t);
void highlight_curve(int v, uint32_t levels, uint16_t* t);
void shadow_curve(int v, uint32_t levels, uint16_t* t);
void user_curve_table(const uint16_t* curve, uint32_t levels, uint16_t* t);
// The toning colour as non-linear sRGB, and the three tables that carry mid-grey to it.
void tone_colour(int tone_b, int tone_a, double rgb[3]);
void tone_tables(int tone_b, int tone_a, uint32_t levels, uint16_t* const t[3]);

}  // namespace grey
