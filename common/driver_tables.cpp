// The labelled driver tables of one language build: compiled once per build, with the labels of
// the build's resource folder (labels.rc, written in the build's code page by rescomp). The
// values are the same in every build.
#include "common/driver_tables.h"

#include "language_texts.h"

// Pastes table and row into a label name from language_texts.h: LABEL(Mode, 0) becomes
// ORLW_LABEL_Mode_0, so each label used here must be defined there or the build fails.
#define LABEL(table, row) ORLW_LABEL_##table##_##row

namespace orlw {

// Returns a new value on each call, so a caller may change its copy without touching another's;
// the first two tables pair a label with two numbers, and the third holds the same number pairs
// without labels and in reverse order.
QualityTables initial_quality_tables() {
  return QualityTables{
      {{LABEL(DraftQuality, 0), 4, 1}, {LABEL(DraftQuality, 1), 2, 1}, {LABEL(DraftQuality, 2), 1, 1}},
      {{LABEL(HighestQuality, 0), 4, 1}, {LABEL(HighestQuality, 1), 2, 1}, {LABEL(HighestQuality, 2), 1, 1}},
      {{1, 1}, {2, 1}, {4, 1}},
  };
}

// Six rows, each a label and a number; rows 2 to 5 all carry 0.
const ModeLabel ModeLabels[6] = {
    {LABEL(Mode, 0), 2}, {LABEL(Mode, 1), 4}, {LABEL(Mode, 2), 0},
    {LABEL(Mode, 3), 0}, {LABEL(Mode, 4), 0}, {LABEL(Mode, 5), 0},
};

namespace {
// Each list closes with a row of empty label and value 0, which table() leaves out of the count.
const NamedValueEntry kMatching[] = {
    {LABEL(Matching, 0), 1}, {LABEL(Matching, 1), 3}, {LABEL(Matching, 2), 2}, {LABEL(Matching, 3), 0}, {"", 0}};
// Values rise from -10 to 10 in steps of 5, in the labels' row order.
const NamedValueEntry kBrightness[] = {{LABEL(Brightness, 0), -10}, {LABEL(Brightness, 1), -5},
                                       {LABEL(Brightness, 2), 0},   {LABEL(Brightness, 3), 5},
                                       {LABEL(Brightness, 4), 10},  {"", 0}};
// Printer codes, not in row order.
const NamedValueEntry kDryPage[] = {{LABEL(DryPage, 0), 2},  {LABEL(DryPage, 1), 3},
                                    {LABEL(DryPage, 2), 33}, {LABEL(DryPage, 3), 4},
                                    {LABEL(DryPage, 4), 34}, {LABEL(DryPage, 5), 6},
                                    {LABEL(DryPage, 6), 7},  {LABEL(DryPage, 7), 8},
                                    {LABEL(DryPage, 8), 9},  {"", 0}};
const NamedValueEntry kDryScan[] = {
    {LABEL(DryScan, 0), 2},  {LABEL(DryScan, 1), 3},  {LABEL(DryScan, 2), 10}, {LABEL(DryScan, 3), 11},
    {LABEL(DryScan, 4), 12}, {LABEL(DryScan, 5), 13}, {LABEL(DryScan, 6), 14}, {"", 0}};
const NamedValueEntry kSaftyLead[] = {
    {LABEL(SaftyLead, 0), 2}, {LABEL(SaftyLead, 1), 35}, {LABEL(SaftyLead, 2), 17}, {"", 0}};
const NamedValueEntry kCutSpeed[] = {
    {LABEL(CutSpeed, 0), 2}, {LABEL(CutSpeed, 1), 32}, {LABEL(CutSpeed, 2), 21}, {LABEL(CutSpeed, 3), 27}, {"", 0}};
const NamedValueEntry kPaperHeadEdge[] = {{LABEL(PaperHeadEdge, 0), 19}, {LABEL(PaperHeadEdge, 1), 18}, {"", 0}};
const NamedValueEntry kHeadHeight[] = {{LABEL(HeadHeight, 0), 2},
                                       {LABEL(HeadHeight, 1), 20},
                                       {LABEL(HeadHeight, 2), 38},
                                       {LABEL(HeadHeight, 3), 37},
                                       {LABEL(HeadHeight, 4), 36},
                                       {LABEL(HeadHeight, 5), 22},
                                       {"", 0}};
const NamedValueEntry kVacumePrint[] = {{LABEL(VacumePrint, 0), 2},  {LABEL(VacumePrint, 1), 30},
                                        {LABEL(VacumePrint, 2), 31}, {LABEL(VacumePrint, 3), 21},
                                        {LABEL(VacumePrint, 4), 25}, {"", 0}};
const NamedValueEntry kOnOff[] = {{LABEL(OnOff, 0), 0}, {LABEL(OnOff, 1), 1}, {"", 0}};

// N includes the closing row, so the count is N - 1: kMatching's five rows give a table of four.
template <size_t N>
constexpr NamedValueTable table(const NamedValueEntry (&rows)[N]) {
  return NamedValueTable{rows, int(N) - 1};
}
}  // namespace

// The public tables refer to the lists above, which are reachable only through them.
const NamedValueTable MatchingTable = table(kMatching);
const NamedValueTable BrightnessTable = table(kBrightness);
const NamedValueTable DryPageTable = table(kDryPage);
const NamedValueTable DryScanTable = table(kDryScan);
const NamedValueTable SaftyLeadTable = table(kSaftyLead);
const NamedValueTable CutSpeedTable = table(kCutSpeed);
const NamedValueTable PaperHeadEdgeTable = table(kPaperHeadEdge);
const NamedValueTable HeadHeightTable = table(kHeadHeight);
const NamedValueTable VacumePrintTable = table(kVacumePrint);
const NamedValueTable OnOffTable = table(kOnOff);

// Each line of custom_settings.def expands ORLW_SETTING into a case returning that setting's
// values test: VALUES(t) accepts a value its table has a row for, MODELS one that model_row places
// at a row of 0 or more, and ANY every value.
bool setting_in_range(CustomSettingIndex key, long value) {
// These macros read the parameter value by name, so they work only inside this function; they are
// undefined after the switch so nothing past it sees them.
#define VALUES(table) table.row(value) != nullptr
#define MODELS model_row(value) >= 0
#define ANY true
#define ORLW_SETTING(key, spelling, kind, property, dialog, order, device, values, field) \
  case key: return values;
  switch (key) {
#include "common/custom_settings.def"
    // A key the list does not name is out of range for every value.
    default: return false;
  }
#undef ORLW_SETTING
#undef ANY
#undef MODELS
#undef VALUES
}

// Nine labels and an empty row; each label must fit in 64 bytes with its closing zero, or the
// build fails, since a C++ string literal may not overflow its array.
const char MediaGroupTable[kMediaGroupCount + 1][64] = {
    LABEL(MediaGroup, 0), LABEL(MediaGroup, 1), LABEL(MediaGroup, 2), LABEL(MediaGroup, 3), LABEL(MediaGroup, 4),
    LABEL(MediaGroup, 5), LABEL(MediaGroup, 6), LABEL(MediaGroup, 7), LABEL(MediaGroup, 8), "",
};

// A media row: its name is the label of its media id; the group and its kind codes follow.
// Within one group every row has the same five kind codes.
#define MEDIA(id, group) \
  { LABEL(Media, id), id, 0, group }
// Each group macro fills two fields at once, the group and the five kind codes: MEDIA(0x0100,
// PLAIN) becomes { label, 0x0100, 0, 0, { 3, 3, 3, 3, 3 } }.
#define PLAIN \
  0, { 3, 3, 3, 3, 3 }
#define COATED \
  1, { 36, 37, 37, 37, 37 }
#define PHOTO \
  2, { 38, 39, 39, 39, 39 }
#define ART \
  3, { 52, 52, 52, 52, 52 }
#define CLOTH \
  4, { 45, 45, 45, 45, 45 }
#define FILM \
  5, { 13, 40, 44, 4, 4 }
#define POP_BOARD \
  6, { 8, 8, 8, 8, 8 }
#define SPECIAL \
  8, { 14, 14, 14, 14, 14 }

// Rows are not sorted by id, and no kind code appears in two groups, so the group scan below gives
// the same answer in any row order; both scans stop before index kMediaCount, the array's last
// element.
const MediaTypeEntry MediaTable[kMediaCount + 1] = {
    MEDIA(0x0100, PLAIN),
    MEDIA(0x0101, PLAIN),
    MEDIA(0x0102, PLAIN),
    MEDIA(0x0103, PLAIN),
    MEDIA(0x0104, PLAIN),
    MEDIA(0x0105, PLAIN),
    MEDIA(0x0106, PLAIN),
    MEDIA(0x0107, PLAIN),
    MEDIA(0x0108, PLAIN),
    MEDIA(0x010F, PLAIN),
    MEDIA(0x0201, PLAIN),
    MEDIA(0x0202, PLAIN),
    MEDIA(0x0300, PHOTO),
    MEDIA(0x0301, PHOTO),
    MEDIA(0x0302, PHOTO),
    MEDIA(0x0303, PHOTO),
    MEDIA(0x0304, PHOTO),
    MEDIA(0x0305, PHOTO),
    MEDIA(0x0306, PHOTO),
    MEDIA(0x0307, PHOTO),
    MEDIA(0x030A, PHOTO),
    MEDIA(0x030B, PHOTO),
    MEDIA(0x030C, PHOTO),
    MEDIA(0x030D, PHOTO),
    MEDIA(0x030F, PHOTO),
    MEDIA(0x0310, PHOTO),
    MEDIA(0x0311, PHOTO),
    MEDIA(0x0312, PHOTO),
    MEDIA(0x031C, PHOTO),
    MEDIA(0x0400, COATED),
    MEDIA(0x0401, COATED),
    MEDIA(0x0402, COATED),
    MEDIA(0x0403, COATED),
    MEDIA(0x0404, COATED),
    MEDIA(0x0405, COATED),
    MEDIA(0x0500, COATED),
    MEDIA(0x0501, COATED),
    MEDIA(0x0502, COATED),
    MEDIA(0x0503, COATED),
    MEDIA(0x0504, COATED),
    MEDIA(0x0600, COATED),
    MEDIA(0x0601, COATED),
    MEDIA(0x0603, COATED),
    MEDIA(0x0604, COATED),
    MEDIA(0x0608, COATED),
    MEDIA(0x060F, COATED),
    MEDIA(0x0610, COATED),
    MEDIA(0x0700, FILM),
    MEDIA(0x0701, FILM),
    MEDIA(0x0800, FILM),
    MEDIA(0x0801, FILM),
    MEDIA(0x0802, FILM),
    MEDIA(0x0900, SPECIAL),
    MEDIA(0x0901, SPECIAL),
    MEDIA(0x0902, SPECIAL),
    MEDIA(0x0903, SPECIAL),
    MEDIA(0x0904, SPECIAL),
    MEDIA(0x0905, SPECIAL),
    MEDIA(0x0906, SPECIAL),
    MEDIA(0x0907, SPECIAL),
    MEDIA(0x0908, SPECIAL),
    MEDIA(0x0909, SPECIAL),
    MEDIA(0x090A, SPECIAL),
    MEDIA(0x0C00, SPECIAL),
    MEDIA(0x0C01, SPECIAL),
    MEDIA(0x0C02, SPECIAL),
    MEDIA(0x0C03, SPECIAL),
    MEDIA(0x0C04, SPECIAL),
    MEDIA(0x0C05, SPECIAL),
    MEDIA(0x0C06, SPECIAL),
    MEDIA(0x0C07, SPECIAL),
    MEDIA(0x0C08, SPECIAL),
    MEDIA(0x0C0A, SPECIAL),
    MEDIA(0x0D00, CLOTH),
    MEDIA(0x0D01, CLOTH),
    MEDIA(0x0D02, CLOTH),
    MEDIA(0x0D03, CLOTH),
    MEDIA(0x0D04, CLOTH),
    MEDIA(0x0F01, ART),
    MEDIA(0x0F02, ART),
    MEDIA(0x0F03, ART),
    MEDIA(0x0F04, ART),
    MEDIA(0x0F05, ART),
    MEDIA(0x0F06, ART),
    MEDIA(0x0F07, ART),
    MEDIA(0x0F08, ART),
    MEDIA(0x0F09, ART),
    MEDIA(0x0B00, SPECIAL),
    MEDIA(0x0B01, SPECIAL),
    MEDIA(0x0B02, SPECIAL),
    MEDIA(0x0B03, SPECIAL),
    MEDIA(0x0B04, SPECIAL),
    MEDIA(0x0B05, SPECIAL),
    MEDIA(0x0B06, SPECIAL),
    MEDIA(0x0B07, SPECIAL),
    MEDIA(0x0B08, SPECIAL),
    MEDIA(0x0B09, SPECIAL),
    MEDIA(0xD001, POP_BOARD),
    MEDIA(0x0110, PLAIN),
    MEDIA(0x0113, PLAIN),
    {"", 0, 0, 0, {0, 0, 0, 0, 0}},
};

// A linear scan over the rows; an id with no row, such as 0x0109, gives null.
const MediaTypeEntry* find_media(uint16_t media_id) {
  for (int i = 0; i < kMediaCount; ++i) {
    // The id and the zero word after it are compared as one 32-bit value.
    uint32_t row = uint32_t(MediaTable[i].media_id) | uint32_t(MediaTable[i].zero) << 16;
    // Matches only rows whose zero field is 0, as MEDIA makes every row.
    if (row == media_id) return &MediaTable[i];
  }
  return nullptr;
}

// Returns the group of the first row that lists kind_code: 40 is among FILM's codes, so it gives
// 5, and 37 gives 1; a code no row lists gives -1.
int media_group_of_kind(int32_t kind_code) {
  for (int i = 0; i < kMediaCount; ++i)
    for (int32_t k : MediaTable[i].kind_codes)
      if (k == kind_code) return MediaTable[i].group;
  return -1;
}

}  // namespace orlw
