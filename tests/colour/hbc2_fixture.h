// Builds hbc2 preprocessing objects for the tests: settings in one record, the block owned
// by the returned value.
#pragma once

#include <cstdint>
#include <vector>

#include "colour/colour.h"

struct Hbc2Settings {
  const int16_t* balance = nullptr;
  const uint16_t* const* curves = nullptr;
  int8_t saturation = 0, contrast = 0, brightness = 0, temperature = 0;
  uint32_t flags = 0;
};

struct Hbc2Object {
  std::vector<uint64_t> block;
  hbc2_preproc* obj = nullptr;
  uint32_t size = 0;  // answer of the size query
  uint32_t used = 0;  // answer of the create call with the block
};

inline uint32_t hbc2_size(const Hbc2Settings& s) {
  return hbc2_create_preproc(s.balance, s.curves, s.saturation, s.contrast, s.brightness, s.temperature, s.flags,
                             nullptr);
}

inline Hbc2Object make_hbc2(const Hbc2Settings& s) {
  Hbc2Object h;
  h.size = hbc2_size(s);
  if (!h.size) return h;
  h.block.assign((h.size + 7) / 8, 0);
  h.used = hbc2_create_preproc(s.balance, s.curves, s.saturation, s.contrast, s.brightness, s.temperature, s.flags,
                               h.block.data());
  if (h.used) h.obj = reinterpret_cast<hbc2_preproc*>(h.block.data());
  return h;
}
