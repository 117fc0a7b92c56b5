// The colour work of the print job's rows on planes: chunks of 8-bit R, G, B planes through the
// csc1 3-D table and then the hbc2 or greyscale adjustment, with the same results as the line
// transforms of both on a line of RGB pixels. The values between the stages stay planar, in
// buffers of one chunk.
#pragma once

#include <cstddef>
#include <cstdint>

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

 private:
  using PlanesFn = int (*)(const void*, const uint64_t (*)[256], const uint8_t* const*, uint32_t, uint8_t* const*);
  const void* csc1_ = nullptr;
  const hbc2_preproc* hbc2_ = nullptr;
  hbc_gray_preproc* grey_ = nullptr;
  PlanesFn grid_ = nullptr;
  // Short chunks (the dots and thin lines of a drawing) are answered from the colours they
  // held last, since both stages give a pixel's result from its input alone: a slot of the
  // table keeps one input (R | G << 8 | B << 16, with kHeld set) and its printed values.
  static constexpr uint32_t kShort = 16;
  static constexpr uint32_t kHeld = 1u << 24;
  static constexpr size_t kSlots = 256;
  struct Slot {
    uint32_t input = 0;  // no input without kHeld
    uint8_t out[3] = {0, 0, 0};
  };
  Slot& slot_of(uint32_t input);
  // Both stages on a chunk.
  void convert_chunk(const uint8_t* const* in, uint32_t count, uint8_t* const* out);

  uint64_t levels_[3][256];   // the grid's level words
  uint8_t mid_[3][kChunk]{};  // the 3-D table's results
  Slot slots_[kSlots];
};
