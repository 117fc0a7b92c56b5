// plothost: plays the part of the CAD host. It loads a plug-in module, drives its device
// through a plot and writes what the device sends to the plotter output into a job file.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "heidi/ht_error_handler.h"
#include "heidi/ht_exception.h"
#include "host/plugin.h"
#include "plotcfg/ht_plotter_io.h"
#include "testing/hoststub.h"
#include "win32/text.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: plothost print <module.hdi> [--out <job file>] [--fail-creator <name>]\n"
               "\n"
               "  print   load the plug-in, create its device and run one picture through it;\n"
               "          the bytes the device sends to the plotter output go to the job file\n"
               "\n"
               "  --fail-creator <name>  the host's creator of that name answers null (to see\n"
               "                         how the plug-in reports it)\n");
}

// Message boxes as the host shows them: on standard error.
void show_message_box(const hoststub::MessageBoxRecord& box) {
  std::string caption = wintext::to_utf8(box.caption);
  std::fprintf(stderr, "[%s] %s\n", caption.empty() ? "message" : caption.c_str(), wintext::to_utf8(box.text).c_str());
}

// A host error as the host shows it: severity, the code's text from the resource library, the
// texts and the trail.
void show_exception(const HT_Exception& e) {
  std::fprintf(stderr, "plothost: %s\n", wintext::to_utf8(e.describe()).c_str());
}

int print(const std::vector<std::string>& args) {
  if (args.empty()) {
    usage();
    return 2;
  }
  std::string module_path = args[0];
  std::string out_path;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) out_path = args[++i];
    else if (args[i] == "--fail-creator" && i + 1 < args.size()) hoststub::fail_creator(args[++i]);
    else { usage(); return 2; }
  }
  hoststub::PlotterIoSetup io;
  io.file_path = out_path;
  io.keep_bytes = false;
  hoststub::set_plotter_io_setup(io);

  plothost::Plugin plugin(wintext::from_utf8(module_path));
  if (!plugin.module()) {
    std::fprintf(stderr, "plothost: %s\n", plugin.error().c_str());
    return 1;
  }
  auto create = plugin.create_device();
  if (!create) {
    std::fprintf(stderr, "plothost: the plug-in exports no HD_Create_Plotter_Device\n");
    return 1;
  }
  HT_Plotter_Device_Data* device = create();
  if (!device) {
    std::fprintf(stderr, "plothost: the plug-in could not create its device\n");
    return 1;
  }
  int status = 0;
  try {
    HT_Smart_Pointer<HT_Error_Handler> handler(new HT_Error_Handler());
    device->set_error_handler(handler);
    device->establish_all();
    HT_Document_Info info;
    info.name.copy(L"plothost");
    device->begin_picture_all(&info);
    device->end_picture_all();
  } catch (const HT_Exception& e) {
    show_exception(e);
    status = 1;
  }
  delete device;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  hoststub::set_message_box_sink(show_message_box);
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    usage();
    return argc < 2 ? 2 : 0;
  }
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "print") return print(args);
  usage();
  return 2;
}
