// The colour work of the print job's rows on planes: chunks of 8-bit R, G, B planes through the
// csc1 3-D table and then the hbc2 or greyscale adjustment, with the same results as the line
// transforms of both on a line of RGB pixels. The values between the stages stay planar, in
// buffers of one chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct hbc2_preproc;
struct hbc_gray_preproc;

class RowTransform {
 public:
  static constexpr uint32_t kChunk = 256;  // pixels per call: the planes of a chunk stay in L1

  // Takes the objects when this path gives their results: a grid csc1 object and an hbc2 object
  // (or a greyscale object set to grey output), all of 8-bit samples in RGB layout. False for
  // any other; the line transforms then do the work.
  bool set_up(const void* csc1, const hbc2_preproc* hbc2, hbc_gray_preproc* grey);

  // Converts `count` (at most kChunk) pixels of the planes in[0..2] (R, G, B) into out[0..2];
  // with a greyscale object, the grey goes to out[0] alone. The planes may be the same.
  void convert(const uint8_t* const* in, uint32_t count, uint8_t* const* out);

  // Whether the adjustment is the greyscale one (one output plane).
  bool grey() const { return grey_ != nullptr; }

  // Chunks converted whole while the table of held colours rested, since set_up (for the tests).
  uint64_t rested_chunks() const { return rested_; }

 private:
  using PlanesFn = int (*)(const void*, const uint64_t (*)[256], const uint8_t* const*, uint32_t, uint8_t* const*);
  const void* csc1_ = nullptr;
  const hbc2_preproc* hbc2_ = nullptr;
  hbc_gray_preproc* grey_ = nullptr;
  PlanesFn grid_ = nullptr;
  // Both stages give a pixel's result from its input alone, so the results of the colours seen
  // last are held in a table (one slot per hash of the input) and a chunk converts only the
  // inputs the table misses. Pictures drawn larger than their pixels repeat colours across and
  // down the page, as do the fills of a drawing. Where most of a chunk misses, the table rests
  // for some chunks, twice as many each time it misses again. A resting chunk still looks up a
  // sample of its pixels, and puts those missed into the table from its results; where the whole
  // sample hits, the colours repeat again and the rest ends.
  static constexpr uint32_t kHeld = 1u << 24;  // set in every held input (R | G << 8 | B << 16)
  static constexpr int kSlotBits = 13;
  static constexpr size_t kSlots = size_t(1) << kSlotBits;
  static constexpr int kShift = 32 - kSlotBits;  // a slot is the top bits of the hashed input
  // Chunks up to kShort pixels (dots, thin lines) never rest; rests are counted in chunks.
  static constexpr uint32_t kShort = 16;
  static constexpr uint32_t kFirstRest = 8, kLongestRest = 256;
  static constexpr uint32_t kSample = 8;     // pixels of a resting chunk looked up, at most kShort
  static constexpr uint32_t kLanesMax = 64;  // room for a vector past a chunk
  // Both stages on a chunk.
  void convert_chunk(const uint8_t* const* in, uint32_t count, uint8_t* const* out);
  // A chunk of more than kShort pixels while the table rests.
  void convert_resting(const uint8_t* const* in, uint32_t count, uint8_t* const* out);

  uint64_t levels_[3][256];   // the grid's level words
  uint8_t mid_[3][kChunk]{};  // the 3-D table's results
  // The table: per slot, an input with kHeld (none without it) << 32 | its printed values
  // (P0 | P1 << 8 | P2 << 16).
  std::vector<uint64_t> held_;
  uint32_t rest_ = 0;                // chunks left to convert without the table
  uint32_t next_rest_ = kFirstRest;  // the rest after the next chunk that misses
  uint64_t rested_ = 0;              // chunks converted while resting
  // A chunk's missed inputs, their places in it, and their planes.
  uint32_t missed_[kChunk + kLanesMax];
  uint32_t missed_at_[kChunk + kLanesMax];
  uint8_t missed_planes_[3][kChunk];
};
