// qxfgen: writes parameter database files (.QXF) of the three printer models from a
// description that tests can query. Written from the file format alone.
//
//   Database db = describe(kLPR300);             // what the LPR300 file holds
//   const Media* photo = db.first_with_own_block();
//   Bytes file = build_file(db);                  // the file's bytes, deterministic
//   write_driver_dir("sample-drivers");           // <dir>/3/ORLP200M.QXF, ORLP300M.QXF, ...
//
// Every model's file holds plain paper 0x0100, coated paper 0x0400 (its own csc1 block), glossy
// photo paper 0x0300 (its own media block, Image mode first), CAD film 0x0700 (Line Drawing/Text
// only), special paper 0x8101 (named only by the database, in every build language) and a
// hidden service media 0x0E01; LPR300 adds cloth 0x0D00 and one block in each of sections 7,
// 10, 11 and 12, LPR400 adds POP board 0xD001. Flag 1 prints at 300 dpi and flag 2 at 600 dpi;
// in the Image mode of LPR300 and LPR400 method 4 prints at 600 dpi only. Ask the description
// rather than relying on these ids.
//
// Test-only variants (Variants) add media and sections the realistic files lack; corruptions
// (Corruption) break one field each, for the loader's and the extractors' failure paths.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxfgen {

using Bytes = std::vector<uint8_t>;

enum Model : int { kLPR200 = 0, kLPR300 = 1, kLPR400 = 2 };
inline constexpr int kModels = 3;

// File name of a model's database ("ORLP200M.QXF", ...), and the model's name ("LPR200").
std::string file_name(int model);
std::string model_name(int model);

// Print-priority mode keys and the mode-parameter bits the driver reads.
enum : uint32_t { kModeLineText = 2, kModeImage = 4 };
enum : uint32_t {
  kParamColor = 0x1,
  kParamMono = 0x2,
  kParamColorCad = 0x8,
  kParamMonoBk = 0x10,
  kParamHighest = 0x100,
};
// Media flag bits.
enum : uint32_t { kFlagOwnBlock = 0x8, kFlagHidden = 0x10 };

// Block sections of a section table.
enum Section : int {
  kCsc1 = 3,
  kCsc2 = 4,
  kOutGamma = 5,
  kIndex = 6,
  kMethodBlocks = 7,
  kResoParam = 8,
  kEd = 9,
  kQualityBlocks = 10,
  kHeadBlocks = 11,
  kTableBlocks = 12,
  kInGamma = 14,
};

// A parameter block: the bytes an extractor returns, and how the file stores them.
struct Block {
  Bytes payload;
  bool compress = false;  // stored compressed when that saves bytes
};

// One quality of a print method: a quality block and a table block of the mode record.
struct Quality {
  uint16_t flag = 0;        // 1, 2, 4 or 8
  uint16_t params[6] = {};  // [0] resolution code (1 = 300 dpi, 2 = 600 dpi), [1] dpi,
                            // [2] dot pitch (0, bit 0, bit 1), [3]..[5] passes, drop, speed
  uint16_t value20 = 0, value22 = 0;
  uint16_t resoparam = 0, ed = 0, block10 = 0;  // block numbers (0 = none)
  uint32_t preproc_hint = 0, csc1_hint = 0;
  uint32_t hints[5] = {};      // quality values 38, 42, 46, 50, 54
  uint16_t quality_value = 0;  // table block value 4
  uint16_t record15 = 0, record16 = 0;
  uint16_t csc1 = 0, csc2 = 0, outgamma = 0, index = 0, block12 = 0;  // block numbers
  uint16_t value16 = 0, value18 = 0;
  int dpi() const { return params[0] == 1 ? 300 : params[0] == 2 ? 600 : 0; }
};

struct Method {
  uint16_t method = 0;  // 1, 2 or 4
  std::vector<Quality> qualities;
  uint16_t quality_mask() const;
  const Quality* quality(uint16_t flag) const;
};

// A mode record: one print-priority mode of a media.
struct Mode {
  uint32_t key = 0;           // kModeLineText or kModeImage
  uint32_t param = 0;         // colour modes offered (kParam* bits)
  uint16_t defaults[3] = {};  // [0] default print method
  uint16_t value20 = 0, value32 = 0, value44 = 0;
  uint16_t block7[3] = {};  // section-7 block numbers for methods 1, 2, 4
  std::vector<Method> methods;
  uint16_t method_mask() const;
  const Method* method(uint16_t m) const;
};

struct Record21 {
  uint32_t first = 0, second = 0;
  std::string text;  // 13 characters at most
};

// The sections of one section table: the database-wide one or a media block's.
struct Sections {
  Bytes section1;
  std::map<int, std::vector<Block>> blocks;  // block sections 3..12 and 14
  uint32_t value13 = 0;
  uint32_t size13 = 12;  // other sizes only for tests
  std::vector<Record21> records15, records16;
  std::vector<uint32_t> values17, masks18;
  std::vector<std::string> languages;                      // section 19: two-character codes, 20 normally
  std::map<int, Bytes> extra;                              // any other section's raw bytes (tests only)
  const Block* block(int section, uint16_t number) const;  // number counts from 1
};

inline constexpr int kNames = 20;

struct Media {
  uint16_t id = 0;
  uint8_t kind = 0;   // media kind code
  uint16_t code = 0;  // media code
  uint32_t flags = 0;
  uint16_t value14 = 0, class_bits = 0, value18 = 0, value20 = 0, value22 = 0;
  uint16_t block11 = 0;  // section-11 block number
  uint32_t key = 0;      // media key (key filter)
  uint16_t value30 = 0;
  uint32_t priority_mask = 0, mode_mask2 = 0, selected_mode = 0;
  std::array<std::string, kNames> names;  // name k in the language of code k
  std::vector<Mode> modes;
  std::optional<Sections> own;         // its media block; written when flags have bit 3
  std::optional<uint16_t> mode_count;  // tests only: a head mode count unlike modes.size()

  bool has_own_block() const { return (flags & kFlagOwnBlock) != 0; }
  bool hidden() const { return (flags & kFlagHidden) != 0; }
  const Mode* mode(uint32_t key) const;
  // The mode record the value queries read: record 0 for a head mode count of 0 or 1, else the
  // one keyed by the selected mode.
  const Mode* selected() const;
};

struct Database {
  int model = 0;
  char text1[4] = {}, text2[9] = {}, text3[3] = {}, text4[4] = {};  // version texts
  Sections db;
  std::vector<Media> media;

  // Index of a language code in section 19, or -1.
  int language_index(std::string_view code) const;
  // Name of a media in a language ("EN"), as the file stores it.
  std::string name(const Media& m, std::string_view code) const;
  // The first entry with the media id (hidden or not), or null.
  const Media* find(uint16_t id) const;
  // The first entry whose flags are free of bit 4, or null.
  const Media* find_visible(uint16_t id) const;
  const Media* first_with_own_block() const;
  const Media* first_without_own_block() const;
  const Media* first_hidden() const;
  // The section table a media's blocks and records come from.
  const Sections& tables_of(const Media& m) const { return m.has_own_block() && m.own ? *m.own : db; }
};

// Test-only additions to a model's realistic content.
struct Variants {
  bool duplicate_hidden_first = false;  // id 0x0500 twice: the first hidden (0x10), keys 1 and 2
  bool single_mode_mismatch = false;    // id 0x0600: one mode record keyed 4, selected mode 2
  bool unmatched_selection = false;     // id 0x0601: two mode records, selected mode 8
  bool long_name = false;               // id 0x0602: a 64-character English name
  bool short_block_languages = false;   // the own-block media's section 19 has 19 codes (42 bytes)
  bool section13_size16 = false;        // database section 13 of 16 bytes
  bool no_own_blocks = false;           // no media has its own media block
  bool test_blocks = false;             // one block in sections 7, 10, 11 and 12 (LPR300 has them)
  bool media_zero = false;              // id 0x0000, plain, for jobs without custom settings
  bool small_blocks = false;            // every block a container of one small table (fuzz seeds)
};
// Names of the variant switches ("duplicate-hidden-first", ...) and setting one by name.
std::vector<std::string> variant_names();
bool set_variant(Variants& v, std::string_view name);

// The realistic content of a model's database, plus the variants asked for.
Database describe(int model, const Variants& variants = {});

// Where the fields of a written file lie, for tests that patch them.
struct Layout {
  uint64_t db_section[29] = {};        // file offset of each database section
  std::vector<uint64_t> entry_length;  // each media entry's length word
  std::vector<uint64_t> block_head;    // each media block's head
  // Size words of the blocks of each block section: key {table, section}, table 0 being the
  // database's and t >= 1 the t-th media block's.
  std::map<std::pair<int, int>, std::vector<uint64_t>> block_words;
  // Whether the block at each word was stored compressed.
  std::map<uint64_t, bool> compressed;
};

// The file's bytes. Deterministic: the same description gives the same bytes.
Bytes build_file(const Database& db, Layout* layout = nullptr);

// ---- Corruptions ---------------------------------------------------------------------------

// Where a corruption shows: the load fails, or one extractor fails on a media that loads.
enum class FailsAt { Load, Csc1, Csc2 };

struct Corruption {
  std::string name;
  std::string what;
  FailsAt fails_at = FailsAt::Load;
};
const std::vector<Corruption>& corruptions();
// The LPR300 file with one corruption, or an empty result for an unknown name. For
// FailsAt::Csc1/Csc2 the extractor fails for the media `target` (method 2, flag 2).
Bytes build_corrupt(std::string_view name, uint16_t* target = nullptr, const Variants& variants = {});

// ---- Output --------------------------------------------------------------------------------

// Writes `bytes` to `path` whole or not at all: a regular file (or a name not taken yet) gets a
// temporary file beside it ("<name>.qxfgen-XXXXXX", orlw::ReplacingFile) that takes its name
// when written; a link is followed to the file it names; a device or a FIFO is written as it is.
// False with "<path>: <the system's error>" in `error`, leaving what stood there as it was.
bool write_file(const std::string& path, const Bytes& bytes, std::string* error = nullptr);
// <dir>/3/ORLP200M.QXF, <dir>/3/ORLP300M.QXF and <dir>/3/ORLP400M.QXF, the folder made when
// missing. All three are written before any takes its name, so a write that fails (a full
// disk, the file-size limit) leaves the databases there were as they were; a link in place of
// the folder or of a database is refused. False with "<path>: <why>" in `error`.
bool write_driver_dir(const std::string& dir, std::string* error = nullptr);

}  // namespace qxfgen
