#include "host/print_job.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "host/configuration.h"
#include "host/progress.h"
#include "host/renderer.h"
#include "plotcfg/ht_plotter_io.h"
#include "plotcfg/ht_shoebox.h"
#include "testing/hoststub.h"
#include "win32/text.h"

namespace plothost {
namespace {

// Error boxes shown since the count was taken.
size_t error_boxes_since(size_t first) {
  const auto& boxes = hoststub::message_boxes();
  size_t n = 0;
  for (size_t i = first; i < boxes.size(); ++i)
    if (boxes[i].type & MB_ICONERROR) ++n;
  return n;
}

// The host's job monitor: no job is ever cancelled; a write the device reports failed is kept,
// for the job is then cut off.
struct JobMonitor : HT_Job_Monitor {
  int job_status(int request) override {
    if (request == kWriteFailed) write_failed = true;
    return 0;
  }
  bool write_failed = false;
};

}  // namespace

void show_exception(const HT_Exception& e, std::FILE* out) {
  std::fprintf(out, "plothost: %s\n", wintext::to_utf8(e.describe()).c_str());
}

HT_Smart_Pointer<HT_Plotter_Definition> configured_definition(const Plugin& plugin,
                                                              HT_Smart_Pointer<HT_Error_Handler> handler,
                                                              const hoststub::PlotSetup& setup, std::FILE* out,
                                                              const std::vector<GivenSetting>& given, bool* refused) {
  std::string error;
  HT_Smart_Pointer<HT_Plotter_Definition> definition = load_definition(plugin, handler, error);
  if (definition) {
    const HT_Plotter_Capabilities* caps = definition->get_plotter_capabilities();
    if (!check_settings(caps ? caps->get_custom_capabilities() : nullptr, given, error)) {
      std::fprintf(out, "plothost: %s\n", error.c_str());
      if (refused) *refused = true;
      return nullptr;
    }
  }
  if (!definition || !hoststub::configure_plot(*definition, setup, &error)) {
    std::fprintf(out, "plothost: %s\n", error.c_str());
    return nullptr;
  }
  return definition;
}

bool plan_job_output(const std::string& job_path, JobOutput& output, std::FILE* messages) {
  output = JobOutput();
  output.path = job_path;
  output.io.keep_bytes = false;
  if (job_path.empty()) return true;
  std::error_code ec;
  const std::filesystem::file_type type = std::filesystem::status(job_path, ec).type();
  if (type == std::filesystem::file_type::directory) {
    std::fprintf(messages, "plothost: %s: %s\n", job_path.c_str(), std::strerror(EISDIR));
    return false;
  }
  if (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::not_found ||
      type == std::filesystem::file_type::none) {
    output.partial_path = job_path + ".partial";
    output.io.file_path = output.partial_path;
  } else {
    output.io.file_path = job_path;
    output.io.in_place = true;
  }
  return true;
}

void print_on_device(HT_Plotter_Device_Data& device, const HT_Smart_Pointer<HT_Error_Handler>& handler,
                     HT_Plotter_Definition& definition, Renderer& renderer, const Drawing& drawing,
                     const std::function<void()>& end_picture) {
  device.set_error_handler(handler);
  device.set_plotter_definition(&definition);
  device.establish_all();
  HT_Document_Info info;
  info.name.copy(L"plothost");
  device.begin_picture_all(&info);
  renderer.render(drawing);
  end_picture();
}

int print_drawing(const std::string& module_path, const hoststub::PlotSetup& setup, const Drawing& drawing,
                  const std::string& drawing_name, const JobOutput& output, std::FILE* messages,
                  const std::vector<GivenSetting>& given) {
  const std::string& job_path = output.path;
  const std::string& partial_path = output.partial_path;
  hoststub::set_plotter_io_setup(output.io);
  // A FIFO whose reader went away is a write that failed (EPIPE), told as any other.
  if (output.io.in_place) std::signal(SIGPIPE, SIG_IGN);

  Plugin plugin(wintext::from_utf8(module_path));
  if (!plugin.module()) {
    std::fprintf(messages, "plothost: %s\n", plugin.error().c_str());
    return 1;
  }
  // The configuration: the plug-in's definition with its capabilities, set up for the plot.
  JobMonitor monitor;
  HT_Smart_Pointer<HT_Error_Handler> handler(new HT_Error_Handler());
  HT_Smart_Pointer<HT_Plotter_Definition> definition;
  try {
    bool refused = false;
    definition = configured_definition(plugin, handler, setup, messages, given, &refused);
    if (!definition) return refused ? 2 : 1;
  } catch (const HT_Exception& e) {
    show_exception(e, messages);
    return 1;
  }
  // The device tells the monitor of the application's shoebox that a write failed.
  HT_Shoebox* shoebox = definition->get_shoebox();
  HT_Host_Shoebox* application = shoebox ? shoebox->get_application_shoebox() : nullptr;
  if (application) application->set_job_monitor(&monitor);

  auto create = plugin.create_device();
  if (!create) {
    std::fprintf(messages, "plothost: the plug-in exports no HD_Create_Plotter_Device\n");
    return 1;
  }
  HT_Plotter_Device_Data* device = create();
  if (!device) {
    std::fprintf(messages, "plothost: the plug-in could not create its device\n");
    return 1;
  }
  // The drawing is rendered at the resolution of the plot; its pictures are read and its
  // hatches checked first.
  Renderer renderer(device, plot_resolution(*definition), plot_area(*definition));
  std::string drawing_error;
  if (!renderer.prepare(drawing, drawing_error)) {
    std::fprintf(messages, "plothost: %s: %s\n", drawing_name.c_str(), drawing_error.c_str());
    delete device;
    return 1;
  }
  if (!renderer.warning().empty())
    std::fprintf(messages, "plothost: warning: %s: %s\n", drawing_name.c_str(), renderer.warning().c_str());
  int status = 0;
  const size_t boxes_before = hoststub::message_boxes().size();
  try {
    print_on_device(*device, handler, *definition, renderer, drawing, [device] {
      show_progress_on_terminal();
      device->end_picture_all();
      end_progress_on_terminal();
    });
  } catch (const HT_Exception& e) {
    end_progress_on_terminal();
    show_exception(e, messages);
    status = 1;
  }
  // The device has closed the plotter output by now: whether the whole job reached the file.
  const HT_Plotter_IO* plotter_io = hoststub::last_plotter_io();
  const int output_error = plotter_io ? plotter_io->error() : 0;
  delete device;
  // The device refuses a plot it cannot print with an error box and prints nothing.
  if (error_boxes_since(boxes_before) > 0) status = 1;
  if (output_error || monitor.write_failed) {
    std::fprintf(messages, "plothost: %s: %s\n", job_path.c_str(),
                 output_error ? std::strerror(output_error) : "the job could not be written whole");
    status = 1;
  }
  if (!partial_path.empty()) {
    std::error_code ec;
    if (status != 0) {
      std::filesystem::remove(partial_path, ec);
    } else if (std::filesystem::exists(partial_path, ec)) {
      std::filesystem::rename(partial_path, job_path, ec);
      std::error_code ignored;
      if (ec) std::filesystem::remove(partial_path, ignored);
    }
    if (ec) {
      std::fprintf(messages, "plothost: %s: %s\n", job_path.c_str(), ec.message().c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace plothost
