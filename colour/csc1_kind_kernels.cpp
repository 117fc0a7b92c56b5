// Line transforms of the special csc1 kinds: "gray" (one grey channel), "thrh" (pass-through)
// and "blck" (one channel, full for white input only). No caches, no white shortcut.
#include <initializer_list>

#include "colour/csc1_object.h"
#include "colour/hbc_common.h"
#include "common/byte_reader.h"

namespace {

// The header's flags and layout, decoded once per line. When hi is set, samples are carried at 14
// bits inside; otherwise they are carried at 8, whatever the input and output widths.
struct KindFormat {
  const hbc::LayoutInfo* layout;
  bool in16, hi, out16, invert;
};

KindFormat format_of(const csc1::Header& h) {
  return {&csc1::layout_info(h.layout), (h.flags & hbc::kFlagIn16) != 0, (h.flags & hbc::kFlagHighPrec) != 0,
          (h.flags & hbc::kFlagOut16) != 0, (h.flags & hbc::kFlagInvert) != 0};
}

// Input sample to internal width.
uint32_t fetch(const uint8_t* p, const KindFormat& f) {
  if (f.in16) {
    const uint32_t v = orlw::load_u16le(p);
    // 16-bit input is narrowed to the internal width before any arithmetic.
    return f.hi ? hbc::w16_to_14(v) : hbc::w16_to_8(v);
  }
  return f.hi ? hbc::w8_to_14(*p) : *p;
}

// Internal width to output sample.
void store(uint8_t* p, uint32_t v, const KindFormat& f) {
  if (f.out16) orlw::store_u16le(p, uint16_t(f.hi ? hbc::w14_to_16(v) : hbc::w8_to_16(v)));
  else *p = uint8_t(f.hi ? hbc::w14_to_8(v) : v);
}

uint32_t csc1_gray(uint32_t r, uint32_t g, uint32_t b, const KindFormat& f) {
  const uint32_t full = f.hi ? 16383 : 255;
  // The weights sum to 65536 (or 1024), so grey input keeps its level: 255, 255, 255 gives 255 *
  // 1024 >> 10 = 255, and 16383 at 14 bits gives 16383 without overflowing 32 bits.
  const uint32_t v = f.hi ? (19661 * r + 39322 * g + 6553 * b) >> 16 : (307 * r + 615 * g + 102 * b) >> 10;
  return f.invert ? full - v : v;
}

uint32_t csc1_black(uint32_t r, uint32_t g, uint32_t b, const KindFormat& f) {
  const uint32_t full = f.hi ? 16383 : 255;
  const bool white = r == full && g == full && b == full;
  // Invert flips the result: white gives 0 and every other colour gives full.
  return white != f.invert ? full : 0;
}

template <class Value>
int one_channel_line(const void* object, const void* in_v, const uint8_t* mask, uint32_t count, void* out_v,
                     Value value) {
  const KindFormat f = format_of(csc1::load_header(object));
  // Output advances one sample per pixel whatever the layout, while input advances the layout's
  // whole pixel.
  const uint32_t in_w = f.in16 ? 2 : 1, in_px = f.layout->samples * in_w, out_px = f.out16 ? 2 : 1;
  const uint8_t* in = static_cast<const uint8_t*>(in_v);
  uint8_t* out = static_cast<uint8_t*>(out_v);
  for (uint32_t px = 0; px < count; ++px, in += in_px, out += out_px) {
    const uint32_t r = fetch(in + f.layout->r * in_w, f);
    const uint32_t g = fetch(in + f.layout->g * in_w, f);
    const uint32_t b = fetch(in + f.layout->b * in_w, f);
    // Mask bits run from the top bit of each byte: pixel 10 reads byte 1, bit 0x20. A masked pixel
    // still reads its input but writes 0.
    const bool masked = mask && (mask[px >> 3] & (0x80u >> (px & 7)));
    store(out, masked ? 0 : value(r, g, b, f), f);
  }
  return 1;
}

}  // namespace

int csc1_xform_line_gray(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return one_channel_line(o, in, m, n, out, csc1_gray);
}

int csc1_xform_line_black(const void* o, const void* in, const uint8_t* m, uint32_t n, void* out) {
  return one_channel_line(o, in, m, n, out, csc1_black);
}

int csc1_xform_line_thru(const void* object, const void* in_v, const uint8_t* mask, uint32_t count, void* out_v) {
  const KindFormat f = format_of(csc1::load_header(object));
  const hbc::LayoutInfo& lay = *f.layout;
  const uint32_t in_w = f.in16 ? 2 : 1, out_w = f.out16 ? 2 : 1;
  const uint8_t* in = static_cast<const uint8_t*>(in_v);
  uint8_t* out = static_cast<uint8_t*>(out_v);
  // Only the R, G and B places are written, and any other sample in the output pixel is left as it
  // was. Each sample passes through the internal width, so width and precision change as for the
  // other kinds.
  for (uint32_t px = 0; px < count; ++px, in += lay.samples * in_w, out += lay.samples * out_w) {
    const bool masked = mask && (mask[px >> 3] & (0x80u >> (px & 7)));
    for (uint8_t place : {lay.r, lay.g, lay.b}) store(out + place * out_w, masked ? 0 : fetch(in + place * in_w, f), f);
  }
  return 1;
}
