// The host's side of the configuration: the plug-in's class factory makes its plotter
// definition, the plug-in's capabilities loader fills the capabilities, and the host can
// print both in a readable form.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "heidi/ht_error_handler.h"
#include "host/plugin.h"
#include "plotcfg/ht_plotter_definition.h"

namespace plothost {

// The printer-driver directory of the host: `directory`, or none at all when it is empty.
void set_driver_directory(const std::string& directory);

// The plug-in's definition with its capabilities loaded. Throws the plug-in's host
// exceptions; null with `error` set when the module offers no factory or the load fails.
HT_Smart_Pointer<HT_Plotter_Definition> load_definition(const Plugin& plugin,
                                                        HT_Smart_Pointer<HT_Error_Handler> handler, std::string& error);

// The meta capabilities and the capabilities of a definition, one item a line.
void print_definition(const HT_Plotter_Definition& definition, std::FILE* out);

}  // namespace plothost
