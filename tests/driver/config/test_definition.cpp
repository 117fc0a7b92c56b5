// The driver's plotter definition: its meta capabilities from the database and the property
// file, the not-installed message, the module path and version resource it reads, its
// failures, the help file and the true device colours.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "app/application.h"
#include "config_fixture.h"
#include "driver/config/class_factory.h"
#include "driver/config/plotter_capabilities.h"
#include "driver/config/plotter_configuration.h"
#include "driver/config/plotter_definition.h"
#include "driver/error_texts.h"
#include "heidi/ht_exception.h"
#include "host/plot_setup.h"
#include "mfc/afxwin.h"

namespace {

// text_a of every error raised while the meta capabilities are being built.
const wchar_t kInitMetaCaps[] = L"HT_RASTER_Plotter_Definition::initMetaCaps";

// Builds plotter definitions against the fixture's installed module, property file and host stubs.
class Definition : public testenv::ConfigSide {
 protected:
  // Goes through the driver's class factory, as the host does, and passes the fixture's single
  // handler.
  HT_Smart_Pointer<HT_Plotter_Definition> make() {
    return HT_Smart_Pointer<HT_Plotter_Definition>(
        HT_RASTER_Plotter_Class_Factory().HD_Create_Plotter_Definition(handler));
  }
  // The HT_Error the construction throws (code 0 when there is none).
  HT_Error construction_error() {
    try {
      make();
    } catch (const HT_Error& e) {
      return e;
    }
    return HT_Error(nullptr, 0, L"", L"", L"");
  }
  std::wstring version() { return make()->get_meta_capabilities()->get_driver_version(); }
  size_t boxes() const { return hoststub::message_boxes().size(); }

  // One handler is shared by every definition the fixture builds, so tests can compare
  // get_error_handler and reports() against it.
  HT_Smart_Pointer<HT_Error_Handler> handler{new HT_Error_Handler()};
};

// Each text field is zeroed before copying, so the copied bytes are followed by zeros and read as
// a terminated string.
qxfgen::Database database_with_texts(const char* text1, const char* text2, const char* text4) {
  qxfgen::Database db = qxfgen::describe(1);
  std::memset(db.text1, 0, sizeof db.text1);
  std::memset(db.text2, 0, sizeof db.text2);
  std::memset(db.text4, 0, sizeof db.text4);
  std::memcpy(db.text1, text1, std::strlen(text1));
  std::memcpy(db.text2, text2, std::strlen(text2));
  std::memcpy(db.text4, text4, std::strlen(text4));
  return db;
}

// The version is "1.40 - QUIX DB Version " followed by text1, a space, text2 and " (text4)". The
// OS version is "platform,major,minor". Family and model names and infos come from the property
// file's descriptor and info.
TEST_F(Definition, DescribesTheDriverFromTheDatabaseAndThePropertyFile) {
  install(1, database_with_texts("9.8", "20240102", "X07"));
  hoststub::set_os_version(2, 6, 1);
  auto def = make();
  const HT_Meta_Capabilities* meta = def->get_meta_capabilities();
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta->get_driver_version(), L"1.40 - QUIX DB Version 9.8 20240102 (X07)");
  EXPECT_EQ(meta->get_driver_path(), wide(module()));
  EXPECT_STREQ(meta->get_driver_maker(), L" by Orlenza Inc.");
  EXPECT_EQ(meta->get_meta_value(), 0);

  const HT_Family* family = meta->get_family();
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(family->get_family_number(), 0);
  EXPECT_STREQ(family->get_family_name(), L"largoPRINT");
  EXPECT_STREQ(family->get_family_info(), L"Orlenza large-format ink-jet printers");
  const HT_Model* model = meta->get_model();
  ASSERT_NE(model, nullptr);
  EXPECT_STREQ(model->get_model_name(), L"LPR300");
  EXPECT_STREQ(model->get_model_info(), L"largoPRINT raster driver for the LPR200, LPR300 and LPR400");
  EXPECT_STREQ(model->get_os_version(), L"2,6,1");
  EXPECT_STREQ(model->get_locales(), L"4E40409");
  EXPECT_EQ(model->get_value_pairs(), (std::vector<std::pair<int, int>>{{5, 3}, {5, 4}, {5, 7}, {5, 8}}));
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(model->get_detail_text(i), nullptr) << i;
    EXPECT_STREQ(model->get_detail_text(i), L"");
  }
  EXPECT_EQ(model->get_detail_value(0), 0);
  EXPECT_EQ(model->get_detail_value(1), 0);
  EXPECT_EQ(model->get_model_flag(), 1);
  EXPECT_EQ(model->get_model_number(), 0);

  // Empty capabilities and configuration of the driver's own, and the shoebox.
  auto* caps = dynamic_cast<HT_RASTER_Plotter_Capabilities*>(def->get_plotter_capabilities());
  ASSERT_NE(caps, nullptr);
  EXPECT_NE(caps->get_raster_capabilities(), nullptr);
  EXPECT_TRUE(caps->get_media_capabilities()->get_sizes().empty());
  auto* config = dynamic_cast<HT_RASTER_Plotter_Configuration*>(def->get_plotter_configuration());
  ASSERT_NE(config, nullptr);
  EXPECT_NE(config->get_custom_configuration(), nullptr);
  ASSERT_NE(def->get_shoebox(), nullptr);
  ASSERT_NE(def->get_shoebox()->get_application_shoebox(), nullptr);
  EXPECT_STREQ(def->get_shoebox()->get_application_shoebox()->get_path(), L"c:\\");
  EXPECT_EQ(def->get_error_handler().get(), handler.get());
  EXPECT_EQ(boxes(), 0u);
  // Dropping the definition must also destroy the factory it created, leaving no live factories.
  def.reset();
  EXPECT_EQ(HT_Std_Plotter_Class_Factory::live_count(), 0);  // its own factory went with it
}

// Without a usable LPR300 database, the version falls back to "1.40" and one not-installed box
// appears. Without a fourth text, the version has no parenthesised part.
TEST_F(Definition, VersionTextFollowsWhatTheDatabaseGave) {
  const struct {
    const char* name;
    std::function<void()> arrange;
    const wchar_t* version;
    size_t boxes;
  } cases[] = {
      {"database with a fourth text", [this] { install(1, database_with_texts("1.2", "20091130", "E01")); },
       L"1.40 - QUIX DB Version 1.2 20091130 (E01)", 0},
      {"database without a fourth text", [this] { install(1, database_with_texts("1.3", "20090612", "")); },
       L"1.40 - QUIX DB Version 1.3 20090612", 0},
      {"no database", [] {}, L"1.40", 1},
      {"no printer-driver directory", [] { hoststub::unset_printer_driver_directory(); }, L"1.40", 1},
      {"database of format version 3.1",
       [this] {
         install(1);
         std::fstream f(database(1), std::ios::in | std::ios::out | std::ios::binary);
         // Overwrites the format version in place, at the same offset the common-routines test
         // uses, leaving the rest of the file intact.
         f.seekp(9);
         f.write("3.1", 3);
       },
       L"1.40", 1},
      {"database of another model only", [this] { install(2); }, L"1.40", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty drivers folder with the directory set, no recorded boxes and
    // not_installed_shown at 0. Otherwise the once-only rule would hide later cases' boxes.
    std::filesystem::remove_all(drivers());
    hoststub::set_printer_driver_directory(wide(drivers()));
    hoststub::clear_message_boxes();
    orlw::not_installed_shown = 0;
    c.arrange();
    EXPECT_EQ(version(), c.version);
    ASSERT_EQ(boxes(), c.boxes);
    if (c.boxes) {
      const auto& box = hoststub::message_boxes()[0];
      EXPECT_EQ(box.text,
                L"The largoPRINT Printer Driver for LPR300 is either not installed correctly or not installed "
                L"at all. Please install.");
      EXPECT_EQ(box.caption, L"Printing failed.");
      EXPECT_EQ(box.type, MB_ICONERROR);
      EXPECT_EQ(box.owner, nullptr);
    }
  }
}

// Three failed reads give a single box. A successful read resets not_installed_shown to 0, so the
// next failure shows a box again, once for its two builds.
TEST_F(Definition, NotInstalledIsShownOnceUntilTheDatabaseIsReadAgain) {
  for (int i = 0; i < 3; ++i) make();
  EXPECT_EQ(boxes(), 1u);
  install(1);
  make();
  EXPECT_EQ(boxes(), 1u);
  EXPECT_EQ(orlw::not_installed_shown, 0);
  std::filesystem::remove(database(1));
  make();
  make();
  EXPECT_EQ(boxes(), 2u);
}

// Paths on either side of 64 and 128 characters, and one of 300, must all come back unshortened.
TEST_F(Definition, ModulePathOfAnyLengthIsReadWhole) {
  const std::wstring base = wide(dir.path() / "m");
  for (size_t length : {size_t(62), size_t(63), size_t(64), size_t(127), size_t(128), size_t(300)}) {
    SCOPED_TRACE(length);
    const std::wstring file = L"/orlw10e10_10.hdi";
    // The padding length is computed with size_t subtraction, so the target length must exceed the
    // fixed parts.
    ASSERT_GT(length, base.size() + file.size());
    std::wstring padding(length - base.size() - file.size(), L'x');
    // Stopping before the last character keeps a slash out of the final place, where it would
    // double the slash that starts the file name.
    for (size_t i = 99; i + 1 < padding.size(); i += 100) padding[i] = L'/';  // folder names stay short
    std::wstring path = base + padding + file;
    ASSERT_EQ(path.size(), length);
    place_module(wintext::to_utf8(path));
    EXPECT_EQ(make()->get_meta_capabilities()->get_driver_path(), path);
  }
}

// Each translation is written as uppercase hex without leading zeros, and translations are joined
// by commas. For example, 0x04B00409 becomes "4B00409"; an empty list gives "".
TEST_F(Definition, LocalesListEveryTranslation) {
  const struct {
    std::vector<uint32_t> translations;
    const wchar_t* locales;
  } cases[] = {
      {{0x04B00409, 0x04E40407}, L"4B00409,4E40407"},
      {{0x03A40411}, L"3A40411"},
      {{}, L""},
  };
  for (const auto& c : cases) {
    hoststub::set_version_translations(wide(module()), c.translations);
    EXPECT_STREQ(make()->get_meta_capabilities()->get_model()->get_locales(), c.locales);
  }
  // With no version resource at all, construction fails with a driver-init error naming
  // "driverlocale".
  hoststub::set_no_version_resource(wide(module()));
  HT_Error e = construction_error();
  EXPECT_EQ(e.code(), orlw::kErrDriverInit);
  EXPECT_EQ(e.text_a(), kInitMetaCaps);
  EXPECT_EQ(e.text_b(), L"driverlocale");
  EXPECT_EQ(e.workfile(), orlw::kWorkfileRasterPlDef);
}

// Most property-file faults are driver-init errors from initMetaCaps. A missing \DPIA_directory
// instead reports a memory error from ".\rasterpldef" naming "pIter". Both descriptor and info
// must hold a bar, and the first child of \DPIA_directory must be a node.
TEST_F(Definition, PropertyFileFaultsAreDriverErrors) {
  const struct {
    const char* name;
    const char* text;  // null: no property file
    int code;
    const wchar_t* text_a;
    const wchar_t* text_b;
  } cases[] = {
      {"no property file", nullptr, orlw::kErrDriverInit, kInitMetaCaps, L"DRC File"},
      {"no \\DPIA_directory", "[\\caps]\n", orlw::kErrMemory, L".\\rasterpldef", L"pIter"},
      {"\\DPIA_directory holds nothing", "[\\DPIA_directory]\n", orlw::kErrDriverInit, kInitMetaCaps, L"node_name"},
      {"first child a property", "[\\DPIA_directory]\nx = 1\n[\\DPIA_directory\\LPR300]\n", orlw::kErrDriverInit,
       kInitMetaCaps, L"node_name"},
      {"descriptor without a bar", "[\\DPIA_directory\\LPR300]\ndescriptor = largoPRINT\ninfo = a|b\n",
       orlw::kErrDriverInit, kInitMetaCaps, L"descriptor"},
      {"info without a bar", "[\\DPIA_directory\\LPR300]\ndescriptor = a|b\ninfo = ab\n", orlw::kErrDriverInit,
       kInitMetaCaps, L"descriptor"},
      {"no info", "[\\DPIA_directory\\LPR300]\ndescriptor = a|b\n", orlw::kErrDriverInit, kInitMetaCaps, L"descriptor"},
      {"no descriptor", "[\\DPIA_directory\\LPR300]\ninfo = a|b\n", orlw::kErrDriverInit, kInitMetaCaps, L"descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.text) write_property_file(c.text);
    else std::filesystem::remove(property_file());
    HT_Error e = construction_error();
    EXPECT_EQ(e.code(), c.code);
    EXPECT_EQ(e.text_a(), c.text_a);
    EXPECT_EQ(e.text_b(), c.text_b);
    EXPECT_EQ(e.workfile(), orlw::kWorkfileRasterPlDef);
    // The error also carries the resource instance the driver was loaded with.
    EXPECT_EQ(e.instance(), get_resource_instance());
  }
  // The first node's compound texts, whatever its name and the nodes after it.
  write_property_file("[\\DPIA_directory\\Other]\ndescriptor = F | M \ninfo = \"fi|mi\"\n[\\DPIA_directory\\LPR300]\n");
  auto def = make();
  EXPECT_STREQ(def->get_meta_capabilities()->get_family()->get_family_name(), L"F");
  EXPECT_STREQ(def->get_meta_capabilities()->get_model()->get_model_name(), L"M");
  EXPECT_STREQ(def->get_meta_capabilities()->get_model()->get_model_info(), L"mi");
}

// A line with no value fails in the reader. The position appears as ".DRC:2:", the reader's error
// is trailed once by initMetaCaps, and it also reaches the definition's handler.
TEST_F(Definition, ReaderErrorsCarryTheStepOnTheirTrail) {
  write_property_file("[\\DPIA_directory\\LPR300]\ndescriptor\n");
  HT_Error e = construction_error();
  EXPECT_EQ(e.text_a(), L"PM_Object::load");
  EXPECT_NE(e.text_b().find(L".DRC:2:"), std::wstring::npos);
  ASSERT_EQ(e.trail_size(), 1);
  EXPECT_EQ(e.trail()[0], kInitMetaCaps);
  EXPECT_EQ(handler->reports().size(), 1u);  // the reader told the definition's handler too

  // A failing setter of the capabilities is trailed by their constructor, not by initMetaCaps.
  place_module(module());
  // Forcing a capabilities setter to fail shows that the innermost enclosing constructor, not
  // initMetaCaps, is what appears on the trail.
  hoststub::fail_setter("set_linetype_capabilities");
  e = construction_error();
  ASSERT_EQ(e.trail_size(), 1);
  EXPECT_EQ(e.trail()[0], L"HT_RASTER_Plotter_Capabilities::HT_RASTER_Plotter_Capabilities");
}

// Each object the construction cannot obtain yields a memory error naming it. The second
// allocation is the definition's own factory, the first being the definition itself.
TEST_F(Definition, MissingObjectsAreNamed) {
  const struct {
    const char* name;
    std::function<void()> inject;
    const wchar_t* text_a;
    const wchar_t* text_b;
  } cases[] = {
      {"own factory", [] { hoststub::fail_allocation(2); }, L".\\rasterpldef", L"m_cf"},
      {"meta capabilities", [] { hoststub::fail_creator("HD_Create_Meta_Capabilities"); }, kInitMetaCaps,
       L"pmeta_pmodel_pfamily"},
      {"model", [] { hoststub::fail_creator("HD_Create_Model"); }, kInitMetaCaps, L"pmeta_pmodel_pfamily"},
      {"family", [] { hoststub::fail_creator("HD_Create_Family"); }, kInitMetaCaps, L"pmeta_pmodel_pfamily"},
      {"host shoebox", [] { hoststub::fail_creator("HD_Create_Host_Shoebox"); }, L".\\rasterpldef", L"host_shoebox"},
      {"shoebox", [] { hoststub::fail_creator("HD_Create_Shoebox"); }, L".\\rasterpldef", L"shoebox"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.inject();
    HT_Error e(nullptr, 0, L"", L"", L"");
    try {
      // The definition is constructed directly rather than through the factory, and deleted at
      // once if it succeeds.
      delete new HT_RASTER_Plotter_Definition(handler);
    } catch (const HT_Error& thrown) {
      e = thrown;
    }
    // The injection and stubs are undone, and the module placed again, so the next case starts
    // from a working setup.
    hoststub::fail_allocation(0);
    hoststub::reset();
    place_module(module());
    EXPECT_EQ(e.code(), orlw::kErrMemory);
    EXPECT_EQ(e.text_a(), c.text_a);
    EXPECT_EQ(e.text_b(), c.text_b);
  }
  // Without a module handle the path cannot be asked for.
  AFX_MODULE_STATE* state = AfxGetStaticModuleState();
  HINSTANCE instance = state->m_hCurrentInstanceHandle;
  state->m_hCurrentInstanceHandle = nullptr;
  HT_Error e = construction_error();
  // The handle is restored straight after construction so the fixture's later use of the module is
  // unaffected.
  state->m_hCurrentInstanceHandle = instance;
  EXPECT_EQ(e.code(), orlw::kErrMemory);
  EXPECT_EQ(e.text_b(), L"procmodule");
}

TEST_F(Definition, EveryHostAllocationFailingInTurnIsAHostError) {
  install(1);
  std::set<std::wstring> named;
  int failures = 0;
  // Fails the n-th allocation for n = 1, 2, … and stops once construction needs fewer than n
  // allocations. Every failure in between must throw an HT_Error.
  for (int n = 1; n < 500; ++n) {
    hoststub::fail_allocation(n);
    bool built = false;
    try {
      HT_RASTER_Plotter_Definition* def = new HT_RASTER_Plotter_Definition(handler);
      built = def != nullptr;  // null: the first allocation, the definition's own, failed
      delete def;
    } catch (const HT_Error& e) {
      named.insert(e.text_b());
      ++failures;
    }
    hoststub::fail_allocation(0);
    if (built) break;  // it took fewer than n allocations
  }
  // Each listed object must appear as a named failure at least once across the run.
  EXPECT_GT(failures, 10);
  for (const wchar_t* b :
       {L"m_cf", L"pmeta_pmodel_pfamily", L"buffer", L"descriptor", L"pIter", L"pCF", L"pMediaCaps", L"pCustomCaps",
        L"plotter_caps", L"plotter_config", L"pCustomCfg", L"host_shoebox", L"shoebox"})
    EXPECT_EQ(named.count(b), 1u) << wintext::to_utf8(b);
  // However far construction got before failing, every factory it created must be released.
  EXPECT_EQ(HT_Std_Plotter_Class_Factory::live_count(), 0);
}

// Both outputs are overwritten, and the call reports true.
TEST_F(Definition, HelpFileAndTopic) {
  HT_String file(L"x"), topic(L"y");
  EXPECT_TRUE(make()->get_driver_hints_helpfile(file, topic));
  EXPECT_EQ(file.str(), L"drv_ol10e.chm");
  EXPECT_EQ(topic.str(), L"SHT000100");
}

TEST_F(Definition, TrueDeviceColoursOfABitonalSetting) {
  auto def = make();
  std::unique_ptr<HT_Caps_Loader> loader(HT_RASTER_Plotter_Class_Factory().HD_Create_Caps_Loader(handler));
  ASSERT_TRUE(loader->Load(def, HT_Caps_Loader::Replace));
  HT_Smart_Pointer<HT_Palette> palette(new HT_Palette());
  palette->set_entry(0, 0x11223344u);
  // For these settings there are no true device colours: the call returns false and the palette
  // keeps its entry.
  for (int entry : {0, 1, 2, 3}) {  // colour systems 1, 0, 1, 0
    plothost::PlotSetup setup;
    setup.rcm_index = entry;
    ASSERT_TRUE(plothost::configure_plot(*def, setup));
    EXPECT_FALSE(def->get_true_device_colors(palette)) << entry;
    EXPECT_EQ(palette->entry(0), 0x11223344u);
  }
  plothost::PlotSetup mono;
  mono.rcm_index = 4;  // bitonal
  ASSERT_TRUE(plothost::configure_plot(*def, mono));
  EXPECT_TRUE(def->get_true_device_colors(palette));
  // Copying the entry into bytes checks its memory order directly: three zero bytes, then 255.
  uint8_t bytes[4];
  uint32_t black = palette->entry(0);
  std::memcpy(bytes, &black, 4);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 255);
  // Only entry 0 is set; entry 1 is zero.
  EXPECT_EQ(palette->entry(1), 0u);

  // A null palette gets false.
  EXPECT_FALSE(def->get_true_device_colors(nullptr));
  plothost::PlotSetup beyond;
  beyond.rcm_index = 9;
  // With checked false, configuring index 9 still succeeds, which leaves a selected index with no
  // entry.
  beyond.checked = false;
  ASSERT_TRUE(plothost::configure_plot(*def, beyond));
  EXPECT_FALSE(def->get_true_device_colors(palette));  // no entry of the selected index
  // Plain standard capabilities lack the res-colour-memory part, so the call returns false.
  def->set_plotter_capabilities(new HT_Std_Plotter_Capabilities());
  EXPECT_FALSE(def->get_true_device_colors(palette));  // no res-colour-memory capabilities
}

}  // namespace
