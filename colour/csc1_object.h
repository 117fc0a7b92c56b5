// Layout of a csc1 object inside its block, shared by the builder and the line transforms.
// The fixed part is at most 324 bytes on any build: tables are placed by offsets from the
// block's start, and per-line state lives on the line transform's stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "colour/hbc_common.h"

namespace csc1 {

using LineFn = int (*)(const void* object, const void* in, const uint8_t* mask, uint32_t count, void* out);

enum Kind : uint8_t { kGrid = 0, kGray, kThru, kBlack };

struct Header {
  LineFn line;        // the line transform chosen at build and by set_format
  uint32_t axis[3];   // axis tables R, G, B: N u8 (8-bit grid) or N u16 (14-bit grid)
  uint32_t nodes;     // N^3 slots of four u8 or u16: R, G, B, 0
  uint32_t index[3];  // level-to-cell tables: L u8 each
  uint32_t step[3];   // reciprocal steps: N - 1 int32 each
  uint32_t flags;     // normalised flag word
  uint32_t magic;     // "csc1"
  uint32_t version;   // the record's version (grid tables only)
  uint16_t white[3];  // white output, already in the output width
  uint8_t layout;     // pixel layout code 0..3
  uint8_t kind;
  uint8_t inputs, outputs, out_channels, grid, coding;
};

inline constexpr uint32_t kFixedPart = 324;
static_assert(sizeof(Header) <= kFixedPart, "the fixed part of a csc1 object is 324 bytes");

// The block may sit at any address, so the header is copied in and out, never laid over it.
inline Header load_header(const void* object) {
  Header h;
  std::memcpy(&h, object, sizeof h);
  return h;
}
inline void store_header(void* object, const Header& h) { std::memcpy(object, &h, sizeof h); }

// Pixel places of a layout code; codes above 3 read as xRGB, as in the rest of the engine.
inline uint8_t layout_code(uint32_t code) {
  return uint8_t(hbc::valid_layout(code) ? code : uint32_t(hbc::kLayoutxRGB));
}
inline const hbc::LayoutInfo& layout_info(uint32_t code) { return hbc::kLayouts[layout_code(code)]; }

}  // namespace csc1

// Picks the line transform for the header's kind, flags and layout: for grid tables the batch
// kernels.
csc1::LineFn csc1_select_kernels(const csc1::Header& h);

// Grid line transforms by input width, output width and grid precision, in SIMD batches on the
// best target the processor runs (csc1_batch.cpp; Highway's portable target where it has none).
int csc1_batch_line_8_8(const void*, const void*, const uint8_t*, uint32_t, void*);
int csc1_batch_line_8_8_hi(const void*, const void*, const uint8_t*, uint32_t, void*);
int csc1_batch_line_8_16(const void*, const void*, const uint8_t*, uint32_t, void*);
int csc1_batch_line_16_16(const void*, const void*, const uint8_t*, uint32_t, void*);
int csc1_batch_line_16_8(const void*, const void*, const uint8_t*, uint32_t, void*);

// Planar 8-bit input and output of 8-bit and 14-bit grids (the print job's rows): `count`
// pixels from the planes in[0..2] (R, G, B) to out[0..2], with the level words of
// csc1::level_words worked out beforehand. The same results as the line transforms.
int csc1_batch_planes_8(const void*, const uint64_t (*levels)[256], const uint8_t* const* in, uint32_t count,
                        uint8_t* const* out);
int csc1_batch_planes_8_hi(const void*, const uint64_t (*levels)[256], const uint8_t* const* in, uint32_t count,
                           uint8_t* const* out);

// Line transforms of the special kinds (csc1_kind_kernels.cpp).
int csc1_xform_line_gray(const void*, const void*, const uint8_t*, uint32_t, void*);
int csc1_xform_line_thru(const void*, const void*, const uint8_t*, uint32_t, void*);
int csc1_xform_line_black(const void*, const void*, const uint8_t*, uint32_t, void*);
