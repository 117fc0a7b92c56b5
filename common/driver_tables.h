// What the device side and the Custom Properties dialogs agree on: the custom-setting keys,
// the tables that turn a setting into a label and a printer code, and the constants by
// which the six language builds differ.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace orlw {

// Keys of the driver's custom configuration items, one per row of custom_settings.def.
enum CustomSettingIndex : int {
#define ORLW_SETTING(key, ...) key,
#include "common/custom_settings.def"
#undef ORLW_SETTING
  kCustomSettingKeyCount
};

// The keys spelt as the host stores them.
inline constexpr const wchar_t* CustomSettingKeys[kCustomSettingKeyCount] = {
#define ORLW_SETTING(key, spelling, ...) L"" spelling,
#include "common/custom_settings.def"
#undef ORLW_SETTING
};

// The 28 long settings, keys 4 to 31, in key order.
inline constexpr int kFirstLongSetting = kKeyDeviceId;
inline constexpr int kLongSettingCount = kCustomSettingKeyCount - kFirstLongSetting;
struct CustomSettings {
  long values[kLongSettingCount] = {};
  long& operator[](CustomSettingIndex key) { return values[key - kFirstLongSetting]; }
  long operator[](CustomSettingIndex key) const { return values[key - kFirstLongSetting]; }
};

// Value the settings loader takes when the capabilities have no capability of a key, and
// value the device takes when the configuration has no item of it (-1: the device never
// reads the key). Indexed by key.
inline constexpr long UiDefaultTable[kCustomSettingKeyCount] = {
#define ORLW_SETTING(key, spelling, kind, property, dialog, ...) dialog,
#include "common/custom_settings.def"
#undef ORLW_SETTING
};
inline constexpr long DeviceDefaultTable[kCustomSettingKeyCount] = {
#define ORLW_SETTING(key, spelling, kind, property, dialog, order, device, ...) device,
#include "common/custom_settings.def"
#undef ORLW_SETTING
};

// The long settings in the order the dialogs read them; they write them back in the same order,
// without the first (Device_ID, never written).
inline constexpr auto kDialogOrder = [] {
  constexpr int order[kCustomSettingKeyCount] = {
#define ORLW_SETTING(key, spelling, kind, property, dialog, order, ...) order,
#include "common/custom_settings.def"
#undef ORLW_SETTING
  };
  std::array<CustomSettingIndex, kLongSettingCount> keys{};
  std::array<bool, kLongSettingCount> taken{};
  for (int key = 0; key < kCustomSettingKeyCount; ++key) {
    // A long setting without a place, a place twice or a place beyond the last fails the build.
    if ((key >= kFirstLongSetting) != (order[key] >= 0)) throw "a long setting has no place in the dialogs' order";
    if (order[key] < 0) continue;
    if (order[key] >= kLongSettingCount || taken[size_t(order[key])]) throw "two settings share a place";
    taken[size_t(order[key])] = true;
    keys[size_t(order[key])] = CustomSettingIndex(key);
  }
  return keys;
}();
static_assert(kDialogOrder[0] == kKeyDeviceId, "the dialogs read Device_ID first and never write it");
// CartrigeOpt may start the colour mode anew, so it is read after it.
static_assert(std::find(kDialogOrder.begin(), kDialogOrder.end(), kKeyColorMode) <
              std::find(kDialogOrder.begin(), kDialogOrder.end(), kKeyCartrigeOpt));

// The brightness setting of a colour mode, for the job and the dialogs alike: on a colour page
// Color (CAD) when SelectedColor is not 0, else Color; on a grey page Monochrome when
// SelectedMono is not 0, else Monochrome (black ink). Values other than 0 and 1 count as 1.
inline constexpr CustomSettingIndex brightness_setting(bool colour, long selected_color, long selected_mono) {
  if (colour) return selected_color != 0 ? kKeyBrightCad : kKeyBrightColor;
  return selected_mono != 0 ? kKeyBrightMono : kKeyBrightBkink;
}

// Whether a stored setting is a row of its value table (a model for Device_ID); settings without
// a table take any value.
bool setting_in_range(CustomSettingIndex key, long value);

// 1-bit row reading: entry i of BitMaskTable is 0x80000000 >> i; BitOrderTable gives the
// mask index to test for output bit m of a word assembled little-endian from four bytes.
extern const uint32_t BitMaskTable[32];
extern const int BitOrderTable[32];

// Printer models, by Device_ID: one row each. Per media source P0..P3 a model has the lowest
// margins a page keeps (tenths of a millimetre, in the job header's order) and the class bits of
// a medium the Main page lists for that source; a source the model lacks is not offered.
struct ModelSource {
  bool offered;
  int16_t margins[4];
  uint16_t media_classes;
};
struct PrinterModel {
  const wchar_t* name;
  const wchar_t* database_file;  // in the printer-driver directory's database folder
  ModelSource sources[4];
};
inline constexpr ModelSource kNoSource = {false, {0, 0, 0, 0}, 0};
inline constexpr PrinterModel PrinterModels[] = {
    {L"LPR200",
     L"\\ORLP200M.QXF",
     {{true, {30, 30, 30, 30}, 0x0F00},
      {true, {30, 30, 30, 30}, 0x000F},
      {true, {30, 230, 30, 30}, 0x3080},
      {true, {30, 30, 30, 30}, 0x0010}}},
    {L"LPR300",
     L"\\ORLP300M.QXF",
     {{true, {30, 30, 30, 30}, 0x0F00},
      {true, {30, 30, 30, 30}, 0x000F},
      {true, {30, 230, 30, 30}, 0x3080},
      {true, {30, 30, 30, 30}, 0x0010}}},
    {L"LPR400",
     L"\\ORLP400M.QXF",
     {{true, {30, 30, 30, 30}, 0x0F00}, {true, {30, 230, 30, 30}, 0x3080}, kNoSource, kNoSource}},
};
inline constexpr int kModelCount = int(std::size(PrinterModels));

// The model names and database files by Device_ID, from the model table; the row after the last
// model is empty.
constexpr std::array<const wchar_t*, kModelCount + 1> model_column(const wchar_t* PrinterModel::*column) {
  std::array<const wchar_t*, kModelCount + 1> rows{};
  for (int i = 0; i < kModelCount; ++i) rows[size_t(i)] = PrinterModels[i].*column;
  rows[kModelCount] = L"";
  return rows;
}
inline constexpr auto ModelNameTable = model_column(&PrinterModel::name);
inline constexpr auto QuixFileNameTable = model_column(&PrinterModel::database_file);

// Device_ID as a row of the model tables, or -1 when it names no model.
inline int model_row(long device_id) { return device_id >= 0 && device_id < kModelCount ? int(device_id) : -1; }
// A media source of a model, or null when the model has no such source.
inline const ModelSource* model_source(long device_id, int source) {
  const int row = model_row(device_id);
  if (row < 0 || source < 0 || source > 3 || !PrinterModels[row].sources[source].offered) return nullptr;
  return &PrinterModels[row].sources[source];
}

// The media id of a stored QuixID setting, the id every database query takes: its low 16 bits
// (ids from 0x8000 up are often stored sign-extended).
inline uint16_t media_id_of(long quix_id) { return uint16_t(quix_id & 0xFFFF); }

// Quality rows: row 0 belongs to print method 4, row 1 to method 2, row 2 to method 1.
struct QualityEntry {
  char label[80];
  uint16_t print_method;
  uint16_t quality_flag;
};
struct QualitySelectorPair {
  uint16_t print_method;
  uint16_t quality_flag;
};
inline constexpr int kQualityRows = 3;

// The quality tables that a component fills at run time. Each component (the device, the
// Main page) owns its own instance; a change made by one never reaches the other.
struct QualityTables {
  QualityEntry draft[kQualityRows];
  QualityEntry highest[kQualityRows];
  QualitySelectorPair choices[kQualityRows];
};
// The tables as they stand at start.
QualityTables initial_quality_tables();

// Labels of the Main page's lists.
struct ModeLabel {
  char label[64];
  int item_data;
};
inline constexpr int kPriorityLineDrawing = 0, kPriorityImage = 1;
inline constexpr int kModeColorCad = 2, kModeColor = 3, kModeMonochrome = 4, kModeMonochromeBkInk = 5;
extern const ModeLabel ModeLabels[6];

// Rows of a label and the value that goes to the printer or the colour engine; each table
// ends with an empty row of value 0. Settings store the row index.
struct NamedValueEntry {
  char label[64];
  int32_t value;
};
struct NamedValueTable {
  const NamedValueEntry* rows;
  int count;  // rows before the empty end row
  // The row of a stored setting, or null when the setting is no row of the table.
  const NamedValueEntry* row(long index) const { return index >= 0 && index < count ? &rows[index] : nullptr; }
};
extern const NamedValueTable MatchingTable;
extern const NamedValueTable BrightnessTable;
extern const NamedValueTable DryPageTable;
extern const NamedValueTable DryScanTable;
extern const NamedValueTable SaftyLeadTable;
extern const NamedValueTable CutSpeedTable;
extern const NamedValueTable PaperHeadEdgeTable;
extern const NamedValueTable HeadHeightTable;
extern const NamedValueTable VacumePrintTable;
extern const NamedValueTable OnOffTable;

// Media groups of the media tree; the tenth row is empty.
inline constexpr int kMediaGroupCount = 9;
extern const char MediaGroupTable[kMediaGroupCount + 1][64];

struct MediaTypeEntry {
  char name[64];
  uint16_t media_id;
  uint16_t zero;
  int32_t group;
  int32_t kind_codes[5];
};
inline constexpr int kMediaCount = 100;
extern const MediaTypeEntry MediaTable[kMediaCount + 1];
// The first row holding a media id, or null.
const MediaTypeEntry* find_media(uint16_t media_id);
// The group of the first row whose kind codes hold a database kind code, or -1.
int media_group_of_kind(int32_t kind_code);

// Host size-name prefixes and the printer's paper names; the last row is empty.
struct PaperNameEntry {
  wchar_t host_prefix[64];
  wchar_t device_name[64];
};
inline constexpr int kPaperNameRows = 53;
extern const PaperNameEntry PaperNameTable[kPaperNameRows];
// The device name of the first row whose prefix begins the size name (the empty end row
// matches every name and yields an empty device name).
const wchar_t* paper_device_name(const wchar_t* size_name);

// The constants by which the language builds differ.
struct BuildLanguage {
  char letter;                      // of the file names: j, e, f, i, g, s
  int support_language_index;       // 1..6, travels in the support-page request
  wchar_t alt_support, alt_manual;  // access letters of the Support page's two buttons
  char database_language[3];        // language code of media names in the database
  const wchar_t* help_file;
  unsigned narrow_code_page;                // 932 or 1252: the code page of the narrow labels
  const wchar_t* missing_resource_message;  // names the build's resource library
};
extern const BuildLanguage kBuildLanguage;

// Shared texts (wide, translated per build).
struct SharedTexts {
  const wchar_t* media_type;
  const wchar_t* illegal_print_setting;
  const wchar_t* not_printable_message;
  const wchar_t* printing_failed;
  const wchar_t* media_not_specified;
  const wchar_t* print_status_caption;
  const wchar_t* image_processing;
  const wchar_t* print_pages;
  const wchar_t* current_page;
  const wchar_t* custom_properties;
  const wchar_t* ok;
  const wchar_t* cancel;
  const wchar_t* help;
  const wchar_t* debug;  // caption of the colour-engine and job-header failure boxes
  // A custom setting that is no row of its table (format: the setting's key).
  const wchar_t* setting_not_known;
};
extern const SharedTexts kSharedTexts;

// The two messages that name the printer model when the driver cannot print (formats with one
// wide argument, the model's row of ModelNameTable; translated per build).
extern const wchar_t* const NotInstalledMessage;
extern const wchar_t* const DriverErrorMessage;
// The text of a "Debug" box, formatted with the name of the function that failed.
extern const wchar_t* const DebugErrorMessage;
// The Support page's boxes, formatted with the name of the library or of its export.
extern const wchar_t* const LibraryNotFoundMessage;
extern const wchar_t* const FunctionNotFoundMessage;

inline constexpr const wchar_t* kHelpTopic = L"html/OLT010000100";
inline constexpr const wchar_t* kDriverHintsTopic = L"SHT000100";

}  // namespace orlw
