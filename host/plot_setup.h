// The host's side of a plot configuration: what a host does when the user sets up a plot.
// It fills the definition's configuration consistently with the capabilities (media size
// and its printable area, source, copies, the res-colour-memory entry with its settings and
// resolution) and makes the custom items from the custom capabilities' defaults, plus the
// values the caller gives. Tests and plothost use it; no driver code calls it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plotcfg/ht_media.h"

class HT_Plotter_Definition;

namespace plothost {

struct PlotSetup {
  std::wstring size_name;                           // empty: the first media size
  std::optional<HT_Printable_Area> printable_area;  // unset: the size's own printable area
  std::wstring source_name;                         // empty: the first media source ("P0" when none)
  int copies = 1;
  int option_flag = 0;                                     // the media option's value
  int rcm_index = 0;                                       // res-colour-memory entry
  int resolution_index = 0;                                // resolution of that entry
  std::optional<int> color_depth;                          // unset: the entry's depth
  bool items_from_capabilities = true;                     // an item per custom capability, with its default
  std::vector<std::pair<std::wstring, long>> long_values;  // items set over the defaults
  std::vector<std::pair<std::wstring, std::wstring>> string_values;
  // false: the size name and the indexes are stored as given even when the capabilities have
  // no such size, entry or resolution (to see how a driver answers such a configuration).
  bool checked = true;
};

// Fills the configuration of `definition`, replacing its media, res-colour-memory and custom
// parts. False, with the reason in `error`, when the definition has no capabilities or
// configuration, or a checked setup names what the capabilities lack (a size, with the nearest
// names; a source, with the sources; a colour setting, with the colour settings; a resolution,
// with the colour setting's resolutions; each with `listed_by` - how the user lists them
// all - when given); the configuration is then unchanged. The host's HT_Exceptions of the setters pass
// through.
bool configure_plot(HT_Plotter_Definition& definition, const PlotSetup& setup, std::string* error = nullptr,
                    const std::string& listed_by = {});

// The media sizes whose names come nearest to `name`, nearest first and at most `most`: names
// that hold it or that it holds, and names a few edits away, letter case aside.
std::vector<std::wstring> nearest_size_names(const HT_Media_Capabilities& media, const std::wstring& name,
                                             size_t most = 3);

}  // namespace plothost
