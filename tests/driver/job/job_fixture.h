// A print job prepared as the host prepares it: the plug-in's definition with its loaded
// capabilities, configured for a small page, handed to a new device, established and begun.
// The printer-driver directory holds the three models' generated databases; the temporary
// folder is made under a folder of the test.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "colour/colour.h"
#include "common/byte_reader.h"
#include "config_fixture.h"
#include "ctab_tables.h"
#include "driver/config/class_factory.h"
#include "driver/device/raster_driver.h"
#include "driver/job/job_state.h"
#include "host/plot_setup.h"
#include "job_stream.h"
#include "plotcfg/ht_caps_loader.h"
#include "plotcfg/ht_shoebox.h"
#include "win32/text.h"

namespace testenv {

// Colour settings of the driver's property file, by res-colour-memory index.
inline constexpr int kColour32 = 0, kColourPalette = 1, kGrey32 = 2, kGreyPalette = 3, kMonochrome = 4;
// Resolutions of every colour setting, by index.
inline constexpr int k300Dpi = 0, k600Dpi = 1;

class JobPreparation : public ConfigSide {
 protected:
  void SetUp() override {
    ConfigSide::SetUp();
    std::filesystem::create_directories(temp_root());
    hoststub::set_temp_root(temp_root().string());
    for (int model = 0; model < qxfgen::kModels; ++model) install(model);
  }

  std::filesystem::path temp_root() const { return dir.path() / "tmp"; }
  std::filesystem::path temp_folder() const { return temp_root() / ("orlw-" + std::to_string(geteuid())); }
  // The temporary folder as the platform makes it, for files a test puts there first.
  std::filesystem::path made_temp_folder() const {
    std::filesystem::create_directories(temp_folder());
    std::filesystem::permissions(temp_folder(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return temp_folder();
  }

  // A page of 10 x 5 mm in a colour setting and resolution, with custom settings over the
  // property file's defaults.
  static plothost::PlotSetup plot(int colour, int resolution, std::vector<std::pair<std::wstring, long>> settings) {
    plothost::PlotSetup setup;
    setup.size_name = L"ISO_A4_(210.00_x_297.00_MM)";
    setup.printable_area = HT_Printable_Area{3, 13, 3, 8};
    setup.rcm_index = colour;
    setup.resolution_index = resolution;
    setup.long_values = std::move(settings);
    return setup;
  }

  // The device after begin_picture; the message boxes from before begin_picture are dropped.
  std::unique_ptr<RASTER_Driver> prepare(const plothost::PlotSetup& setup) {
    auto d = configured(setup);
    begin(*d);
    return d;
  }
  // The device ready for begin_picture.
  std::unique_ptr<RASTER_Driver> configured(const plothost::PlotSetup& setup) {
    host = HT_RASTER_Plotter_Class_Factory().HD_Create_Plotter_Definition(handler);
    std::unique_ptr<HT_Caps_Loader> loader(HT_RASTER_Plotter_Class_Factory().HD_Create_Caps_Loader(handler));
    EXPECT_TRUE(loader->Load(host, HT_Caps_Loader::Replace));
    std::string error;
    EXPECT_TRUE(plothost::configure_plot(*host, setup, &error)) << error;
    HT_Host_Shoebox application;
    application.set_job_monitor(&monitor);
    host->get_shoebox()->set_application_shoebox(&application);
    std::unique_ptr<RASTER_Driver> d(static_cast<RASTER_Driver*>(HD_Create_Plotter_Device()));
    d->set_error_handler(handler);
    d->set_plotter_definition(host.get());
    d->establish_all();
    return d;
  }
  void begin(RASTER_Driver& d) {
    hoststub::clear_message_boxes();
    HT_Document_Info info;
    info.name.copy(L"drawing.dwg");
    info.description.copy(L"floor plan");
    info.page_count = 3;
    info.flags[1] = 7;
    d.begin_picture(&info);
  }

  // The folder of the device's job, where its files go.
  static std::filesystem::path job_folder(const RASTER_Driver& d) { return wintext::native_path(d.job().temp_path); }
  // The names of the files in a folder.
  static std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static qxfgen::Bytes file_in(const std::filesystem::path& folder, const std::string& name) {
    return orlw::test::read_file(folder / name);
  }

  HT_Smart_Pointer<HT_Error_Handler> handler{new HT_Error_Handler()};
  HT_Smart_Pointer<HT_Plotter_Definition> host;
  CountingJobMonitor monitor;
};

// A media of a description: the first entry of the id that the flag filter leaves visible.
inline qxfgen::Media* media_of(qxfgen::Database& db, uint16_t id) {
  for (qxfgen::Media& m : db.media)
    if (m.id == id && !m.hidden()) return &m;
  return nullptr;
}

// Every quality of a media, in every mode and method.
template <class F>
void for_each_quality(qxfgen::Media& m, F f) {
  for (qxfgen::Mode& mode : m.modes)
    for (qxfgen::Method& x : mode.methods)
      for (qxfgen::Quality& q : x.qualities) f(mode, x, q);
}

}  // namespace testenv
