// The dots of the fills the device hands to the host, gathered into runs and the runs into a
// batch. While the host fills a polygon for the device it calls the dot action for every lattice
// point; a dot on the run's row next to the run or within it, with the same value, depth, block
// and visible region, only widens it. A run a dot does not join, and the last run of a fill, goes
// into the batch as the rectangle of pixels its blocks cover; the batch lasts from fill to fill
// while the runs keep its value, block, depth and region, and is written in row order, each
// pixel once, when a run of another kind comes, when it is full, before any other action or a
// dot outside a fill draws, and before the raster is read (page output, tests). The raster is the
// one the dots leave one by one: the batch's dots share their value, so the order of their
// pixels does not matter, a dot drawn again writes what it wrote, and the visible region answers
// for a pixel whoever asks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "driver/device/raster_buffer.h"

class HT_Contour_Set_Data;
class RASTER_Driver;

namespace orlw::draw {

struct Dot_Run final : Raster_Buffer::Pending {
  Dot_Run() = default;
  ~Dot_Run();
  Dot_Run(const Dot_Run&) = delete;
  Dot_Run& operator=(const Dot_Run&) = delete;

  // The run: the dots of one row gathered so far.
  bool gathering = false;         // a fill is under way
  bool pending = false;           // a run waits to go into the batch
  int side = 1;                   // of its dots' square blocks: 1 (up to 400 dpi), 2 or 4 pixels
  long long row = 0;              // the dots' y, as the host gave it
  long long first = 0, last = 0;  // their x, first to last
  uint32_t value = 0;             // the dots' pixel
  float z = 0;
  const HT_Contour_Set_Data* region = nullptr;

  // The batch: the pixels of the runs' blocks, columns x0..x1 of the rows from top on that the
  // batch's blocks cover (side rows, cut to the page).
  struct Block {
    int32_t top, x0, x1;
  };
  // Columns x0..x1 of the pixel row being written.
  struct Span {
    int32_t x0, x1;
  };
  static constexpr size_t kBatchBlocks = size_t(1) << 19;
  // The host dots a fill's rows bottom to top, so the blocks of a fill come with their rows
  // never rising on the page: a strand of the batch. A block whose top lies below the block
  // before it starts a new strand.
  static constexpr size_t kStrands = 256;
  struct Batch {
    size_t count = 0;  // blocks waiting
    int side = 1;
    uint32_t value = 0;
    float z = 0;
    // The region of its runs, with a reference held while blocks wait (the host may drop its own
    // after the fill; it changes no region it handed over).
    const HT_Contour_Set_Data* region = nullptr;
    bool counted = false;  // the reference is counted (a region nobody counted is its owner's)
    // The blocks, and the spans of the row being written: made with the first batch.
    std::unique_ptr<Block[]> blocks;
    std::unique_ptr<Span[]> row;
    // The strands: the first block of each.
    size_t strands = 0;
    uint32_t strand_start[kStrands] = {};
  };
  Batch batch;
  RASTER_Driver* device = nullptr;  // whose raster the batch is written into

  // Writes the batch (Raster_Buffer::Pending: before the raster is read).
  void write_pending() override;
  // Forgets the run and the batch (the raster they were for goes).
  void drop_pending() override;
};

}  // namespace orlw::draw
