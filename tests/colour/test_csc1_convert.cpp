// csc1 conversion: grid transforms against the cache-free reference, shortcuts, masks,
// layouts, and the special kinds. The grid transforms are checked on the per-pixel kernel and
// on the batch kernel of every SIMD target this processor runs.
#include <gtest/gtest.h>

#include <random>

#include "colour/colour.h"
#include "colour/csc1_object.h"
#include "common/byte_reader.h"
#include "csc1_pixel_kernel.h"
#include "csc1_reference.h"
#include "simd_targets.h"
#include "tools/tablegen/table_writer.h"

using tablegen::Bytes;
using tablegen::Csc1Table;

namespace {

struct Object {
  std::vector<uint8_t> block;
  explicit Object(const Bytes& rec, uint32_t flags) {
    const uint32_t size = hbc2_create_csc1(uint32_t(rec.size()), rec.data(), flags, nullptr);
    EXPECT_NE(size, 0u);
    block.resize(size);
    EXPECT_EQ(hbc2_create_csc1(uint32_t(rec.size()), rec.data(), flags, block.data()), size);
  }
  void* get() { return block.data(); }
};

// Pixels that walk the caches: repeats, white, small moves inside one cell, jumps.
std::vector<std::array<uint32_t, 3>> stress_pixels(std::mt19937& rng, size_t count, bool in16) {
  const uint32_t max = in16 ? 65535 : 255;
  std::vector<std::array<uint32_t, 3>> px;
  std::array<uint32_t, 3> cur = {0, 0, 0};
  while (px.size() < count) {
    switch (rng() % 6) {
      case 0: cur = {uint32_t(rng() % (max + 1)), uint32_t(rng() % (max + 1)), uint32_t(rng() % (max + 1))}; break;
      case 1: break;  // repeat
      case 2: px.push_back({max, max, max}); break;
      case 3:
        for (auto& v : cur) v = std::clamp<int>(int(v) + int(rng() % 5) - 2, 0, int(max));
        break;
      case 4: cur[1] = cur[0]; break;  // equal fractions
      default: cur[rng() % 3] = rng() % (max + 1); break;
    }
    px.push_back(cur);
  }
  px.resize(count);
  return px;
}

// A way through the grid transforms: the per-pixel kernel, or the batch kernel on one target.
struct KernelPath {
  std::string name;
  int64_t target;  // 0 for the per-pixel kernel
};

std::vector<KernelPath> kernel_paths() {
  std::vector<KernelPath> paths = {{"per-pixel", 0}};
  for (const simdtest::Target& t : simdtest::targets()) paths.push_back({"batch " + t.name, t.bits});
  return paths;
}

// Holds the batch kernels to one target while in scope.
using simdtest::OnTarget;

// After set_format, which picks the batch kernel again: the per-pixel kernel when the path asks.
void pin_kernel(void* obj, const KernelPath& path) {
  if (path.target != 0) return;
  csc1::Header h = csc1::load_header(obj);
  h.line = csc1_pixel_kernel(h);
  csc1::store_header(obj, h);
}

// Runs one line through the object and through the reference; masked pixels come out 0,
// padding samples are left as they were.
void check_line(void* obj, const Csc1Reference& ref, const std::vector<std::array<uint32_t, 3>>& px,
                const std::vector<uint8_t>& mask, uint32_t flags, uint32_t layout) {
  static const int places[4][4] = {{0, 1, 2, -1}, {2, 1, 0, -1}, {2, 1, 0, 3}, {1, 2, 3, 0}};
  const bool in16 = flags & 1, out16 = flags & 2;
  const int samples = layout < 2 ? 3 : 4;
  const size_t iw = in16 ? 2 : 1, ow = out16 ? 2 : 1;
  std::vector<uint8_t> in(px.size() * samples * iw, 0x77), out(px.size() * samples * ow, 0xCD);
  for (size_t i = 0; i < px.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      uint8_t* p = &in[(i * samples + places[layout][c]) * iw];
      if (in16) orlw::store_u16le(p, uint16_t(px[i][c]));
      else *p = uint8_t(px[i][c]);
    }
  ASSERT_EQ(hbc2_xform_csc1(obj, in.data(), mask.empty() ? nullptr : mask.data(), uint32_t(px.size()), out.data()), 1);
  for (size_t i = 0; i < px.size(); ++i) {
    const bool masked = !mask.empty() && (mask[i / 8] & (0x80 >> (i % 8)));
    const auto expect = masked ? std::array<uint32_t, 3>{0, 0, 0} : ref.pixel(px[i], in16, out16);
    for (int c = 0; c < 3; ++c) {
      const uint8_t* p = &out[(i * samples + places[layout][c]) * ow];
      const uint32_t got = out16 ? orlw::load_u16le(p) : *p;
      ASSERT_EQ(got, expect[c]) << "pixel " << i << " (" << px[i][0] << "," << px[i][1] << "," << px[i][2]
                                << ") channel " << c;
    }
    if (places[layout][3] >= 0) {
      const uint8_t* pad = &out[(i * samples + places[layout][3]) * ow];
      ASSERT_EQ(pad[0], 0xCD);
      if (out16) {
        ASSERT_EQ(pad[1], 0xCD);
      }
    }
  }
}

}  // namespace

TEST(Csc1Convert, GridTransformsMatchTheReferenceBitForBit) {
  for (const KernelPath& path : kernel_paths()) {
    SCOPED_TRACE(path.name);
    const OnTarget on(path.target);
    std::mt19937 rng(2024);
    // Flags per line transform: 8_8, 8_8_hi, 8_16, 16_16, 16_8.
    for (uint32_t flags : {0u, 4u, 2u, 3u, 1u})
      for (unsigned n : {2u, 5u, 17u, 33u})
        for (bool full_axes : {true, false}) {
          SCOPED_TRACE("flags " + std::to_string(flags) + " N " + std::to_string(n) + (full_axes ? "" : " short axes"));
          const uint8_t coding = uint8_t(std::array<uint8_t, 5>{0, 1, 2, 3, 7}[rng() % 5]);
          const Csc1Table t = random_table(n, coding, rng, full_axes);
          Object obj(tablegen::write_csc1(t), flags);
          const Csc1Reference ref(t, flags);
          for (uint32_t layout = 0; layout < 4; ++layout) {
            hbc2_set_csc1_format(obj.get(), layout);
            pin_kernel(obj.get(), path);
            const auto px = stress_pixels(rng, 3000, flags & 1);
            std::vector<uint8_t> mask;
            if (layout == 1) {
              mask.resize((px.size() + 7) / 8);
              for (auto& m : mask) m = uint8_t(rng() & rng());
            }
            check_line(obj.get(), ref, px, mask, flags, layout);
          }
        }
  }
}

TEST(Csc1Convert, SteepCellsFarBeyondTheLastPointMatchTheReference) {
  // Axes ending at 1/64 of full scale: inputs above them get fractions of 15 bits and more,
  // and sums that wrap; the arithmetic must still be the reference's.
  for (const KernelPath& path : kernel_paths()) {
    SCOPED_TRACE(path.name);
    const OnTarget on(path.target);
    std::mt19937 rng(77);
    for (uint32_t flags : {0u, 4u, 2u, 3u, 1u}) {
      SCOPED_TRACE("flags " + std::to_string(flags));
      Csc1Table t = random_table(3, 0, rng, true);
      for (auto& a : t.axes) a = {0, 0x200, 0x400};
      Object obj(tablegen::write_csc1(t), flags);
      pin_kernel(obj.get(), path);
      const auto px = stress_pixels(rng, 4000, flags & 1);
      check_line(obj.get(), Csc1Reference(t, flags), px, {}, flags, 0);
    }
  }
}

TEST(Csc1Convert, RandomPagesMatchTheReferenceOnEveryKernel) {
  // Lines of any length (batch tails), runs of one colour and of white that start and end
  // anywhere in a batch, gradients inside one cell, random grids, codings, layouts and masks.
  for (const KernelPath& path : kernel_paths()) {
    SCOPED_TRACE(path.name);
    const OnTarget on(path.target);
    std::mt19937 rng(1919);
    for (int page = 0; page < 120; ++page) {
      const uint32_t flags = std::array<uint32_t, 5>{0, 4, 2, 3, 1}[rng() % 5];
      const unsigned n = 2 + rng() % 32;
      const uint8_t coding = uint8_t(std::array<uint8_t, 5>{0, 1, 2, 3, 7}[rng() % 5]);
      const uint32_t layout = rng() % 4;
      const bool in16 = flags & 1;
      SCOPED_TRACE("page " + std::to_string(page) + " flags " + std::to_string(flags) + " N " + std::to_string(n) +
                   " layout " + std::to_string(layout));
      const Csc1Table t = random_table(n, coding, rng, rng() % 2);
      Object obj(tablegen::write_csc1(t), flags);
      hbc2_set_csc1_format(obj.get(), layout);
      pin_kernel(obj.get(), path);
      const Csc1Reference ref(t, flags);
      for (int line = 0; line < 4; ++line) {
        const uint32_t max = in16 ? 65535 : 255;
        const size_t count = 1 + rng() % 300;
        std::vector<std::array<uint32_t, 3>> px;
        while (px.size() < count) {
          const size_t len = 1 + rng() % 70;
          switch (rng() % 4) {
            case 0: px.insert(px.end(), len, {max, max, max}); break;
            case 1:
              px.insert(px.end(), len,
                        {uint32_t(rng() % (max + 1)), uint32_t(rng() % (max + 1)), uint32_t(rng() % (max + 1))});
              break;
            default: {
              const auto more = stress_pixels(rng, len, in16);
              px.insert(px.end(), more.begin(), more.end());
            }
          }
        }
        px.resize(count);
        std::vector<uint8_t> mask;
        if (rng() % 3 == 0) {
          mask.resize((count + 7) / 8);
          for (auto& m : mask) m = uint8_t(rng() % 4 == 0 ? rng() : 0);
        }
        check_line(obj.get(), ref, px, mask, flags, layout);
      }
    }
  }
}

TEST(Csc1Convert, ValuesOnTheGrid) {
  // 8-bit grid, identity on 16 points (axis gap 17 in high bytes): interior axis points give
  // their node, white gives the last node, but the last point in one channel alone comes out
  // one low, as the truncated step and fraction make it.
  const Csc1Table t = tablegen::csc1_identity(16, 3);
  Object obj(tablegen::write_csc1(t), 0);
  const uint8_t in[] = {17, 34, 238, 255, 255, 255, 255, 0, 0, 0, 0, 0, 136, 136, 136};
  uint8_t out[15];
  hbc2_xform_csc1(obj.get(), in, nullptr, 5, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 15),
            (std::vector<uint8_t>{17, 34, 238, 255, 255, 255, 254, 0, 0, 0, 0, 0, 136, 136, 136}));
}

TEST(Csc1Convert, InputBelowTheFirstAxisPointIsTakenAsThatPoint) {
  Csc1Table t = tablegen::csc1_identity(3, 0);
  t.axes[0] = {0x4000, 0x8000, 0xFFFF};
  Object obj(tablegen::write_csc1(t), 0);
  const uint8_t in[] = {0, 90, 200, 0x40, 90, 200, 0x20, 90, 200};
  uint8_t out[9];
  hbc2_xform_csc1(obj.get(), in, nullptr, 3, out);
  EXPECT_EQ(out[0], out[3]);
  EXPECT_EQ(out[6], out[3]);
  EXPECT_EQ(out[1], out[4]);
}

TEST(Csc1Convert, MaskClearsItsPixelsOnly) {
  Object obj(tablegen::write_csc1(tablegen::csc1_identity(17, 3)), 0);
  uint8_t in[3 * 9], out[3 * 9];
  for (int i = 0; i < 27; ++i) in[i] = 100;
  const uint8_t mask[2] = {0x81, 0x00};
  hbc2_xform_csc1(obj.get(), in, mask, 9, out);
  for (int i = 0; i < 9; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out[3 * i + c], (i == 0 || i == 7) ? 0 : 100) << i;
}

TEST(Csc1Convert, LayoutCodesAboveThreeReadAsXrgb) {
  Object obj(tablegen::write_csc1(tablegen::csc1_identity(17, 3)), 0);
  const uint8_t in[8] = {9, 10, 20, 30, 9, 255, 255, 255};
  uint8_t out3[8], out9[8];
  std::memset(out3, 0xCD, 8);
  std::memset(out9, 0xCD, 8);
  hbc2_set_csc1_format(obj.get(), 3);
  hbc2_xform_csc1(obj.get(), in, nullptr, 2, out3);
  hbc2_set_csc1_format(obj.get(), 200);
  hbc2_xform_csc1(obj.get(), in, nullptr, 2, out9);
  EXPECT_EQ(std::vector<uint8_t>(out9, out9 + 8), std::vector<uint8_t>(out3, out3 + 8));
  EXPECT_EQ(out3[0], 0xCD);
  EXPECT_EQ(out3[5], 255);
}

TEST(Csc1Convert, SpecialKinds) {
  struct Case {
    const char* kind;
    uint32_t flags;
    std::array<uint16_t, 3> in;
    uint32_t out;
  };
  const Case cases[] = {
      {"gray", 0, {255, 255, 255}, 255},
      {"gray", 0, {100, 50, 200}, (307 * 100 + 615 * 50 + 102 * 200) >> 10},
      {"gray", 16, {255, 255, 255}, 0},
      {"gray", 16, {0, 0, 0}, 255},
      {"gray", 4, {100, 50, 200}, ((19661 * 6425 + 39322 * 3212 + 6553 * 12850) >> 16) >> 6},
      {"gray", 18, {255, 255, 255}, 0},
      {"gray", 18, {0, 0, 0}, 65535},
      {"gray", 17, {65535, 65535, 65535}, 0},
      {"blck", 0, {255, 255, 254}, 0},
      {"blck", 0, {255, 255, 255}, 255},
      {"blck", 16, {255, 255, 255}, 0},
      {"blck", 16, {1, 2, 3}, 255},
      {"blck", 3, {65532, 65535, 65533}, 65535},
      {"blck", 3, {65531, 65535, 65535}, 0},
  };
  for (const Case& k : cases) {
    Object obj(tablegen::write_csc1_kind(k.kind), k.flags);
    uint8_t in[6], out[2] = {0xCD, 0xCD};
    for (int c = 0; c < 3; ++c) {
      if (k.flags & 1) orlw::store_u16le(in + 2 * c, k.in[c]);
      else in[c] = uint8_t(k.in[c]);
    }
    hbc2_xform_csc1(obj.get(), in, nullptr, 1, out);
    EXPECT_EQ((k.flags & 2) ? orlw::load_u16le(out) : out[0], k.out) << k.kind << " flags " << k.flags;
    if (!(k.flags & 2)) {
      EXPECT_EQ(out[1], 0xCD) << "one byte per output pixel";
    }
    const uint8_t all = 0xFF;
    hbc2_xform_csc1(obj.get(), in, &all, 1, out);
    EXPECT_EQ(out[0], 0) << "masked";
  }
}

TEST(Csc1Convert, PassThroughKindWidensAndKeepsPadding) {
  Object obj(tablegen::write_csc1_kind("thrh"), 2);  // 8-bit in, 14-bit internal, 16-bit out
  hbc2_set_csc1_format(obj.get(), 2);                // BGRx
  const uint8_t in[8] = {1, 2, 255, 7, 0, 128, 64, 9};
  uint8_t out[16];
  std::memset(out, 0xCD, sizeof out);
  hbc2_xform_csc1(obj.get(), in, nullptr, 2, out);
  EXPECT_EQ(orlw::load_u16le(out + 0), 256);    // 1 -> 64 -> 256
  EXPECT_EQ(orlw::load_u16le(out + 4), 65535);  // 255
  EXPECT_EQ(orlw::load_u16le(out + 6), 0xCDCD);
  EXPECT_EQ(orlw::load_u16le(out + 10), (((128 << 6) | 32) << 2) | (((128 << 6) | 32) >> 12));
}
