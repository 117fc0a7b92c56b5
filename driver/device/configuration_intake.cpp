// Configuration intake: the custom settings the device takes from the plot configuration,
// and the colour depth the print job needs. The values that go into the job's own state are
// read in driver/job/job_intake.cpp.
#include "common/driver_tables.h"
#include "driver/device/raster_driver.h"
#include "plotcfg/ht_plotter_definition.h"

namespace {

HT_Plotter_Configuration* configuration_of(const HT_Plotter_Definition* definition) {
  return definition ? definition->get_plotter_configuration() : nullptr;
}

const HT_Media_Configuration* media_of(const HT_Plotter_Definition* definition) {
  HT_Plotter_Configuration* c = configuration_of(definition);
  return c ? c->get_media_configuration() : nullptr;
}

// The long value of a key's item; `absent` when there is no item, or when its value is
// missing or of another kind.
long custom_value(const HT_Plotter_Definition* definition, int key, long absent) {
  HT_Plotter_Configuration* c = configuration_of(definition);
  HT_Custom_Configurations* custom = c ? c->get_custom_configuration() : nullptr;
  HT_Custom_Config_Item* item = custom ? custom->find(orlw::CustomSettingKeys[key]) : nullptr;
  const HT_Custom_Data* data = item ? item->get_config_value() : nullptr;
  if (!data || data->get_kind() != HT_Custom_Data::Long_Data) return absent;
  return static_cast<const HT_Long_Custom_Data*>(data)->get_value();
}

}  // namespace

// Where the device keeps each custom setting (custom_settings.def's field column), as a store
// and a load of the field; null for a setting the device never reads.
struct RASTER_Driver::SettingField {
  void (*store)(RASTER_Driver&, long);
  long (*load)(const RASTER_Driver&);
};

namespace {
void store_field(int& field, long value) { field = int(value); }
// The background colour is kept opaque.
void store_field(uint32_t& colour, long value) { colour = uint32_t(value) | 0xFF000000u; }
}  // namespace

const RASTER_Driver::SettingField& RASTER_Driver::setting_field(int key) {
#define NO_FIELD \
  { nullptr, nullptr }
#define FIELD(member)                                                            \
  {                                                                              \
    [](RASTER_Driver& d, long value) { store_field(d.m_config.member, value); }, \
        [](const RASTER_Driver& d) { return long(d.m_config.member); }           \
  }
#define ORLW_SETTING(key, spelling, kind, property, dialog, order, device, values, field) field,
  static constexpr SettingField kFields[orlw::kCustomSettingKeyCount] = {
#include "common/custom_settings.def"
  };
#undef ORLW_SETTING
#undef FIELD
#undef NO_FIELD
  static_assert(
      [] {
        for (int key = 0; key < orlw::kCustomSettingKeyCount; ++key)
          if ((kFields[key].store == nullptr) != (orlw::DeviceDefaultTable[key] < 0)) return false;
        return true;
      }(),
      "a setting the device keeps needs its default, and a default needs a field");
  return kFields[key];
}

void RASTER_Driver::read_custom_settings() {
  for (int key = 0; key < orlw::kCustomSettingKeyCount; ++key)
    if (const SettingField& f = setting_field(key); f.store)
      f.store(*this, custom_value(m_definition, key, orlw::DeviceDefaultTable[key]));
}

int RASTER_Driver::job_brightness(int* key) const {
  using namespace orlw;
  int k = -1, value = 2;
  // Two colours have no brightness setting.
  if (m_config.m_color_depth != -2) {
    k = brightness_setting(m_config.m_color_depth > 0, m_config.m_selected_color, m_config.m_selected_mono);
    value = int(setting_field(k).load(*this));
  }
  if (key) *key = k;
  return value;
}

const wchar_t* RASTER_Driver::setting_out_of_range() const {
  using namespace orlw;
  int brightness_key = -1;
  job_brightness(&brightness_key);
  // A colour page that is no Color (CAD) page takes its colour table by the matching.
  const bool matched = m_config.m_color_flag == 1 && m_config.m_selected_color == 0 && m_page.m_color_system != 2;
  // The settings the job reads, in the order a refusal names the first bad one.
  const int checked[] = {kKeyDeviceId,   matched ? kKeyColorMatch : -1,
                         brightness_key, kKeyDryPage,
                         kKeyDryScan,    kKeySaftyLead,
                         kKeyCutSpeed,   kKeyPaperHeadEdge};
  for (int key : checked) {
    if (key < 0) continue;
    if (!setting_in_range(CustomSettingIndex(key), setting_field(key).load(*this))) return CustomSettingKeys[key];
  }
  return nullptr;
}

void RASTER_Driver::read_color_depth() {
  HT_Plotter_Configuration* c = configuration_of(m_definition);
  HT_ResColorMem_Configuration* rcm = c ? c->get_res_color_mem_configuration() : nullptr;
  const HT_ResColorMem_Settings* settings = rcm ? rcm->get_settings() : nullptr;
  m_config.m_color_flag = 0;
  if (!settings) return;
  int depth = settings->get_color_depth();
  switch (depth) {
    case 4:
    case 256:
      m_config.m_color_flag = 1;
      m_config.m_color_depth = depth;
      break;
    case -4:
    case -256:
    case -2: m_config.m_color_depth = depth; break;
    default: break;  // the depth of an earlier configuration stays
  }
}

void RASTER_Driver::read_printable_area() {
  const HT_Media_Configuration* media = media_of(m_definition);
  if (!media) return;
  HT_Printable_Area area = media->get_printable_area();
  [[maybe_unused]] float width = area.x_max - area.x_min + 1, height = area.y_max - area.y_min + 1;
  [[maybe_unused]] int option = media->get_option() ? media->get_option()->get_flag() : 0;
}
