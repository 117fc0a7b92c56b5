// plothost: plays the part of the CAD host. It loads a plug-in module, drives its device
// through a plot and writes what the device sends to the plotter output into a job file; it
// also opens the plug-in's Custom Properties with a scripted user.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "common/replacing_file.h"
#include "common/standard_streams.h"
#include "heidi/ht_error_handler.h"
#include "heidi/ht_exception.h"
#include "host/configuration.h"
#include "host/drawing.h"
#include "host/edit_distance.h"
#include "host/job_output.h"
#include "host/plot_options.h"
#include "host/plot_setup.h"
#include "host/plugin.h"
#include "host/print_inputs.h"
#include "host/print_job.h"
#include "host/progress.h"
#include "host/scripted_user.h"
#include "host/text_file.h"
#include "testing/hoststub.h"
#include "win32/text.h"

namespace {

// Exit statuses: a mistake on the command line is told before anything is done; whatever fails
// after that (a file that cannot be read or holds a mistake, a plot or action the plug-in
// refuses) is a failure.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: plothost print <module.hdi> [--out <job file>] [--drawing <file>] [plot set-up]\n"
               "                      [--fail-creator <name>] [driver directory]\n"
               "       plothost properties <module.hdi> [--do <action>]... [--pictures <dir>] [plot set-up]\n"
               "                      [driver directory]\n"
               "       plothost caps <module.hdi> [driver directory]\n"
               "\n"
               "  print       load the plug-in, make its plotter definition and a plot configuration,\n"
               "              create its device and run one picture through it; the bytes the device\n"
               "              sends to the plotter output go to the job file (without --out the job\n"
               "              is made and not written, and a line on standard error says so); a\n"
               "              drawing file (host/DRAWING.md) is rendered into the picture\n"
               "  properties  open the plug-in's Custom Properties on the plot configuration, play the\n"
               "              actions as the user (none: just OK) and print the custom settings the\n"
               "              configuration then holds, as a settings file for --settings; nothing is\n"
               "              printed unless every action was played and the dialogs closed with OK\n"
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
               "  --driver-dir <dir>     the printer-driver directory (default: sample-drivers in the current folder)\n"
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
               "showed an error box fails and writes no job file, and so does one whose job could not\n"
               "be written whole, or that a signal ends (which a line on standard error tells).\n"
               "The job is written to a file of its own beside the job file, <job file>.plothost-XXXXXX,\n"
               "which takes the job file's name when the job is complete: the new job file has the\n"
               "permission bits of the one it replaces, a hard link to the old job file keeps the old\n"
               "job, and a job file you may not write is refused. --out may not name a file the print\n"
               "reads (the module, its resource library or property file, a settings file, the drawing\n"
               "or a picture it names, a parameter database of the driver directory). A device or a\n"
               "FIFO named by --out is written as it is, and so is a pipe or a socket that a link of\n"
               "the system names (/dev/stdout, /proc/self/fd/N); any other link is followed to the\n"
               "file it names; a folder is refused. SOURCE_DATE_EPOCH (seconds since 1970) sets the\n"
               "host's clock, so job files come out the same in every run.\n"
               "\n"
               "exit status: 0 done; 2 a mistake on the command line (an unknown command or option, an\n"
               "option without its value or with a bad one: a --set key, media size, colour setting or\n"
               "resolution the plug-in does not have, an unknown --do action, an empty --out or one\n"
               "that names a file the print reads), told before any plot or dialog runs; 1 anything\n"
               "that fails later (a module, drawing or settings file that cannot be read or holds a\n"
               "mistake, a job file that cannot be written, a plot the plug-in refuses, an action that\n"
               "could not be done or was not played, Custom Properties that were cancelled, standard\n"
               "output that could not be written); a signal that ends plothost ends it as the signal\n"
               "would, after removing what the print made\n");
}

// A mistake on the command line: one line that names it, and where the usage is.
int usage_error(const std::string& what) {
  std::fprintf(stderr, "plothost: %s\nsee plothost --help\n", what.c_str());
  return kUsageError;
}

// Standard output flushed and closed: what a full disk or a closed pipe lost fails a command that
// did its work, after telling the system's error.
int with_output_written(int status) {
  if (!orlw::close_standard_output("plothost") && status == 0) return kFailed;
  return status;
}

// The word of `known` a misspelt one is nearest to: two edits at most, one for short words;
// "" when none is that near.
std::string nearest(const std::string& word, const std::vector<std::string>& known) {
  const size_t allowed = word.size() > 6 ? 2 : 1;
  std::string best;
  size_t best_distance = allowed + 1;
  for (const std::string& candidate : known) {
    const size_t distance = plothost::edit_distance(word, candidate);
    if (distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

// An argument the command does not take: an option it does not know, or a word too many.
int unexpected_argument(const std::string& arg, const std::vector<std::string>& options) {
  if (arg.empty() || arg[0] != '-') return usage_error("unexpected argument \"" + plothost::printable(arg) + "\"");
  const std::string near = nearest(arg, options);
  return usage_error("unknown option " + plothost::printable(arg) +
                     (near.empty() ? "" : " (did you mean " + near + "?)"));
}

// The options every command's set-up shares.
const std::vector<std::string> kDriverDirectoryOptions = {"--driver-dir", "--no-driver-dir"};
const std::vector<std::string> kPlotOptions = {"--size",   "--colour", "--resolution", "--source",
                                               "--copies", "--set",    "--settings"};

std::vector<std::string> options_of(std::initializer_list<const std::vector<std::string>*> lists) {
  std::vector<std::string> all;
  for (const auto* list : lists) all.insert(all.end(), list->begin(), list->end());
  return all;
}

// The module a command takes first; false after telling that it is missing.
bool take_module(const std::string& command, const std::vector<std::string>& args, int& status) {
  if (!args.empty() && !args[0].empty() && args[0][0] != '-') return true;
  status = usage_error(command + " needs the plug-in module first: plothost " + command + " <module.hdi> ...");
  return false;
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
  plothost::break_progress_line();
  std::string caption = wintext::to_utf8(box.caption);
  std::fprintf(stderr, "[%s] %s\n", caption.empty() ? "message" : caption.c_str(), wintext::to_utf8(box.text).c_str());
}

// The plot set-up print and properties share: an A4 page unless told otherwise. 0, or the
// status of the run after telling why the set-up was refused.
int take_plot(std::vector<std::string>& args, plothost::PlotSetup& setup, std::vector<plothost::GivenSetting>& given,
              std::vector<std::string>* settings_files) {
  setup.size_name = L"ISO_A4_(210.00_x_297.00_MM)";
  std::string error;
  bool in_settings_file = false;
  if (plothost::take_plot_options(args, setup, given, error, &in_settings_file, settings_files)) return 0;
  if (!in_settings_file) return usage_error(error);
  std::fprintf(stderr, "plothost: %s\n", error.c_str());
  return kFailed;
}

// The module and the set-up of print and properties taken out of `args`, with the settings files
// named; 0, or the status of the run after telling what is wrong.
int take_setup(const std::string& command, std::vector<std::string>& args, plothost::PlotSetup& setup,
               std::vector<plothost::GivenSetting>& given, std::vector<std::string>* settings_files = nullptr) {
  int status = 0;
  if (!take_driver_directory(args)) return usage_error("--driver-dir needs a value");
  if (!take_module(command, args, status)) return status;
  return take_plot(args, setup, given, settings_files);
}

int print(std::vector<std::string> args) {
  plothost::PlotSetup setup;
  std::vector<plothost::GivenSetting> given;
  std::vector<std::string> settings_files;
  if (const int status = take_setup("print", args, setup, given, &settings_files)) return status;
  std::string module_path = args[0];
  std::string out_path, drawing_path;
  static const std::vector<std::string> own = {"--out", "--drawing", "--fail-creator"};
  for (size_t i = 1; i < args.size(); ++i) {
    if (std::find(own.begin(), own.end(), args[i]) == own.end())
      return unexpected_argument(args[i], options_of({&own, &kPlotOptions, &kDriverDirectoryOptions}));
    if (i + 1 >= args.size()) return usage_error(args[i] + " needs a value");
    if (args[i] == "--out") {
      out_path = args[++i];
      if (out_path.empty()) return usage_error("--out names no file: give the job file's name");
    } else if (args[i] == "--drawing") drawing_path = args[++i];
    else hoststub::fail_creator(args[++i]);
  }
  plothost::handle_print_signals();
  plothost::JobOutput output;
  if (!plothost::plan_job_output(out_path, output, stderr)) return kFailed;
  plothost::Drawing drawing;
  if (!drawing_path.empty()) {
    std::string error;
    if (!plothost::load_drawing(drawing_path, drawing, error)) {
      std::fprintf(stderr, "plothost: %s\n", error.c_str());
      return kFailed;
    }
  }
  // A job renamed over a file the print reads would replace that file: refused before the print.
  const std::vector<plothost::PrintInput> inputs =
      plothost::print_inputs(module_path, settings_files, drawing_path, drawing);
  if (const plothost::PrintInput* input = plothost::replaced_input(output, inputs)) {
    output.temporary.reset();
    return usage_error("--out " + plothost::printable(out_path) + " is the same file as " + input->what + " " +
                       plothost::printable(input->path) + ": give the job file another name");
  }
  // An option value the driver does not have is a usage error, told once the driver is loaded.
  const int status = plothost::print_drawing(module_path, setup, drawing, drawing_path, output, stderr, given);
  if (status == kUsageError) std::fprintf(stderr, "see plothost --help\n");
  if (status == 0 && out_path.empty())
    std::fprintf(stderr, "plothost: the job was made and not written: no --out names a job file\n");
  return status;
}

int properties(std::vector<std::string> args) {
  plothost::PlotSetup setup;
  std::vector<plothost::GivenSetting> given;
  if (const int status = take_setup("properties", args, setup, given)) return status;
  std::string module_path = args[0];
  std::vector<std::string> actions;
  std::string pictures;
  static const std::vector<std::string> own = {"--do", "--pictures"};
  for (size_t i = 1; i < args.size(); ++i) {
    if (std::find(own.begin(), own.end(), args[i]) == own.end())
      return unexpected_argument(args[i], options_of({&own, &kPlotOptions, &kDriverDirectoryOptions}));
    if (i + 1 >= args.size()) return usage_error(args[i] + " needs a value");
    if (args[i] == "--pictures") {
      pictures = args[++i];
    } else {
      actions.push_back(args[++i]);
      if (const std::string why = plothost::refused_action(actions.back()); !why.empty()) return usage_error(why);
    }
  }
  if (!pictures.empty()) {
    // A picture past the file-size limit fails (EFBIG) and is told; an ending signal removes the
    // picture being written.
    std::signal(SIGXFSZ, SIG_IGN);
    orlw::clean_up_on_ending_signals();
    if (const std::string why = plothost::pictures_folder_problem(pictures); !why.empty()) {
      std::fprintf(stderr, "plothost: %s\n", why.c_str());
      return kFailed;
    }
  }
  plothost::Plugin plugin(wintext::from_utf8(module_path));
  if (!plugin.module()) {
    std::fprintf(stderr, "plothost: %s\n", plugin.error().c_str());
    return kFailed;
  }
  try {
    bool refused = false;
    HT_Smart_Pointer<HT_Plotter_Definition> definition = plothost::configured_definition(
        plugin, HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()), setup, stderr, given, &refused);
    if (!definition) {
      if (refused) std::fprintf(stderr, "see plothost --help\n");
      return refused ? kUsageError : kFailed;
    }
    if (!definition->Custom_Config_UI_Available()) {
      std::fprintf(stderr, "plothost: the plug-in has no Custom Properties\n");
      return kFailed;
    }
    plothost::ScriptedUser user(actions, pictures);
    user.start();
    const bool accepted = definition->CustomConfigure(nullptr);
    for (const std::string& picture : user.pictures())
      std::fprintf(stderr, "picture: %s\n", plothost::printable(picture).c_str());
    std::fprintf(stderr, "Custom Properties: %s\n", accepted ? "OK" : "cancelled");
    if (!user.picture_error().empty()) {
      std::fprintf(stderr, "plothost: %s; no settings printed\n", user.picture_error().c_str());
      return kFailed;
    }
    // The settings are printed only as the user asked for them: every action played and OK.
    if (!user.error().empty()) {
      std::fprintf(stderr, "plothost: the action \"%s\" could not be done; no settings printed\n",
                   plothost::printable(user.error()).c_str());
      return kFailed;
    }
    // A script whose steps were not all played checked less than it says.
    if (!user.unplayed().empty()) {
      std::fprintf(stderr, "plothost: the action \"%s\" was not played: %s; no settings printed\n",
                   plothost::printable(user.unplayed()).c_str(),
                   user.opened() ? "the Custom Properties had closed" : "the Custom Properties never opened");
      return kFailed;
    }
    if (!accepted) {
      std::fprintf(stderr, "plothost: the Custom Properties were cancelled; no settings printed\n");
      return kFailed;
    }
    plothost::print_settings(*definition, stdout);
  } catch (const HT_Exception& e) {
    plothost::show_exception(e, stderr);
    return kFailed;
  }
  return 0;
}

int caps(std::vector<std::string> args) {
  int status = 0;
  if (!take_driver_directory(args)) return usage_error("--driver-dir needs a value");
  if (!take_module("caps", args, status)) return status;
  if (args.size() > 1) return unexpected_argument(args[1], kDriverDirectoryOptions);
  plothost::Plugin plugin(wintext::from_utf8(args[0]));
  if (!plugin.module()) {
    std::fprintf(stderr, "plothost: %s\n", plugin.error().c_str());
    return kFailed;
  }
  try {
    std::string error;
    const size_t boxes_before = hoststub::message_boxes().size();
    HT_Smart_Pointer<HT_Plotter_Definition> definition =
        plothost::load_definition(plugin, HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()), error);
    if (!definition) {
      std::fprintf(stderr, "plothost: %s\n", error.c_str());
      return kFailed;
    }
    plothost::print_definition(*definition, stdout);
    // The plug-in tells an installation it cannot use (no database) with an error box.
    if (plothost::error_boxes_since(boxes_before) > 0) {
      std::fflush(stdout);  // the listing ends before the line that tells why it failed
      plothost::tell_what_the_platform_saw(stderr);
      return 1;
    }
  } catch (const HT_Exception& e) {
    plothost::show_exception(e, stderr);
    return kFailed;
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
  orlw::open_closed_standard_descriptors();
  hoststub::set_message_box_sink(show_message_box);
  take_source_date();
  if (argc < 2) return usage_error("no command: plothost print, properties or caps");
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    usage(stdout);
    return with_output_written(0);
  }
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "print") return print(args);
    if (command == "caps") return with_output_written(caps(args));
    if (command == "properties") return with_output_written(properties(args));
  } catch (const std::bad_alloc&) {
    plothost::remove_print_leftovers();
    std::fprintf(stderr, "plothost: out of memory\n");
    return kFailed;
  }
  const std::string near = nearest(command, {"print", "properties", "caps"});
  return usage_error("unknown command \"" + plothost::printable(command) + "\" (" +
                     (near.empty() ? "the commands are print, properties and caps" : "did you mean " + near + "?") +
                     ")");
}
