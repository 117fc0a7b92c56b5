// Malformed databases: each corrupt field is refused with 0, and mutated files never make the
// loader, the queries or the extractors read or write out of bounds.
#include "common/byte_reader.h"
#include "generated_db.h"

#include <random>

using namespace qxfgen;

namespace {

// Runs every query and extractor over whatever the file loads into.
void exercise(const std::string& path) {
  // A refusal from either load call is an accepted outcome for a damaged file; only a fill call
  // that succeeds with a size other than the announced one is a failure.
  const uint32_t size = quix_load_file(path.c_str(), nullptr, 0);
  if (size == 0) return;
  std::vector<uint8_t> image(size);
  const uint32_t filled = quix_load_file(path.c_str(), image.data(), size);
  if (filled == 0) return;
  ASSERT_EQ(filled, size);
  void* img = image.data();
  QuixHeaderInfo info;
  // Answers are ignored from here on: the sweep only requires that every call finishes on whatever
  // image loaded, not that it returns any particular value.
  quix3GetHeaderInfo(img, &info);
  const uint16_t count = quix3CountMedia(img);
  quix3FilterMediaByMask(img, kFlagHidden, 1);
  uint32_t values[kQuixMaxValues17], mask, v32;
  quix3ListValues17(img, values);
  quix3CombineMasks18(img, &mask);
  quix3GetSection13Value(img, &v32);
  // The buffer holds one sixty-fourth of the largest block; fill makes the second call only when
  // the announced size is non-zero and fits, so larger sizes stop after the size call.
  std::vector<uint8_t> buf(kQuixMaxBlockSize / 64);
  auto fill = [&](auto call) {
    const uint32_t n = call(nullptr, 0);
    if (n && n <= buf.size()) call(buf.data(), n);
  };
  fill([&](void* b, uint32_t c) { return quix3GetInGammaBlock(img, b, c); });
  // Indexes run from 1 to one past the media count, so an index beyond the list is asked as well.
  for (uint16_t j = 1; j <= count + 1; ++j) {
    uint16_t id = 0;
    if (!quix3GetMediaIdByIndex(img, j, &id)) continue;
    uint16_t pair[2], params[6], defaults[3];
    char name[64], text[13];
    quix3GetMediaPair(img, id, pair);
    quix3GetMediaName(img, id, "EN", name);
    quix3GetMediaModes(img, id, 1, &mask);
    for (uint32_t mode : {2u, 4u}) {
      quix3SelectPriorityMode(img, id, mode);
      quix3GetPriorityModeDefaults(img, id, mode, defaults);
      quix3GetModeParam(img, id, &v32);
      for (uint16_t method : {1, 2, 4}) {
        fill([&](void* b, uint32_t c) { return quix3GetBlock7(img, id, &method, b, c); });
        for (uint16_t flag : {1, 2}) {
          const QualitySelector sel{method, flag};
          quix3GetQualityParams(img, id, method, flag, params);
          quix3GetQualityValue(img, id, method, flag);
          quix3PreprocHint(img, id, &sel, &v32);
          quix3GetRecord15(img, id, &sel, &v32, text);
          quix3GetRecord16(img, id, &sel, &v32, text);
          if (method != 2 || flag != 2) continue;  // one selector's blocks keep the sweep quick
          for (auto fn : {quix3GetCsc1Block, quix3GetCsc2Block, quix3GetOutGammaBlock, quix3GetIndexBlock,
                          quix3GetResoParamBlock, quix3GetEdBlock, quix3GetBlock10, quix3GetBlock12})
            fill([&](void* b, uint32_t c) { return fn(img, id, &sel, b, c); });
        }
      }
    }
    fill([&](void* b, uint32_t c) { return quix3GetBlock11(img, id, b, c); });
  }
  quix3FilterMediaByKey(img, 0, 2);
  quix3FilterMediaByPriority(img, 4);
}

}  // namespace

// Each named corruption is built and written; those that fail at load must be refused by both
// calls, and the rest must load and fail only on their damaged csc1 or csc2 block.
TEST(Corrupt, EachCorruptFieldIsRefused) {
  testdb::TempDir dir;
  ASSERT_GE(corruptions().size(), 30u);
  for (const Corruption& c : corruptions()) {
    SCOPED_TRACE(c.name);
    uint16_t target = 0;
    const Bytes bytes = build_corrupt(c.name, &target);
    ASSERT_FALSE(bytes.empty());
    const std::string path = dir.file(c.name + ".QXF");
    ASSERT_TRUE(write_file(path, bytes));
    if (c.fails_at == FailsAt::Load) {
      EXPECT_EQ(quix_load_file(path.c_str(), nullptr, 0), 0u);
      std::vector<uint8_t> big(1 << 20);
      // Even a 1 MiB buffer is refused, so the refusal does not depend on the capacity given.
      EXPECT_EQ(quix_load_file(path.c_str(), big.data(), uint32_t(big.size())), 0u);
      continue;
    }
    std::vector<uint8_t> image = testdb::load(path);
    ASSERT_FALSE(image.empty()) << "loads; only the block is bad";
    quix3FilterMediaByMask(image.data(), kFlagHidden, 1);
    const QualitySelector sel{2, 2};
    auto fn = c.fails_at == FailsAt::Csc1 ? quix3GetCsc1Block : quix3GetCsc2Block;
    // A damaged block may still announce a size, but that size must not exceed the largest block,
    // and the fill call must then answer 0.
    const uint32_t size = fn(image.data(), target, &sel, nullptr, 0);
    if (size != 0) {
      ASSERT_LE(size, kQuixMaxBlockSize);
      std::vector<uint8_t> buf(size);
      EXPECT_EQ(fn(image.data(), target, &sel, buf.data(), size), 0u);
    }
    // The other kinds of the same media still come out.
    auto other = c.fails_at == FailsAt::Csc1 ? quix3GetCsc2Block : quix3GetCsc1Block;
    EXPECT_GT(other(image.data(), target, &sel, nullptr, 0), 0u);
  }
  // An unknown corruption name builds no bytes.
  EXPECT_TRUE(build_corrupt("no-such-corruption").empty());
}

TEST(Corrupt, MutatedFilesAreHandledSafely) {
  testdb::TempDir dir;
  Layout layout;
  // The test blocks variant is built, and the layout records where each structural field lies in
  // the file, so the fields below can be found by offset.
  const Bytes base = build_file(describe(kLPR300, {.test_blocks = true}), &layout);
  const std::string path = dir.file("MUTANT.QXF");

  // Every structural field: section slots, entry lengths and mode counts, block heads and
  // tables, block size words and decoded sizes.
  std::vector<std::pair<uint64_t, int>> fields;  // offset, width
  // The section table starts at 32 with 28 slots of 8 bytes, each a 2-byte field then a 4-byte
  // field; for example, slot 3 is at 48 and 52.
  for (int s = 1; s <= 28; ++s) fields.push_back({32 + 8 * (s - 1), 2}), fields.push_back({36 + 8 * (s - 1), 4});
  // Each entry's length word is mutated, and so is the 2-byte field 32 bytes past the end of that
  // word.
  for (uint64_t w : layout.entry_length) fields.push_back({w, 4}), fields.push_back({w + 4 + 32, 2});
  for (uint64_t h : layout.block_head) {
    // An own block's head has a 4-byte word at +2, then its own 28-slot table from +6, laid out
    // like the file's table.
    fields.push_back({h + 2, 4});
    for (int s = 1; s <= 28; ++s)
      fields.push_back({h + 6 + 8 * (s - 1), 2}), fields.push_back({h + 10 + 8 * (s - 1), 4});
  }
  for (const auto& [key, words] : layout.block_words)
    for (uint64_t w : words) {
      fields.push_back({w, 4});
      // Compressed blocks also have the word after the size word mutated.
      if (layout.compressed.at(w)) fields.push_back({w + 4, 4});
    }

  // A fixed seed keeps the random values, cut points and flipped bytes the same on every run.
  std::mt19937 rng(5);
  for (const auto& [at, width] : fields)
    for (uint32_t v : {0u, 1u, 0xFFFFFFFFu, uint32_t(rng())}) {
      Bytes b = base;
      if (width == 2) orlw::store_u16le(b.data() + at, uint16_t(v));
      else orlw::store_u32le(b.data() + at, v);
      ASSERT_TRUE(write_file(path, b));
      exercise(path);
      // This stops at the first fatal failure instead of repeating it for every remaining field
      // and value.
      if (HasFatalFailure()) return;
    }

  // Truncations at every section and block boundary and at random points, and flipped
  // bytes inside the compressed streams.
  std::vector<uint64_t> cuts(layout.db_section + 1, layout.db_section + 29);
  cuts.insert(cuts.end(), layout.block_head.begin(), layout.block_head.end());
  for (int i = 0; i < 20; ++i) cuts.push_back(rng() % base.size());
  for (uint64_t cut : cuts) {
    // Cuts at or beyond the file's end are clamped, so they write the whole file.
    ASSERT_TRUE(write_file(path, Bytes(base.begin(), base.begin() + std::min<uint64_t>(cut, base.size()))));
    exercise(path);
  }
  for (const auto& [w, packed] : layout.compressed) {
    if (!packed) continue;
    for (int i = 0; i < 8; ++i) {
      Bytes b = base;
      const uint32_t s = orlw::load_u32le(b.data() + w) & 0x7FFFFFFF;
      // XOR with a value from 1 to 255 always changes the chosen byte, which lies in the s − 6
      // bytes starting 10 bytes past the size word.
      b[w + 10 + rng() % (s - 6)] ^= uint8_t(1 + rng() % 255);
      ASSERT_TRUE(write_file(path, b));
      exercise(path);
    }
  }
}
