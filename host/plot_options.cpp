#include "host/plot_options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/driver_tables.h"
#include "host/text_file.h"
#include "plotcfg/ht_custom.h"
#include "win32/text.h"

namespace plothost {
namespace {

// A settings file holds a line per long setting, 30 bytes or so each: the limits leave room
// for comments and stop a file that is none (a device, a huge file) early.
constexpr size_t kMaxSettingsFileBytes = 1u << 20;
constexpr size_t kMaxSettingsLineBytes = 256;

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

// The keys a settings file and --set may give: the driver's long custom settings, that is the
// background colour and the settings `properties` prints.
bool is_long_setting(const std::wstring& key) {
  if (key == orlw::CustomSettingKeys[orlw::kKeyRgbBackColor]) return true;
  for (int k = orlw::kFirstLongSetting; k < orlw::kCustomSettingKeyCount; ++k)
    if (key == orlw::CustomSettingKeys[k]) return true;
  return false;
}

// The value of a long setting: decimal or 0x hexadecimal with an optional sign, within a
// 32-bit signed long, as the property files write them. The reason it is none, or empty.
std::string setting_value(std::string_view text, long& value) {
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  int base = 10;
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  unsigned long long magnitude = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, magnitude, base);
  if (text.empty() || ec == std::errc::invalid_argument || stop != end) return "the value is no whole number";
  if (ec == std::errc::result_out_of_range || magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull))
    return "the value does not fit 32 bits";
  value = negative ? long(-(long long)magnitude) : long(magnitude);
  return {};
}

// "Key=value" of a long setting; false with `error` set for anything else.
bool parse_setting(const std::string& text, std::pair<std::wstring, long>& setting, std::string& error) {
  const auto refuse = [&](const std::string& why) {
    error = "not a setting: " + text + (why.empty() ? "" : " (" + why + ")");
    return false;
  };
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) return refuse("");
  const std::string key = text.substr(0, equals), value_text = text.substr(equals + 1);
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (blank(key.back()) || (!value_text.empty() && blank(value_text.front()))) return refuse("no blanks around '='");
  std::wstring wide_key = wintext::from_utf8(key);
  if (!is_long_setting(wide_key)) return refuse("the driver has no long setting " + key);
  long value = 0;
  if (const std::string why = setting_value(value_text, value); !why.empty()) return refuse(why);
  setting = {std::move(wide_key), value};
  return true;
}

}  // namespace

bool read_settings(const std::string& path, std::vector<std::pair<std::wstring, long>>& settings, std::string& error) {
  std::string text;
  int read_error = 0;
  const FileRead read = read_text_file(path, kMaxSettingsFileBytes, text, read_error);
  if (read == FileRead::CannotOpen) {
    error = "cannot read the settings file " + path + ": " + std::strerror(read_error);
    return false;
  }
  // A file that cannot be read whole is refused at the line the reading stopped in.
  const auto stopped_at = [&](size_t bytes) {
    return path + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + long(bytes), '\n')) + ": ";
  };
  if (read == FileRead::ReadError) {
    error = stopped_at(text.size()) + "cannot be read: " + std::strerror(read_error);
    return false;
  }
  if (read == FileRead::TooLarge) {
    error = stopped_at(kMaxSettingsFileBytes) + "the file is larger than a settings file may be (1 MiB)";
    return false;
  }

  int number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    std::string why;
    if (line.size() > kMaxSettingsLineBytes) {
      why = "the line is longer than " + std::to_string(kMaxSettingsLineBytes) + " bytes";
    } else {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.empty() || line[0] == '#') continue;
    }
    std::pair<std::wstring, long> setting;
    if (!why.empty() || !parse_setting(line, setting, why)) {
      error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    settings.push_back(std::move(setting));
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
    else if (option == "--copies") ok = to_index(value, setup.copies) && setup.copies >= 1;
    else if (option == "--source") setup.source_name = wintext::from_utf8(value);
    else if (option == "--settings") ok = read_settings(value, from_file, error);
    else {
      std::pair<std::wstring, long> setting;
      std::string why;
      ok = parse_setting(value, setting, why);
      if (ok) given.push_back(setting);
      else error = "bad value for --set: " + why;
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
