// Corrupt database files for the failure paths of the loader and the block extractors: each
// breaks one field of the LPR300 file, in the description or in the written bytes.
#include "common/byte_reader.h"
#include "tools/qxfgen/qxfgen.h"

#include <functional>

namespace qxfgen {
namespace {

// target() looks media up by this id, and build_corrupt hands it back through target_id, so a test
// knows which media the Csc1 and Csc2 cases reach.
constexpr uint16_t kTarget = 0x0100;  // plain paper: its blocks come from the database's sections
// Offset of the section table. slot_count and slot_size place section s's 8-byte slot at 32 +
// 8*(s-1), with its 16-bit count first and its 32-bit size 4 bytes in. For section 3 these are
// offsets 48 and 52.
constexpr uint64_t kTable = 32;

using Edit = std::function<void(Database&)>;
using Patch = std::function<void(Bytes&, const Layout&)>;

// One corruption. edit changes the description before build_file runs, and patch changes the built
// bytes at the offsets build_file recorded in Layout. Either may be an empty function, which
// build_corrupt skips.
struct Case {
  Corruption info;
  Edit edit;
  Patch patch;
};

// Little-endian reads and writes at absolute offsets in b; callers must pass offsets that keep the
// whole field inside b.
uint32_t get32(const Bytes& b, uint64_t at) { return orlw::load_u32le(b.data() + at); }
void put32(Bytes& b, uint64_t at, uint32_t v) { orlw::store_u32le(b.data() + at, v); }
uint16_t get16(const Bytes& b, uint64_t at) { return orlw::load_u16le(b.data() + at); }
void put16(Bytes& b, uint64_t at, uint16_t v) { orlw::store_u16le(b.data() + at, v); }
uint64_t slot_count(int s) { return kTable + 8 * uint64_t(s - 1); }
uint64_t slot_size(int s) { return slot_count(s) + 4; }

// Plain paper when present. describe adds it for every valid model, so the LPR300 file these cases
// build never falls back to the first media.
Media& target(Database& d) {
  for (Media& m : d.media)
    if (m.id == kTarget) return m;
  return d.media.front();
}
// The first media whose flags claim an own block; in the LPR300 description this is the photo
// media unless the no-own-blocks variant is set.
Media& own_block_media(Database& d) {
  for (Media& m : d.media)
    if (m.has_own_block()) return m;
  return d.media.front();
}
// Points every quality of every method in the target's modes at block `number`. The other media
// keep their numbers, so only the target's extraction is affected.
void set_csc1(Database& d, uint16_t number) {
  for (Mode& mode : target(d).modes)
    for (Method& x : mode.methods)
      for (Quality& q : x.qualities) q.csc1 = number;
}
// Offset of the first size word recorded under {0, kCsc2}. The stream cases count from it: size R
// sits 4 bytes later and the stream begins 10 bytes in. at() throws if the layout holds no such
// key.
uint64_t csc2_word(const Layout& l) { return l.block_words.at({0, kCsc2}).front(); }

const std::vector<Case>& cases() {
  // Built once, on the first call, through a function-local static. The order here is the order
  // --list prints, because corruptions() copies it.
  static const std::vector<Case> all = [] {
    std::vector<Case> c;
    // load records cases that must fail while loading; at records cases with an explicit failure
    // stage.
    auto load = [&](const char* name, const char* what, Edit e, Patch p) {
      c.push_back({{name, what, FailsAt::Load}, std::move(e), std::move(p)});
    };
    auto at = [&](FailsAt where, const char* name, const char* what, Edit e, Patch p) {
      c.push_back({{name, what, where}, std::move(e), std::move(p)});
    };
    // Empty functions, tested false in build_corrupt, for cases that only edit or only patch.
    const Edit none;
    const Patch nothing;

    load("short-header", "file of 20 bytes", none, [](Bytes& b, const Layout&) { b.resize(20); });
    load("bad-magic", "\"quixX\" in the magic field", none, [](Bytes& b, const Layout&) { b[4] = 'X'; });
    load("bad-version", "format version \"3.1\"", none, [](Bytes& b, const Layout&) { b[11] = '1'; });
    load("short-table", "file ends inside the section table", none, [](Bytes& b, const Layout&) { b.resize(200); });
    // Keeps 10 bytes of section 4, counted from the section offset that Layout recorded.
    load("truncated", "file ends inside section 4", none,
         [](Bytes& b, const Layout& l) { b.resize(l.db_section[4] + 10); });
    load("section-past-eof", "section 3 reaches past the end of the file", none,
         [](Bytes& b, const Layout&) { put32(b, slot_size(3), get32(b, slot_size(3)) + 0x40000000u); });
    load("section-size-wrap", "sizes of sections 3 and 4 wrap around 2^32 to their true sum", none,
         [](Bytes& b, const Layout&) {
           // The two sizes still add up to their true sum modulo 2^32. With s3 = 100 and s4 = 200,
           // slot 3 gets 0xFFFFFFF0 and slot 4 gets 316, and 0xFFFFFFF0 + 316 wraps to 300.
           const uint32_t s3 = get32(b, slot_size(3)), s4 = get32(b, slot_size(4));
           put32(b, slot_size(3), 0xFFFFFFF0u);
           put32(b, slot_size(4), s3 + s4 + 0x10u);
         });
    load("sizes-past-4gib", "sections 3 to 12 of 2 GiB each", none, [](Bytes& b, const Layout&) {
      // Ten sizes of 0x7FFFFFFF add up to about 20 GiB, which overflows 32 bits several times.
      for (int s = 3; s <= 12; ++s) put32(b, slot_size(s), 0x7FFFFFFFu);
    });
    load("media-count-high", "slot 2 counts one entry more than section 2 holds", none,
         [](Bytes& b, const Layout&) { put16(b, slot_count(2), uint16_t(get16(b, slot_count(2)) + 1)); });
    load("media-count-low", "slot 2 counts one entry less: trailing bytes in section 2", none,
         [](Bytes& b, const Layout&) { put16(b, slot_count(2), uint16_t(get16(b, slot_count(2)) - 1)); });
    // entry_length[0] is the offset of the first media entry's 32-bit length word, as build_file
    // recorded it.
    load("entry-length-zero", "media entry 1 of length 0", none,
         [](Bytes& b, const Layout& l) { put32(b, l.entry_length[0], 0); });
    load("entry-length-short", "media entry 1 of length 40", none,
         [](Bytes& b, const Layout& l) { put32(b, l.entry_length[0], 40); });
    load("entry-length-huge", "media entry 1 of length 0xFFFFFFFF", none,
         [](Bytes& b, const Layout& l) { put32(b, l.entry_length[0], 0xFFFFFFFFu); });
    load("entry-modes-exceed-length", "media entry 1 claims 3 mode records in the space of 2", none,
         [](Bytes& b, const Layout& l) { put16(b, l.entry_length[0] + 4 + 32, 3); });
    load("mode-count-max", "media entry 1 claims 65535 mode records", none,
         [](Bytes& b, const Layout& l) { put16(b, l.entry_length[0] + 4 + 32, 0xFFFF); });
    load(
        "section19-not-44", "database section 19 with 19 language codes (42 bytes)",
        [](Database& d) { d.db.languages.pop_back(); }, nothing);
    load(
        "section20-nonempty", "database section 20 holds 4 bytes", [](Database& d) { d.db.extra[20] = Bytes(4, 0); },
        nothing);
    load(
        "section27-nonempty", "database section 27 holds 4 bytes", [](Database& d) { d.db.extra[27] = Bytes(4, 0); },
        nothing);
    load(
        "kept-section-empty", "database section 15 is empty", [](Database& d) { d.db.extra[15] = Bytes(); }, nothing);
    load(
        "section13-empty", "database section 13 is empty", [](Database& d) { d.db.extra[13] = Bytes(); }, nothing);
    load(
        "block-kept-empty", "the media block's section 16 is empty",
        [](Database& d) { own_block_media(d).own->extra[16] = Bytes(); }, nothing);
    load(
        "block-section2-nonempty", "the media block's section 2 holds 8 bytes",
        [](Database& d) { own_block_media(d).own->extra[2] = Bytes(8, 0); }, nothing);
    // The 32-bit length b sits 2 bytes past the head that Layout recorded for the first media
    // block.
    load("block-length-plus-one", "media block length b one more than its sections", none,
         [](Bytes& b, const Layout& l) { put32(b, l.block_head[0] + 2, get32(b, l.block_head[0] + 2) + 1); });
    load("block-length-zero", "media block length b = 0", none,
         [](Bytes& b, const Layout& l) { put32(b, l.block_head[0] + 2, 0); });
    load("block-length-huge", "media block length b = 0xFFFFFFFF", none,
         [](Bytes& b, const Layout& l) { put32(b, l.block_head[0] + 2, 0xFFFFFFFFu); });
    load("missing-block", "a second media claims a media block that section 28 lacks", none,
         [](Bytes& b, const Layout& l) { b[l.entry_length[0] + 4 + 6] |= kFlagOwnBlock; });
    load("section28-short", "section 28 one byte shorter than its media block", none,
         [](Bytes& b, const Layout&) { put32(b, slot_size(28), get32(b, slot_size(28)) - 1); });

    // From here on, cases load and fail only when the target's block is extracted. set_csc1 edits
    // the description, so build_file writes the bad numbers into every quality of the target.
    at(
        FailsAt::Csc1, "csc1-number-zero", "the media's csc1 block number is 0", [](Database& d) { set_csc1(d, 0); },
        nothing);
    // database_sections gives the database two csc1 blocks, generic and coated, so 3 is one past
    // the count. Sections::block treats 0 and 3 alike as absent.
    at(
        FailsAt::Csc1, "csc1-number-over", "the media's csc1 block number is above the count",
        [](Database& d) { set_csc1(d, 3); }, nothing);
    at(
        FailsAt::Csc1, "csc1-count-high", "section 3 counts 3 blocks but holds 2; the media asks for 3",
        [](Database& d) { set_csc1(d, 3); }, [](Bytes& b, const Layout&) { put16(b, slot_count(3), 3); });
    at(FailsAt::Csc1, "csc1-word-past-section", "csc1 block 1's size word reaches past its section", none,
       [](Bytes& b, const Layout& l) {
         put32(b, l.block_words.at({0, kCsc1}).front(), 0x7FFFFFF0u);
       });
    at(FailsAt::Csc2, "csc2-compressed-short", "compressed csc2 block of 3 bytes", none,
       [](Bytes& b, const Layout& l) { put32(b, csc2_word(l), 0x80000003u); });
    at(FailsAt::Csc2, "csc2-size-zero", "compressed csc2 block whose size R is 0", none,
       [](Bytes& b, const Layout& l) { put32(b, csc2_word(l) + 4, 0); });
    at(FailsAt::Csc2, "csc2-size-huge", "compressed csc2 block whose size R is 2 GiB", none,
       [](Bytes& b, const Layout& l) { put32(b, csc2_word(l) + 4, 0x7FFFFFFFu); });
    at(FailsAt::Csc2, "csc2-stream-truncated", "compressed csc2 block cut to 2 stream bytes", none,
       [](Bytes& b, const Layout& l) { put32(b, csc2_word(l), 0x80000008u); });
    at(FailsAt::Csc2, "csc2-distance-before-start", "the stream's first token copies from 5 bytes back", none,
       [](Bytes& b, const Layout& l) {
         const uint64_t s = csc2_word(l) + 10;
         b[s] = 0x02, b[s + 1] = 0x00, b[s + 2] = 0x05;
       });
    at(FailsAt::Csc2, "csc2-distance-zero", "a literal, then a match at distance 0", none,
       [](Bytes& b, const Layout& l) {
         const uint64_t s = csc2_word(l) + 10;
         b[s] = 0x05, b[s + 1] = 0x00, b[s + 2] = 0x41, b[s + 3] = 0x00;
       });
    return c;
  }();
  return all;
}

}  // namespace

const std::vector<Corruption>& corruptions() {
  // Copies the info of every case once, in the same order, so callers get names, texts and stages
  // without the functions.
  static const std::vector<Corruption> list = [] {
    std::vector<Corruption> out;
    for (const Case& c : cases()) out.push_back(c.info);
    return out;
  }();
  return list;
}

// Linear search by name. Each case builds from a fresh LPR300 description with the caller's
// variants, so edits never carry over between calls. An unknown name returns empty bytes and
// leaves *target_id untouched; main reports that as an unknown corruption.
Bytes build_corrupt(std::string_view name, uint16_t* target_id, const Variants& variants) {
  for (const Case& c : cases()) {
    if (c.info.name != name) continue;
    Database d = describe(kLPR300, variants);
    if (c.edit) c.edit(d);
    Layout layout;
    Bytes b = build_file(d, &layout);
    if (c.patch) c.patch(b, layout);
    if (target_id) *target_id = kTarget;
    return b;
  }
  return {};
}

}  // namespace qxfgen
