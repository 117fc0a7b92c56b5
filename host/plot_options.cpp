/*
 * Parses the plot options of a host command and long custom settings written as "Key=value", given
 * one by one with --set or as the lines of a settings file. take_plot_options removes its options
 * and their values from the argument list. It writes the size, colour, resolution, copies and
 * source straight into the PlotSetup, and it gathers long settings through read_settings and
 * parse_setting. Each accepted setting also yields a GivenSetting that holds its refusal, already
 * worded, for check_settings to use once the driver's capabilities are loaded. print_settings
 * writes a configuration's long items in the same line form, so its output can be read back as a
 * settings file.
 */
#include "host/plot_options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/text_file.h"
#include "win32/text.h"

namespace plothost {
namespace {

// A settings file holds a line per long setting, 30 bytes or so each: the limits leave room
// for comments and stop a file that is none (a device, a huge file) early.
constexpr size_t kMaxSettingsFileBytes = 1u << 20;
constexpr size_t kMaxSettingsLineBytes = 256;

// strtol with base 0 takes decimal, 0x hexadecimal and octal with a leading 0, so "010" gives 8.
// The text is accepted only when all of it is consumed: "12a" fails because `end` stops at 'a'.
bool to_long(const std::string& text, long& value) {
  if (text.empty()) return false;
  // strtol sets errno only on a range error, so a value left over from an earlier call would
  // refuse good input.
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 0);
  return errno == 0 && end && *end == '\0';
}

bool to_index(const std::string& text, int& value) {
  long v = 0;
  // Both out-of-range and malformed text give false, and `value` is left untouched in that case;
  // "0x10" gives 16 and "1001" is refused.
  if (!to_long(text, v) || v < 0 || v > 1000) return false;
  value = int(v);
  return true;
}

// Items of the raster output itself (its file type, compression, module and background
// colour), not settings of the driver's Custom Properties: `properties` leaves them out.
constexpr std::wstring_view kRasterOutputPrefix = L"RASTER_";

// The value of a long setting: decimal or 0x hexadecimal with an optional sign, within a
// 32-bit signed long, as the property files write them. The reason it is none, or empty.
std::string setting_value(std::string_view text, long& value) {
  // The sign is recorded before it is stripped. "-0x10" becomes negative, base 16, magnitude 16,
  // and so -16.
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  int base = 10;
  // The size check keeps a lone "0" decimal. "0x" alone leaves empty text, and the check that
  // follows refuses that.
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  unsigned long long magnitude = 0;
  const char* end = text.data() + text.size();
  // from_chars on an unsigned type takes no sign of its own, so a second sign as in "--5" is
  // invalid_argument, and so is a value with a leading blank.
  const auto [stop, ec] = std::from_chars(text.data(), end, magnitude, base);
  if (text.empty() || ec == std::errc::invalid_argument || stop != end) return "the value is no whole number";
  // The bound is 2147483648 for a negative value and 2147483647 for a positive one: "-2147483648"
  // is accepted and "2147483648" is refused.
  if (ec == std::errc::result_out_of_range || magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull))
    return "the value does not fit 32 bits";
  // The negation is done in long long, so a magnitude of 2147483648 does not overflow before it is
  // narrowed to long.
  value = negative ? long(-(long long)magnitude) : long(magnitude);
  return {};
}

// Why a setting is refused: "not a setting: <text> (<why>)".
std::string not_a_setting(const std::string& text, const std::string& why) {
  // With an empty `why`, such as a line that has no '=', the parentheses are left out.
  return "not a setting: " + printable(text) + (why.empty() ? "" : " (" + why + ")");
}

// "Key=value" of a setting; false with `error` set for anything else. Whether the driver has
// the key is checked once its definition is loaded (check_settings).
bool parse_setting(const std::string& text, std::pair<std::wstring, long>& setting, std::string& error) {
  const auto refuse = [&](const std::string& why) {
    error = not_a_setting(text, why);
    return false;
  };
  const size_t equals = text.find('=');
  // The split is at the first '='. "A=B=1" has the key "A" and the value "B=1", which
  // setting_value then refuses.
  if (equals == std::string::npos || equals == 0) return refuse("");
  const std::string key = text.substr(0, equals), value_text = text.substr(equals + 1);
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // key.back() is safe because the key has at least one byte (equals > 0). An empty value passes
  // this test, and setting_value refuses it.
  if (blank(key.back()) || (!value_text.empty() && blank(value_text.front()))) return refuse("no blanks around '='");
  std::wstring wide_key = wintext::from_utf8(key);
  long value = 0;
  if (const std::string why = setting_value(value_text, value); !why.empty()) return refuse(why);
  setting = {std::move(wide_key), value};
  return true;
}

// The refusal of a setting whose key the driver does not offer, after `where`; `text` is the
// setting as given, parsed already.
GivenSetting given_setting(const std::string& where, const std::string& text, const std::wstring& key,
                           bool on_command_line) {
  // The refusal is worded now, from the text before its first '=', while the raw text is still at
  // hand. check_settings shows it only when the driver lacks the key.
  return {key,
          where + not_a_setting(text, "the driver has no long setting " + printable(text.substr(0, text.find('=')))),
          on_command_line};
}

}  // namespace

bool read_settings(const std::string& path, std::vector<std::pair<std::wstring, long>>& settings, std::string& error,
                   std::vector<GivenSetting>* given) {
  std::string text;
  int read_error = 0;
  // A file that cannot be opened has no line to name, so its error names the file alone.
  const FileRead read = read_text_file(path, kMaxSettingsFileBytes, text, read_error);
  if (read == FileRead::CannotOpen) {
    error = "cannot read the settings file " + printable(path) + ": " + std::strerror(read_error);
    return false;
  }
  // A file that cannot be read whole is refused at the line the reading stopped in.
  const auto stopped_at = [&](size_t bytes) {
    return printable(path) + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + long(bytes), '\n')) +
           ": ";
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
  // A last line without '\n' is still read. A final '\n' adds no empty line, because `start` then
  // equals the size and the loop ends.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    std::string why;
    // The length is checked before any trimming, so a comment or blank line over 256 bytes is
    // refused too.
    if (line.size() > kMaxSettingsLineBytes) {
      why = "the line is longer than " + std::to_string(kMaxSettingsLineBytes) + " bytes";
    } else {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.empty() || line[0] == '#') continue;
    }
    std::pair<std::wstring, long> setting;
    const std::string where = printable(path) + ":" + std::to_string(number) + ": ";
    // When the length check has already set `why`, the short-circuit skips parse_setting.
    if (!why.empty() || !parse_setting(line, setting, why)) {
      error = where + why;
      return false;
    }
    // The settings are appended line by line, so on a later failure the lines before it are
    // already in `settings` and `given`.
    if (given) given->push_back(given_setting(where, line, setting.first, false));
    settings.push_back(std::move(setting));
  }
  return true;
}

bool take_plot_options(std::vector<std::string>& args, plothost::PlotSetup& setup, std::vector<GivenSetting>& given,
                       std::string& error, bool* in_settings_file, std::vector<std::string>* settings_files) {
  // The flag is reset first, so it is true only when this call fails in a settings file.
  if (in_settings_file) *in_settings_file = false;
  std::vector<std::string> rest;
  std::vector<std::pair<std::wstring, long>> from_file, from_options;
  std::vector<GivenSetting> given_in_file, given_as_options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // Any other argument, known or not, passes to `rest` in its order.
    const bool takes_value = option == "--size" || option == "--colour" || option == "--resolution" ||
                             option == "--copies" || option == "--source" || option == "--set" ||
                             option == "--settings";
    if (!takes_value) {
      rest.push_back(option);
      continue;
    }
    if (i + 1 >= args.size()) {
      error = option + " needs a value";
      return false;
    }
    // The value is taken whatever it looks like, so "--size --copies" sets the size name to
    // "--copies".
    const std::string& value = args[++i];
    bool ok = true;
    if (option == "--size") setup.size_name = wintext::from_utf8(value);
    else if (option == "--colour" || option == "--resolution") {
      // A single call fills either field, chosen by which option was given.
      ok = to_index(value, option == "--colour" ? setup.rcm_index : setup.resolution_index);
      if (!ok) error = "bad value for " + option + ": " + printable(value) + " (a whole number 0 to 1000)";
    } else if (option == "--copies") {
      // to_index accepts 0, but copies need at least 1, so "0" is refused here.
      ok = to_index(value, setup.copies) && setup.copies >= 1;
      if (!ok) error = "bad value for --copies: " + printable(value) + " (a whole number 1 to 1000)";
    } else if (option == "--source") setup.source_name = wintext::from_utf8(value);
    else if (option == "--settings") {
      // The file is recorded before it is read, so a file that fails is listed too.
      if (settings_files) settings_files->push_back(value);
      ok = read_settings(value, from_file, error, &given_in_file);
      if (!ok && in_settings_file) *in_settings_file = true;
    } else {
      std::pair<std::wstring, long> setting;
      std::string why;
      ok = parse_setting(value, setting, why);
      if (ok) {
        from_options.push_back(setting);
        // The prefix makes a refusal of a missing key read like a refusal of a malformed --set.
        given_as_options.push_back(given_setting("bad value for --set: ", value, setting.first, true));
      } else {
        error = "bad value for --set: " + why;
      }
    }
    // On failure `args` and `given` are unchanged, but setup fields set by earlier options keep
    // their new values.
    if (!ok) return false;
  }
  // File settings go in before --set settings whatever the order of the arguments, so the --set
  // values come later in long_values.
  setup.long_values.insert(setup.long_values.end(), from_file.begin(), from_file.end());
  setup.long_values.insert(setup.long_values.end(), from_options.begin(), from_options.end());
  given.insert(given.end(), given_in_file.begin(), given_in_file.end());
  given.insert(given.end(), given_as_options.begin(), given_as_options.end());
  // The options are removed from `args` only once all of them have been accepted.
  args = rest;
  return true;
}

// Settings are checked in the order of `given`: those from files, then those from --set. The first
// refusal is reported.
bool check_settings(const HT_Custom_Capabilities* custom, const std::vector<GivenSetting>& given, std::string& error,
                    bool* on_command_line) {
  for (const GivenSetting& setting : given) {
    const HT_Custom_Capability* offered = custom ? custom->find(setting.key.c_str()) : nullptr;
    const HT_Custom_Data* value = offered ? offered->get_default() : nullptr;
    // A key the driver offers with a default that is not long data is refused just like a key it
    // lacks. With `custom` null, the first setting is refused.
    if (!value || value->get_kind() != HT_Custom_Data::Long_Data) {
      error = setting.refusal;
      if (on_command_line) *on_command_line = setting.on_command_line;
      return false;
    }
  }
  return true;
}

void print_settings(const HT_Plotter_Definition& definition, std::FILE* out) {
  const HT_Plotter_Configuration* config = definition.get_plotter_configuration();
  const HT_Custom_Configurations* custom = config ? config->get_custom_configuration() : nullptr;
  // A definition without a configuration or without custom items prints nothing.
  if (!custom) return;
  for (int i = 0; i < custom->count(); ++i) {
    const HT_Custom_Config_Item* item = custom->at(i);
    const std::wstring_view key = item->get_key();
    // The cast keeps long items only, so items of any other kind are skipped.
    const auto* data = dynamic_cast<const HT_Long_Custom_Data*>(item->get_config_value());
    if (data && !key.starts_with(kRasterOutputPrefix))
      std::fprintf(out, "%s=%ld\n", wintext::to_utf8(std::wstring(key)).c_str(), data->get_value());
  }
}

}  // namespace plothost
