// The driver's capabilities, configuration, class factory and capabilities loader.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "app/application.h"
#include "config_fixture.h"
#include "driver/config/caps_loader.h"
#include "driver/config/class_factory.h"
#include "driver/config/plotter_capabilities.h"
#include "driver/config/plotter_configuration.h"
#include "driver/config/plotter_definition.h"
#include "driver/error_texts.h"
#include "heidi/ht_exception.h"

namespace {

// Takes everything from testenv::ConfigSide: the hoststub failure controls, and the module(),
// place_module(), property_file() and wide() helpers the loader case uses.
class CapabilitiesAndConfiguration : public testenv::ConfigSide {};

// The HT_Error a construction throws (code 0 when it throws none).
template <class Make>
HT_Error thrown_by(Make make) {
  try {
    make();
  } catch (const HT_Error& e) {
    return e;
  }
  return HT_Error(nullptr, 0, L"", L"", L"");
}

TEST_F(CapabilitiesAndConfiguration, StartWithEveryPartAndNothingInIt) {
  // A default construction must make all eight capability parts, each one empty.
  HT_RASTER_Plotter_Capabilities caps;
  EXPECT_NE(caps.get_media_capabilities(), nullptr);
  EXPECT_NE(caps.get_io_capabilities(), nullptr);
  EXPECT_NE(caps.get_phys_pen_capabilities(), nullptr);
  EXPECT_NE(caps.get_raster_capabilities(), nullptr);
  EXPECT_NE(caps.get_linetype_capabilities(), nullptr);
  EXPECT_NE(caps.get_res_color_mem_capabilities(), nullptr);
  EXPECT_NE(caps.get_init_term_capabilities(), nullptr);
  EXPECT_NE(caps.get_custom_capabilities(), nullptr);
  EXPECT_TRUE(caps.get_media_capabilities()->get_sizes().empty());
  // An empty table answers null for entry 0, not a blank entry.
  EXPECT_EQ(caps.get_res_color_mem_capabilities()->get_entry(0), nullptr);

  // A configuration must likewise make all six of its parts, with no custom entries.
  HT_RASTER_Plotter_Configuration config;
  EXPECT_NE(config.get_media_configuration(), nullptr);
  EXPECT_NE(config.get_io_configuration(), nullptr);
  EXPECT_NE(config.get_phys_pen_configuration(), nullptr);
  EXPECT_NE(config.get_res_color_mem_configuration(), nullptr);
  EXPECT_NE(config.get_init_term_configuration(), nullptr);
  ASSERT_NE(config.get_custom_configuration(), nullptr);
  EXPECT_EQ(config.get_custom_configuration()->count(), 0);
  EXPECT_EQ(HT_Std_Plotter_Class_Factory::live_count(), 0);  // the temporary factories went
}

TEST_F(CapabilitiesAndConfiguration, AMissingPartIsNamed) {
  const wchar_t* caps_name = L"HT_RASTER_Plotter_Capabilities::HT_RASTER_Plotter_Capabilities";
  const wchar_t* config_name = L"HT_RASTER_Plotter_Configuration::HT_RASTER_Plotter_Configuration";
  const struct {
    const char* creator;  // null: the temporary factory itself cannot be allocated
    bool caps;
    const wchar_t* text_a;
    const wchar_t* text_b;
  } cases[] = {
      {nullptr, true, caps_name, L"pCF"},
      {"HD_Create_Media_Capabilities", true, caps_name, L"pMediaCaps"},
      {"HD_Create_Plotter_IO_Capabilities", true, caps_name, L"pIOCaps"},
      {"HD_Create_Pen_Capabilities", true, caps_name, L"pPhysPenCaps"},
      {"HD_Create_Raster_Capabilities", true, caps_name, L"pRasterCaps"},
      {"HD_Create_Linetype_Capabilities", true, caps_name, L"pLinetypeCaps"},
      {"HD_Create_ResColorMem_Capabilities", true, caps_name, L"pRCMCaps"},
      {"HD_Create_InitTerm_Capabilities", true, caps_name, L"pInitTermCaps"},
      {"HD_Create_Custom_Capabilities", true, caps_name, L"pCustomCaps"},
      {nullptr, false, L".\\rasterplcfg", L"pCF"},
      {"HD_Create_Media_Configuration", false, config_name, L"pMediaCfg"},
      {"HD_Create_Plotter_IO_Configuration", false, config_name, L"pIOCfg"},
      {"HD_Create_Pen_Configuration", false, config_name, L"pPhysPenCfg"},
      {"HD_Create_ResColorMem_Configuration", false, config_name, L"pRCMCfg"},
      {"HD_Create_InitTerm_Configuration", false, config_name, L"pInitTermCfg"},
      {"HD_Create_Custom_Configurations", false, config_name, L"pCustomCfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text_b);
    // Each case starts from a reset stub and sets one failure, so only one part goes missing.
    hoststub::reset();
    if (c.creator) hoststub::fail_creator(c.creator);
    else hoststub::fail_allocation(2);  // 1: the object itself, 2: its temporary factory
    HT_Error e = thrown_by([&] {
      // The object is built and then discarded; only the thrown error matters, and delete runs
      // only if construction succeeds.
      if (c.caps) delete new HT_RASTER_Plotter_Capabilities();
      else delete new HT_RASTER_Plotter_Configuration();
    });
    // Each failure gives the memory error with error severity. text_b names the part that could
    // not be made. text_a names the constructor, except when the configuration's temporary factory
    // cannot be allocated, where text_a is ".\rasterplcfg".
    EXPECT_EQ(e.code(), orlw::kErrMemory);
    EXPECT_EQ(e.severity(), HT_Exception::kError);
    EXPECT_EQ(e.text_a(), c.text_a);
    EXPECT_EQ(e.text_b(), c.text_b);
    // The workfile follows the kind of object, capabilities or configuration.
    EXPECT_EQ(e.workfile(), c.caps ? orlw::kWorkfileRasterPlCaps : orlw::kWorkfileRasterPlCfg);
    EXPECT_EQ(e.instance(), get_resource_instance());
    EXPECT_EQ(e.trail_size(), 0);
    // Even after a failed construction, no temporary factory is left alive.
    EXPECT_EQ(HT_Std_Plotter_Class_Factory::live_count(), 0);
  }
}

TEST_F(CapabilitiesAndConfiguration, SetterExceptionsGainTheConstructorWhileTheTrailHasRoom) {
  // trail_before is how many names the host's error already carries. The constructor adds its own
  // name only while fewer than 32 are held, so 31 becomes 32 and 32 stays 32.
  const struct {
    const char* setter;
    int trail_before;
    bool caps;
    int trail_after;
  } cases[] = {
      {"set_raster_capabilities", 0, true, 1},     {"set_custom_capabilities", 31, true, 32},
      {"set_media_capabilities", 32, true, 32},    {"set_phys_pen_configuration", 0, false, 1},
      {"set_custom_configuration", 32, false, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setter);
    hoststub::reset();
    hoststub::fail_setter(c.setter, c.trail_before);
    HT_Error e = thrown_by([&] {
      if (c.caps) delete new HT_RASTER_Plotter_Capabilities();
      else delete new HT_RASTER_Plotter_Configuration();
    });
    EXPECT_EQ(e.text_a(), std::wstring(c.setter, c.setter + std::strlen(c.setter)));  // the host's own error
    ASSERT_EQ(e.trail_size(), c.trail_after);
    // Only when the trail grew is its last entry the constructor's name.
    if (c.trail_after > c.trail_before) {
      EXPECT_EQ(e.trail().back(), c.caps ? L"HT_RASTER_Plotter_Capabilities::HT_RASTER_Plotter_Capabilities"
                                         : L"HT_RASTER_Plotter_Configuration::HT_RASTER_Plotter_Configuration");
    }
    EXPECT_EQ(HT_Std_Plotter_Class_Factory::live_count(), 0);
  }
}

// Each create call returns the driver's own type. When allocation fails, each returns null instead
// of throwing. An exception raised inside a constructor still reaches the caller.
TEST_F(CapabilitiesAndConfiguration, FactoryMakesTheDriversObjectsOrNull) {
  HT_RASTER_Plotter_Class_Factory factory;
  HT_Smart_Pointer<HT_Error_Handler> handler(new HT_Error_Handler());
  std::unique_ptr<HT_Plotter_Capabilities> caps(factory.HD_Create_Plotter_Capabilities(nullptr, nullptr, nullptr));
  EXPECT_NE(dynamic_cast<HT_RASTER_Plotter_Capabilities*>(caps.get()), nullptr);
  std::unique_ptr<HT_Plotter_Configuration> config(factory.HD_Create_Plotter_Configuration(L"a", L"b", L"c"));
  EXPECT_NE(dynamic_cast<HT_RASTER_Plotter_Configuration*>(config.get()), nullptr);
  std::unique_ptr<HT_Caps_Loader> loader(factory.HD_Create_Caps_Loader(handler));
  EXPECT_NE(dynamic_cast<RASTER_DRC_Caps_Loader*>(loader.get()), nullptr);
  HT_Smart_Pointer<HT_Plotter_Definition> def(factory.HD_Create_Plotter_Definition(handler));
  EXPECT_NE(dynamic_cast<HT_RASTER_Plotter_Definition*>(def.get()), nullptr);
  // This method is not overridden here, so the host's own model comes back.
  std::unique_ptr<HT_Model> model(factory.HD_Create_Model());  // inherited from the host
  EXPECT_NE(model, nullptr);

  // The failure is set before the four calls, and every one of them must return null.
  hoststub::fail_allocation(1, true);
  EXPECT_EQ(factory.HD_Create_Plotter_Capabilities(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(factory.HD_Create_Plotter_Configuration(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(factory.HD_Create_Caps_Loader(handler), nullptr);
  EXPECT_EQ(factory.HD_Create_Plotter_Definition(handler), nullptr);
  // A count of 0 lets allocation succeed again, so the next call reaches the constructor and its
  // creator failure.
  hoststub::fail_allocation(0);
  // A constructor's exception passes through the factory.
  hoststub::fail_creator("HD_Create_Custom_Configurations");
  EXPECT_EQ(thrown_by([&] { delete factory.HD_Create_Plotter_Configuration(nullptr, nullptr, nullptr); }).text_b(),
            L"pCustomCfg");
}

// For both load policies, Load returns true exactly when the module's property file is present.
// Only then are the IO values 5 and 4 and the five entries of the resolution, colour and memory
// table set. After a failed load they keep their zero starting values.
TEST_F(CapabilitiesAndConfiguration, LoaderSetsThePlotterOutputValuesOnlyAfterASuccessfulLoad) {
  HT_Smart_Pointer<HT_Error_Handler> handler(new HT_Error_Handler());
  for (auto policy : {HT_Caps_Loader::Replace, HT_Caps_Loader::Merge}) {
    for (bool with_file : {true, false}) {
      SCOPED_TRACE(with_file ? "with its property file" : "without");
      // The module is placed again for each case with the file, because the case before may have
      // removed the file.
      if (!with_file) std::filesystem::remove(property_file());
      else place_module(module());
      HT_Smart_Pointer<HT_Std_Plotter_Definition> def(new HT_Std_Plotter_Definition(handler));
      auto* meta = new HT_Meta_Capabilities();
      // The meta capabilities carry the module's path as a wide string.
      meta->set_driver_path(wide(module()).c_str());
      def->set_meta_capabilities(meta);
      def->set_plotter_capabilities(new HT_RASTER_Plotter_Capabilities());
      // A fresh loader for each case shares the one error handler.
      RASTER_DRC_Caps_Loader loader(handler);
      EXPECT_EQ(loader.Load(def, policy), with_file);
      const HT_Plotter_IO_Capabilities* io = def->get_plotter_capabilities()->get_io_capabilities();
      EXPECT_EQ(io->get_io_value_first(), with_file ? 5 : 0);
      EXPECT_EQ(io->get_io_value_second(), with_file ? 4 : 0);
      EXPECT_EQ(def->get_plotter_capabilities()->get_res_color_mem_capabilities()->get_entry_count(),
                with_file ? 5 : 0);
    }
  }
  // Without plotter-output capabilities the load still answers, and nothing is touched.
  place_module(module());
  HT_Smart_Pointer<HT_Std_Plotter_Definition> bare(new HT_Std_Plotter_Definition(handler));
  auto* meta = new HT_Meta_Capabilities();
  meta->set_driver_path(wide(module()).c_str());
  bare->set_meta_capabilities(meta);
  bare->set_plotter_capabilities(new HT_Std_Plotter_Capabilities());
  // A standard capabilities object has no IO part, yet Load still returns true.
  EXPECT_TRUE(RASTER_DRC_Caps_Loader().Load(bare, HT_Caps_Loader::Replace));
  // The IO part stays null, so the loader created none.
  EXPECT_EQ(bare->get_plotter_capabilities()->get_io_capabilities(), nullptr);
}

}  // namespace
