// What the generated databases carry for a print job: every block a container with each table
// name the job can ask for, csc1 tables as 3-D grids and csc2 records of the model's inks.
#include "common/byte_reader.h"
#include "tools/qxfgen/qxfgen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace qxfgen;

namespace {

// The directory of a container: name -> table bytes; empty when the container is malformed.
std::map<std::string, Bytes> directory(const Bytes& c) {
  // A container is a 40-byte head followed by 40-byte entries; any read that runs short makes the
  // whole directory empty.
  orlw::ByteReader r(c.data(), c.size());
  const uint8_t* head = r.take(40);
  // The head must begin with the eight-character tag shown and have 0x1A at byte 31.
  if (!head || std::string(reinterpret_cast<const char*>(head), 8) != "CTSIHBC2" || head[31] != 0x1A) return {};
  const std::string version(reinterpret_cast<const char*>(head + 8), 4);
  // The version characters compare as text, so only "0030" to "003z" pass; for example, "0031" and
  // "003a" pass, and "0040" fails.
  if (version < "0030" || version > "003z") return {};
  // The head's count and each entry's offset and size are big-endian, unlike the little-endian
  // words of the database file.
  const uint16_t count = orlw::load_u16be(head + 32);
  std::map<std::string, Bytes> out;
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* e = r.take(40);
    if (!e) return {};
    // The name is the text up to the first NUL within the first 31 bytes, so a 31-character name
    // without a NUL is cut there.
    const std::string name(reinterpret_cast<const char*>(e), strnlen(reinterpret_cast<const char*>(e), 31));
    const uint32_t off = orlw::load_u32be(e + 32), size = orlw::load_u32be(e + 36);
    // One table reaching past the container's end empties the whole directory; when two entries
    // share a name, the later entry's bytes are kept.
    if (!orlw::range_fits(off, size, c.size())) return {};
    out[name] = Bytes(c.begin() + off, c.begin() + off + size);
  }
  return out;
}

// Asserts that the block exists, parses as a container and holds each listed name with non-empty
// bytes; kind labels the failure.
void expect_names(const Block* b, std::initializer_list<const char*> names, const char* kind) {
  ASSERT_NE(b, nullptr) << kind;
  const auto dir = directory(b->payload);
  ASSERT_FALSE(dir.empty()) << kind;
  for (const char* n : names) {
    ASSERT_TRUE(dir.count(n)) << kind << " lacks " << n;
    EXPECT_FALSE(dir.at(n).empty()) << kind << " " << n;
  }
}

}  // namespace

TEST(Content, EveryBlockAJobUsesHoldsItsTables) {
  for (int model = 0; model < kModels; ++model) {
    const Database d = describe(model);
    EXPECT_EQ(d.db.languages.size(), 20u);
    for (const char* code : {"JA", "EN", "FR", "IT", "DE", "ES"}) EXPECT_GE(d.language_index(code), 0) << code;
    expect_names(d.db.block(kInGamma, 1), {"x_08"}, "ingamma");
    for (const Media& m : d.media) {
      const Sections& s = d.tables_of(m);
      for (const Mode& mode : m.modes)
        for (const Method& x : mode.methods)
          for (const Quality& q : x.qualities) {
            SCOPED_TRACE(testing::Message() << "model " << model << " media " << m.id);
            expect_names(s.block(kCsc1, q.csc1),
                         {"h_through", "h_srgb_per", "h_srgb_sat", "h_srgb_col", "h_cad", "h_mono", "h_black"}, "csc1");
            expect_names(s.block(kCsc2, q.csc2), {"x_std", "x_cad", "x_mono", "x_black"}, "csc2");
            expect_names(s.block(kOutGamma, q.outgamma), {"x_std", "x_cad", "x_black"}, "outgamma");
            expect_names(s.block(kEd, q.ed), {"x_std"}, "ed");
            expect_names(s.block(kResoParam, q.resoparam), {"x_std"}, "resoparam");
            expect_names(s.block(kIndex, q.index), {"x_std"}, "index");
            // Flag 1 gives 300 dpi, and every other flag gives 600.
            EXPECT_EQ(q.dpi(), q.flag == 1 ? 300 : 600);
            EXPECT_EQ(q.preproc_hint & 0x13, 0u) << "no 16-bit samples, no grey inversion";
            EXPECT_EQ(q.csc1_hint & 0x13, 0u);
            EXPECT_NE(q.quality_value, 0);
          }
    }
  }
}

TEST(Content, ColourTablesAreGridsOfTheModelsInks) {
  struct Ink {
    const char* version;
    uint8_t planes, key;
  };
  const Ink inks[kModels] = {{"0011", 4, 0x25}, {"0012", 6, 0x30}, {"0012", 12, 0x50}};
  for (int model = 0; model < kModels; ++model) {
    const Database d = describe(model);
    // For each model, only the database's csc1 block 1 is examined.
    for (const auto& [name, t] : directory(d.db.block(kCsc1, 1)->payload)) {
      SCOPED_TRACE(name);
      ASSERT_GE(t.size(), 12u);
      EXPECT_EQ(std::string(t.begin(), t.begin() + 4), "csc1");
      EXPECT_LE(std::string(t.begin() + 4, t.begin() + 8), "001z");
      EXPECT_EQ(t[8], 3);
      EXPECT_EQ(t[9], 3);
      const size_t n = t[10];
      // The size is 12 header bytes, plus three axes of n two-byte points (6n), plus n³ cells of
      // three bytes; for example, n = 17 gives 12 + 102 + 14739 = 14853.
      EXPECT_EQ(t.size(), 12 + 6 * n + 3 * n * n * n) << "coding 3 grid";
      // The points of axis a start at 12 + 2n·a; on each axis, the first byte of every point must
      // be larger than the previous point's.
      for (int axis = 0; axis < 3; ++axis)
        for (size_t i = 1; i < n; ++i)
          EXPECT_LT(t[12 + 2 * n * axis + 2 * (i - 1)], t[12 + 2 * n * axis + 2 * i]) << "high bytes increase";
    }
    for (const auto& [name, t] : directory(d.db.block(kCsc2, 1)->payload)) {
      SCOPED_TRACE(name);
      // The key byte is read close to the end of the record, so each record must be longer than
      // 116 bytes.
      ASSERT_GT(t.size(), 116u);
      EXPECT_EQ(std::string(t.begin(), t.begin() + 8), std::string("csc2") + inks[model].version);
      EXPECT_EQ(t[8], 3);
      // The LPR400's x_cad table has 8 planes instead of the model's 12.
      EXPECT_EQ(t[9], model == kLPR400 && name == "x_cad" ? 8 : inks[model].planes);
      EXPECT_EQ(t[10], 16);
      // The key sits 5 bytes from the end in version 0011 records and 2 bytes from the end in 0012
      // records.
      const uint8_t key = inks[model].version == std::string("0011") ? t[t.size() - 5] : t[t.size() - 2];
      EXPECT_EQ(key, inks[model].key);
    }
  }
}
