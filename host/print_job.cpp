#include "host/print_job.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include "host/configuration.h"
#include "host/job_output.h"
#include "host/progress.h"
#include "host/renderer.h"
#include "host/scripted_user.h"
#include "host/text_file.h"
#include "plotcfg/ht_custom.h"
#include "plotcfg/ht_plotter_configuration.h"
#include "plotcfg/ht_plotter_io.h"
#include "plotcfg/ht_shoebox.h"
#include "testing/hoststub.h"
#include "win32/text.h"

namespace plothost {

namespace {

// The long custom setting `key` of the plot's configuration; 0 when it has none.
long configured_long(const HT_Plotter_Definition& definition, std::wstring_view key) {
  const HT_Plotter_Configuration* config = definition.get_plotter_configuration();
  const HT_Custom_Configurations* custom = config ? config->get_custom_configuration() : nullptr;
  for (int i = 0; custom && i < custom->count(); ++i) {
    const HT_Custom_Config_Item* item = custom->at(i);
    const auto* data = dynamic_cast<const HT_Long_Custom_Data*>(item->get_config_value());
    if (data && item->get_key() == key) return data->get_value();
  }
  return 0;
}

}  // namespace

size_t error_boxes_since(size_t first) {
  const auto& boxes = hoststub::message_boxes();
  size_t n = 0;
  for (size_t i = first; i < boxes.size(); ++i)
    if (boxes[i].type & MB_ICONERROR) ++n;
  return n;
}

void tell_what_the_platform_saw(std::FILE* out) {
  std::wstring missing;
  if (hoststub::missing_driver_file(missing)) {
    std::wstring directory;
    hoststub::printer_driver_directory(directory);
    const std::string folder = printable(wintext::native_path(directory));
    std::fprintf(out,
                 "plothost: the plug-in found no parameter database %s in the printer-driver directory %s; "
                 "point --driver-dir at a printer-driver directory that holds the databases, or write sample "
                 "databases there with \"qxfgen --driver-dir %s\"\n",
                 printable(wintext::native_path(missing)).c_str(), folder.c_str(), folder.c_str());
  }
  std::string folder, problem;
  if (hoststub::temp_folder_problem(folder, problem))
    std::fprintf(out, "plothost: the temporary folder %s cannot be used: %s\n", printable(folder).c_str(),
                 printable(problem).c_str());
}

namespace {

// After a refused plot with a medium set: a QuixID that none of the media of the plug-in's Custom
// Properties selects is named, with the media they list and how to find a medium's QuixID.
void tell_unlisted_medium(HT_Plotter_Definition& definition, long quix_id, const std::string& module_path,
                          std::FILE* out) {
  const std::vector<ListedMedium> media = listed_media(definition);
  if (media.empty()) return;
  // The driver takes a QuixID's low 16 bits for the medium, of a value within -0x8000..0xFFFF.
  const bool fits = quix_id >= -0x8000 && quix_id <= 0xFFFF;
  std::string listed;
  for (const ListedMedium& medium : media) {
    if (fits && (medium.quix_id & 0xFFFF) == (quix_id & 0xFFFF)) return;
    char id[16];
    std::snprintf(id, sizeof id, "0x%04lX", medium.quix_id & 0xFFFF);
    listed += (listed.empty() ? "" : ", ") + printable(wintext::to_utf8(medium.name)) + " (QuixID=" + id + ")";
  }
  std::fprintf(out,
               "plothost: QuixID=%ld (0x%04lX) names no medium the database offers for this printer and media "
               "source; the Custom Properties list %s; \"plothost properties %s --do 'select 1007 <medium>'\" "
               "prints the QuixID of the medium chosen\n",
               quix_id, (unsigned long)quix_id & 0xFFFFFFFFul, listed.c_str(), printable(module_path).c_str());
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
                                                              const plothost::PlotSetup& setup, std::FILE* out,
                                                              const std::vector<GivenSetting>& given, bool* refused) {
  std::string error;
  HT_Smart_Pointer<HT_Plotter_Definition> definition = load_definition(plugin, handler, error);
  if (definition) {
    const HT_Plotter_Capabilities* caps = definition->get_plotter_capabilities();
    if (!check_settings(caps ? caps->get_custom_capabilities() : nullptr, given, error, refused)) {
      std::fprintf(out, "plothost: %s\n", error.c_str());
      return nullptr;
    }
  }
  if (!definition || !plothost::configure_plot(*definition, setup, &error,
                                               "plothost caps " + printable(wintext::native_path(plugin.path())))) {
    std::fprintf(out, "plothost: %s\n", error.c_str());
    // A definition with capabilities refuses a media size, colour setting or resolution of the
    // command line it does not have.
    if (refused && definition)
      *refused = definition->get_plotter_capabilities() && definition->get_plotter_configuration();
    return nullptr;
  }
  return definition;
}

namespace {

// Our own descriptor of the open file `st` (a socket reached through /proc/self/fd, say), or -1.
int own_descriptor_of(const struct stat& st) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = -1;
    const std::string name = entry.path().filename().string();
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
    struct stat mine;
    if (::fstat(fd, &mine) == 0 && mine.st_dev == st.st_dev && mine.st_ino == st.st_ino &&
        (mine.st_mode & S_IFMT) == (st.st_mode & S_IFMT))
      return fd;
  }
  return -1;
}

}  // namespace

bool plan_job_output(const std::string& job_path, JobOutput& output, std::FILE* messages) {
  output = JobOutput();
  output.path = job_path;
  output.io.keep_bytes = false;
  if (job_path.empty()) return true;
  auto refuse = [&](int error) {
    std::fprintf(messages, "plothost: %s: %s\n", printable(job_path).c_str(), std::strerror(error));
    return false;
  };
  orlw::OutputTarget target;
  if (const int error = orlw::find_output_target(job_path, orlw::Links::kFollow, target)) return refuse(error);
  const struct stat& st = target.status;
  if (target.exists && S_ISDIR(st.st_mode)) return refuse(EISDIR);
  // A socket cannot be opened as a file.
  if (target.exists && S_ISSOCK(st.st_mode)) return refuse(ENXIO);
  // A link of the system's (/dev/stdout, /proc/self/fd/N) that names a pipe or a socket leads to
  // no name: the pipe is opened through the link, the socket written through the descriptor
  // the link stands for.
  struct stat reached;
  if (!target.exists && ::stat(job_path.c_str(), &reached) == 0 &&
      (S_ISFIFO(reached.st_mode) || S_ISSOCK(reached.st_mode))) {
    if (S_ISFIFO(reached.st_mode)) output.io.file_path = job_path;
    else if ((output.io.file_fd = own_descriptor_of(reached)) < 0) return refuse(ENXIO);
    output.io.in_place = true;
    print_writes_in_place();
    return true;
  }
  if (!target.exists || S_ISREG(st.st_mode)) {
    output.temporary = std::make_unique<orlw::ReplacingFile>("plothost");
    if (const int error = output.temporary->create(target, 0644)) {
      output.temporary.reset();
      return refuse(error);
    }
    output.target = target;
    output.io.file_fd = output.temporary->fd();
  } else {
    output.io.file_path = job_path;
    output.io.in_place = true;
    print_writes_in_place();
  }
  return true;
}

void print_on_device(HT_Plotter_Device_Data& device, const HT_Smart_Pointer<HT_Error_Handler>& handler,
                     HT_Plotter_Definition& definition, Renderer& renderer, const Drawing& drawing,
                     const std::function<void()>& end_picture, const Renderer::Progress& progress) {
  device.set_error_handler(handler);
  device.set_plotter_definition(&definition);
  device.establish_all();
  HT_Document_Info info;
  info.name.copy(L"plothost");
  device.begin_picture_all(&info);
  renderer.render(drawing, progress ? progress : Renderer::Progress(show_drawing_progress));
  end_picture();
}

namespace {

int print_through_plugin(const std::string& module_path, const plothost::PlotSetup& setup, const Drawing& drawing,
                         const std::string& drawing_name, JobOutput& output, std::FILE* messages,
                         const std::vector<GivenSetting>& given) {
  const std::string& job_path = output.path;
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
  // Destroyed on every way out, an exception of the standard library's included.
  std::unique_ptr<HT_Plotter_Device_Data> device(create());
  if (!device) {
    std::fprintf(messages, "plothost: the plug-in could not create its device\n");
    return 1;
  }
  // The drawing is rendered at the resolution of the plot; its pictures are read and its
  // hatches checked first.
  Renderer renderer(device.get(), plot_resolution(*definition), plot_area(*definition));
  std::string drawing_error;
  if (!renderer.prepare(drawing, drawing_error)) {
    std::fprintf(messages, "plothost: %s: %s\n", printable(drawing_name).c_str(), drawing_error.c_str());
    return 1;
  }
  if (!renderer.warning().empty())
    std::fprintf(messages, "plothost: warning: %s: %s\n", printable(drawing_name).c_str(), renderer.warning().c_str());
  int status = 0;
  const size_t boxes_before = hoststub::message_boxes().size();
  try {
    // The progress line is ended however the print ends, so what follows starts a line of its own.
    struct ProgressLine {
      ProgressLine() { show_progress_on_terminal(); }
      ~ProgressLine() { end_progress_on_terminal(); }
    } line;
    print_on_device(*device, handler, *definition, renderer, drawing, [&device] { device->end_picture_all(); });
  } catch (const HT_Exception& e) {
    show_exception(e, messages);
    status = 1;
  }
  // The device has closed the plotter output by now: whether the whole job reached the file.
  const HT_Plotter_IO* plotter_io = hoststub::last_plotter_io();
  const int open_error = plotter_io ? plotter_io->open_error() : 0;
  const int output_error = plotter_io ? plotter_io->error() : 0;
  device.reset();
  // The device refuses a plot it cannot print with an error box and prints nothing.
  if (error_boxes_since(boxes_before) > 0) {
    status = 1;
    // Without its database or temporary folder the plug-in refuses every plot; the medium is
    // then not what to mend first.
    std::wstring missing;
    std::string folder, problem;
    const long quix_id = configured_long(*definition, L"QuixID");
    if (!hoststub::missing_driver_file(missing) && !hoststub::temp_folder_problem(folder, problem)) {
      if (quix_id == 0)
        std::fprintf(messages,
                     "plothost: no medium is chosen: give one with --set QuixID=<id>; \"plothost properties %s\" "
                     "prints the QuixID of the medium chosen in its Custom Properties, \"plothost caps %s\" the "
                     "settings\n",
                     printable(module_path).c_str(), printable(module_path).c_str());
      else tell_unlisted_medium(*definition, quix_id, module_path, messages);
    }
  }
  if (open_error) {
    std::fprintf(messages, "plothost: %s: %s\n", printable(job_path).c_str(), std::strerror(open_error));
    status = 1;
  } else if (output_error || monitor.write_failed) {
    std::fprintf(messages, "plothost: %s: %s\n", printable(job_path).c_str(),
                 output_error ? std::strerror(output_error) : "the job could not be written whole");
    status = 1;
  }
  if (output.temporary) {
    if (status != 0) {
      output.temporary->discard();
    } else if (const int error = output.temporary->commit()) {
      std::fprintf(messages, "plothost: %s: %s\n", printable(job_path).c_str(), std::strerror(error));
      status = 1;
    }
    output.temporary.reset();
  }
  print_done();
  return status;
}

}  // namespace

int print_drawing(const std::string& module_path, const plothost::PlotSetup& setup, const Drawing& drawing,
                  const std::string& drawing_name, JobOutput& output, std::FILE* messages,
                  const std::vector<GivenSetting>& given) {
  const int status = print_through_plugin(module_path, setup, drawing, drawing_name, output, messages, given);
  if (status != 0) tell_what_the_platform_saw(messages);
  return status;
}

}  // namespace plothost
