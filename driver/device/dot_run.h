// The dots of one fill the device hands to the host, gathered into runs. While the host fills a
// polygon for the device it calls the dot action for every lattice point; a dot on the run's row
// next to the run or within it, with the same value, depth, block and visible region, only widens
// it, and the run is written, as the blocks of its dots make it, when a dot does not join it and
// when the fill ends (or another action comes). The raster is the one the dots leave one by one:
// a run's dots share their value, so the order of their pixels does not matter, a dot drawn again
// writes what it wrote, and the visible region answers for a pixel whoever asks it.
#pragma once

#include <cstdint>

class HT_Contour_Set_Data;

namespace orlw::draw {

struct Dot_Run {
  bool gathering = false;         // a fill is under way
  bool pending = false;           // a run waits to be written
  int side = 1;                   // of its dots' square blocks: 1 (up to 400 dpi), 2 or 4 pixels
  long long row = 0;              // the dots' y, as the host gave it
  long long first = 0, last = 0;  // their x, first to last
  uint32_t value = 0;             // the dots' pixel
  float z = 0;
  const HT_Contour_Set_Data* region = nullptr;
  // The rows of pixels the run written last wrote whole (without a region) in this fill: rows
  // top..bottom, columns from..to, of the value `wrote`. A run writes again only what they lack:
  // the blocks of neighbouring rows of dots overlap by all rows but one.
  bool written = false;
  long long top = 0, bottom = 0, from = 0, to = 0;
  uint32_t wrote = 0;
};

}  // namespace orlw::draw
