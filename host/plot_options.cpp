#include "host/plot_options.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "common/driver_tables.h"
#include "plotcfg/ht_custom.h"
#include "win32/text.h"

namespace plothost {
namespace {

bool to_long(const std::string& text, long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 0);
  return errno == 0 && end && *end == '\0';
}

bool to_index(const std::string& text, int& value) {
  long v = 0;
  if (!to_long(text, v) || v < 0 || v > 1000) return false;
  value = int(v);
  return true;
}

// "Key=value" of a long setting.
bool parse_setting(const std::string& text, std::pair<std::wstring, long>& setting) {
  size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  long value = 0;
  if (!to_long(text.substr(equals + 1), value)) return false;
  setting = {wintext::from_utf8(text.substr(0, equals)), value};
  return true;
}

}  // namespace

bool read_settings(const std::string& path, std::vector<std::pair<std::wstring, long>>& settings, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the settings file " + path;
    return false;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::pair<std::wstring, long> setting;
    if (!parse_setting(line, setting)) {
      error = path + ":" + std::to_string(number) + ": not a setting: " + line;
      return false;
    }
    settings.push_back(setting);
  }
  return true;
}

bool take_plot_options(std::vector<std::string>& args, hoststub::PlotSetup& setup, std::string& error) {
  std::vector<std::string> rest;
  std::vector<std::pair<std::wstring, long>> from_file, given;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    const bool takes_value = option == "--size" || option == "--colour" || option == "--resolution" ||
                             option == "--copies" || option == "--source" || option == "--set" || option == "--settings";
    if (!takes_value) {
      rest.push_back(option);
      continue;
    }
    if (i + 1 >= args.size()) {
      error = option + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    bool ok = true;
    if (option == "--size") setup.size_name = wintext::from_utf8(value);
    else if (option == "--colour") ok = to_index(value, setup.rcm_index);
    else if (option == "--resolution") ok = to_index(value, setup.resolution_index);
    else if (option == "--copies") ok = to_index(value, setup.copies);
    else if (option == "--source") setup.source_name = wintext::from_utf8(value);
    else if (option == "--settings") ok = read_settings(value, from_file, error);
    else {
      std::pair<std::wstring, long> setting;
      ok = parse_setting(value, setting);
      if (ok) given.push_back(setting);
    }
    if (!ok) {
      if (error.empty()) error = "bad value for " + option + ": " + value;
      return false;
    }
  }
  setup.long_values.insert(setup.long_values.end(), from_file.begin(), from_file.end());
  setup.long_values.insert(setup.long_values.end(), given.begin(), given.end());
  args = rest;
  return true;
}

void print_settings(const HT_Plotter_Definition& definition, std::FILE* out) {
  const HT_Plotter_Configuration* config = definition.get_plotter_configuration();
  const HT_Custom_Configurations* custom = config ? config->get_custom_configuration() : nullptr;
  if (!custom) return;
  for (int key = orlw::kFirstLongSetting; key < orlw::kCustomSettingKeyCount; ++key) {
    const HT_Custom_Config_Item* item = custom->find(orlw::CustomSettingKeys[key]);
    const auto* data = item ? dynamic_cast<const HT_Long_Custom_Data*>(item->get_config_value()) : nullptr;
    if (data)
      std::fprintf(out, "%s=%ld\n", wintext::to_utf8(orlw::CustomSettingKeys[key]).c_str(), data->get_value());
  }
}

}  // namespace plothost
