#include "ui/dlgcustomsettings.h"

#include <cwchar>

#include "ui/ui_settings.h"

namespace orlw {

UiSettingsRecord UiSettings;

void UiSettingsRecord::release() {
  for (HT_Custom_Config_Item*& i : items) i = nullptr;
  definition.reset();
}

}  // namespace orlw

namespace {

using namespace orlw;

int media_source_code(const HT_Media_Configuration* media) {
  static const wchar_t* const kSources[] = {L"P0", L"P1", L"P2", L"P3"};
  const wchar_t* name = media ? media->get_source_name() : nullptr;
  if (!name) return 0;
  for (int code = 0; code < 4; ++code)
    if (std::wcscmp(name, kSources[code]) == 0) return code;
  return 0;
}

}  // namespace

CDlgCustomSettings::CDlgCustomSettings(HT_Smart_Pointer<HT_Plotter_Definition> definition, CWnd* parent)
    : CDialog(101, parent) {
  UiSettingsRecord& s = UiSettings;
  s.values = CustomSettings();
  s[kKeySelectedColor] = 1;
  s[kKeySelectedMono] = 1;
  s.resolution = 0;
  s.media_source_code = 0;
  s.release();
  s.definition = definition;

  // A part the definition lacks reads as a configuration without it.
  HT_Plotter_Capabilities* capabilities = definition ? definition->get_plotter_capabilities() : nullptr;
  HT_Plotter_Configuration* configuration = definition ? definition->get_plotter_configuration() : nullptr;
  const HT_Custom_Capabilities* custom_capabilities = capabilities ? capabilities->get_custom_capabilities() : nullptr;
  const HT_Custom_Configurations* custom = configuration ? configuration->get_custom_configuration() : nullptr;
  const HT_ResColorMem_Configuration* rcm = configuration ? configuration->get_res_color_mem_configuration() : nullptr;
  const HT_ResColorMem_Settings* settings = rcm ? rcm->get_settings() : nullptr;
  s.color_depth = settings ? settings->get_color_depth() : 0;
  const float* xy = settings ? settings->get_resolution_xy() : nullptr;
  s.resolution = xy ? xy[0] : 0.0f;
  s.media_source_code = media_source_code(configuration ? configuration->get_media_configuration() : nullptr);

  // In the dialogs' order: CartrigeOpt after ColorMode, which it may reset.
  for (CustomSettingIndex key : kDialogOrder) {
    const wchar_t* name = CustomSettingKeys[key];
    HT_Custom_Config_Item* item = custom ? custom->find(name) : nullptr;
    s.item(key) = item;  // kept whether or not the key has a capability, so OK can write it
    long value = UiDefaultTable[key];
    // Without a capability, without an item or without a long value: the default.
    if (custom_capabilities && custom_capabilities->find(name) && item)
      if (const auto* data = dynamic_cast<const HT_Long_Custom_Data*>(item->get_config_value()))
        value = data->get_value();
    s[key] = value;
    if (key == kKeyPaperKind) s.detail_paper_kind = value;
    // CartrigeOpt holds the depth of the last save; another depth starts the colour mode anew.
    if (key == kKeyCartrigeOpt && long(s.color_depth) != value) s[kKeyColorMode] = s.colour() ? 1 : 0;
  }
}

CDlgCustomSettings::~CDlgCustomSettings() = default;
