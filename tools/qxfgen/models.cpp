// What each model's database holds: header texts, the database-wide sections and blocks, the
// media with their names, mode records, print methods and qualities, and the test variants.
#include "tools/qxfgen/payloads.h"
#include "tools/qxfgen/qxfgen.h"

#include <cstring>

namespace qxfgen {

// ---- Description helpers -------------------------------------------------------------------

uint16_t Method::quality_mask() const {
  // The OR of every quality's flag: qualities 1 and 2 give 3, the same form in which method()
  // takes its quality_mask.
  uint16_t m = 0;
  for (const Quality& q : qualities) m |= q.flag;
  return m;
}
const Quality* Method::quality(uint16_t flag) const {
  for (const Quality& q : qualities)
    if (q.flag == flag) return &q;
  return nullptr;
}
// The OR of every method number, in the same way as quality_mask.
uint16_t Mode::method_mask() const {
  uint16_t m = 0;
  for (const Method& x : methods) m |= x.method;
  return m;
}
const Method* Mode::method(uint16_t m) const {
  for (const Method& x : methods)
    if (x.method == m) return &x;
  return nullptr;
}
const Block* Sections::block(int section, uint16_t number) const {
  auto it = blocks.find(section);
  // Block numbers are 1-based. A number of 0, a number past the count or a section without blocks
  // gives nullptr. With the database's two csc1 blocks, 2 finds the coated one and 3 finds none.
  if (it == blocks.end() || number < 1 || number > it->second.size()) return nullptr;
  return &it->second[number - 1];
}
const Mode* Media::mode(uint32_t k) const {
  for (const Mode& m : modes)
    if (m.key == k) return &m;
  return nullptr;
}
const Mode* Media::selected() const {
  // With mode_count, or the size of modes when mode_count is unset, below 2, selected_mode is
  // ignored and the first mode is returned. Otherwise the mode keyed by selected_mode is returned,
  // or nullptr if none has that key.
  if (mode_count.value_or(uint16_t(modes.size())) < 2) return modes.empty() ? nullptr : &modes[0];
  return mode(selected_mode);
}

// Position of the code in the database-wide language list, or -1 if it is absent.
int Database::language_index(std::string_view code) const {
  const auto& langs = db.languages;
  for (size_t k = 0; k < langs.size(); ++k)
    if (langs[k] == code) return int(k);
  return -1;
}
std::string Database::name(const Media& m, std::string_view code) const {
  const auto& langs = tables_of(m).languages;
  // The name slot for a code is its position in the language list of tables_of(m). Only the first
  // kNames positions are searched, and an absent code gives an empty string. When the list holds
  // the 19 codes of codes(19), the last entry of kLanguageCodes finds no name.
  for (size_t k = 0; k < langs.size() && k < size_t(kNames); ++k)
    if (langs[k] == code) return m.names[k];
  return {};
}
// Returns the first media with the id, hidden or not. With duplicate-hidden-first, find(0x0500)
// returns the hidden entry while find_visible returns the second.
const Media* Database::find(uint16_t id) const {
  for (const Media& m : media)
    if (m.id == id) return &m;
  return nullptr;
}
const Media* Database::find_visible(uint16_t id) const {
  for (const Media& m : media)
    if (m.id == id && !m.hidden()) return &m;
  return nullptr;
}
const Media* Database::first_with_own_block() const {
  // Hidden media are skipped here and in first_without_own_block, so the hidden service media is
  // never chosen by either.
  for (const Media& m : media)
    if (m.has_own_block() && !m.hidden()) return &m;
  return nullptr;
}
const Media* Database::first_without_own_block() const {
  for (const Media& m : media)
    if (!m.has_own_block() && !m.hidden()) return &m;
  return nullptr;
}
const Media* Database::first_hidden() const {
  for (const Media& m : media)
    if (m.hidden()) return &m;
  return nullptr;
}

std::string file_name(int model) {
  static const char* names[kModels] = {"ORLP200M.QXF", "ORLP300M.QXF", "ORLP400M.QXF"};
  // Empty string for a model outside 0..kModels-1.
  return model >= 0 && model < kModels ? names[model] : "";
}
std::string model_name(int model) {
  static const char* names[kModels] = {"LPR200", "LPR300", "LPR400"};
  return model >= 0 && model < kModels ? names[model] : "";
}

// ---- Realistic content -----------------------------------------------------------------------

namespace {

// Language codes of the names area; the six build languages come first.
const char* const kLanguageCodes[kNames] = {"JA", "EN", "FR", "IT", "DE", "ES", "NL", "PT", "SV", "DA",
                                            "FI", "NO", "KO", "ZH", "TW", "RU", "PL", "CS", "HU", "TR"};

// Names in the six build languages (JA romanised); the other slots carry the English name.
std::array<std::string, kNames> names(const char* ja, const char* en, const char* fr, const char* it, const char* de,
                                      const char* es) {
  std::array<std::string, kNames> n;
  // Every slot starts as the English name, then slots 0 and 2..5 take their own; slot 1 is English
  // already. The slot order is that of kLanguageCodes.
  for (auto& s : n) s = en;
  n[0] = ja;
  n[2] = fr;
  n[3] = it;
  n[4] = de;
  n[5] = es;
  return n;
}

// The per-media choice of csc1 block in the database sections. describe passes the default 1 or
// coated{2}, which picks the second, coated block.
struct Blocks {
  uint16_t csc1 = 1;  // the database's csc1 block a media uses
};

// A quality of a method as the driver needs it: flag 1 prints at 300 dpi, flag 2 at 600.
Quality quality(uint16_t method, uint16_t flag, const Blocks& b) {
  Quality q;
  // The method index maps 1 to 0, 2 to 1 and any other method (4 here) to 2. Method 4 at flag 2
  // thus gets passes 2<<2 = 8, speed 60 and quality_value 0x0402.
  const int mi = method == 1 ? 0 : method == 2 ? 1 : 2;
  q.flag = flag;
  q.params[0] = flag == 1 ? 1 : 2;
  q.params[1] = flag == 1 ? 300 : 600;
  q.params[2] = method == 4 ? 1 : 0;
  q.params[3] = uint16_t(2 << mi);            // passes
  q.params[4] = uint16_t(flag == 1 ? 4 : 3);  // drop size
  q.params[5] = uint16_t(100 - 20 * mi);      // carriage speed, percent
  q.value20 = uint16_t(mi + 1);
  q.value22 = flag;
  q.resoparam = flag == 1 ? 1 : 2;
  q.ed = uint16_t(mi + 1);
  q.preproc_hint = 0x0C;
  q.csc1_hint = 0x04;
  q.quality_value = uint16_t((method << 8) | flag);
  q.record15 = 1;
  q.record16 = 1;
  // The corruption cases' set_csc1 rewrites this field on the plain-paper media.
  q.csc1 = b.csc1;
  q.csc2 = 1;
  q.outgamma = 1;
  q.index = 1;
  q.value16 = uint16_t(0x10 + mi);
  q.value18 = flag;
  return q;
}

Method method(uint16_t m, uint16_t quality_mask, const Blocks& b) {
  Method x;
  x.method = m;
  // Qualities are added in flag order 1 then 2, for each flag set in quality_mask: 3 gives both, 2
  // only the 600 dpi one.
  for (uint16_t flag : {1, 2})
    if (quality_mask & flag) x.qualities.push_back(quality(m, flag, b));
  return x;
}

Mode line_text_mode(const Blocks& b) {
  Mode m;
  m.key = kModeLineText;
  m.param = kParamColor | kParamMono | kParamColorCad | kParamMonoBk;
  m.defaults[0] = 2;
  m.defaults[1] = 1;
  m.value20 = 1;
  // Each of methods 1, 2 and 4 gets both qualities.
  for (uint16_t x : {1, 2, 4}) m.methods.push_back(method(x, 3, b));
  return m;
}

// The Image mode offers the highest-quality table; on the larger models method 4 prints
// only at 600 dpi.
Mode image_mode(int model, const Blocks& b) {
  Mode m;
  m.key = kModeImage;
  m.param = kParamColor | kParamMono | kParamHighest;
  m.defaults[0] = 4;
  m.defaults[1] = 2;
  m.value20 = 2;
  // LPR200 lowers defaults[0] to 2 and offers methods 1 and 2, each with both qualities.
  if (model == kLPR200) {
    m.defaults[0] = 2;
    for (uint16_t x : {1, 2}) m.methods.push_back(method(x, 3, b));
  } else {
    m.methods.push_back(method(2, 3, b));
    m.methods.push_back(method(4, 2, b));
  }
  return m;
}

Media media(uint16_t id, uint8_t kind, uint16_t code, uint16_t class_bits, std::array<std::string, kNames> n) {
  Media m;
  m.id = id;
  m.kind = kind;
  m.code = code;
  m.class_bits = class_bits;
  // kind times 10, cut to 16 bits: kind 38 gives 380.
  m.value14 = uint16_t(kind * 10);
  m.names = std::move(n);
  return m;
}

void both_modes(Media& m, int model, const Blocks& b, bool image_first = false) {
  // The mode listed first is also the one selected; priority_mask and mode_mask2 cover both mode
  // keys.
  if (image_first) {
    m.modes = {image_mode(model, b), line_text_mode(b)};
    m.selected_mode = kModeImage;
  } else {
    m.modes = {line_text_mode(b), image_mode(model, b)};
    m.selected_mode = kModeLineText;
  }
  m.priority_mask = kModeLineText | kModeImage;
  m.mode_mask2 = m.priority_mask;
}

// The first n codes in kLanguageCodes order; n must not exceed kNames.
std::vector<std::string> codes(size_t n) { return std::vector<std::string>(kLanguageCodes, kLanguageCodes + n); }

Bytes padded(const std::string& s, size_t n) {
  // A zero-filled field of n bytes holding s, cut off when s is longer; when s fills the field it
  // has no terminator.
  Bytes b(n, 0);
  std::memcpy(b.data(), s.data(), std::min(n, s.size()));
  return b;
}

// The database-wide sections every model has.
Sections database_sections(int model) {
  Sections s;
  s.section1 = padded("largoPRINT " + model_name(model), 32);
  s.value13 = 0x300;
  s.records15 = {{1, 0x00010000, "STANDARD"}};
  s.records16 = {{1, 0, "DEFAULT"}};
  s.values17 = {300, 600};
  s.masks18 = {0x0000000F};
  s.languages = codes(kNames);
  s.blocks[kInGamma] = {{ingamma_container(model), false}};
  // csc1 block 1 has the generic tuning and block 2 the coated one, which Blocks{2} selects.
  s.blocks[kCsc1] = {{csc1_container(model, Tuning::Generic), true}, {csc1_container(model, Tuning::Coated), true}};
  s.blocks[kCsc2] = {{csc2_container(model, Tuning::Generic), true}};
  s.blocks[kOutGamma] = {{outgamma_container(model, Tuning::Generic), false}};
  s.blocks[kIndex] = {{index_container(model, Tuning::Generic), false}};
  s.blocks[kResoParam] = {{resoparam_container(model, 300, Tuning::Generic), false},
                          {resoparam_container(model, 600, Tuning::Generic), false}};
  // One ed block each for methods 1, 2 and 4, numbered 1 to 3 in that order.
  s.blocks[kEd] = {{ed_container(model, 1, Tuning::Generic), false},
                   {ed_container(model, 2, Tuning::Generic), true},
                   {ed_container(model, 4, Tuning::Generic), false}};
  return s;
}

// The photo media's own block: its own tables, records and lists.
Sections photo_sections(int model) {
  // Unlike database_sections there is no kInGamma block, and its texts, records, values and masks
  // differ from the database's.
  Sections s;
  s.section1 = padded("Photo " + model_name(model), 32);
  s.value13 = 0x301;
  s.records15 = {{2, 0x00020000, "PHOTO"}};
  s.records16 = {{2, 1, "GLOSSY"}};
  s.values17 = {600, 1200};
  s.masks18 = {0x000000F0};
  s.languages = codes(kNames);
  s.blocks[kCsc1] = {{csc1_container(model, Tuning::Photo), true}};
  s.blocks[kCsc2] = {{csc2_container(model, Tuning::Photo), true}};
  s.blocks[kOutGamma] = {{outgamma_container(model, Tuning::Photo), true}};
  s.blocks[kIndex] = {{index_container(model, Tuning::Photo), false}};
  s.blocks[kResoParam] = {{resoparam_container(model, 300, Tuning::Photo), false},
                          {resoparam_container(model, 600, Tuning::Photo), false}};
  s.blocks[kEd] = {{ed_container(model, 1, Tuning::Photo), false},
                   {ed_container(model, 2, Tuning::Photo), false},
                   {ed_container(model, 4, Tuning::Photo), true}};
  return s;
}

// Class bits of the plain, coated, photo and film media per model.
struct ClassBits {
  uint16_t plain, coated, photo, film;
};
// Indexed by model number; LPR200 and LPR300 share the same bits.
constexpr ClassBits kClassBits[kModels] = {
    {0x1111, 0x0101, 0x0101, 0x0001},
    {0x1111, 0x0101, 0x0101, 0x0001},
    {0x1100, 0x0100, 0x1100, 0x1000},
};

void add_test_blocks(Database& d) {
  // Adds one block to each of four database sections, then sets the block11, block7, block10 and
  // block12 fields to 1 on every media without an own block. Media with an own block keep their
  // values.
  d.db.blocks[kMethodBlocks] = {{test_block(kMethodBlocks), false}};
  d.db.blocks[kQualityBlocks] = {{test_block(kQualityBlocks), false}};
  d.db.blocks[kHeadBlocks] = {{test_block(kHeadBlocks), false}};
  d.db.blocks[kTableBlocks] = {{test_block(kTableBlocks), false}};
  for (Media& m : d.media) {
    if (m.has_own_block()) continue;
    m.block11 = 1;
    for (Mode& mode : m.modes) {
      mode.block7[0] = mode.block7[1] = mode.block7[2] = 1;
      for (Method& x : mode.methods)
        for (Quality& q : x.qualities) q.block10 = q.block12 = 1;
    }
  }
}

}  // namespace

Database describe(int model, const Variants& v) {
  Database d;
  d.model = model;
  static const char* texts[kModels][4] = {
      {"1.3", "20090612", "01", ""}, {"1.2", "20091130", "01", "E01"}, {"1.0", "20100215", "02", "E02"}};
  // An out-of-range model returns a Database with only model set: no texts, sections or media.
  if (model < 0 || model >= kModels) return d;
  // Copies only the characters, not a terminator; LPR200's empty fourth text copies nothing.
  std::memcpy(d.text1, texts[model][0], std::strlen(texts[model][0]));
  std::memcpy(d.text2, texts[model][1], std::strlen(texts[model][1]));
  std::memcpy(d.text3, texts[model][2], std::strlen(texts[model][2]));
  std::memcpy(d.text4, texts[model][3], std::strlen(texts[model][3]));
  d.db = database_sections(model);
  if (v.section13_size16) d.db.size13 = 16;

  const ClassBits cb = kClassBits[model];
  const Blocks generic, coated{2};

  // Media are appended in a fixed order; with media-zero set, the id-0 media comes before plain
  // paper.
  if (v.media_zero) {
    Media m = media(0x0000, 3, 0x0000, cb.plain,
                    names("Hyoujun", "Standard", "Standard", "Standard", "Standard", "Estandar"));
    both_modes(m, model, generic);
    d.media.push_back(m);
  }
  {
    Media m =
        media(0x0100, 3, 0x0001, cb.plain,
              names("Futsuu-shi", "Plain Paper", "Papier ordinaire", "Carta comune", "Normalpapier", "Papel normal"));
    both_modes(m, model, generic);
    d.media.push_back(m);
  }
  {
    Media m = media(
        0x0400, 36, 0x0011, cb.coated,
        names("Kouto-shi", "Coated Paper", "Papier couche", "Carta patinata", "Gestrichenes Papier", "Papel cuche"));
    // Coated paper uses Blocks{2}, so every one of its qualities names csc1 block 2.
    both_modes(m, model, coated);
    d.media.push_back(m);
  }
  // Only the photo media has an own block; no-own-blocks leaves that media out entirely.
  if (!v.no_own_blocks) {
    Media m = media(0x0300, 38, 0x0021, cb.photo,
                    names("Shashin-shi Koutaku", "Photo Paper Glossy", "Papier photo brillant",
                          "Carta fotografica lucida", "Fotopapier glaenzend", "Papel fotografico brillo"));
    m.flags = kFlagOwnBlock;
    both_modes(m, model, generic, true);
    m.own = photo_sections(model);
    // Its own language list then holds 19 codes, one fewer than the database's 20.
    if (v.short_block_languages) m.own->languages = codes(19);
    d.media.push_back(m);
  }
  {
    Media m = media(0x0700, 13, 0x0031, cb.film,
                    names("CAD Firumu", "CAD Film", "Film CAO", "Pellicola CAD", "CAD-Folie", "Pelicula CAD"));
    // Film has only the Line/Text mode, selected and in both masks.
    m.modes = {line_text_mode(generic)};
    m.priority_mask = m.mode_mask2 = kModeLineText;
    m.selected_mode = kModeLineText;
    d.media.push_back(m);
  }
  {
    // Named only by the database; its id reads as negative in the custom settings.
    Media m = media(
        0x8101, 14, 0x0041, 0x0100,
        names("Tokushu-shi", "Special Paper", "Papier special", "Carta speciale", "Spezialpapier", "Papel especial"));
    both_modes(m, model, generic);
    d.media.push_back(m);
  }
  if (model == kLPR300) {
    Media m = media(0x0D00, 45, 0x0051, 0x0102, names("Nuno", "Cloth", "Tissu", "Tessuto", "Stoff", "Tela"));
    both_modes(m, model, generic);
    d.media.push_back(m);
  }
  if (model == kLPR400) {
    Media m = media(0xD001, 8, 0x0061, 0x1000,
                    names("POP Boodo", "POP Board", "Carton POP", "Cartone POP", "POP-Karton", "Carton POP"));
    both_modes(m, model, generic);
    d.media.push_back(m);
  }
  {
    // Service media: hidden from every list and refused by the print job.
    Media m =
        media(0x0E01, 3, 0x00F1, 0x0100, names("Saabisu", "Service", "Service", "Servizio", "Service", "Servicio"));
    m.flags = kFlagHidden;
    both_modes(m, model, generic);
    d.media.push_back(m);
  }

  // Two media share id 0x0500, the hidden one first.
  if (v.duplicate_hidden_first) {
    Media first = media(0x0500, 52, 0x0071, 0x0100,
                        names("Aato A", "Art Paper A", "Papier art A", "Carta arte A", "Kunstdruck A", "Papel arte A"));
    first.flags = kFlagHidden;
    first.key = 1;
    both_modes(first, model, generic);
    // second starts as a copy of first, so both share the id and modes; key, flags, kind, code and
    // names tell them apart.
    Media second = first;
    second.flags = 0;
    second.key = 2;
    second.kind = 53;
    second.code = 0x0072;
    second.names = names("Aato B", "Art Paper B", "Papier art B", "Carta arte B", "Kunstdruck B", "Papel arte B");
    d.media.push_back(first);
    d.media.push_back(second);
  }
  if (v.single_mode_mismatch) {
    Media m = media(0x0600, 3, 0x0081, 0x0100,
                    names("Tanitsu", "Single Mode", "Mode unique", "Modo unico", "Einzelmodus", "Modo unico"));
    // A single Image mode while selected_mode names Line/Text. With mode_count unset,
    // Media::selected ignores the mismatch and returns the Image mode.
    m.modes = {image_mode(model, generic)};
    m.priority_mask = m.mode_mask2 = kModeImage;
    m.selected_mode = kModeLineText;
    d.media.push_back(m);
  }
  if (v.unmatched_selection) {
    Media m = media(0x0601, 3, 0x0082, 0x0100,
                    names("Fuitchi", "Unmatched", "Sans mode", "Senza modo", "Ohne Modus", "Sin modo"));
    both_modes(m, model, generic);
    // The selection becomes 8 while both modes stay, so Media::selected looks up key 8 among them.
    m.selected_mode = 8;
    d.media.push_back(m);
  }
  if (v.long_name) {
    const std::string n64 = "Extra Heavyweight Matte Coated Paper for Posters and Banners 64c";
    // n64 is 64 characters. It fills the Japanese, English and every trailing slot, while the
    // French, Italian, German and Spanish names are empty.
    Media m = media(0x0602, 36, 0x0083, 0x0100, names(n64.c_str(), n64.c_str(), "", "", "", ""));
    both_modes(m, model, coated);
    d.media.push_back(m);
  }
  // LPR300 always gets the test blocks. They are added before small-blocks runs, so they are
  // shrunk too.
  if (v.test_blocks || model == kLPR300) add_test_blocks(d);
  if (v.small_blocks) {
    // Replaces every block payload in a Sections with small_container(section), both in the
    // database and in each own block.
    auto shrink = [](Sections& s) {
      for (auto& [section, blocks] : s.blocks)
        for (Block& b : blocks) b.payload = small_container(section);
    };
    shrink(d.db);
    for (Media& m : d.media)
      if (m.own) shrink(*m.own);
  }
  return d;
}

// ---- Variant switches ------------------------------------------------------------------------

namespace {
// Maps a --variant name to the Variants flag it turns on, through a pointer to member.
struct VariantSwitch {
  const char* name;
  bool Variants::*field;
};
// The order here is the order --list prints.
const VariantSwitch kSwitches[] = {
    {"duplicate-hidden-first", &Variants::duplicate_hidden_first},
    {"single-mode-mismatch", &Variants::single_mode_mismatch},
    {"unmatched-selection", &Variants::unmatched_selection},
    {"long-name", &Variants::long_name},
    {"short-block-languages", &Variants::short_block_languages},
    {"section13-size16", &Variants::section13_size16},
    {"no-own-blocks", &Variants::no_own_blocks},
    {"test-blocks", &Variants::test_blocks},
    {"media-zero", &Variants::media_zero},
    {"small-blocks", &Variants::small_blocks},
};
}  // namespace

std::vector<std::string> variant_names() {
  std::vector<std::string> out;
  for (const auto& s : kSwitches) out.emplace_back(s.name);
  return out;
}

// Only ever sets a flag to true, so naming a variant twice changes nothing more. An unknown name
// returns false and leaves v unchanged.
bool set_variant(Variants& v, std::string_view name) {
  for (const auto& s : kSwitches)
    if (name == s.name) {
      v.*(s.field) = true;
      return true;
    }
  return false;
}

}  // namespace qxfgen
