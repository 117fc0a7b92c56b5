// plothost: plays the part of the CAD host. It loads a plug-in module, drives its device
// through a plot and writes what the device sends to the plotter output into a job file; it
// also opens the plug-in's Custom Properties with a scripted user.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "heidi/ht_error_handler.h"
#include "heidi/ht_exception.h"
#include "host/configuration.h"
#include "host/drawing.h"
#include "host/job_output.h"
#include "host/plot_options.h"
#include "host/plot_setup.h"
#include "host/plugin.h"
#include "host/print_job.h"
#include "host/scripted_user.h"
#include "testing/hoststub.h"
#include "win32/text.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: plothost print <module.hdi> [--out <job file>] [--drawing <file>] [plot set-up]\n"
               "                      [--fail-creator <name>] [driver directory]\n"
               "       plothost properties <module.hdi> [--do <action>]... [--pictures <dir>] [plot set-up]\n"
               "                      [driver directory]\n"
               "       plothost caps <module.hdi> [driver directory]\n"
               "\n"
               "  print       load the plug-in, make its plotter definition and a plot configuration,\n"
               "              create its device and run one picture through it; the bytes the device\n"
               "              sends to the plotter output go to the job file; a drawing file\n"
               "              (host/DRAWING.md) is rendered into the picture\n"
               "  properties  open the plug-in's Custom Properties on the plot configuration, play the\n"
               "              actions as the user (none: just OK) and print the custom settings the\n"
               "              configuration then holds, as a settings file for --settings\n"
               "  caps        load the plug-in, make its plotter definition through its class factory,\n"
               "              load the capabilities with its capabilities loader and print both\n"
               "\n"
               "plot set-up:\n"
               "  --size <name>          media size of the plot (default: ISO_A4_(210.00_x_297.00_MM))\n"
               "  --colour <n>           colour setting: the n-th res-colour-memory entry (default 0)\n"
               "  --resolution <n>       the n-th resolution of that setting (default 0)\n"
               "  --source <name>        media source (P0, P1, P2, P3; default: the first)\n"
               "  --copies <n>           copies of the plot (default 1)\n"
               "  --set <key>=<n>        a custom setting (Device_ID=2, DryPage=3, ...)\n"
               "  --settings <file>      the custom settings of a settings file\n"
               "\n"
               "driver directory:\n"
               "  --driver-dir <dir>     the printer-driver directory (default: sample-drivers)\n"
               "  --no-driver-dir        the host has no printer-driver directory\n"
               "\n"
               "  --fail-creator <name>  the host's creator of that name answers null (to see\n"
               "                         how the plug-in reports it)\n"
               "\n"
               "properties:\n"
               "  --do <action>          select <id> <entry text> | select <id> #<position> | click <id>\n"
               "                         | focus <id> | slide <id> <position> | pick <id> <label>|<label>|...\n"
               "                         | page <n> | alt <letter> | open <id> (a click that opens a dialog;\n"
               "                         the next actions act in it until one closes it)\n"
               "                         | ok | cancel | enter | escape | close\n"
               "  --pictures <dir>       an SVG picture of every dialog state into the folder\n"
               "\n"
               "Message boxes of the plug-in are shown on standard error, and so is its Print\n"
               "Status window when standard error is a terminal. A plot during which the plug-in\n"
               "showed an error box fails (status 1) and writes no job file, and so does one whose job\n"
               "could not be written whole. A device or a FIFO named by --out is written as it is; a\n"
               "link is followed to the file it names; a folder is refused. SOURCE_DATE_EPOCH (seconds\n"
               "since 1970) sets the host's clock, so job files come out the same in every run.\n");
}

// Takes the driver-directory options out of the arguments; false for one without its value.
bool take_driver_directory(std::vector<std::string>& args) {
  std::string directory = "sample-drivers";
  for (size_t i = 0; i < args.size();) {
    if (args[i] == "--driver-dir") {
      if (i + 1 >= args.size()) return false;
      directory = args[i + 1];
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
    } else if (args[i] == "--no-driver-dir") {
      directory.clear();
      args.erase(args.begin() + long(i));
    } else {
      ++i;
    }
  }
  plothost::set_driver_directory(directory);
  return true;
}

// Message boxes as the host shows them: on standard error.
void show_message_box(const hoststub::MessageBoxRecord& box) {
  std::string caption = wintext::to_utf8(box.caption);
  std::fprintf(stderr, "[%s] %s\n", caption.empty() ? "message" : caption.c_str(), wintext::to_utf8(box.text).c_str());
}

// The plot set-up print and properties share: an A4 page unless told otherwise.
bool take_plot(std::vector<std::string>& args, hoststub::PlotSetup& setup, std::vector<plothost::GivenSetting>& given) {
  setup.size_name = L"ISO_A4_(210.00_x_297.00_MM)";
  std::string error;
  if (plothost::take_plot_options(args, setup, given, error)) return true;
  std::fprintf(stderr, "plothost: %s\n", error.c_str());
  return false;
}

int print(std::vector<std::string> args) {
  hoststub::PlotSetup setup;
  std::vector<plothost::GivenSetting> given;
  if (args.empty() || !take_driver_directory(args) || !take_plot(args, setup, given)) {
    usage();
    return 2;
  }
  std::string module_path = args[0];
  std::string out_path, drawing_path;
  for (size_t i = 1; i < args.size(); ++i) {
    bool has_value = i + 1 < args.size();
    if (args[i] == "--out" && has_value) out_path = args[++i];
    else if (args[i] == "--drawing" && has_value) drawing_path = args[++i];
    else if (args[i] == "--fail-creator" && has_value) hoststub::fail_creator(args[++i]);
    else {
      usage();
      return 2;
    }
  }
  plothost::handle_print_signals();
  plothost::JobOutput output;
  if (!plothost::plan_job_output(out_path, output, stderr)) return 1;
  plothost::Drawing drawing;
  if (!drawing_path.empty()) {
    std::string error;
    if (!plothost::load_drawing(drawing_path, drawing, error)) {
      std::fprintf(stderr, "plothost: %s\n", error.c_str());
      return 1;
    }
  }
  // A setting the driver does not offer is a usage error, told once the driver is loaded.
  const int status = plothost::print_drawing(module_path, setup, drawing, drawing_path, output, stderr, given);
  if (status == 2) usage();
  return status;
}

int properties(std::vector<std::string> args) {
  hoststub::PlotSetup setup;
  std::vector<plothost::GivenSetting> given;
  if (args.empty() || !take_driver_directory(args) || !take_plot(args, setup, given)) {
    usage();
    return 2;
  }
  std::string module_path = args[0];
  std::vector<std::string> actions;
  std::string pictures;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--do" && i + 1 < args.size()) actions.push_back(args[++i]);
    else if (args[i] == "--pictures" && i + 1 < args.size()) pictures = args[++i];
    else {
      usage();
      return 2;
    }
  }
  if (!pictures.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(pictures, ec);
  }
  plothost::Plugin plugin(wintext::from_utf8(module_path));
  if (!plugin.module()) {
    std::fprintf(stderr, "plothost: %s\n", plugin.error().c_str());
    return 1;
  }
  try {
    bool refused = false;
    HT_Smart_Pointer<HT_Plotter_Definition> definition = plothost::configured_definition(
        plugin, HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()), setup, stderr, given, &refused);
    if (refused) usage();
    if (!definition) return refused ? 2 : 1;
    if (!definition->Custom_Config_UI_Available()) {
      std::fprintf(stderr, "plothost: the plug-in has no Custom Properties\n");
      return 1;
    }
    plothost::ScriptedUser user(actions, pictures);
    user.start();
    const bool accepted = definition->CustomConfigure(nullptr);
    for (const std::string& picture : user.pictures()) std::fprintf(stderr, "picture: %s\n", picture.c_str());
    std::fprintf(stderr, "Custom Properties: %s\n", accepted ? "OK" : "cancelled");
    plothost::print_settings(*definition, stdout);
    if (!user.error().empty()) {
      std::fprintf(stderr, "plothost: the action \"%s\" could not be done\n", user.error().c_str());
      return 1;
    }
    // A script whose steps were not all played checked less than it says.
    if (!user.unplayed().empty()) {
      std::fprintf(stderr, "plothost: the action \"%s\" was not played: %s\n", user.unplayed().c_str(),
                   user.opened() ? "the Custom Properties had closed" : "the Custom Properties never opened");
      return 1;
    }
  } catch (const HT_Exception& e) {
    plothost::show_exception(e, stderr);
    return 1;
  }
  return 0;
}

int caps(std::vector<std::string> args) {
  if (args.size() < 1 || !take_driver_directory(args) || args.size() != 1) {
    usage();
    return 2;
  }
  plothost::Plugin plugin(wintext::from_utf8(args[0]));
  if (!plugin.module()) {
    std::fprintf(stderr, "plothost: %s\n", plugin.error().c_str());
    return 1;
  }
  try {
    std::string error;
    HT_Smart_Pointer<HT_Plotter_Definition> definition =
        plothost::load_definition(plugin, HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()), error);
    if (!definition) {
      std::fprintf(stderr, "plothost: %s\n", error.c_str());
      return 1;
    }
    plothost::print_definition(*definition, stdout);
  } catch (const HT_Exception& e) {
    plothost::show_exception(e, stderr);
    return 1;
  }
  return 0;
}

// The host's clock from SOURCE_DATE_EPOCH, when it holds a time.
void take_source_date() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (!epoch || !*epoch) return;
  char* end = nullptr;
  const long long seconds = std::strtoll(epoch, &end, 10);
  if (*end || seconds < 0) {
    std::fprintf(stderr, "plothost: SOURCE_DATE_EPOCH is no time: %s\n", epoch);
    return;
  }
  hoststub::set_system_time(seconds);
}

}  // namespace

int main(int argc, char** argv) {
  hoststub::set_message_box_sink(show_message_box);
  take_source_date();
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    usage();
    return argc < 2 ? 2 : 0;
  }
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "print") return print(args);
    if (command == "caps") return caps(args);
    if (command == "properties") return properties(args);
  } catch (const std::bad_alloc&) {
    plothost::remove_print_leftovers();
    std::fprintf(stderr, "plothost: out of memory\n");
    return 1;
  }
  usage();
  return 2;
}
