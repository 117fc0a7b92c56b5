// A device left as job preparation leaves it: a plot configuration taken over, a small page
// raster, the job state of a generated database's media, and the device table files in a
// scratch temporary folder (extracted from the database's blocks). Tests draw into the page,
// run end_picture and read back what reached the plotter output.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "colour/colour.h"
#include "ctab_tables.h"
#include "driver/device/output_colours.h"
#include "driver/device/raster_driver.h"
#include "driver/job/block_key.h"
#include "driver/job/job_state.h"
#include "driver/job/print_status.h"
#include "heidi/ht_draw_routines.h"
#include "heidi/ht_exception.h"
#include "job_stream.h"
#include "jobheader/mrtalib.h"
#include "module_fixture.h"
#include "page_setup.h"
#include "paramdb/quix.h"
#include "plot_fixture.h"
#include "plotcfg/ht_meta_capabilities.h"
#include "plotcfg/ht_shoebox.h"
#include "testing/afx_stub.h"
#include "tools/jobcheck/job_check.h"
#include "tools/qxfgen/qxfgen.h"
#include "tools/tablegen/table_writer.h"
#include "win32/text.h"

namespace outputtest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

using orlw::test::extract_table;
using orlw::test::read_file;
using orlw::test::write_file;

// What a job is made of.
struct JobSpec {
  int model = qxfgen::kLPR300;
  uint16_t media = 0x0100;  // plain paper
  int method = 2, flag = 2;
  int color_system = 1;
  bool grey = false;  // a grey page (rgb_to_grey / palette_is_grey)
  int width = 40, height = 12;
  int scale_h = 4, scale_v = 2;
  int copies = 1;
  // The csc1 device table: the special pass-through kind unless a test gives its own.
  Bytes csc1 = tablegen::write_csc1_kind("thrh");
};

class PageOutputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(testenv::DriverModule::attach()); }
  static void TearDownTestSuite() { testenv::DriverModule::detach(); }

  void SetUp() override {
    hoststub::reset();
    ASSERT_TRUE(testenv::DriverModule::attach());  // the module path again after the reset
    hoststub::set_computer_name(L"PLOTROOM");
    // The device builds its own definition, which reads the module's version translation.
    hoststub::set_version_translations(wintext::from_utf8(testenv::module_path('e').string()), {0x04E40409});
    hoststub::set_system_time(951782400);  // 29 Feb 2000, 00:00 UTC
    device.reset(static_cast<RASTER_Driver*>(HD_Create_Plotter_Device()));
    device->set_error_handler(HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()));
  }
  void TearDown() override {
    device.reset();
    hoststub::reset();
  }

  fs::path temp() const { return dir.path() / "tmp"; }
  fs::path database_path() const { return dir.path() / qxfgen::file_name(spec.model); }

  // Everything a job needs, as begin_picture would leave it.
  void prepare(const JobSpec& job, plothost::PlotSetup setup = {}, const wchar_t* plot_file = nullptr) {
    spec = job;
    setup.rcm_index = job.color_system == 1   ? testenv::kRgbEntry
                      : job.color_system == 0 ? testenv::kPaletteEntry
                                              : testenv::kBitonalEntry;
    setup.copies = job.copies;
    std::unique_ptr<HT_Std_Plotter_Definition> host(testenv::configured_definition(setup));
    host->set_meta_capabilities(new HT_Meta_Capabilities());
    HT_Host_Shoebox application;
    application.set_job_monitor(&monitor);
    application.set_plot_file_name(plot_file);
    HT_Shoebox shoebox;
    shoebox.set_application_shoebox(&application);
    host->set_shoebox(&shoebox);
    device->set_plotter_definition(host.get());
    hoststub::clear_message_boxes();  // the definition's not-installed notice (no driver directory here)
    testenv::prepare_page(*device, job.color_system, job.width, job.height);

    const qxfgen::Database db = qxfgen::describe(job.model);
    ASSERT_TRUE(qxfgen::write_file(database_path().string(), qxfgen::build_file(db)));
    fs::create_directories(temp());
    write_tables(db, job);

    RASTER_Driver& d = *device;
    d.job().valid = 1;
    d.job().monitor = &monitor;
    d.job().database_path = database_path().string();
    d.m_config.m_model_index = job.model;
    select_in_database(job);
    d.job().brightness_index = 2;
    d.job().strong_effective = 0;
    d.job().scale_h = job.scale_h;
    d.job().scale_v = job.scale_v;
    d.job().copy_count = job.copies;
    d.m_config.m_color_flag = job.grey || job.color_system == 2 ? 0 : 1;
    d.read_media_source_code();
    d.read_paper_name();
    d.read_media_flag();
    const std::wstring folder = wintext::from_utf8(temp().string() + "/");
    std::wcsncpy(d.job().temp_path, folder.c_str(), 2047);
    palette_is_grey = job.color_system == 0 && job.grey;
    rgb_to_grey = job.color_system == 1 && job.grey;
    if (palette_is_grey)
      for (auto& rgb : output_colour_table) rgb[0] = rgb[1] = rgb[2] = (rgb[0] * 30 + rgb[1] * 59 + rgb[2] * 11) / 100;
  }

  // The job's media in the Line Drawing/Text mode, its key and media codes, read from the
  // database file as begin_picture reads them.
  void select_in_database(const JobSpec& job) {
    orlw::JobState& state = device->job();
    state.media_id = job.media;
    state.priority = 2;
    state.key.quality = {uint16_t(job.method), uint16_t(job.flag)};
    const std::string path = database_path().string();
    Bytes image(quix_load_file(path.c_str(), nullptr, 0));
    ASSERT_FALSE(image.empty());
    ASSERT_NE(quix_load_file(path.c_str(), image.data(), uint32_t(image.size())), 0u);
    ASSERT_TRUE(orlw::select_job_media(image.data(), state.media_id, state.priority));
    ASSERT_EQ(quix3GetMediaPair(image.data(), state.media_id, state.media_codes), 1);
    state.key.quality_value =
        quix3GetQualityValue(image.data(), state.media_id, state.key.quality.method, state.key.quality.flag);
    ASSERT_NE(state.key.quality_value, 0);
  }

  // The device table files of the job's media and quality, taken from the database's blocks.
  void write_tables(const qxfgen::Database& db, const JobSpec& job) {
    const qxfgen::Media* media = db.find(job.media);
    ASSERT_NE(media, nullptr);
    const qxfgen::Quality* quality = nullptr;
    for (const qxfgen::Mode& mode : media->modes)
      if (const qxfgen::Method* m = mode.method(uint16_t(job.method)); m && !quality)
        quality = m->quality(uint16_t(job.flag));
    ASSERT_NE(quality, nullptr);
    const qxfgen::Sections& t = db.tables_of(*media);
    auto table = [&](const qxfgen::Sections& from, int section, uint16_t number, const char* name) {
      const qxfgen::Block* block = from.block(section, number);
      return block ? extract_table(block->payload, name) : Bytes();
    };
    const bool colour = !job.grey && job.color_system != 2;
    write_file(temp() / "ingamma.tbl", table(db.db, qxfgen::kInGamma, 1, "x_08"));
    write_file(temp() / "csc2.tbl", table(t, qxfgen::kCsc2, quality->csc2, colour ? "x_std" : "x_mono"));
    write_file(temp() / "outgamma.tbl", table(t, qxfgen::kOutGamma, quality->outgamma, "x_std"));
    write_file(temp() / "ed.tbl", table(t, qxfgen::kEd, quality->ed, "x_std"));
    write_file(temp() / "resoparam.tbl", table(t, qxfgen::kResoParam, quality->resoparam, "x_std"));
    write_file(temp() / "index.tbl", table(t, qxfgen::kIndex, quality->index, "x_std"));
    for (const char* name : {"ingamma.tbl", "csc2.tbl", "outgamma.tbl", "ed.tbl", "resoparam.tbl", "index.tbl"})
      ASSERT_GT(fs::file_size(temp() / name), 0u) << name;
    if (job.color_system != 2) write_file(temp() / "csc1.tbl", job.csc1);
  }

  // Draws a dot of a host colour word (blue, green, red, alpha in byte order) at host (x, y).
  void dot(int x, int y, uint32_t colour) {
    ASSERT_TRUE(ht_actions::draw_dci_dot(device.get(), rendition, HT_DCI_Point{x, y, 0}, &colour));
  }

  HT_Plotter_IO& io() const { return *hoststub::last_plotter_io(); }
  const Bytes& sent() const { return io().bytes(); }
  jobinspect::Inspection inspect() const {
    jobinspect::ZemoOptions options;
    if (spec.color_system == 2) options.scale_h = unsigned(spec.scale_h), options.scale_v = unsigned(spec.scale_v);
    return jobinspect::inspect_job(sent().data(), sent().size(), options);
  }

  // Cleanup that every way out of end_picture owes.
  void expect_cleaned_up() const {
    EXPECT_FALSE(io().is_open());
    EXPECT_EQ(device->job().monitor, nullptr);
    EXPECT_FALSE(device->m_raster_buffer.is_valid());
    EXPECT_EQ(orlw::print_status.window, nullptr);
    EXPECT_TRUE(afx_stub::top_level_windows().empty());
  }

  std::vector<hoststub::MessageBoxRecord> boxes() const { return hoststub::message_boxes(); }

  testenv::TempDir dir;
  JobSpec spec;
  std::unique_ptr<RASTER_Driver> device;
  HT_Rendition rendition;
  testenv::CountingJobMonitor monitor;
};

using testenv::thrown_by;

}  // namespace outputtest
