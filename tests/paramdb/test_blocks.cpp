// Block extractors on generated databases: every block a job can ask for comes back byte for
// byte, from the media's own block or the database's sections, stored or compressed.
#include "common/byte_reader.h"
#include "generated_db.h"

#include <cstdio>
#include <cstring>

using testdb::Db;
using namespace qxfgen;

namespace {

using Extractor = uint32_t (*)(const void*, uint16_t, const QualitySelector*, void*, uint32_t);

// Size call and fill call; the block's bytes, or empty when either fails or they disagree.
template <class Fn>
Bytes extract(Fn call) {
  const uint32_t size = call(nullptr, 0);
  if (size == 0) return {};
  // Eight guard bytes of 0xCD follow the block, but the fill call is given only the announced size
  // as its capacity, so any change to them means it wrote past its capacity; for example, a
  // 100-byte block sits in a 108-byte buffer, and bytes 100 to 107 must stay 0xCD.
  Bytes out(size + 8, 0xCD);
  // The fill call must answer exactly the size the first call announced; any other answer yields
  // empty, which never equals a non-empty expected payload.
  if (call(out.data(), size) != size) return {};
  for (size_t i = size; i < out.size(); ++i)
    if (out[i] != 0xCD) return {};
  out.resize(size);
  return out;
}

// The payload the generator wrote for a numbered block of one section, or empty when the
// description has no such block.
Bytes payload(const Sections& s, int section, uint16_t number) {
  const Block* b = s.block(section, number);
  return b ? b->payload : Bytes();
}

}  // namespace

TEST(Blocks, EveryJobBlockComesBackAsWritten) {
  for (int model = 0; model < kModels; ++model) {
    Db db(model);
    // Hidden media are filtered out of the image, and the loop skips the same media by the
    // description's own flag, so both sides agree on which media exist.
    quix3FilterMediaByMask(db.img(), kFlagHidden, 1);
    for (const Media& m : db.desc.media) {
      if (m.hidden()) continue;
      // The expected payloads come from the sections this media draws on, either its own block or
      // the database's, so a media read from the wrong source fails the comparison.
      const Sections& tables = db.desc.tables_of(m);
      for (const Mode& mode : m.modes) {
        // The extractors take only a media and a selector, so the mode has to be selected in the
        // image before that mode's qualities can be reached.
        ASSERT_EQ(quix3SelectPriorityMode(db.img(), m.id, mode.key), 1);
        for (const Method& x : mode.methods)
          for (const Quality& q : x.qualities) {
            SCOPED_TRACE(testing::Message() << "model " << model << " media " << m.id << " mode " << mode.key
                                            << " method " << x.method << " flag " << q.flag);
            const QualitySelector sel{x.method, q.flag};
            struct Kind {
              Extractor fn;
              int section;
              uint16_t number;
            };
            const Kind kinds[] = {
                {quix3GetCsc1Block, kCsc1, q.csc1},
                {quix3GetCsc2Block, kCsc2, q.csc2},
                {quix3GetOutGammaBlock, kOutGamma, q.outgamma},
                {quix3GetIndexBlock, kIndex, q.index},
                {quix3GetResoParamBlock, kResoParam, q.resoparam},
                {quix3GetEdBlock, kEd, q.ed},
            };
            for (const Kind& k : kinds) {
              const Bytes want = payload(tables, k.section, k.number);
              // extract also returns empty on failure, so an empty expectation would let a failing
              // extractor pass; this assertion rules that out.
              ASSERT_FALSE(want.empty()) << "section " << k.section;
              EXPECT_EQ(extract([&](void* buf, uint32_t cap) { return k.fn(db.img(), m.id, &sel, buf, cap); }), want)
                  << "section " << k.section;
            }
          }
      }
    }
    // The input gamma block does not depend on the media, so it is checked once per model against
    // block 1 of the database sections.
    EXPECT_EQ(extract([&](void* buf, uint32_t cap) { return quix3GetInGammaBlock(db.img(), buf, cap); }),
              payload(db.desc.db, kInGamma, 1));
  }
}

TEST(Blocks, OwnMediaBlockAndDatabaseSectionsDiffer) {
  Db db(kLPR300);
  const Media* photo = db.desc.first_with_own_block();
  const Media* plain = db.desc.first_without_own_block();
  ASSERT_TRUE(photo && plain);
  const QualitySelector sel{2, 2};
  auto csc1 = [&](uint16_t id) {
    return extract([&](void* buf, uint32_t cap) { return quix3GetCsc1Block(db.img(), id, &sel, buf, cap); });
  };
  // The same selector gives two different results: the media with its own block is answered from
  // that block, and the plain media from the database, so a lookup that ignores the own block
  // fails the inequality below.
  EXPECT_EQ(csc1(photo->id), payload(*photo->own, kCsc1, 1));
  EXPECT_EQ(csc1(plain->id), payload(db.desc.db, kCsc1, 1));
  EXPECT_NE(csc1(photo->id), csc1(plain->id));
}

TEST(Blocks, CompressedBlocksAnswerTheirDecodedSize) {
  Db db(kLPR300);
  size_t compressed = 0, stored = 0;
  // Counting stored and compressed blocks in the layout shows that the generated file covers both
  // kinds.
  for (const auto& [at, packed] : db.layout.compressed) (packed ? compressed : stored)++;
  EXPECT_GT(compressed, 2u);
  EXPECT_GT(stored, 2u);
  const uint64_t word = db.layout.block_words.at({0, kCsc1}).front();
  ASSERT_TRUE(db.layout.compressed.at(word));
  // The low 31 bits of the stored size word; the extractor must answer the decoded payload size
  // instead, so the two sizes differ.
  const uint32_t s = orlw::load_u32le(db.bytes.data() + word) & 0x7FFFFFFF;
  const QualitySelector sel{2, 2};
  const uint32_t size = quix3GetCsc1Block(db.img(), 0x0100, &sel, nullptr, 0);
  EXPECT_EQ(size, payload(db.desc.db, kCsc1, 1).size());
  EXPECT_NE(size, s);
  std::vector<uint8_t> small(size, 0);
  // A capacity one byte below the size is refused with 0 rather than filled partly.
  EXPECT_EQ(quix3GetCsc1Block(db.img(), 0x0100, &sel, small.data(), size - 1), 0u) << "capacity below the size";
}

TEST(Blocks, BlocksByMethodHeadAndTableValue) {
  Db db(kLPR300);
  ASSERT_TRUE(db.desc.db.blocks.count(kMethodBlocks));
  const Media* plain = db.desc.first_without_own_block();
  const Mode* mode = plain->selected();
  const QualitySelector sel{2, 2};
  for (uint16_t method : {1, 2, 4}) {
    auto got = extract([&](void* buf, uint32_t cap) { return quix3GetBlock7(db.img(), plain->id, &method, buf, cap); });
    // Methods 1, 2 and 4 choose the mode's first, second and third block7 number; method 3 has no
    // slot and answers 0, as the call just below checks.
    EXPECT_EQ(got, payload(db.desc.db, kMethodBlocks, mode->block7[method == 1 ? 0 : method == 2 ? 1 : 2]));
  }
  const uint16_t three = 3;
  EXPECT_EQ(quix3GetBlock7(db.img(), plain->id, &three, nullptr, 0), 0u);
  EXPECT_EQ(extract([&](void* b, uint32_t c) { return quix3GetBlock10(db.img(), plain->id, &sel, b, c); }),
            payload(db.desc.db, kQualityBlocks, 1));
  EXPECT_EQ(extract([&](void* b, uint32_t c) { return quix3GetBlock11(db.img(), plain->id, b, c); }),
            payload(db.desc.db, kHeadBlocks, 1));
  EXPECT_EQ(extract([&](void* b, uint32_t c) { return quix3GetBlock12(db.img(), plain->id, &sel, b, c); }),
            payload(db.desc.db, kTableBlocks, 1));
  // The photo media's own block has no such sections and its numbers are 0.
  const Media* photo = db.desc.first_with_own_block();
  EXPECT_EQ(quix3GetBlock11(db.img(), photo->id, nullptr, 0), 0u);
  // Other models have none at all.
  Db lpr200(kLPR200);
  EXPECT_EQ(quix3GetBlock11(lpr200.img(), plain->id, nullptr, 0), 0u);
  EXPECT_EQ(quix3GetBlock10(db.img(), plain->id, nullptr, nullptr, 0), 0u) << "null selector";
}

TEST(Blocks, FileChangedBetweenSizeAndFillNeverOverflows) {
  Db db(kLPR200);
  const QualitySelector sel{2, 2};
  const uint32_t size = quix3GetCsc1Block(db.img(), 0x0100, &sel, nullptr, 0);
  ASSERT_GT(size, 0u);
  // The description is copied and each of its csc1 payloads grows by 4000 bytes; writing it over
  // the same path makes the block on disk larger than the size already announced.
  Database bigger = db.desc;
  for (Block& b : bigger.db.blocks[kCsc1]) b.payload.resize(b.payload.size() + 4000, 0x11);
  ASSERT_TRUE(write_file(db.path, build_file(bigger)));
  std::vector<uint8_t> buf(size + 64, 0xCD);
  // The image keeps the file's path, so the fill call meets the rewritten file; it may answer less
  // than the size but must not write past it, which the 0xCD tail checks.
  const uint32_t got = quix3GetCsc1Block(db.img(), 0x0100, &sel, buf.data(), size);
  EXPECT_LE(got, size);
  for (size_t i = size; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xCD) << i;
  std::remove(db.path.c_str());
  // The block is read from the file, so once the file is removed even the size call answers 0.
  EXPECT_EQ(quix3GetCsc1Block(db.img(), 0x0100, &sel, nullptr, 0), 0u) << "file gone";
}
