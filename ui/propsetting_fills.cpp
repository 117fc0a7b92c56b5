// The Main page's four list fills: each opens the model's parameter database, fills its list
// from it for the current media, colour depth and resolution, and frees the database again.
#include <cstring>

#include "app/parameter_database.h"
#include "common/driver_tables.h"
#include "paramdb/quix.h"
#include "ui/list_control.h"
#include "ui/main_page_state.h"
#include "ui/propsetting.h"
#include "ui/ui_settings.h"
#include "ui/ui_text.h"

namespace orlw {

MediaListState MediaList = {};
int priority_count = 0;
int priority_offers = 0;
int default_priority_position = 0;
int line_text_offered = 0;
NotFoundFlags not_found = {};
QualityTables page_quality_tables = initial_quality_tables();

void clear_page_quality_pairs(bool with_choices) {
  for (QualityEntry* table : {page_quality_tables.draft, page_quality_tables.highest})
    for (int row = 0; row < kQualityRows; ++row) table[row].print_method = table[row].quality_flag = 0;
  if (with_choices)
    for (QualitySelectorPair& choice : page_quality_tables.choices) choice = {0, 0};
}

}  // namespace orlw

namespace {

using namespace orlw;

enum : uint16_t { kModeLineText = 2, kModeImage = 4 };  // print-priority mode bits
enum : uint32_t {
  kParamColour = 0x1,
  kParamMono = 0x2,
  kParamColourCad = 0x8,
  kParamMonoBkInk = 0x10,
  kParamHighest = 0x100,
};

UiSettingsRecord& s = UiSettings;

// The media id every query takes: the low 16 bits of the stored QuixID.
uint16_t media_id() { return media_id_of(s[kKeyQuixId]); }

// The model's database for one fill; null when it cannot be opened (the caller tells the user).
DatabaseImage open_page_database(bool check_version) {
  ParameterDatabase db = open_parameter_database(s[kKeyDeviceId], check_version);
  return db.status == DatabaseStatus::Ok ? std::move(db.image) : nullptr;
}

// The database of a list fill below the media list, its hidden media filtered out, and the
// print-priority modes of the chosen media; null when either fails.
DatabaseImage open_media_modes(uint32_t& modes) {
  DatabaseImage image = open_page_database(false);
  if (!image) return nullptr;
  quix3FilterMediaByMask(image.get(), kQuixMediaHidden, 1);
  modes = 0;
  if (quix3GetMediaModes(image.get(), media_id(), 1, &modes) == 0) return nullptr;
  return image;
}

// Whether a media's class bits let it be listed for the model and the media source.
bool fits_model_and_source(uint16_t mask, long device_id, int source) {
  const ModelSource* row = model_source(device_id, source);
  return row && (mask & row->media_classes) != 0;
}

// The priority mode whose record the mode queries read, from the stored print priority.
uint32_t priority_mode() {
  const long opt = s[kKeyQuixOptMode];
  return (opt & kModeLineText) ? kModeLineText : (opt & kModeImage) ? kModeImage : 0;
}

// The job resolution as the quality query compares it: exactly 300 or 600 dots per inch.
int page_resolution() { return s.resolution == 300.0f ? 300 : s.resolution == 600.0f ? 600 : 0; }

void copy_name(char (&out)[256], const char* name) {
  std::memset(out, 0, sizeof out);
  std::strncpy(out, name, sizeof out - 1);
}

}  // namespace

int CPropSetting::FillMediaTypes(const std::wstring& failure) {
  DatabaseImage image = open_page_database(true);
  if (!image) return fail(failure);
  void* db = image.get();
  const uint16_t count = quix3CountMedia(db);
  for (MediaListEntry& entry : MediaList.entries) {
    entry.group = -1;
    entry.name[0] = '\0';
  }
  MediaList.count = 0;
  ListControl list(*this, kMedia);
  list.reset();

  for (uint16_t j = 1; j <= count && j != 0; ++j) {
    uint16_t id = 0;
    quix3GetMediaIdByIndex(db, j, &id);
    uint16_t pair[2] = {};
    if (quix3GetMediaPair(db, id, pair) != 1) return kFillStop;  // quietly, with the list so far
    const int group = media_group_of_kind(pair[0]);
    const uint16_t mask = quix3GetMediaValue(db, id, 1);

    // Our own name of the media, else the database's in the build's language.
    char database_name[65] = {};
    const char* name = nullptr;
    if (const MediaTypeEntry* row = find_media(id)) name = row->name;
    else if (quix3GetMediaName(db, id, kBuildLanguage.database_language, database_name) > 0) name = database_name;
    if (!name || !*name) continue;

    uint32_t flags = 0;
    quix3GetMediaFlags(db, id, &flags);
    if ((flags & kQuixMediaHidden) || mask == 0) continue;
    if (!fits_model_and_source(mask, s[kKeyDeviceId], s.media_source_code)) continue;
    if (MediaList.count >= kMediaListCapacity) break;  // the list holds no more

    const int32_t data = int16_t(id);  // ids from 0x8000 up are kept negative
    const int position = list.add(widen_label(name), data);
    MediaListEntry& entry = MediaList.entries[MediaList.count++];
    entry.group = group;
    copy_name(entry.name, name);
    if (position == s[kKeyPaperKind] && data == s[kKeyQuixId]) not_found.media = false;
  }
  return MediaList.count > 0 ? int(count) : kFillEmpty;
}

int CPropSetting::FillPrintPriority(const std::wstring& failure) {
  uint32_t mask = 0;
  DatabaseImage image = open_media_modes(mask);
  if (!image) return fail(failure);

  ListControl list(*this, kPriority);
  list.reset();
  default_priority_position = line_text_offered = priority_count = priority_offers = 0;
  const long picture = s[kKeyPriorityPicture], opt = s[kKeyQuixOptMode];
  if (mask & kModeImage) {
    const int position = list.add(widen_label(ModeLabels[kPriorityImage].label), kModeImage);
    if (position == picture && (opt & kModeImage)) not_found.priority = false;
    ++priority_count;
    priority_offers |= 2;
  }
  if (mask & kModeLineText) {
    const int position = list.add(widen_label(ModeLabels[kPriorityLineDrawing].label), kModeLineText);
    if (position == picture && (opt & kModeLineText)) not_found.priority = false;
    ++priority_count;
    priority_offers |= 1;
  }
  if (mask & kModeLineText) {
    default_priority_position = 1;
    line_text_offered = 1;
  }
  if (mask == kModeLineText) default_priority_position = 0;
  list.enable(priority_count > 0);
  enable_item(*this, kPriorityLabel, priority_count > 0);
  return priority_count > 0 ? priority_count : kFillEmpty;
}

int CPropSetting::FillPrintQuality(const std::wstring& failure) {
  uint32_t modes = 0;
  DatabaseImage image = open_media_modes(modes);
  if (!image) return fail(failure);
  void* db = image.get();

  QualityTables& t = page_quality_tables;
  uint16_t defaults[3] = {};
  uint32_t param = 0;
  const uint32_t mode = priority_mode();
  if (mode && quix3SelectPriorityMode(db, media_id(), mode)) {
    if (match_resolution(db, media_id(), page_resolution(), t.draft, t.highest) != 1 ||
        quix3GetPriorityModeDefaults(db, media_id(), mode, defaults) != 1 ||
        quix3GetModeParam(db, media_id(), &param) != 1)
      return fail(failure);
  }

  ListControl list(*this, kQuality);
  list.enable(true);
  enable_item(*this, kQualityLabel, true);
  list.reset();
  bool any = false;
  for (int row = 0; row < kQualityRows; ++row) any = any || t.draft[row].print_method || t.highest[row].print_method;
  if (!any) {
    // Nothing prints at this resolution.
    list.enable(false);
    enable_item(*this, kQualityLabel, false);
    s[kKeyQuixPrintMethod] = 0;
    s[kKeyQuixRes] = 0;
    for (int k = 0; k < kQualityRows; ++k) t.choices[k] = {t.draft[k].print_method, t.draft[k].quality_flag};
    return kFillDisabled;
  }

  s[kKeyPrintQuaDefault] = 0;
  const QualityEntry* rows = (param & kParamHighest) ? t.highest : t.draft;
  int count = 0;
  for (int row = 0; row < kQualityRows; ++row) {
    if (rows[row].print_method == 0) continue;
    const int position = list.add(widen_label(rows[row].label), 0);
    if (position < 0 || position >= kQualityRows) continue;
    ++count;
    if (defaults[0] == rows[row].print_method) s[kKeyPrintQuaDefault] = position;
    if (position == s[kKeyPrintQuality] && rows[row].print_method == s[kKeyQuixPrintMethod]) not_found.quality = false;
    t.choices[position] = {rows[row].print_method, rows[row].quality_flag};
  }
  return count;
}

int CPropSetting::FillColorMode(const std::wstring& failure) {
  uint32_t modes = 0;
  DatabaseImage image = open_media_modes(modes);
  if (!image) return fail(failure);
  void* db = image.get();

  // Without a priority mode (or without its record) no mode parameter is read: nothing to list.
  uint32_t param = 0;
  const uint32_t mode = priority_mode();
  if (mode && quix3SelectPriorityMode(db, media_id(), mode) && quix3GetModeParam(db, media_id(), &param) != 1)
    return fail(failure);

  ListControl list(*this, kColourMode);
  list.enable(true);
  enable_item(*this, kColourModeLabel, true);
  list.reset();
  if (s.color_depth == -2) {
    list.enable(false);
    enable_item(*this, kColourModeLabel, false);
    return kFillDisabled;
  }

  struct Entry {
    uint32_t bit;
    int label;
    int32_t data;
  };
  static const Entry kColour[] = {{kParamColour, kModeColor, 0}, {kParamColourCad, kModeColorCad, 1}};
  static const Entry kOther[] = {{kParamMono, kModeMonochrome, 1}, {kParamMonoBkInk, kModeMonochromeBkInk, 0}};
  const long chosen = s[s.colour() ? kKeySelectedColor : kKeySelectedMono];
  const Entry* entries = s.colour() ? kColour : kOther;
  int count = 0;
  for (int i = 0; i < 2; ++i) {
    const Entry& e = entries[i];
    if (!(param & e.bit)) continue;
    const int position = list.add(widen_label(ModeLabels[e.label].label), e.data);
    ++count;
    if (position == s[kKeyColorMode] && e.data == chosen) not_found.colour_mode = false;
  }
  if (count == 0) {
    list.enable(false);
    enable_item(*this, kColourModeLabel, false);
    return kFillEmpty;
  }
  return count;
}
