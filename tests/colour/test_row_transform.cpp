// The colour work of the print job's rows on planes: the 3-D table against the reference, and
// the whole of it against the line transforms of the csc1 and the hbc2 or greyscale objects, on
// every SIMD target this processor runs, in chunks of every length.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "colour/colour.h"
#include "colour/csc1_object.h"
#include "colour/grey_preproc.h"
#include "colour/hbc2_preproc.h"
#include "colour/row_transform.h"
#include "csc1_pixel_kernel.h"
#include "csc1_reference.h"
#include "hbc2_fixture.h"
#include "simd_targets.h"

namespace {

using Planes = std::array<std::vector<uint8_t>, 3>;

struct Csc1Object {
  std::vector<uint64_t> block;
  Csc1Object(const tablegen::Bytes& rec, uint32_t flags) {
    const uint32_t size = hbc2_create_csc1(uint32_t(rec.size()), rec.data(), flags, nullptr);
    EXPECT_NE(size, 0u);
    block.assign((size + 7) / 8, 0);
    EXPECT_EQ(hbc2_create_csc1(uint32_t(rec.size()), rec.data(), flags, block.data()), size);
  }
  void* get() { return block.data(); }
};

struct GreyObject {
  std::vector<uint64_t> block;
  hbc_gray_preproc* obj = nullptr;
  GreyObject(int8_t tone_b, int8_t contrast, int8_t brightness, int8_t shadow, uint32_t flags) {
    const uint32_t size = hbc_create_preproc(tone_b, 0, 0, contrast, brightness, 0, shadow, nullptr, flags, nullptr);
    EXPECT_NE(size, 0u);
    block.assign((size + 7) / 8, 0);
    EXPECT_EQ(hbc_create_preproc(tone_b, 0, 0, contrast, brightness, 0, shadow, nullptr, flags, block.data()), size);
    obj = reinterpret_cast<hbc_gray_preproc*>(block.data());
    hbc_set_preproc_format(obj, 10);
  }
};

// Pixels as a row's planes hold them: white, black, greys, runs of one colour that start and
// end anywhere, small moves inside a cell, and random ones.
Planes random_planes(std::mt19937& rng, size_t count) {
  Planes p;
  std::array<uint8_t, 3> cur = {0, 0, 0};
  while (p[0].size() < count) {
    const size_t len = 1 + rng() % 40;
    for (size_t k = 0; k < len; ++k) {
      switch (rng() % 8) {
        case 0: cur = {255, 255, 255}; break;
        case 1: cur = {0, 0, 0}; break;
        case 2: cur[0] = cur[1] = cur[2] = uint8_t(rng()); break;
        case 3:
          for (auto& v : cur) v = uint8_t(std::clamp<int>(v + int(rng() % 5) - 2, 0, 255));
          break;
        case 4: cur = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())}; break;
        default: break;  // the same again
      }
      for (int c = 0; c < 3; ++c) p[c].push_back(cur[c]);
    }
  }
  for (auto& plane : p) plane.resize(count);
  return p;
}

// The line transforms on one RGB line: the csc1 object's per-pixel kernel, then the adjustment.
Planes by_lines(void* csc1, hbc2_preproc* hbc2, hbc_gray_preproc* grey, const Planes& in) {
  const size_t count = in[0].size();
  csc1::Header h = csc1::load_header(csc1);
  const csc1::LineFn batch = h.line;
  h.line = csc1_pixel_kernel(h);
  csc1::store_header(csc1, h);
  std::vector<uint8_t> line(3 * count), converted(3 * count), adjusted(3 * count);
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) line[3 * i + c] = in[c][i];
  EXPECT_EQ(hbc2_xform_csc1(csc1, line.data(), nullptr, uint32_t(count), converted.data()), 1);
  h.line = batch;
  csc1::store_header(csc1, h);
  Planes out;
  if (grey) {
    EXPECT_EQ(hbc_xform_preproc(grey, converted.data(), uint32_t(count), adjusted.data()), 1);
    out[0].assign(adjusted.begin(), adjusted.begin() + std::ptrdiff_t(count));
    return out;
  }
  EXPECT_EQ(hbc_xform_preproc3(hbc2, converted.data(), nullptr, uint32_t(count), adjusted.data()), 1);
  for (size_t i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) out[c].push_back(adjusted[3 * i + c]);
  return out;
}

// The planes through the row transform in chunks of random length; every second chunk in place.
Planes by_chunks(RowTransform& transform, const Planes& in, std::mt19937& rng) {
  const size_t count = in[0].size();
  Planes out = in;
  for (size_t at = 0; at < count;) {
    const uint32_t n = uint32_t(std::min<size_t>(count - at, 1 + rng() % RowTransform::kChunk));
    const uint8_t* const from[3] = {in[0].data() + at, in[1].data() + at, in[2].data() + at};
    uint8_t* const to[3] = {out[0].data() + at, out[1].data() + at, out[2].data() + at};
    if (rng() % 2) {
      transform.convert(to, n, to);
    } else {
      transform.convert(from, n, to);
    }
    at += n;
  }
  if (transform.grey()) out[1].clear(), out[2].clear();
  return out;
}

}  // namespace

TEST(RowTransform, GridMatchesTheReferenceOnEveryTarget) {
  // No adjustment stage: the results are the 3-D table's.
  for (const simdtest::Target& target : simdtest::targets()) {
    SCOPED_TRACE(target.name);
    const simdtest::OnTarget on(target.bits);
    std::mt19937 rng(31);
    for (uint32_t flags : {0u, 4u})
      for (unsigned n : {2u, 5u, 17u, 33u})
        for (bool full_axes : {true, false}) {
          SCOPED_TRACE(testing::Message() << "flags " << flags << " N " << n << (full_axes ? "" : " short axes"));
          const tablegen::Csc1Table t =
              random_table(n, uint8_t(std::array<int, 5>{0, 1, 2, 3, 7}[rng() % 5]), rng, full_axes);
          Csc1Object csc1(tablegen::write_csc1(t), flags);
          const Hbc2Object hbc2 = make_hbc2({.flags = flags});
          RowTransform transform;
          ASSERT_TRUE(transform.set_up(csc1.get(), hbc2.obj, nullptr));
          const Csc1Reference ref(t, flags);
          const Planes in = random_planes(rng, 1000 + rng() % 200);
          const Planes out = by_chunks(transform, in, rng);
          for (size_t i = 0; i < in[0].size(); ++i) {
            const auto expect = ref.pixel({in[0][i], in[1][i], in[2][i]}, false, false);
            for (int c = 0; c < 3; ++c)
              ASSERT_EQ(out[c][i], expect[c]) << "pixel " << i << " (" << int(in[0][i]) << "," << int(in[1][i]) << ","
                                              << int(in[2][i]) << ") channel " << c;
          }
        }
  }
}

TEST(RowTransform, GivesTheLineTransformsResults) {
  const int16_t balance[3] = {5, -3, 9};
  // hbc2 settings of every kind of adjustment: folded or a chain of stages, saturation alone,
  // none; greyscale settings with and without tables, toned, inverted, at both precisions.
  const Hbc2Settings colour[] = {
      {},
      {.saturation = -15, .flags = 8},
      {.saturation = -15, .brightness = 12, .flags = 8},
      {.saturation = -15, .brightness = 12, .flags = 4 | 8},
      {.brightness = -9, .flags = 4 | 8},
      {.saturation = 20, .brightness = 6},
      {.balance = balance, .contrast = 7, .temperature = -11, .flags = 4},
      {.saturation = 9, .flags = 4},
  };
  struct GreySettings {
    int8_t tone_b, contrast, brightness, shadow;
    uint32_t flags;
  };
  const GreySettings greys[] = {{0, 0, 0, 0, 0},  {0, 0, 12, 0, 0}, {0, 8, -5, 3, 4},
                                {30, 0, 7, 0, 0}, {0, 0, 9, 0, 16}, {0, 0, -14, 0, 4 | 16}};
  for (const simdtest::Target& target : simdtest::targets()) {
    SCOPED_TRACE(target.name);
    const simdtest::OnTarget on(target.bits);
    std::mt19937 rng(5);
    for (uint32_t grid_flags : {0u, 4u}) {
      Csc1Object csc1(tablegen::write_csc1(random_table(2 + rng() % 32, 3, rng, rng() % 2)), grid_flags);
      for (size_t k = 0; k < std::size(colour); ++k) {
        SCOPED_TRACE(testing::Message() << "grid flags " << grid_flags << " hbc2 settings " << k);
        const Hbc2Object hbc2 = make_hbc2(colour[k]);
        ASSERT_NE(hbc2.obj, nullptr);
        RowTransform transform;
        ASSERT_TRUE(transform.set_up(csc1.get(), hbc2.obj, nullptr));
        EXPECT_FALSE(transform.grey());
        const Planes in = random_planes(rng, 1 + rng() % 1500);
        ASSERT_EQ(by_chunks(transform, in, rng), by_lines(csc1.get(), hbc2.obj, nullptr, in));
      }
      for (size_t k = 0; k < std::size(greys); ++k) {
        SCOPED_TRACE(testing::Message() << "grid flags " << grid_flags << " grey settings " << k);
        const GreySettings& s = greys[k];
        GreyObject grey(s.tone_b, s.contrast, s.brightness, s.shadow, s.flags);
        RowTransform transform;
        ASSERT_TRUE(transform.set_up(csc1.get(), nullptr, grey.obj));
        EXPECT_TRUE(transform.grey());
        const Planes in = random_planes(rng, 1 + rng() % 1500);
        ASSERT_EQ(by_chunks(transform, in, rng), by_lines(csc1.get(), nullptr, grey.obj, in));
      }
    }
  }
}

TEST(RowTransform, HeldColoursGiveTheLineTransformsResults) {
  // Rows that work the table of colours seen last every way: far more colours than it has slots
  // (slots shared and taken over), chunks that mostly miss (it rests, longer each time), and
  // few colours again after that, in chunks of every length, half of them in place. One
  // transform is set up again for each object, so nothing held may outlive its objects.
  auto rows = [](std::mt19937& rng) {
    Planes in;
    auto put = [&](uint32_t rgb) {
      for (int c = 0; c < 3; ++c) in[size_t(c)].push_back(uint8_t(rgb >> (8 * c)));
    };
    std::vector<uint32_t> fresh(30000);
    for (uint32_t& rgb : fresh) rgb = rng() & 0xFFFFFFu;
    std::vector<uint32_t> few(fresh.begin(), fresh.begin() + 200);
    few.push_back(0), few.push_back(0xFFFFFF);
    for (uint32_t rgb : fresh) put(rgb);
    for (int k = 0; k < 12000; ++k) put(few[rng() % few.size()]);
    for (int k = 0; k < 3000; ++k) put(fresh[rng() % 5000]);
    for (int k = 0; k < 3000; ++k) put(few[rng() % few.size()]);
    return in;
  };
  for (const simdtest::Target& target : simdtest::targets()) {
    SCOPED_TRACE(target.name);
    const simdtest::OnTarget on(target.bits);
    std::mt19937 rng(12);
    Csc1Object csc1(tablegen::write_csc1(random_table(17, 3, rng, true)), 4);
    RowTransform transform;
    const Planes in = rows(rng);
    for (const Hbc2Settings& settings : {Hbc2Settings{.brightness = 12, .flags = 4 | 8},
                                         Hbc2Settings{.saturation = -15, .brightness = -6, .flags = 4}}) {
      const Hbc2Object hbc2 = make_hbc2(settings);
      ASSERT_TRUE(transform.set_up(csc1.get(), hbc2.obj, nullptr));
      ASSERT_EQ(by_chunks(transform, in, rng), by_lines(csc1.get(), hbc2.obj, nullptr, in));
    }
    GreyObject grey(0, 6, 9, 0, 4);
    ASSERT_TRUE(transform.set_up(csc1.get(), nullptr, grey.obj));
    ASSERT_EQ(by_chunks(transform, in, rng), by_lines(csc1.get(), nullptr, grey.obj, in));
  }
}

TEST(RowTransform, HeldColoursAnswerAgainSoonAfterFreshOnes) {
  // A long stretch of whole chunks of fresh colours (a photograph's grain: the table rests, as
  // long as it may), then chunks of a few flat colours (a drawing's fills): the table must answer
  // again within a few chunks, not after the rest runs out; then the grain again rests it again.
  // The grain's colours are near those of the pixels before (a smooth picture and noise of its
  // own in each channel), so the table answers some of them: that must not end its rests. The
  // results stay those of the line transforms; every second chunk is in place.
  constexpr uint32_t kChunk = RowTransform::kChunk;
  constexpr size_t kFresh = 1000, kFlat = 64, kFreshAgain = 64;
  std::mt19937 rng(21);
  Planes in;
  auto put = [&](uint32_t rgb) {
    for (int c = 0; c < 3; ++c) in[size_t(c)].push_back(uint8_t(rgb >> (8 * c)));
  };
  auto grain = [&](size_t chunks) {
    for (size_t k = 0; k < chunks * kChunk; ++k) {
      const double v = 128 + 70 * std::sin(double(in[0].size()) * 0.0011) + 30 * std::sin(double(k) * 0.013);
      auto noisy = [&](double s) { return uint32_t(std::clamp(s + double(rng() % 9) - 4, 0.0, 255.0)); };
      put(noisy(v) | noisy(255 - v) << 8 | noisy(0.6 * v + 40) << 16);
    }
  };
  grain(kFresh);
  const uint32_t fills[] = {0xC81414, 0x143CC8, 0x5A5A5A};
  for (size_t k = 0; k < kFlat * kChunk; ++k) put(fills[k / 300 % 3]);
  grain(kFreshAgain);

  for (const simdtest::Target& target : simdtest::targets()) {
    SCOPED_TRACE(target.name);
    const simdtest::OnTarget on(target.bits);
    Csc1Object csc1(tablegen::write_csc1(random_table(17, 3, rng, true)), 4);
    const Hbc2Object hbc2 = make_hbc2({.saturation = -15, .brightness = 12, .flags = 8});
    GreyObject grey(0, 6, 9, 0, 4);
    for (bool to_grey : {false, true}) {
      SCOPED_TRACE(to_grey ? "grey" : "colour");
      RowTransform transform;
      ASSERT_TRUE(transform.set_up(csc1.get(), to_grey ? nullptr : hbc2.obj, to_grey ? grey.obj : nullptr));
      Planes out = in;
      std::vector<uint64_t> rested;  // after each chunk
      for (size_t at = 0, n = 0; at < in[0].size(); at += kChunk, ++n) {
        const uint8_t* const from[3] = {in[0].data() + at, in[1].data() + at, in[2].data() + at};
        uint8_t* const to[3] = {out[0].data() + at, out[1].data() + at, out[2].data() + at};
        transform.convert(n % 2 ? to : from, kChunk, to);
        rested.push_back(transform.rested_chunks());
      }
      EXPECT_GE(rested[kFresh - 1], kFresh - 16) << "fresh colours rest the table";
      const uint64_t flat_start = rested[kFresh - 1], flat_end = rested[kFresh + kFlat - 1];
      // Each new fill colour takes the sample of a chunk into the table; three colours come in
      // the first three chunks, and the sample of the fourth hits.
      EXPECT_LE(flat_end - flat_start, 4u) << "chunks of flat colours converted without the table";
      EXPECT_EQ(rested[kFresh + 3], flat_end) << "the table answers every chunk of flat colours after the fourth";
      EXPECT_GE(rested.back() - flat_end, kFreshAgain - 16) << "fresh colours again rest the table again";
      if (to_grey) out[1].clear(), out[2].clear();
      ASSERT_EQ(out, by_lines(csc1.get(), to_grey ? nullptr : hbc2.obj, to_grey ? grey.obj : nullptr, in));
    }
  }
}

TEST(RowTransform, TakesOnlyEightBitGridsAndAdjustmentsInRgbLayout) {
  std::mt19937 rng(8);
  const tablegen::Bytes grid = tablegen::write_csc1(random_table(9, 3, rng, true));
  Csc1Object csc1(grid, 0);
  const Hbc2Object hbc2 = make_hbc2({.brightness = 4, .flags = 8});
  GreyObject grey(0, 0, 4, 0, 0);
  RowTransform transform;
  EXPECT_TRUE(transform.set_up(csc1.get(), hbc2.obj, nullptr));
  EXPECT_TRUE(transform.set_up(csc1.get(), nullptr, grey.obj));

  EXPECT_FALSE(transform.set_up(csc1.get(), nullptr, nullptr)) << "no adjustment";
  EXPECT_FALSE(transform.set_up(csc1.get(), hbc2.obj, grey.obj)) << "two adjustments";
  EXPECT_FALSE(transform.set_up(nullptr, hbc2.obj, nullptr)) << "no 3-D table";
  for (const char* kind : {"gray", "thrh", "blck"}) {
    Csc1Object special(tablegen::write_csc1_kind(kind), 0);
    EXPECT_FALSE(transform.set_up(special.get(), hbc2.obj, nullptr)) << kind;
  }
  for (uint32_t flags : {1u, 2u, 3u}) {
    Csc1Object wide(grid, flags);
    EXPECT_FALSE(transform.set_up(wide.get(), hbc2.obj, nullptr)) << "csc1 flags " << flags;
    const Hbc2Object wide_hbc2 = make_hbc2({.brightness = 4, .flags = 8 | flags});
    EXPECT_FALSE(transform.set_up(csc1.get(), wide_hbc2.obj, nullptr)) << "hbc2 flags " << flags;
    GreyObject wide_grey(0, 0, 4, 0, flags);
    EXPECT_FALSE(transform.set_up(csc1.get(), nullptr, wide_grey.obj)) << "grey flags " << flags;
  }
  for (uint8_t layout : {1, 2, 3}) {
    hbc2_set_csc1_format(csc1.get(), layout);
    EXPECT_FALSE(transform.set_up(csc1.get(), hbc2.obj, nullptr)) << "csc1 layout " << int(layout);
    hbc2_set_csc1_format(csc1.get(), 0);
    hbc2_set_preproc_format(hbc2.obj, layout);
    EXPECT_FALSE(transform.set_up(csc1.get(), hbc2.obj, nullptr)) << "hbc2 layout " << int(layout);
    hbc2_set_preproc_format(hbc2.obj, 0);
  }
  for (uint32_t type : {0u, 3u, 11u, 13u}) {
    hbc_set_preproc_format(grey.obj, type);
    EXPECT_FALSE(transform.set_up(csc1.get(), nullptr, grey.obj)) << "grey format " << type;
  }
}
