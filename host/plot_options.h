// The plot a host command sets up: the options `print` and `properties` share (media size,
// colour setting, resolution, media source, the custom settings given one by one or in a
// settings file) and the settings file itself, one "Key=value" line per long setting as
// `properties` prints it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/plot_setup.h"
#include "plotcfg/ht_custom.h"
#include "plotcfg/ht_plotter_definition.h"

namespace plothost {

// A long setting as the options gave it, kept until the driver's definition is loaded to check
// that the driver offers its key: the message that then refuses it ("bad value for --set: ..."
// or "my.settings:3: ...").
struct GivenSetting {
  std::wstring key;
  std::string refusal;
  bool on_command_line = false;  // given by --set, not in a settings file
};

// Takes the plot options out of `args` into `setup`, and the long settings, in order, into
// `given`; false, with `error` set, for a bad one. `*in_settings_file` tells a settings file
// that could not be read or holds a mistake from a mistake on the command line;
// `*settings_files` gets the settings files named, in order.
//   --size <name>       media size
//   --colour <n>        res-colour-memory entry of the capabilities (0: the first)
//   --resolution <n>    resolution of that entry (0: the first)
//   --source <name>     media source ("P0", ...)
//   --copies <n>        copies of the plot (1 or more)
//   --set <key>=<n>     a long custom setting, its value as in a settings file
//   --settings <file>   the long custom settings of a settings file (--set given later wins)
bool take_plot_options(std::vector<std::string>& args, plothost::PlotSetup& setup, std::vector<GivenSetting>& given,
                       std::string& error, bool* in_settings_file = nullptr,
                       std::vector<std::string>* settings_files = nullptr);

// Reads a settings file: "Key=value" lines, each a setting with a 32-bit value (decimal or 0x
// hexadecimal, with an optional sign) and nothing else; blank lines and lines starting with '#'
// are skipped. A file of at most 1 MiB and lines of at most 256 bytes; false, with `error`
// naming the file and the line ("my.settings:3: ..."), for anything else. `given`, when there
// is one, gets each setting's key and the message that refuses it at its line.
bool read_settings(const std::string& path, std::vector<std::pair<std::wstring, long>>& settings, std::string& error,
                   std::vector<GivenSetting>* given = nullptr);

// Checks the given settings against the driver's custom capabilities: each key must be one the
// driver offers as a long setting. False with the first refusal in `error`, and in
// `*on_command_line` whether that setting was given by --set.
bool check_settings(const HT_Custom_Capabilities* custom, const std::vector<GivenSetting>& given, std::string& error,
                    bool* on_command_line = nullptr);

// The long custom settings of the driver in the definition's configuration, as a settings file:
// its long items in their order, without the raster output's own ("RASTER_...").
void print_settings(const HT_Plotter_Definition& definition, std::FILE* out);

}  // namespace plothost
