/*
 * Fills a plotter definition's configuration from a PlotSetup and, when the setup is checked,
 * tests the media size, source, res-colour-memory entry and resolution it names against the
 * definition's capabilities. configure_plot builds the media, res-colour-memory and custom parts
 * as locals and passes them to the configuration's setters only after every check has passed, so a
 * refusal leaves the configuration as it was. When a size name is unknown, nearest_size_names
 * gives suggestions by containment or edit distance, with letter case ignored.
 */
#include "host/plot_setup.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <memory>

#include "host/edit_distance.h"
#include "host/text_file.h"
#include "plotcfg/ht_plotter_definition.h"
#include "win32/text.h"

namespace plothost {
namespace {

// `error` may be null, and then only false is returned.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// towlower works per character and follows the current C locale.
std::wstring lower(std::wstring text) {
  for (wchar_t& c : text) c = wchar_t(std::towlower(wint_t(c)));
  return text;
}

std::string joined(const std::vector<std::wstring>& names) {
  std::string text;
  for (const std::wstring& name : names) text += (text.empty() ? "" : ", ") + wintext::to_utf8(name);
  return text;
}

}  // namespace

std::vector<std::wstring> nearest_size_names(const HT_Media_Capabilities& media, const std::wstring& name,
                                             size_t most) {
  const std::wstring wanted = lower(name);
  std::vector<std::pair<size_t, std::wstring>> near;
  for (const HT_Media_Size& size : media.get_sizes()) {
    const std::wstring candidate = lower(size.get_name());
    const size_t distance = edit_distance(wanted, candidate);
    const bool contains = !wanted.empty() && (candidate.find(wanted) != std::wstring::npos ||
                                              wanted.find(candidate) != std::wstring::npos);
    // The allowance grows with the wanted name: "A4" against "a3" is 1 edit, within the floor of
    // 2, and a 12-letter name allows 4 edits.
    if (contains || distance <= std::max<size_t>(2, wanted.size() / 3)) near.emplace_back(distance, size.get_name());
  }
  // The stable sort keeps the capabilities' order among equal distances. A containment match far
  // in edits sorts after the closer names.
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::wstring> names;
  for (size_t i = 0; i < near.size() && i < most; ++i) names.push_back(near[i].second);
  return names;
}

bool configure_plot(HT_Plotter_Definition& definition, const PlotSetup& setup, std::string* error,
                    const std::string& listed_by) {
  HT_Plotter_Capabilities* caps = definition.get_plotter_capabilities();
  HT_Plotter_Configuration* config = definition.get_plotter_configuration();
  if (!caps || !config) return fail(error, "the definition has no capabilities or no configuration");
  const HT_Media_Capabilities* media_caps = caps->get_media_capabilities();
  const HT_ResColorMem_Capabilities* rcm_caps = caps->get_res_color_mem_capabilities();
  const HT_Custom_Capabilities* custom_caps = caps->get_custom_capabilities();

  // Media: the size, its printable area, the source and the copies.
  std::wstring size_name = setup.size_name;
  // An empty size name takes the first size, which find_size then finds. When there are no sizes
  // the name stays empty.
  if (size_name.empty() && media_caps && !media_caps->get_sizes().empty())
    size_name = media_caps->get_sizes().front().get_name();
  const HT_Media_Size* size = media_caps ? media_caps->find_size(size_name.c_str()) : nullptr;
  // An unchecked setup stores an unknown name as given, and its printable area then falls back to
  // an empty HT_Printable_Area.
  if (setup.checked && !size) {
    std::string why = "no media size \"" + wintext::to_utf8(size_name) + "\"";
    const std::vector<std::wstring> near =
        media_caps ? nearest_size_names(*media_caps, size_name) : std::vector<std::wstring>();
    if (!near.empty()) why += "; the nearest: " + joined(near);
    if (!listed_by.empty()) why += "; " + listed_by + " lists them all";
    return fail(error, why);
  }
  std::wstring source = setup.source_name;
  const std::vector<std::wstring> no_sources;
  const std::vector<std::wstring>& sources = media_caps ? media_caps->get_sources() : no_sources;
  // Sources are compared exactly, letter case included, unlike size names.
  if (setup.checked && !source.empty() && std::find(sources.begin(), sources.end(), source) == sources.end())
    return fail(error, "no media source \"" + wintext::to_utf8(source) +
                           "\"; the sources: " + (sources.empty() ? std::string("none") : joined(sources)));
  // This fallback applies in unchecked setups too.
  if (source.empty()) source = !sources.empty() ? sources.front() : L"P0";

  HT_Media_Configuration media;
  // Starting from the present media configuration keeps any fields this code does not set.
  if (const HT_Media_Configuration* old = config->get_media_configuration()) media = *old;
  media.set_size_name(size_name.c_str());
  media.set_printable_area(setup.printable_area ? *setup.printable_area
                           : size               ? size->get_printable_area()
                                                : HT_Printable_Area{});
  media.set_source_name(source.c_str());
  media.set_copy_count(setup.copies);
  media.set_option_flag(setup.option_flag);

  // Res-colour-memory: the entry, its resolution and the settings they give.
  const HT_ResColorMem_Entry* entry = rcm_caps ? rcm_caps->get_entry(setup.rcm_index) : nullptr;
  const HT_Resolution* resolution = entry ? entry->get_resolution(setup.resolution_index) : nullptr;
  // A colour setting or resolution the capabilities lack is told with those they have.
  const std::string listed = listed_by.empty() ? "" : "; " + listed_by + " lists them";
  if (setup.checked && !entry) {
    std::string settings;
    for (int i = 0; rcm_caps && i < rcm_caps->get_entry_count(); ++i)
      settings +=
          (i ? ", " : "") + std::to_string(i) + " " + printable(wintext::to_utf8(rcm_caps->get_entry(i)->get_name()));
    return fail(error, "no colour setting " + std::to_string(setup.rcm_index) +
                           "; the colour settings: " + (settings.empty() ? "none" : settings) + listed);
  }
  // `entry` is not null here: a checked setup without one has already returned above, which makes
  // the loop below valid.
  if (setup.checked && !resolution) {
    std::string resolutions;
    for (int r = 0; r < entry->get_resolution_count(); ++r) {
      const float* xy = entry->get_resolution(r)->get_resolution_xy();
      char text[64];
      // For r = 1 at 600 by 600 this gives ", 1 600x600 dpi".
      std::snprintf(text, sizeof text, "%s%d %gx%g dpi", r ? ", " : "", r, double(xy[0]), double(xy[1]));
      resolutions += text;
    }
    return fail(error, "colour setting " + std::to_string(setup.rcm_index) + " (" +
                           printable(wintext::to_utf8(entry->get_name())) + ") has no resolution " +
                           std::to_string(setup.resolution_index) +
                           "; its resolutions: " + (resolutions.empty() ? "none" : resolutions) + listed);
  }
  HT_ResColorMem_Configuration rcm;
  // The indexes are stored as given, even when unchecked and out of range.
  rcm.select(setup.rcm_index, setup.resolution_index);
  // The depth is the explicit one, else the entry's, else 0. Without a resolution, both
  // coordinates are 0.
  rcm.set_settings(setup.color_depth ? *setup.color_depth
                   : entry           ? entry->get_depth()
                                     : 0,
                   resolution ? resolution->get_resolution_xy()[0] : 0.0f,
                   resolution ? resolution->get_resolution_xy()[1] : 0.0f);

  // Custom items: the capabilities' defaults, then the given values.
  HT_Custom_Configurations custom;
  // The defaults are set first and the given long and string values after, so the given values are
  // applied over the defaults.
  if (setup.items_from_capabilities && custom_caps)
    for (int i = 0; i < custom_caps->count(); ++i)
      custom.set(custom_caps->at(i)->get_key(), custom_caps->at(i)->get_default());
  for (const auto& [key, value] : setup.long_values) {
    HT_Std_Long_Custom_Data data(value);
    custom.set(key.c_str(), &data);
  }
  for (const auto& [key, value] : setup.string_values) {
    HT_Std_String_Custom_Data data(value);
    custom.set(key.c_str(), &data);
  }

  // The setters come only after every check, so each failure above leaves the configuration
  // untouched.
  config->set_media_configuration(&media);
  config->set_res_color_mem_configuration(&rcm);
  config->set_custom_configuration(&custom);
  // Only a standard configuration is marked validated and not default.
  if (auto* std_config = dynamic_cast<HT_Std_Plotter_Configuration*>(config)) {
    std_config->set_validated(true);
    std_config->set_default(false);
  }
  return true;
}

}  // namespace plothost
