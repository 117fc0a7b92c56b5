// The colour engine takes every table a job can ask for out of the generated blocks, unpacks
// the csc2 records and builds csc1 objects from the csc1 records with the databases' hints.
#include "colour/colour.h"
#include "ctab_tables.h"
#include "tools/qxfgen/qxfgen.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace qxfgen;

// For each model, the test gathers the csc1 hint of every quality under every medium, mode and
// method, then looks through the database's sections and each medium's own sections. Each named
// table of the listed sections must extract to a non-empty table; csc2 tables must be larger than
// 33000 bytes. Every csc1 table is then built once per gathered hint: a size query with no block
// must give a nonzero size, and the create call on a block of that size must return the same size.
TEST(ColourEngine, AcceptsEveryGeneratedTable) {
  struct Kind {
    int section;
    std::vector<const char*> names;
  };
  const Kind kinds[] = {
      {kCsc1, {"h_through", "h_srgb_per", "h_srgb_sat", "h_srgb_col", "h_cad", "h_mono", "h_black"}},
      {kCsc2, {"x_std", "x_cad", "x_mono", "x_black"}},
      {kOutGamma, {"x_std", "x_cad", "x_black"}},
      {kInGamma, {"x_08"}},
      {kEd, {"x_std"}},
      {kResoParam, {"x_std"}},
      {kIndex, {"x_std"}},
  };
  for (int model = 0; model < kModels; ++model) {
    const Database d = describe(model);
    std::set<uint32_t> hints;
    for (const Media& m : d.media)
      for (const Mode& mode : m.modes)
        for (const Method& x : mode.methods)
          for (const Quality& q : x.qualities) hints.insert(q.csc1_hint);
    std::vector<const Sections*> tables = {&d.db};
    for (const Media& m : d.media)
      if (m.own) tables.push_back(&*m.own);
    for (const Sections* s : tables)
      for (const Kind& k : kinds) {
        auto it = s->blocks.find(k.section);
        if (it == s->blocks.end()) continue;
        for (const Block& b : it->second)
          for (const char* name : k.names) {
            SCOPED_TRACE(testing::Message() << "model " << model << " section " << k.section << " " << name);
            const Bytes table = orlw::test::extract_table(b.payload, name);
            ASSERT_FALSE(table.empty());
            if (k.section == kCsc2) {
              EXPECT_GT(table.size(), 33000u) << "unpacked to the device layout";
            }
            if (k.section != kCsc1) continue;
            for (uint32_t hint : hints) {
              const uint32_t size = hbc2_create_csc1(uint32_t(table.size()), table.data(), hint, nullptr);
              ASSERT_GT(size, 0u) << "hint " << hint;
              std::vector<uint8_t> object(size);
              EXPECT_EQ(hbc2_create_csc1(uint32_t(table.size()), table.data(), hint, object.data()), size);
            }
          }
      }
  }
}
