// plothost's print: a drawing driven through a plug-in's device into a job file, with the
// plug-in's host errors and error boxes failing the plot.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "common/replacing_file.h"
#include "heidi/ht_error_handler.h"
#include "heidi/ht_exception.h"
#include "host/drawing.h"
#include "host/plot_options.h"
#include "host/plot_setup.h"
#include "host/plugin.h"
#include "host/renderer.h"
#include "plotcfg/ht_plotter_definition.h"
#include "testing/hoststub.h"

namespace plothost {

// Error boxes the plug-in showed since the count of boxes was `first`.
size_t error_boxes_since(size_t first);

// After a failure, one line for each cause the platform saw that the plug-in's boxes do not
// name: the parameter database the plug-in did not find in the printer-driver directory, and
// a temporary folder that cannot be used, with what is wrong with it.
void tell_what_the_platform_saw(std::FILE* out);

// A host error as the host shows it: severity, the code's text from the resource library, the
// texts and the trail.
void show_exception(const HT_Exception& e, std::FILE* out);

// The plug-in's definition configured for the plot; null after telling `out` why. A setting of
// `given` that the driver does not offer is refused before the plot is configured. `*refused`
// tells a mistake on the command line (a --set key, media size, colour setting or resolution
// the driver does not have: a usage error) from any other failure. The plug-in's host
// exceptions pass out.
HT_Smart_Pointer<HT_Plotter_Definition> configured_definition(const Plugin& plugin,
                                                              HT_Smart_Pointer<HT_Error_Handler> handler,
                                                              const plothost::PlotSetup& setup, std::FILE* out,
                                                              const std::vector<GivenSetting>& given = {},
                                                              bool* refused = nullptr);

// The device's part of a print: it takes the error handler and the definition, establishes
// itself, begins its picture, has the drawing rendered into it (by `renderer`, prepared for
// it) and is ended by `end_picture`, which calls the device's end_picture_all. The drawing's
// progress is told to `progress`, or to plothost's progress line when none is given. The
// plug-in's host exceptions pass out.
void print_on_device(HT_Plotter_Device_Data& device, const HT_Smart_Pointer<HT_Error_Handler>& handler,
                     HT_Plotter_Definition& definition, Renderer& renderer, const Drawing& drawing,
                     const std::function<void()>& end_picture, const Renderer::Progress& progress = nullptr);

// Where the job of a print goes. A regular file (or a name not taken yet) gets the job through
// a temporary file of the job's own beside it that takes its name only when the plot
// succeeded, so a failed plot leaves no cut-off job behind and jobs printed to one name at
// once never mix; a link is followed to the file it names. A device or a FIFO is written as it
// is, for a file renamed over it would replace the node, and so is a pipe or a socket that a
// link of the system names (/dev/stdout, /proc/self/fd/N). Move-only: the temporary file goes
// with the object that made it.
struct JobOutput {
  std::string path;                                // the job file; empty: the job is not written anywhere
  std::unique_ptr<orlw::ReplacingFile> temporary;  // the file the job is written to first; null: none
  orlw::OutputTarget target;                       // what the temporary file replaces, when it is made
  hoststub::PlotterIoSetup io;
};

// Chooses how the job reaches `job_path`, as the name stands now, and makes the temporary
// file. False for a folder, a socket that no link of the system names, or an output whose
// temporary file cannot be made, after telling `messages` the path and the system's error.
bool plan_job_output(const std::string& job_path, JobOutput& output, std::FILE* messages);

// Loads the plug-in module, configures its definition for the plot, creates its device and
// runs one picture through it with the drawing rendered into it. The bytes the device sends
// to the plotter output go to the job output, and a regular file takes them only when the
// whole plot succeeded; the temporary file is renamed or removed by then. `drawing_name` names
// the drawing in messages. Answers the exit status of the print (0 printed, 1 failed: the
// plug-in refused or threw, or the job could not be written whole or a settings file holds a key
// the driver does not offer, 2 an option of the command line whose value the driver does not
// have), after writing to `messages` why it failed (after a failure, also what
// tell_what_the_platform_saw tells; a plot refused with no medium chosen gets a line on how to
// choose one); the plug-in's message boxes go to the message-box sink.
int print_drawing(const std::string& module_path, const plothost::PlotSetup& setup, const Drawing& drawing,
                  const std::string& drawing_name, JobOutput& output, std::FILE* messages,
                  const std::vector<GivenSetting>& given = {});

}  // namespace plothost
