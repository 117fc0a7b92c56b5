// Queries over generated databases: every answer against the generator's description, the
// filters, the first-match and mode-selection rules, names, and the value-id tables.
#include "generated_db.h"
#include "paramdb/quix_internal.h"

#include <cstring>

using testdb::Db;
using namespace qxfgen;

namespace {

// Keeps description order; the tests compare index j of the library with shown[j - 1], so the
// order matters.
std::vector<const Media*> visible(const Database& d) {
  std::vector<const Media*> out;
  for (const Media& m : d.media)
    if (!m.hidden()) out.push_back(&m);
  return out;
}

}  // namespace

TEST(Queries, MediaListAndFlagFilter) {
  for (int model = 0; model < kModels; ++model) {
    Db db(model);
    ASSERT_FALSE(db.image.empty());
    // Before any filter runs, the count includes the hidden-flagged media as well.
    EXPECT_EQ(quix3CountMedia(db.img()), db.desc.media.size()) << "nothing hidden before the filter";
    const auto shown = visible(db.desc);
    // Mode 1 drops the media with the hidden flag, and the count it returns must equal the visible
    // media of the description.
    const uint16_t count = quix3FilterMediaByMask(db.img(), kFlagHidden, 1);
    EXPECT_EQ(count, shown.size());
    EXPECT_EQ(quix3CountMedia(db.img()), count);
    // The second run returns the same count rather than filtering an already filtered list, so
    // each filter starts again from every entry.
    EXPECT_EQ(quix3FilterMediaByMask(db.img(), kFlagHidden, 1), count) << "a second run undoes the first";
    // Indexes count from 1; both 0 and count + 1 return 0.
    for (uint16_t j = 1; j <= count; ++j) {
      uint16_t id = 0;
      ASSERT_EQ(quix3GetMediaIdByIndex(db.img(), j, &id), 1);
      EXPECT_EQ(id, shown[j - 1]->id);
    }
    uint16_t id;
    EXPECT_EQ(quix3GetMediaIdByIndex(db.img(), uint16_t(count + 1), &id), 0);
    EXPECT_EQ(quix3GetMediaIdByIndex(db.img(), 0, &id), 0);
    uint32_t flags;
    // Once the filter has run, a query on a hidden media fails as if the id did not exist.
    EXPECT_EQ(quix3GetMediaFlags(db.img(), db.desc.first_hidden()->id, &flags), 0) << "hidden media is not found";
    // Mode 2 keeps exactly the flagged media.
    EXPECT_EQ(quix3FilterMediaByMask(db.img(), kFlagHidden, 2), db.desc.media.size() - shown.size());
  }
}

TEST(Queries, HeadValuesAndModesMatchTheDescription) {
  for (int model = 0; model < kModels; ++model) {
    Db db(model);
    // The filter runs first so that only the entries of visible(db.desc) answer, and a duplicate
    // id cannot answer with a hidden entry.
    quix3FilterMediaByMask(db.img(), kFlagHidden, 1);
    for (const Media* m : visible(db.desc)) {
      SCOPED_TRACE(m->id);
      // Presetting both halves to 0xFFFF shows that both are written.
      uint16_t pair[2] = {0xFFFF, 0xFFFF};
      ASSERT_EQ(quix3GetMediaPair(db.img(), m->id, pair), 1);
      EXPECT_EQ(pair[0], m->kind);
      EXPECT_EQ(pair[1], m->code);
      uint32_t flags = 0, mask = 0;
      ASSERT_EQ(quix3GetMediaFlags(db.img(), m->id, &flags), 1);
      EXPECT_EQ(flags, m->flags);
      // Selector 0 gives value14 and selector 1 gives class_bits; selector 2 gives 0.
      EXPECT_EQ(quix3GetMediaValue(db.img(), m->id, 0), m->value14);
      EXPECT_EQ(quix3GetMediaValue(db.img(), m->id, 1), m->class_bits);
      EXPECT_EQ(quix3GetMediaValue(db.img(), m->id, 2), 0);
      // Both selectors return the mode count: selector 1 gives the priority mask and selector 0
      // gives mode_mask2.
      EXPECT_EQ(quix3GetMediaModes(db.img(), m->id, 1, &mask), m->modes.size());
      EXPECT_EQ(mask, m->priority_mask);
      EXPECT_EQ(quix3GetMediaModes(db.img(), m->id, 0, &mask), m->modes.size());
      EXPECT_EQ(mask, m->mode_mask2);
      // The preset value shows that a refused selector still clears the mask.
      mask = 0x1234;
      EXPECT_EQ(quix3GetMediaModes(db.img(), m->id, 2, &mask), 0);
      EXPECT_EQ(mask, 0u) << "selector 2 leaves the mask at 0";
      EXPECT_EQ(quix3GetMediaValue18(db.img(), m->id, 0), m->value18);
      EXPECT_EQ(quix3GetMediaValue22(db.img(), m->id), m->value22);
    }
  }
}

TEST(Queries, ModeAndQualityValuesOfEverySelectedMode) {
  for (int model = 0; model < kModels; ++model) {
    Db db(model);
    quix3FilterMediaByMask(db.img(), kFlagHidden, 1);
    for (const Media* m : visible(db.desc))
      for (const Mode& mode : m->modes) {
        SCOPED_TRACE(testing::Message() << "media " << m->id << " mode " << mode.key);
        // Selecting comes first because the mode and quality queries after it read the record of
        // the selected mode; the defaults query alone takes the key as an argument.
        ASSERT_EQ(quix3SelectPriorityMode(db.img(), m->id, mode.key), 1);
        uint16_t defaults[3];
        ASSERT_EQ(quix3GetPriorityModeDefaults(db.img(), m->id, mode.key, defaults), 1);
        EXPECT_EQ(0, std::memcmp(defaults, mode.defaults, sizeof defaults));
        uint32_t param = 0;
        ASSERT_EQ(quix3GetModeParam(db.img(), m->id, &param), 1);
        EXPECT_EQ(param, mode.param);
        // The mode value must equal the mask of the methods this mode offers.
        EXPECT_EQ(quix3GetModeValue(db.img(), m->id), mode.method_mask());
        for (const Method& x : mode.methods) {
          EXPECT_EQ(quix3GetQualityMask(db.img(), m->id, x.method), x.quality_mask());
          for (const Quality& q : x.qualities) {
            // The hint and table queries take a selector struct rather than a method and a flag,
            // so one is built for each quality.
            const QualitySelector sel{x.method, q.flag};
            uint16_t params[6];
            ASSERT_EQ(quix3GetQualityParams(db.img(), m->id, x.method, q.flag, params), 1);
            EXPECT_EQ(0, std::memcmp(params, q.params, sizeof params));
            EXPECT_EQ(quix3GetQualityValue(db.img(), m->id, x.method, q.flag), q.quality_value);
            uint32_t hint = 0;
            ASSERT_EQ(quix3PreprocHint(db.img(), m->id, &sel, &hint), 1);
            EXPECT_EQ(hint, q.preproc_hint);
            ASSERT_EQ(quix3Csc1Hint(db.img(), m->id, &sel, &hint), 1);
            EXPECT_EQ(hint, q.csc1_hint);
            uint16_t v20 = 0;
            ASSERT_EQ(quix3GetQualityValue20(db.img(), m->id, x.method, q.flag, &v20), 1);
            EXPECT_EQ(v20, q.value20);
            EXPECT_EQ(quix3GetQualityValue22(db.img(), m->id, x.method, q.flag), q.value22);
            // Table selector 1 gives value16 and selector 2 gives value18 of the same quality.
            EXPECT_EQ(quix3GetTableValue(db.img(), m->id, 1, &sel), q.value16);
            EXPECT_EQ(quix3GetTableValue(db.img(), m->id, 2, &sel), q.value18);
          }
        }
      }
  }
}

TEST(Queries, MethodsAndFlagsOutsideTheMasksAreRefused) {
  Db db(kLPR300);
  // In LPR300's first media without its own block, the Image mode offers method 4 only under
  // quality mask 2, and no method 1; the refused cases below depend on that.
  const Media* plain = db.desc.first_without_own_block();
  ASSERT_EQ(quix3SelectPriorityMode(db.img(), plain->id, kModeImage), 1);
  const Mode* image = plain->mode(kModeImage);
  ASSERT_NE(image->method(4), nullptr);
  ASSERT_EQ(image->method(4)->quality_mask(), 2) << "method 4 prints only at 600 dpi";
  ASSERT_EQ(image->method(1), nullptr);

  struct Case {
    uint16_t method, flag;
  };
  // Method 3 and flag 16 overlap the masks' bits but are no method or flag; flag 1 of method
  // 4 and method 1 are not offered in this mode.
  for (Case c : {Case{3, 2}, Case{2, 16}, Case{2, 3}, Case{4, 1}, Case{1, 2}, Case{0, 2}, Case{2, 0}}) {
    // The 7s show whether a refused query wrote anything.
    uint16_t params[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(quix3GetQualityParams(db.img(), plain->id, c.method, c.flag, params), 0);
    for (uint16_t p : params) EXPECT_EQ(p, 7) << "nothing written";
    EXPECT_EQ(quix3GetQualityValue(db.img(), plain->id, c.method, c.flag), 0);
  }
  // A method that is not offered, or is no method at all, has an empty quality mask.
  EXPECT_EQ(quix3GetQualityMask(db.img(), plain->id, 3), 0);
  EXPECT_EQ(quix3GetQualityMask(db.img(), plain->id, 1), 0);
}

TEST(Queries, SelectingAModeOutsideTheMaskKeepsTheSelection) {
  Db db(kLPR300);
  const Media* plain = db.desc.first_without_own_block();
  ASSERT_EQ(quix3SelectPriorityMode(db.img(), plain->id, kModeImage), 1);
  // Mode 8 is not in the media's priority mask, so it is refused, and the param read next shows
  // that Image is still selected.
  EXPECT_EQ(quix3SelectPriorityMode(db.img(), plain->id, 8), 0);
  uint32_t param = 0;
  ASSERT_EQ(quix3GetModeParam(db.img(), plain->id, &param), 1);
  EXPECT_EQ(param, plain->mode(kModeImage)->param);
  const Media* film = db.desc.find(0x0700);
  // Film offers only Line Drawing/Text, so selecting Image is refused.
  ASSERT_EQ(film->priority_mask, kModeLineText);
  EXPECT_EQ(quix3SelectPriorityMode(db.img(), film->id, kModeImage), 0);
}

TEST(Queries, ModeRecordChoice) {
  Variants v;
  // The asserts below show what these variants produce: 0x0600 gets one record keyed by another
  // mode than the selected one, and 0x0601 gets two records, neither keyed by the selected mode.
  v.single_mode_mismatch = v.unmatched_selection = true;
  Db db(kLPR300, v);
  // One record answers whatever mode is selected.
  const Media* single = db.desc.find(0x0600);
  ASSERT_EQ(single->modes.size(), 1u);
  ASSERT_NE(single->modes[0].key, single->selected_mode);
  uint32_t param = 0;
  ASSERT_EQ(quix3GetModeParam(db.img(), single->id, &param), 1);
  EXPECT_EQ(param, single->modes[0].param);
  // A non-zero value shows that the lone record answers even though its key differs from the
  // selected mode.
  EXPECT_NE(quix3GetModeValue(db.img(), single->id), 0);

  // Two records, neither keyed by the selected mode: every mode and quality query fails
  // except the defaults, which search by key.
  const Media* none = db.desc.find(0x0601);
  ASSERT_EQ(none->modes.size(), 2u);
  ASSERT_EQ(none->selected(), nullptr);
  const QualitySelector sel{2, 2};
  uint16_t params[6];
  uint32_t hint;
  EXPECT_EQ(quix3GetModeParam(db.img(), none->id, &param), 0);
  EXPECT_EQ(quix3GetModeValue(db.img(), none->id), 0);
  EXPECT_EQ(quix3GetQualityMask(db.img(), none->id, 2), 0);
  EXPECT_EQ(quix3GetQualityParams(db.img(), none->id, 2, 2, params), 0);
  EXPECT_EQ(quix3GetQualityValue(db.img(), none->id, 2, 2), 0);
  EXPECT_EQ(quix3PreprocHint(db.img(), none->id, &sel, &hint), 0);
  uint16_t defaults[3];
  // Defaults are found by key, so Line Drawing/Text still answers while mode 8, with no record,
  // does not.
  EXPECT_EQ(quix3GetPriorityModeDefaults(db.img(), none->id, kModeLineText, defaults), 1);
  EXPECT_EQ(quix3GetPriorityModeDefaults(db.img(), none->id, 8, defaults), 0);
}

// A mode count of 0 reads mode record 0 as a count of 1 does, whatever the keys and the selected
// mode, as long as the entry holds record 0.
TEST(Queries, ModeCountZeroReadsRecordZero) {
  Database d = describe(kLPR300, {.unmatched_selection = true});
  const Media base = *d.find(0x0601);  // Line Drawing/Text record first, then Image
  ASSERT_EQ(base.modes.size(), 2u);
  // The two records must differ in param, or reading the wrong record would go unnoticed.
  ASSERT_NE(base.modes[0].param, base.modes[1].param);
  struct Case {
    uint16_t id;
    uint32_t selected;
    size_t records;  // mode records written after the head
  };
  const Case cases[] = {
      {0x0610, 8, 2},           // no record keyed by the selected mode
      {0x0611, kModeImage, 2},  // record 1 is keyed by it, record 0 still answers
      {0x0612, kModeImage, 1},  // the entry ends right after record 0
      {0x0613, kModeImage, 0},  // the entry ends before record 0: nothing to read
  };
  for (const Case& c : cases) {
    // Each case copies 0x0601 under a new id, with a new selected mode and its records cut to
    // c.records, and sets the mode count to 0.
    Media m = base;
    m.id = c.id;
    m.selected_mode = c.selected;
    m.modes.resize(c.records);
    m.mode_count = 0;
    d.media.push_back(m);
  }
  // The image is built from the changed description; a non-empty image shows the generator
  // accepted the zero counts.
  Db db(d);
  ASSERT_FALSE(db.image.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.id);
    const Media* m = db.desc.find(c.id);
    uint32_t mask = 0, param = 0;
    // A mode count of 0 makes the head report no modes, even though record 0 still answers the
    // mode queries.
    EXPECT_EQ(quix3GetMediaModes(db.img(), c.id, 1, &mask), 0) << "the head says no modes";
    uint16_t params[6] = {};
    // With no record written there is nothing to read, so every mode and quality query fails.
    if (c.records == 0) {
      EXPECT_EQ(quix3GetModeParam(db.img(), c.id, &param), 0);
      EXPECT_EQ(quix3GetModeValue(db.img(), c.id), 0);
      EXPECT_EQ(quix3GetQualityMask(db.img(), c.id, 2), 0);
      EXPECT_EQ(quix3GetQualityParams(db.img(), c.id, 2, 2, params), 0);
      continue;
    }
    const Mode& zero = m->modes[0];
    // The description's own rule must also pick record 0, so the expected values come from the
    // record the library reads.
    ASSERT_EQ(m->selected(), &zero);
    ASSERT_EQ(quix3GetModeParam(db.img(), c.id, &param), 1);
    EXPECT_EQ(param, zero.param);
    EXPECT_EQ(quix3GetModeValue(db.img(), c.id), zero.method_mask());
    for (const Method& x : zero.methods) {
      EXPECT_EQ(quix3GetQualityMask(db.img(), c.id, x.method), x.quality_mask());
      for (const Quality& q : x.qualities) {
        ASSERT_EQ(quix3GetQualityParams(db.img(), c.id, x.method, q.flag, params), 1);
        EXPECT_EQ(0, std::memcmp(params, q.params, sizeof params));
        EXPECT_EQ(quix3GetQualityValue(db.img(), c.id, x.method, q.flag), q.quality_value);
      }
    }
  }
}

TEST(Queries, FirstVisibleEntryOfAnIdAnswers) {
  // This variant gives id 0x0500 two entries, the first of them hidden-flagged.
  Db db(kLPR300, {.duplicate_hidden_first = true});
  const Media* first = db.desc.find(0x0500);
  const Media* second = db.desc.find_visible(0x0500);
  ASSERT_NE(first, second);
  uint16_t pair[2];
  ASSERT_EQ(quix3GetMediaPair(db.img(), 0x0500, pair), 1);
  // Before the filter, the first entry of the id answers even though it carries the hidden flag.
  EXPECT_EQ(pair[0], first->kind) << "before the filter the hidden-flagged entry is still visible";
  quix3FilterMediaByMask(db.img(), kFlagHidden, 1);
  ASSERT_EQ(quix3GetMediaPair(db.img(), 0x0500, pair), 1);
  EXPECT_EQ(pair[0], second->kind);
  EXPECT_EQ(pair[1], second->code);
  EXPECT_EQ(quix3GetMediaPair(db.img(), 0x7777, pair), 0);
  // A failed lookup still sets out[0] to 0.
  EXPECT_EQ(pair[0], 0) << "out[0] cleared first";
}

TEST(Queries, KeyAndPriorityFilters) {
  const Variants v{.duplicate_hidden_first = true};
  // The total counts both 0x0500 entries.
  const uint16_t total = uint16_t(describe(kLPR300, v).media.size());
  struct Case {
    uint32_t key;
    uint16_t mode, count;
    uint8_t kind_of_0500;  // the kind code the surviving 0x0500 entry has (0: none)
  };
  // With mode 2, key 2 keeps one 0x0500 entry, the one with the key (kind 53), and key 7, which no
  // entry has, keeps the first (kind 52); each removes one entry, hence total - 1. With mode 1
  // only the entries with the key stay: key 1 leaves the single kind-52 entry, and key 0 leaves
  // total - 2 entries but no 0x0500.
  const Case cases[] = {
      {2, 2, uint16_t(total - 1), 53},  // the entry with the key wins
      {7, 2, uint16_t(total - 1), 52},  // none has it: the first entry stays
      {0, 1, uint16_t(total - 2), 0},   // mode 1 keeps the entries with the key
      {1, 1, 1, 52},
  };
  for (const Case& c : cases) {
    // Each case builds a fresh image, so no earlier filter is in effect.
    Db db(kLPR300, v);
    EXPECT_EQ(quix3FilterMediaByKey(db.img(), c.key, c.mode), c.count) << c.key;
    EXPECT_EQ(quix3CountMedia(db.img()), c.count);
    uint16_t pair[2];
    EXPECT_EQ(quix3GetMediaPair(db.img(), 0x0500, pair), c.kind_of_0500 ? 1 : 0);
    if (c.kind_of_0500) {
      EXPECT_EQ(pair[0], c.kind_of_0500);
    }
  }

  Db db(kLPR300);
  unsigned with_image = 0;
  // Counted over every media, hidden ones included, since no hidden filter has run on this image.
  for (const Media& m : db.desc.media) with_image += (m.priority_mask & kModeImage) ? 1 : 0;
  EXPECT_EQ(quix3FilterMediaByPriority(db.img(), kModeImage), with_image);
  const Media* plain = db.desc.first_without_own_block();
  uint32_t param = 0;
  ASSERT_EQ(quix3GetModeParam(db.img(), plain->id, &param), 1);
  // The priority filter also selects Image in each media it keeps.
  EXPECT_EQ(param, plain->mode(kModeImage)->param) << "the filter selects the mode";
  uint32_t flags;
  EXPECT_EQ(quix3GetMediaFlags(db.img(), 0x0700, &flags), 0) << "line-drawing-only media hidden";
  // Filtering by Line Drawing/Text after the Image filter returns every media, so the second
  // filter starts from the full list.
  EXPECT_EQ(quix3FilterMediaByPriority(db.img(), kModeLineText), db.desc.media.size()) << "undone first";
}

TEST(Queries, MediaNamesByLanguageCode) {
  Database d = describe(kLPR300, {.long_name = true});
  Media* photo = nullptr;
  for (Media& m : d.media)
    if (m.has_own_block()) photo = &m;
  // The photo media names its languages in its own block, in another order.
  std::swap(photo->own->languages[1], photo->own->languages[2]);
  Db db(d);
  for (const Media* m : visible(db.desc))
    for (const char* code : {"EN", "FR", "JA", "DE", "IT", "ES"}) {
      char out[65];
      // The 0x7F fill shows how far the write reached: out[64] must stay untouched, and a name
      // shorter than 64 bytes must be followed by a 0.
      std::memset(out, 0x7F, sizeof out);
      const std::string want = db.desc.name(*m, code);
      EXPECT_EQ(quix3GetMediaName(db.img(), m->id, code, out), int(want.size())) << m->id << code;
      EXPECT_EQ(std::string(out, want.size()), want);
      EXPECT_EQ(out[64], 0x7F) << "never more than 64 bytes";
      if (want.size() < 64) {
        EXPECT_EQ(out[want.size()], 0);
      }
    }
  char out[64];
  // After the swap, EN must resolve to names[2].
  EXPECT_EQ(db.desc.name(*photo, "EN"), photo->names[2]);
  // The long_name variant gives 0x0602 a name of 64 bytes, which fills out with no terminating
  // zero.
  EXPECT_EQ(quix3GetMediaName(db.img(), 0x0602, "EN", out), 64) << "a full-width name";
  // An unknown code or a one-letter code returns -1, while an unknown id or a null code returns 0.
  EXPECT_EQ(quix3GetMediaName(db.img(), 0x0100, "XX", out), -1);
  EXPECT_EQ(quix3GetMediaName(db.img(), 0x0100, "E", out), -1);
  EXPECT_EQ(quix3GetMediaName(db.img(), 0x7777, "EN", out), 0);
  EXPECT_EQ(quix3GetMediaName(db.img(), 0x0100, nullptr, out), 0);

  // A language list of another size than 44 bytes names nothing.
  Db short_list(kLPR300, {.short_block_languages = true});
  // With this variant the block's language list is not 44 bytes, so its media has no names, while
  // 0x0100, which reads the database's list, still has names.
  EXPECT_EQ(quix3GetMediaName(short_list.img(), short_list.desc.first_with_own_block()->id, "EN", out), 0);
  EXPECT_GT(quix3GetMediaName(short_list.img(), 0x0100, "EN", out), 0);
}

TEST(Queries, RecordsListsAndSection13) {
  Database d = describe(kLPR300);
  // Sixteen values, with 3 repeated last, to show that the database section is taken whole.
  d.db.values17 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 3};
  Media* photo = nullptr;
  for (Media& m : d.media)
    if (m.has_own_block()) photo = &m;
  // 10 and 11 are already listed, so 16 onwards are new; the list is full after 16, 17, 18 and 19,
  // so the rest are dropped.
  photo->own->values17 = {10, 11, 16, 17, 18, 19, 20, 21, 22, 23};
  for (Media& m : d.media)
    if (m.id == 0x0400)
      for (Mode& mode : m.modes)
        for (Method& x : mode.methods)
          for (Quality& q : x.qualities) q.record15 = q.record16 = 2;  // beyond the one record
  Db db(d);
  const QualitySelector sel{2, 2};
  struct Case {
    uint16_t id;
    const Sections& from;
  };
  // 0x0100 reads the database's sections, while the photo media reads those of its own block.
  for (Case c : {Case{0x0100, db.desc.db}, Case{photo->id, *photo->own}}) {
    uint32_t value = 0;
    char text[13] = {};
    // The call returns the first field of record 0, writes its value, and copies its text into a
    // 13-byte buffer.
    EXPECT_EQ(quix3GetRecord15(db.img(), c.id, &sel, &value, text), c.from.records15[0].first);
    EXPECT_EQ(value, c.from.records15[0].second);
    EXPECT_EQ(std::string(text), c.from.records15[0].text);
    EXPECT_EQ(quix3GetRecord16(db.img(), c.id, &sel, &value, text), c.from.records16[0].first);
    EXPECT_EQ(std::string(text), c.from.records16[0].text);
  }
  uint32_t value;
  char text[13];
  EXPECT_EQ(quix3GetRecord15(db.img(), 0x0400, &sel, &value, text), 0u) << "record number above the count";
  // A null value pointer makes the call fail with 0.
  EXPECT_EQ(quix3GetRecord15(db.img(), 0x0100, &sel, nullptr, text), 0u);

  uint32_t values[kQuixMaxValues17];
  ASSERT_EQ(quix3ListValues17(db.img(), values), kQuixMaxValues17)
      << "all 16 of the database, the repeated 3 included, then 4 new ones from the block";
  EXPECT_EQ(values[14], 15u);
  EXPECT_EQ(values[15], 3u);
  EXPECT_EQ(values[16], 16u);
  EXPECT_EQ(values[19], 19u);
  // A null output still returns the count.
  EXPECT_EQ(quix3ListValues17(db.img(), nullptr), kQuixMaxValues17);

  uint32_t mask = 0;
  EXPECT_EQ(quix3CombineMasks18(db.img(), &mask), 8);
  // The mask must be the OR of the database mask and the block mask.
  EXPECT_EQ(mask, db.desc.db.masks18[0] | photo->own->masks18[0]);
  // A null output returns 0, unlike the list call above.
  EXPECT_EQ(quix3CombineMasks18(db.img(), nullptr), 0);

  EXPECT_EQ(quix3GetSection13Value(db.img(), &value), 1);
  EXPECT_EQ(value, db.desc.db.value13);
  Db wide13(kLPR300, {.section13_size16 = true});
  // With the section13_size16 variant the read returns 0.
  EXPECT_EQ(quix3GetSection13Value(wide13.img(), &value), 0);
}

// The database-wide section 17 is taken whole, repeats included; a media block adds only values
// not yet listed, its own repeats among them.
TEST(Queries, ListValues17TakesTheDatabaseSectionWhole) {
  struct Case {
    std::vector<uint32_t> db, block, want;
  };
  // Traced for the first case: the database gives 5, 5, 6 whole; from the block, 6 is already
  // there, 7 is new, the second 7 and the 5 are skipped, and 8 is new, which gives 5 5 6 7 8.
  const Case cases[] = {
      {{5, 5, 6}, {6, 7, 7, 5, 8}, {5, 5, 6, 7, 8}},
      {{9, 9, 9}, {9}, {9, 9, 9}},
      {{1, 2}, {3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    Database d = describe(kLPR300);
    d.db.values17 = c.db;
    for (Media& m : d.media)
      if (m.has_own_block()) m.own->values17 = c.block;
    Db db(d);
    ASSERT_FALSE(db.image.empty());
    uint32_t values[kQuixMaxValues17] = {};
    const uint16_t n = quix3ListValues17(db.img(), values);
    EXPECT_EQ(std::vector<uint32_t>(values, values + n), c.want) << testing::PrintToString(c.db);
  }
}

// Which value ids each accessor takes, and at which width.
TEST(Queries, ValueIdTables) {
  Db db(kLPR300);
  quix::Image img;
  // The calls below take the view that view_image fills, not the raw image.
  ASSERT_TRUE(quix::view_image(db.img(), img));
  const uint16_t entry = quix::find_media(img, 0x0100);
  ASSERT_GT(entry, 0);
  // The test requires, for each id, the output pointer that matches its W class (b for B, h for H,
  // l for L); N ids fail whatever is passed.
  enum W { N, B, H, L, Name };
  auto head = [](unsigned id) -> W {
    switch (id) {
      case 0:
      case 4:
      case 14:
      case 16:
      case 18:
      case 20:
      case 22:
      case 24:
      case 30:
      case 32: return H;
      case 2:
      case 3: return B;
      case 6:
      case 10:
      case 26:
      case 34:
      case 38:
      case 42: return L;
      case 46: return Name;
      default: return N;
    }
  };
  auto mode = [](unsigned id) -> W {
    if (id == 4 || id == 8) return L;
    for (unsigned h : {12, 14, 16, 18, 20, 22, 32, 34, 44, 46})
      if (id == h) return H;
    return N;
  };
  auto quality = [](unsigned id) -> W {
    if (id >= 6 && id <= 28 && id % 2 == 0) return H;
    for (unsigned l : {30, 34, 38, 42, 46, 50, 54})
      if (id == l) return L;
    return N;
  };
  for (uint16_t id = 0; id < 64; ++id) {
    SCOPED_TRACE(id);
    uint8_t b[64];
    uint16_t h = 0;
    uint32_t l;
    const W hw = head(id);
    // With every pointer given, each listed id succeeds; leaving out the pointer of an id's own
    // width makes it fail.
    EXPECT_EQ(quix::entry_get(img, entry, id, b, &h, &l), hw != N ? 1 : 0);
    if (hw == H) {
      EXPECT_EQ(quix::entry_get(img, entry, id, b, nullptr, &l), 0);
    }
    if (hw == L) {
      EXPECT_EQ(quix::entry_get(img, entry, id, b, &h, nullptr), 0);
    }
    if (hw == B) {
      EXPECT_EQ(quix::entry_get(img, entry, id, nullptr, &h, &l), 0);
    }
    // Only ids 2, 10 and 42 can be set.
    const bool settable = id == 2 || id == 10 || id == 42;
    uint8_t vis = 0;
    // Reading id 2 first means that setting id 2 writes back the value it already held.
    quix::entry_get(img, entry, 2, &vis, nullptr, nullptr);
    EXPECT_EQ(quix::entry_set(img, entry, id, vis, 0, 2), settable ? 1 : 0);

    const W mw = mode(id);
    EXPECT_EQ(quix::mode_value(img, entry, id, &h, &l), mw != N ? 1 : 0);
    if (mw == H) {
      EXPECT_EQ(quix::mode_value(img, entry, id, nullptr, &l), 0);
    }
    if (mw == L) {
      EXPECT_EQ(quix::mode_value(img, entry, id, &h, nullptr), 0);
    }

    const W qw = quality(id);
    // Method 2 with flag 2 names a quality that the selected mode of 0x0100 offers.
    EXPECT_EQ(quix::quality_value(img, entry, 2, 2, id, &h, &l), qw != N ? 1 : 0);
    if (qw == H) {
      EXPECT_EQ(quix::quality_value(img, entry, 2, 2, id, nullptr, &l), 0);
    }

    const QualitySelector sel{2, 2};
    // The table takes only the even ids from 6 to 24.
    EXPECT_EQ(quix::table_value(img, entry, &sel, id, &h), id >= 6 && id <= 24 && id % 2 == 0 ? 1 : 0);
  }
  // Names: k from 0 to 19 only.
  uint8_t name[64];
  // For id 46 the h pointer carries the name index in rather than a value out.
  uint16_t k = 1;
  EXPECT_EQ(quix::entry_get(img, entry, 46, name, &k, nullptr), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name)), db.desc.find(0x0100)->names[1]);
  k = 20;
  EXPECT_EQ(quix::entry_get(img, entry, 46, name, &k, nullptr), 0);
  EXPECT_EQ(quix::table_quality_value(img, entry, 2, 2),
            db.desc.find(0x0100)->selected()->method(2)->quality(2)->quality_value);
  EXPECT_EQ(quix::nth_visible(img, 1), 1);
  // Entry numbers run from 1 to img.entries, so both 0 and entries + 1 are refused.
  EXPECT_EQ(quix::entry_get(img, 0, 0, name, &k, nullptr), 0) << "entry numbers count from 1";
  EXPECT_EQ(quix::entry_get(img, uint16_t(img.entries + 1), 0, name, &k, nullptr), 0);
}
