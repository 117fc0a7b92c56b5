// Table builders of the hbc2 preprocessing: the level rows, the saturation pair and the curve of
// every table stage. All floating point of the hbc2 object happens here, once per build.
#pragma once

#include <cstdint>

namespace hbc2 {

// One row of the level table: levels of input, output and internal values.
struct Levels {
  uint32_t in, out, internal;
};

uint8_t format_index(uint32_t flags);
Levels format_levels(uint8_t format);

// {diag, off} of the saturation matrix; `last` when saturation is the only stage.
void saturation_pair(const Levels& lv, bool last, int v, int32_t pair[2]);

// Curves of n entries with values up to m.
void brightness_curve(int v, uint32_t n, uint32_t m, uint16_t* t);
void contrast_curve(int v, uint32_t n, uint32_t m, uint16_t* t);
void temperature_gains(int v, double k[3]);
void temperature_curves(int v, uint32_t n, uint32_t m, uint16_t* const t[3]);
void balance_curve(int v, uint32_t n, uint32_t m, uint16_t* t);
// A 4096-entry user curve resampled to n entries with values up to m; null gives the diagonal.
void resample_curve(const uint16_t* curve, uint32_t n, uint32_t m, uint16_t* t);

}  // namespace hbc2
