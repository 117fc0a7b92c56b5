#include "host/print_job.h"

#include <filesystem>

#include "host/configuration.h"
#include "host/progress.h"
#include "host/renderer.h"
#include "plotcfg/ht_plotter_io.h"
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

}  // namespace

void show_exception(const HT_Exception& e, std::FILE* out) {
  std::fprintf(out, "plothost: %s\n", wintext::to_utf8(e.describe()).c_str());
}

HT_Smart_Pointer<HT_Plotter_Definition> configured_definition(const Plugin& plugin,
                                                             HT_Smart_Pointer<HT_Error_Handler> handler,
                                                             const hoststub::PlotSetup& setup, std::FILE* out) {
  std::string error;
  HT_Smart_Pointer<HT_Plotter_Definition> definition = load_definition(plugin, handler, error);
  if (!definition || !hoststub::configure_plot(*definition, setup, &error)) {
    std::fprintf(out, "plothost: %s\n", error.c_str());
    return nullptr;
  }
  return definition;
}

int print_drawing(const std::string& module_path, const hoststub::PlotSetup& setup, const Drawing& drawing,
                  const std::string& drawing_name, const std::string& job_path, std::FILE* messages) {
  // The job goes to a file beside the job file and takes its name only when the plot
  // succeeded, so a failed plot leaves no cut-off job behind.
  const std::string partial_path = job_path.empty() ? std::string() : job_path + ".partial";
  hoststub::PlotterIoSetup io;
  io.file_path = partial_path;
  io.keep_bytes = false;
  hoststub::set_plotter_io_setup(io);

  Plugin plugin(wintext::from_utf8(module_path));
  if (!plugin.module()) {
    std::fprintf(messages, "plothost: %s\n", plugin.error().c_str());
    return 1;
  }
  // The configuration: the plug-in's definition with its capabilities, set up for the plot.
  HT_Smart_Pointer<HT_Error_Handler> handler(new HT_Error_Handler());
  HT_Smart_Pointer<HT_Plotter_Definition> definition;
  try {
    definition = configured_definition(plugin, handler, setup, messages);
    if (!definition) return 1;
  } catch (const HT_Exception& e) {
    show_exception(e, messages);
    return 1;
  }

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
  // The drawing is rendered at the resolution of the plot; its pictures are read first.
  Renderer renderer(device, plot_resolution(*definition));
  std::string picture_error;
  if (!renderer.load_pictures(drawing, picture_error)) {
    std::fprintf(messages, "plothost: %s: %s\n", drawing_name.c_str(), picture_error.c_str());
    delete device;
    return 1;
  }
  int status = 0;
  const size_t boxes_before = hoststub::message_boxes().size();
  try {
    device->set_error_handler(handler);
    device->set_plotter_definition(definition.get());
    device->establish_all();
    HT_Document_Info info;
    info.name.copy(L"plothost");
    device->begin_picture_all(&info);
    renderer.render(drawing);
    show_progress_on_terminal();
    device->end_picture_all();
    end_progress_on_terminal();
  } catch (const HT_Exception& e) {
    end_progress_on_terminal();
    show_exception(e, messages);
    status = 1;
  }
  delete device;
  // The device refuses a plot it cannot print with an error box and prints nothing.
  if (error_boxes_since(boxes_before) > 0) status = 1;
  if (!partial_path.empty()) {
    std::error_code ec;
    if (status != 0) std::filesystem::remove(partial_path, ec);
    else if (std::filesystem::exists(partial_path, ec)) std::filesystem::rename(partial_path, job_path, ec);
    if (ec) {
      std::fprintf(messages, "plothost: %s: %s\n", job_path.c_str(), ec.message().c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace plothost
