// Print jobs end to end through the built English plug-in, loaded as the host loads it: its
// class factory makes the definition, the capabilities come from its property file, the device
// runs a whole picture (begin_picture, drawing actions, end_picture) against a printer-driver
// directory of generated databases, and jobinspect checks what reached the plotter output.
// The databases' colour tables are pass-through and the brightness is 0, so the decoded planes
// must be exactly what was drawn, for each model, colour setting and resolution.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "colour_tables.h"
#include "heidi/ht_draw_routines.h"
#include "heidi/ht_exception.h"
#include "host/configuration.h"
#include "host/plot_setup.h"
#include "host/plugin.h"
#include "module_fixture.h"
#include "plotcfg/ht_plotter_definition.h"
#include "plotcfg/ht_plotter_io.h"
#include "plotcfg/ht_shoebox.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "tools/jobcheck/job_check.h"
#include "tools/qxfgen/qxfgen.h"
#include "tools/tablegen/table_writer.h"
#include "win32/text.h"

namespace {

namespace fs = std::filesystem;

// The colour settings of the property file, by res-colour-memory index.
struct ColourSetting {
  const char* name;
  int index;
  int color_system;
  bool grey;
};
constexpr ColourSetting kSettings[] = {{"colour32", 0, 1, false},
                                       {"palette", 1, 0, false},
                                       {"grey32", 2, 1, true},
                                       {"grey_palette", 3, 0, true},
                                       {"monochrome", 4, 2, false}};

// Every csc1 table of a database made pass-through.
qxfgen::Database pass_through(int model) {
  return testenv::with_colour_tables(model, tablegen::write_csc1_kind("thrh"));
}

// The printer-driver directory, written once for the whole run.
class Drivers {
 public:
  Drivers() {
    fs::create_directories(dir_.path() / "3");
    for (int model = 0; model < qxfgen::kModels; ++model)
      qxfgen::write_file((dir_.path() / "3" / qxfgen::file_name(model)).string(),
                         qxfgen::build_file(pass_through(model)));
  }
  fs::path path() const { return dir_.path(); }

 private:
  testenv::TempDir dir_;
};
const Drivers& drivers() {
  static const Drivers d;
  return d;
}

constexpr uint32_t host_rgb(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
}

struct Dot {
  int x, y;
  uint32_t colour;
};

// The buffer pixels a dot covers: one pixel up to 400 dpi; at 600 dpi a 2 x 2 block of its
// column and the next, its host row and the one above.
struct Pixel {
  int column, row;
};
std::vector<Pixel> dot_pixels(const Dot& d, int dpi, int buffer_width, int buffer_height) {
  if (dpi <= 400) return {{d.x, buffer_height - d.y}};
  const int c0 = std::min(d.x, buffer_width - 1), r0 = std::max(buffer_height - d.y - 1, 0);
  return {{c0, r0}, {c0 + 1, r0}, {c0, r0 + 1}, {c0 + 1, r0 + 1}};
}

class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    hoststub::reset();
    hoststub::set_printer_driver_directory(wintext::from_utf8(drivers().path().string()));
    // Each test's jobs keep their table files in a temporary folder of their own.
    hoststub::set_temp_root(temp.path().string());
    hoststub::set_system_time(951782400);
    hoststub::set_computer_name(L"PLOTROOM");
    plugin = std::make_unique<plothost::Plugin>(wintext::from_utf8(testenv::module_path('e').string()));
    ASSERT_NE(plugin->module(), nullptr) << plugin->error();
  }
  void TearDown() override {
    device.reset();
    definition = HT_Smart_Pointer<HT_Plotter_Definition>();
    plugin.reset();
    hoststub::reset();
  }

  // The plug-in's definition configured for a small page (25 x 12 mm) of the setting.
  void configure(int model, const ColourSetting& setting, int resolution_index, int copies = 1) {
    std::string error;
    definition = plothost::load_definition(*plugin, handler, error);
    ASSERT_TRUE(definition) << error;
    plothost::PlotSetup setup;
    setup.size_name = L"ISO_A4_(210.00_x_297.00_MM)";
    setup.printable_area = HT_Printable_Area{5.0f, 30.0f, 5.0f, 17.0f};
    setup.rcm_index = setting.index;
    setup.resolution_index = resolution_index;
    setup.copies = copies;
    setup.long_values = {{L"Device_ID", model}, {L"QuixID", 0x0100},  {L"QuixPrintMethod", 2}, {L"QuixOptMode", 2},
                         {L"SelectedColor", 0}, {L"SelectedMono", 1}, {L"ColorMatch", 3}};
    ASSERT_TRUE(plothost::configure_plot(*definition, setup, &error)) << error;
    application.set_job_monitor(&monitor);
    definition->get_shoebox()->set_application_shoebox(&application);
  }

  // Makes the device and begins its picture; false when the plug-in makes no device.
  bool begin_job() {
    auto create = plugin->create_device();
    if (!create) return false;
    device.reset(create());
    device->set_error_handler(handler);
    device->set_plotter_definition(definition.get());
    device->establish_all();
    HT_Document_Info info;
    info.name.copy(L"end to end");
    device->begin_picture_all(&info);
    return true;
  }

  // Runs the picture with the dots drawn; false when the host was told of an error.
  bool print(const std::vector<Dot>& dots) {
    try {
      if (!begin_job()) return false;
      const HT_Rendition rendition;
      for (const Dot& d : dots) {
        uint32_t colour = d.colour;
        ht_actions::draw_dci_dot(device.get(), rendition, HT_DCI_Point{d.x, d.y, 0}, &colour);
      }
      device->end_picture_all();
    } catch (const HT_Exception& e) {
      ADD_FAILURE() << wintext::to_utf8(e.describe());
      return false;
    }
    return true;
  }

  const std::vector<uint8_t>& sent() const { return hoststub::last_plotter_io()->bytes(); }

  // What the jobs left where the temporary folder is made, besides the user's private folder
  // and the lock file the user's jobs share in it.
  std::string left_behind() const {
    const fs::path user_folder = "orlw-" + std::to_string(geteuid());
    std::string left;
    for (const auto& e : fs::recursive_directory_iterator(temp.path())) {
      const fs::path name = e.path().lexically_relative(temp.path());
      if (name != user_folder && name != user_folder / "jobs.lock") left += name.string() + " ";
    }
    return left;
  }

  testenv::TempDir temp;
  std::unique_ptr<plothost::Plugin> plugin;
  HT_Smart_Pointer<HT_Error_Handler> handler{new HT_Error_Handler()};
  HT_Smart_Pointer<HT_Plotter_Definition> definition;
  struct DeleteDevice {
    void operator()(HT_Plotter_Device_Data* d) const { delete d; }
  };
  std::unique_ptr<HT_Plotter_Device_Data, DeleteDevice> device;
  HT_Host_Shoebox application;
  testenv::CountingJobMonitor monitor;
};

// The first differing pixels of two planes as "(row,column): got a want b", empty when equal.
std::string first_differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, size_t row_bytes) {
  if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  std::string diff;
  for (size_t i = 0, shown = 0; i < want.size() && shown < 8; ++i)
    if (got[i] != want[i]) {
      diff += " (" + std::to_string(i / row_bytes) + "," + std::to_string(i % row_bytes) + "): got " +
              std::to_string(got[i]) + " want " + std::to_string(want[i]);
      ++shown;
    }
  return diff;
}

std::string findings(const jobinspect::Inspection& in) {
  std::string s;
  for (const auto& f : in.findings) s += std::to_string(f.file_offset) + ": " + f.message + "\n";
  return s;
}

struct Case {
  int model;
  ColourSetting setting;
  int resolution_index;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << qxfgen::model_name(c.model) << " " << c.setting.name << " " << c.resolution_index;
}

class EveryModelSettingAndResolution : public PrintJob, public ::testing::WithParamInterface<Case> {};

TEST_P(EveryModelSettingAndResolution, DecodedPlanesAreWhatWasDrawn) {
  const Case c = GetParam();
  configure(c.model, c.setting, c.resolution_index);
  const int dpi = c.resolution_index ? 600 : 300;
  // Pen colours of every kind; on a palette page the colour's low byte is the palette index.
  const std::vector<uint32_t> pens =
      c.setting.color_system == 0 ? std::vector<uint32_t>{9, 40, 100, 222, 250}
      : c.setting.color_system == 2
          ? std::vector<uint32_t>{0, 0, 0, 0, 0}
          : std::vector<uint32_t>{host_rgb(200, 30, 10), host_rgb(0, 0, 0), host_rgb(10, 250, 128),
                                  host_rgb(64, 64, 64), host_rgb(1, 2, 3)};
  std::vector<Dot> dots;
  for (int i = 0; i < 40; ++i) dots.push_back({(i * 37) % (dpi / 2), (i * 53) % (dpi / 5), pens[size_t(i) % 5]});
  dots.push_back({3, 0, pens[1]});  // the bottom row of the host
  ASSERT_TRUE(print(dots));
  EXPECT_TRUE(hoststub::message_boxes().empty()) << wintext::to_utf8(hoststub::message_boxes()[0].text);

  jobinspect::ZemoOptions options_of_page;
  const bool bitonal = c.setting.color_system == 2;
  const jobinspect::Inspection in = jobinspect::inspect_job(sent().data(), sent().size(), options_of_page);
  ASSERT_TRUE(in.ok()) << findings(in);
  EXPECT_EQ(in.job.copies, 1u);
  EXPECT_EQ(std::string(in.job.header.attr_2140_text.bytes.begin(), in.job.header.attr_2140_text.bytes.end()),
            qxfgen::model_name(c.model));
  const auto page = jobinspect::decode_page(in);
  ASSERT_TRUE(page);
  const int buffer_width = device->current_options().window_width();
  const int buffer_height = device->current_options().window_height();
  const int page_width = buffer_width - 9;
  if (bitonal) {
    // Each pixel became scale_h bits and each row scale_v rows; the resolution says by how much.
    const int scale_h = int(in.stream->resolution_x) / dpi, scale_v = int(in.stream->resolution_y) / dpi;
    ASSERT_GE(scale_h, 2);
    ASSERT_GE(scale_v, 2);
    EXPECT_EQ(page->row_bytes, uint32_t((page_width * scale_h + 7) / 8));
    std::vector<uint8_t> expected(size_t(page->row_bytes) * page->height, 0);
    for (const Dot& d : dots)
      for (const Pixel& px : dot_pixels(d, dpi, buffer_width, buffer_height))
        for (int v = 0; v < scale_v; ++v)
          for (int h = 0; h < scale_h; ++h) {
            const size_t row = size_t(px.row) * size_t(scale_v) + size_t(v);
            const size_t bit = size_t(px.column) * size_t(scale_h) + size_t(h);
            ASSERT_LT(row, page->height);
            expected[row * page->row_bytes + bit / 8] |= uint8_t(0x80 >> (bit % 8));
          }
    EXPECT_EQ(first_differences(page->plane[0], expected, page->row_bytes), "");
    return;
  }
  EXPECT_EQ(in.stream->resolution_x, unsigned(dpi));
  ASSERT_EQ(page->row_bytes, uint32_t(page_width));
  EXPECT_EQ(page->planes, c.setting.grey ? 1u : 3u);
  for (unsigned p = 0; p < page->planes; ++p) {
    std::vector<uint8_t> expected(size_t(page->row_bytes) * page->height, 255);
    for (const Dot& d : dots) {
      uint8_t rgb[3];
      if (c.setting.color_system == 0) {
        // The palette's colour cube and grey ramp, as the device's palette holds them.
        const uint32_t e = device->requested_options().palette().entry(int(d.colour & 0xFF));
        rgb[0] = uint8_t(e >> 16), rgb[1] = uint8_t(e >> 8), rgb[2] = uint8_t(e);
      } else {
        rgb[0] = uint8_t(d.colour >> 16), rgb[1] = uint8_t(d.colour >> 8), rgb[2] = uint8_t(d.colour);
      }
      if (c.setting.grey && !(rgb[0] == rgb[1] && rgb[1] == rgb[2]))
        rgb[0] = rgb[1] = rgb[2] = uint8_t((rgb[0] * 30 + rgb[1] * 59 + rgb[2] * 11) / 100);
      for (const Pixel& px : dot_pixels(d, dpi, buffer_width, buffer_height)) {
        ASSERT_LT(size_t(px.row), page->height);
        expected[size_t(px.row) * page->row_bytes + size_t(px.column)] = rgb[p];
      }
    }
    EXPECT_EQ(first_differences(page->plane[p], expected, page->row_bytes), "") << "plane " << p;
  }
}

std::vector<Case> every_case() {
  std::vector<Case> cases;
  for (int model = 0; model < qxfgen::kModels; ++model)
    for (const ColourSetting& s : kSettings)
      for (int r = 0; r < 2; ++r) cases.push_back({model, s, r});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Jobs, EveryModelSettingAndResolution, ::testing::ValuesIn(every_case()), [](const auto& info) {
  return qxfgen::model_name(info.param.model) + "_" + info.param.setting.name + "_" +
         (info.param.resolution_index ? "600" : "300");
});

TEST_F(PrintJob, CopiesAreTheSameJobBackToBack) {
  configure(1, kSettings[0], 1, 3);
  ASSERT_TRUE(print({{5, 5, host_rgb(0, 0, 0)}}));
  const jobinspect::Inspection in = jobinspect::inspect_job(sent().data(), sent().size());
  EXPECT_TRUE(in.ok()) << findings(in);
  EXPECT_EQ(in.job.copies, 3u);
  EXPECT_EQ(sent().size(), 3 * in.job.copy_size);
}

TEST_F(PrintJob, ACancelBetweenCopiesSendsTheCopyUnderWay) {
  configure(1, kSettings[0], 1, 3);
  // Cancel queries: one before the rows, one per raster row, then one after each copy.
  monitor.cancel_from = 1 << 30;
  ASSERT_TRUE(print({{5, 5, host_rgb(0, 0, 0)}}));
  // The first run was never cancelled: it asked once after each of its three copies.
  const int before_sending = monitor.cancel_queries - 3;
  SetUp();
  configure(1, kSettings[0], 1, 3);
  monitor = testenv::CountingJobMonitor();
  monitor.cancel_from = before_sending + 1;
  ASSERT_TRUE(print({{5, 5, host_rgb(0, 0, 0)}}));
  const jobinspect::Inspection in = jobinspect::inspect_job(sent().data(), sent().size());
  EXPECT_TRUE(in.ok()) << findings(in);
  EXPECT_EQ(in.job.copies, 1u);
}

TEST_F(PrintJob, AShortWriteAtThePlotterOutputIsReportedOnceAndEndsTheJob) {
  hoststub::PlotterIoSetup io;
  io.short_write_at = 1000;
  hoststub::set_plotter_io_setup(io);
  configure(1, kSettings[0], 1, 2);
  ASSERT_TRUE(print({{5, 5, host_rgb(0, 0, 0)}}));
  EXPECT_EQ(monitor.write_failures, 1);
  EXPECT_EQ(sent().size(), 1000u);
  EXPECT_EQ(hoststub::last_plotter_io()->write_calls(), 1);
}

// Whatever way a job ends, its folder goes with it.
TEST_F(PrintJob, NoJobLeavesFilesInTheTemporaryFolder) {
  configure(1, kSettings[0], 1);
  ASSERT_TRUE(print({{5, 5, host_rgb(0, 0, 0)}}));
  EXPECT_EQ(left_behind(), "") << "printed";

  // Cancelled before the rows.
  monitor.cancel_from = 1;
  ASSERT_TRUE(print({{5, 5, host_rgb(0, 0, 0)}}));
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(left_behind(), "") << "cancelled";
  monitor = testenv::CountingJobMonitor();

  // The device goes without page output.
  ASSERT_TRUE(begin_job());
  EXPECT_NE(left_behind(), "") << "the job's files while it is under way";
  device.reset();
  EXPECT_EQ(left_behind(), "") << "device destroyed";

  // Page output cannot open the plotter output and throws.
  hoststub::PlotterIoSetup io;
  io.open_fails = true;
  hoststub::set_plotter_io_setup(io);
  ASSERT_TRUE(begin_job());
  EXPECT_THROW(device->end_picture_all(), HT_Exception);
  EXPECT_EQ(left_behind(), "") << "page output threw";
  hoststub::set_plotter_io_setup(hoststub::PlotterIoSetup());
}

TEST_F(PrintJob, AJobStreamThatCannotBeWrittenIsToldAndNotLeftBehind) {
  // No file may grow at all once the job's tables are written: the job stream stays empty.
  configure(1, kSettings[0], 1);
  ASSERT_TRUE(begin_job());
  ASSERT_TRUE(hoststub::message_boxes().empty());
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit = {};
  getrlimit(RLIMIT_FSIZE, &limit);
  rlimit none = limit;
  none.rlim_cur = 0;
  setrlimit(RLIMIT_FSIZE, &none);
  device->end_picture_all();
  setrlimit(RLIMIT_FSIZE, &limit);
  sigaction(SIGXFSZ, &previous, nullptr);

  ASSERT_EQ(hoststub::message_boxes().size(), 1u);
  EXPECT_EQ(hoststub::message_boxes()[0].text, L"ZEMOG_SendJobStart() error");
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(left_behind(), "") << "no empty Zemo.dat stays";
}

}  // namespace
