// The plot a host command sets up: the options `print` and `properties` share (media size,
// colour setting, resolution, media source, the custom settings given one by one or in a
// settings file) and the settings file itself, one "Key=value" line per long setting as
// `properties` prints it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "host/plot_setup.h"
#include "plotcfg/ht_plotter_definition.h"

namespace plothost {

// Takes the plot options out of `args` into `setup`; false, with `error` set, for a bad one.
//   --size <name>       media size
//   --colour <n>        res-colour-memory entry of the capabilities (0: the first)
//   --resolution <n>    resolution of that entry (0: the first)
//   --source <name>     media source ("P0", ...)
//   --copies <n>        copies of the plot (1 or more)
//   --set <key>=<n>     a long custom setting, its value as in a settings file
//   --settings <file>   the long custom settings of a settings file (--set given later wins)
bool take_plot_options(std::vector<std::string>& args, hoststub::PlotSetup& setup, std::string& error);

// Reads a settings file: "Key=value" lines, each a long setting of the driver with a 32-bit
// value (decimal or 0x hexadecimal, with an optional sign) and nothing else; blank lines and
// lines starting with '#' are skipped. A file of at most 1 MiB and lines of at most 256 bytes;
// false, with `error` naming the file and the line ("my.settings:3: ..."), for anything else.
bool read_settings(const std::string& path, std::vector<std::pair<std::wstring, long>>& settings, std::string& error);

// The long custom settings of the driver in the definition's configuration, as a settings file.
void print_settings(const HT_Plotter_Definition& definition, std::FILE* out);

}  // namespace plothost
