// The plot-configuration stand-ins: ownership and copies, the factory's creators and their
// failures, and the host-side filling of a configuration.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "heidi/ht_exception.h"
#include "host/plot_setup.h"
#include "plotcfg/ht_class_factory.h"
#include "plotcfg/ht_plotter_definition.h"
#include "testing/hoststub.h"

namespace {

class PlotCfg : public ::testing::Test {
 protected:
  void SetUp() override { hoststub::reset(); }
  void TearDown() override { hoststub::reset(); }
};

// Counts its destructions so that tests can see when a definition frees the meta capabilities it
// was given.
struct CountedMeta : HT_Meta_Capabilities {
  explicit CountedMeta(int* deaths) : deaths(deaths) {}
  ~CountedMeta() override { ++*deaths; }
  int* deaths;
};

// A job monitor that does nothing; the tests compare only its address, to check that shoebox
// copies share it.
struct NullMonitor : HT_Job_Monitor {
  int job_status(int) override { return 0; }
};

// Capabilities with one size, two colour settings and two custom keys.
std::unique_ptr<HT_Std_Plotter_Capabilities> sample_capabilities() {
  // Every setter below copies its argument, which is why local objects can be passed in and then
  // go out of scope.
  auto caps = std::make_unique<HT_Std_Plotter_Capabilities>();
  HT_Media_Capabilities media;
  media.add_description(HT_Media_Description(L"ISO_A1", {594, 841}, 1));
  // The printable area's second value, 591, is what the configuration later reports as x_max.
  media.add_size(HT_Media_Size(L"ISO_A1_(594.00_x_841.00_MM)", L"ISO_A1", {3, 591, 3, 838}));
  media.add_source(L"P0");
  media.add_source(L"P1");
  HT_ResColorMem_Capabilities rcm;
  // Entry 0 is colour with depth 4 and two resolutions; entry 1 is monochrome with depth -2 and
  // only 600x600. The tests index into these two entries.
  rcm.add_entry(HT_ResColorMem_Entry(L"Color", 4, 1, {HT_Resolution(300, 300), HT_Resolution(600, 600)}));
  rcm.add_entry(HT_ResColorMem_Entry(L"Monochrome", -2, 2, {HT_Resolution(600, 600)}));
  HT_Custom_Capabilities custom;
  // configure_plot copies these defaults into the configuration when the setup gives no value for
  // them.
  custom.add(L"QuixID", HT_Std_Long_Custom_Data(0));
  custom.add(L"RASTER_IE_File_Type", HT_Std_String_Custom_Data(L"TIFF"));
  caps->set_media_capabilities(&media);
  caps->set_res_color_mem_capabilities(&rcm);
  caps->set_custom_capabilities(&custom);
  return caps;
}

// Builds a definition that holds the sample capabilities and an empty media configuration, so the
// size name starts as an empty string.
HT_Smart_Pointer<HT_Std_Plotter_Definition> sample_definition() {
  HT_Smart_Pointer<HT_Std_Plotter_Definition> def(new HT_Std_Plotter_Definition(nullptr));
  // release() hands the raw capabilities to the definition, and the unique_ptr no longer deletes
  // them.
  def->set_plotter_capabilities(sample_capabilities().release());
  HT_Std_Plotter_Configuration* config = new HT_Std_Plotter_Configuration();
  HT_Media_Configuration media;
  config->set_media_configuration(&media);
  def->set_plotter_configuration(config);
  return def;
}

// Returns -999 when the key is missing and -998 when its value is not a long, so a failed lookup
// never equals a real value.
long long_value(const HT_Plotter_Configuration* config, const wchar_t* key) {
  const HT_Custom_Config_Item* item = config->get_custom_configuration()->find(key);
  if (!item) return -999;
  auto* data = dynamic_cast<const HT_Long_Custom_Data*>(item->get_config_value());
  return data ? data->get_value() : -998;
}

TEST_F(PlotCfg, SettersKeepCopiesAndCloneIsDeep) {
  auto caps = sample_capabilities();
  HT_Plotter_IO_Capabilities io;
  io.set_io_values(1, 2);
  caps->set_io_capabilities(&io);
  io.set_io_values(7, 7);  // the capabilities kept their own copy
  EXPECT_EQ(caps->get_io_capabilities()->get_io_value_first(), 1);
  EXPECT_NE(caps->get_io_capabilities(), &io);

  // The clone is deep: changing the original's IO values afterwards leaves the copy's first value
  // at 1.
  std::unique_ptr<HT_Plotter_Capabilities> copy(caps->clone());
  ASSERT_NE(copy, nullptr);
  caps->get_io_capabilities()->set_io_values(9, 9);
  EXPECT_EQ(copy->get_io_capabilities()->get_io_value_first(), 1);
  ASSERT_NE(copy->get_media_capabilities()->find_size(L"ISO_A1_(594.00_x_841.00_MM)"), nullptr);
  EXPECT_EQ(copy->get_res_color_mem_capabilities()->get_entry(1)->get_depth(), -2);
  // Only entries 0 and 1 exist, and entry 0 has just two resolutions, so index 2 is null in both
  // places.
  EXPECT_EQ(copy->get_res_color_mem_capabilities()->get_entry(2), nullptr);
  EXPECT_EQ(copy->get_res_color_mem_capabilities()->get_entry(0)->get_resolution(2), nullptr);
  EXPECT_EQ(copy->get_raster_capabilities(), nullptr);

  caps->set_media_capabilities(nullptr);  // null clears
  EXPECT_EQ(caps->get_media_capabilities(), nullptr);

  // With every allocation now failing, clone returns null instead of a partly built object.
  hoststub::fail_allocation(1, true);  // a clone that cannot be made is null, not half made
  EXPECT_EQ(copy->clone(), nullptr);
  // and a copying setter that cannot copy throws the host's error
  EXPECT_THROW(copy->set_io_capabilities(&io), HT_Error);
}

TEST_F(PlotCfg, DefinitionOwnsWhatItIsGivenAndCopiesTheShoebox) {
  int deaths = 0;
  {
    HT_Std_Plotter_Definition def(nullptr);
    // Setting a second meta capabilities deletes the first; the definition deletes the second when
    // it goes out of scope, which brings deaths to 2.
    def.set_meta_capabilities(new CountedMeta(&deaths));
    def.set_meta_capabilities(new CountedMeta(&deaths));
    EXPECT_EQ(deaths, 1);  // the previous one went

    NullMonitor monitor;
    HT_Host_Shoebox host;
    host.set_path(L"c:\\");
    host.set_job_monitor(&monitor);
    host.set_plot_file_name(L"plot.prn");
    HT_Shoebox shoebox;
    shoebox.set_application_shoebox(&host);
    // The definition deep-copies the shoebox, so the later set_path on host is not seen through
    // kept.
    def.set_shoebox(&shoebox);
    host.set_path(L"changed");
    HT_Host_Shoebox* kept = def.get_shoebox()->get_application_shoebox();
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->get_path(), L"c:\\");
    EXPECT_EQ(kept->get_job_monitor(), &monitor);  // copies share the monitor
    EXPECT_STREQ(kept->get_plot_file_name(), L"plot.prn");
    std::unique_ptr<HT_Shoebox> again(def.get_shoebox()->clone());
    EXPECT_EQ(again->get_application_shoebox()->get_job_monitor(), &monitor);
    // A freshly built host shoebox has a null plot file name, not an empty one.
    EXPECT_EQ(HT_Host_Shoebox().get_plot_file_name(), nullptr);
  }
  EXPECT_EQ(deaths, 2);
}

TEST_F(PlotCfg, MetaCapabilitiesKeepCopiesOfModelAndFamily) {
  HT_Meta_Capabilities meta;
  HT_Model model;
  model.set_model_name(L"LPR300");
  model.add_value_pair(5, 3);
  HT_Family family;
  family.set_family_name(L"largoPRINT");
  meta.set_model(&model);
  meta.set_family(&family);
  meta.set_driver_version(L"1.40");
  // Renaming the local model afterwards does not reach the copy meta kept.
  model.set_model_name(L"other");
  EXPECT_STREQ(meta.get_model()->get_model_name(), L"LPR300");
  std::unique_ptr<HT_Meta_Capabilities> copy(meta.copy());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->get_model(), meta.get_model());
  EXPECT_STREQ(copy->get_family()->get_family_name(), L"largoPRINT");
  EXPECT_STREQ(copy->get_driver_version(), L"1.40");
  ASSERT_EQ(copy->get_model()->get_value_pairs().size(), 1u);
  // No detail text was added, so index 0 has none.
  EXPECT_EQ(copy->get_model()->get_detail_text(0), nullptr);
}

TEST_F(PlotCfg, EachCreatorMakesItsObjectAndFailsAlone) {
  using Creator = std::function<HT_Object*(const HT_Std_Plotter_Class_Factory&)>;
  const struct {
    const char* name;
    Creator create;
  } creators[] = {
      {"HD_Create_Plotter_Definition", [](auto& f) { return f.HD_Create_Plotter_Definition(nullptr); }},
      {"HD_Create_Plotter_Capabilities",
       [](auto& f) { return f.HD_Create_Plotter_Capabilities(nullptr, nullptr, nullptr); }},
      {"HD_Create_Plotter_Configuration", [](auto& f) { return f.HD_Create_Plotter_Configuration(L"", L"", L""); }},
      {"HD_Create_Caps_Loader", [](auto& f) { return f.HD_Create_Caps_Loader(nullptr); }},
      {"HD_Create_Plotter_IO", [](auto& f) { return f.HD_Create_Plotter_IO(nullptr); }},
      {"HD_Create_Meta_Capabilities", [](auto& f) { return f.HD_Create_Meta_Capabilities(); }},
      {"HD_Create_Model", [](auto& f) { return f.HD_Create_Model(); }},
      {"HD_Create_Family", [](auto& f) { return f.HD_Create_Family(); }},
      {"HD_Create_Media_Capabilities", [](auto& f) { return f.HD_Create_Media_Capabilities(); }},
      {"HD_Create_Plotter_IO_Capabilities", [](auto& f) { return f.HD_Create_Plotter_IO_Capabilities(); }},
      {"HD_Create_Pen_Capabilities", [](auto& f) { return f.HD_Create_Pen_Capabilities(); }},
      {"HD_Create_Raster_Capabilities", [](auto& f) { return f.HD_Create_Raster_Capabilities(); }},
      {"HD_Create_Linetype_Capabilities", [](auto& f) { return f.HD_Create_Linetype_Capabilities(); }},
      {"HD_Create_ResColorMem_Capabilities", [](auto& f) { return f.HD_Create_ResColorMem_Capabilities(); }},
      {"HD_Create_InitTerm_Capabilities", [](auto& f) { return f.HD_Create_InitTerm_Capabilities(); }},
      {"HD_Create_Custom_Capabilities", [](auto& f) { return f.HD_Create_Custom_Capabilities(); }},
      {"HD_Create_Media_Configuration", [](auto& f) { return f.HD_Create_Media_Configuration(); }},
      {"HD_Create_Plotter_IO_Configuration", [](auto& f) { return f.HD_Create_Plotter_IO_Configuration(); }},
      {"HD_Create_Pen_Configuration", [](auto& f) { return f.HD_Create_Pen_Configuration(); }},
      {"HD_Create_ResColorMem_Configuration", [](auto& f) { return f.HD_Create_ResColorMem_Configuration(); }},
      {"HD_Create_InitTerm_Configuration", [](auto& f) { return f.HD_Create_InitTerm_Configuration(); }},
      {"HD_Create_Custom_Configurations", [](auto& f) { return f.HD_Create_Custom_Configurations(); }},
      {"HD_Create_Shoebox", [](auto& f) { return f.HD_Create_Shoebox(); }},
      {"HD_Create_Host_Shoebox", [](auto& f) { return f.HD_Create_Host_Shoebox(); }},
  };
  HT_Std_Plotter_Class_Factory factory;
  for (const auto& failing : creators) {
    SCOPED_TRACE(failing.name);
    // Resetting clears the previous pass's failure, so exactly one creator fails in each pass.
    hoststub::reset();
    hoststub::fail_creator(failing.name);
    for (const auto& c : creators) {
      std::unique_ptr<HT_Object> made(c.create(factory));
      // Only the creator named to fail returns null; each of the others still builds its object,
      // and made deletes it.
      EXPECT_EQ(made == nullptr, &c == &failing) << c.name;
    }
  }
  hoststub::reset();
  // Without the second argument only the next allocation fails, so HD_Create_Model gets null and
  // the configuration created after it succeeds.
  hoststub::fail_allocation(1);
  EXPECT_EQ(factory.HD_Create_Model(), nullptr);
  std::unique_ptr<HT_Plotter_Configuration> config(factory.HD_Create_Plotter_Configuration(nullptr, nullptr, nullptr));
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->get_media_configuration(), nullptr);  // the standard one starts without parts
  EXPECT_TRUE(config->get_default());
}

TEST_F(PlotCfg, InjectedSetterFailureCarriesAFilledTrail) {
  // Only set_raster_capabilities throws, with a trail of 31 entries and its own name as text_a.
  hoststub::fail_setter("set_raster_capabilities", 31);
  HT_Std_Plotter_Capabilities caps;
  HT_Raster_Capabilities raster;
  caps.set_media_capabilities(nullptr);  // others work
  try {
    caps.set_raster_capabilities(&raster);
    FAIL() << "no exception";
  } catch (const HT_Exception& e) {
    EXPECT_EQ(e.trail_size(), 31);
    EXPECT_EQ(e.text_a(), L"set_raster_capabilities");
  }
}

TEST_F(PlotCfg, ConfigItemsCopyTheirValues) {
  HT_Custom_Configurations items;
  HT_Std_Long_Custom_Data value(5);
  // The item keeps a copy of the value, so changing value to 6 afterwards leaves the stored value
  // at 5.
  HT_Custom_Config_Item* item = items.set(L"QuixID", &value);
  value.set_value(6);
  EXPECT_EQ(static_cast<HT_Long_Custom_Data*>(item->get_config_value())->get_value(), 5);
  EXPECT_EQ(items.find(L"quixid"), nullptr);  // exact keys
  HT_Std_String_Custom_Data text(L"x");
  item->set_config_value(&text);
  EXPECT_EQ(item->get_config_value()->get_kind(), HT_Custom_Data::String_Data);
  // Setting null clears the value but keeps the item, so the count stays 1.
  item->set_config_value(nullptr);
  EXPECT_EQ(item->get_config_value(), nullptr);
  EXPECT_EQ(items.count(), 1);
}

TEST_F(PlotCfg, ConfigurePlotFollowsTheCapabilities) {
  auto def = sample_definition();
  plothost::PlotSetup setup;
  // Entry 1 is the monochrome one, so its depth -2 and its only resolution, 600, end up in the
  // settings.
  setup.rcm_index = 1;
  setup.copies = 3;
  setup.long_values = {{L"Device_ID", 2}};
  std::string error;
  // The setup names no size or source, so the first of each in the capabilities is taken.
  ASSERT_TRUE(plothost::configure_plot(*def, setup, &error)) << error;
  const HT_Plotter_Configuration* config = def->get_plotter_configuration();
  const HT_Media_Configuration* media = config->get_media_configuration();
  EXPECT_STREQ(media->get_size_name(), L"ISO_A1_(594.00_x_841.00_MM)");  // the first size
  EXPECT_FLOAT_EQ(media->get_printable_area().x_max, 591.0f);
  EXPECT_STREQ(media->get_source_name(), L"P0");
  EXPECT_EQ(media->get_copy_count(), 3);
  const HT_ResColorMem_Configuration* rcm = config->get_res_color_mem_configuration();
  EXPECT_EQ(rcm->get_selected_index(), 1);
  EXPECT_EQ(rcm->get_settings()->get_color_depth(), -2);
  EXPECT_FLOAT_EQ(rcm->get_settings()->get_resolution_xy()[0], 600.0f);
  EXPECT_EQ(long_value(config, L"QuixID"), 0);     // from the capability's default
  EXPECT_EQ(long_value(config, L"Device_ID"), 2);  // given, without a capability
  auto* text = dynamic_cast<HT_String_Custom_Data*>(
      config->get_custom_configuration()->find(L"RASTER_IE_File_Type")->get_config_value());
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->get_value(), L"TIFF");
  // A successful configure marks the configuration as validated and no longer the default.
  EXPECT_TRUE(config->get_validated());
  EXPECT_FALSE(config->get_default());
}

TEST_F(PlotCfg, ConfigurePlotRefusesWhatTheCapabilitiesLackUnlessUnchecked) {
  // Each case asks for something the sample capabilities lack: an unlisted size, entry 2 when only
  // 0 and 1 exist, or a second resolution on an entry that has one.
  const struct {
    const char* name;
    std::function<void(plothost::PlotSetup&)> change;
  } cases[] = {
      {"unknown size", [](auto& s) { s.size_name = L"ISO_A7"; }},
      {"no such entry", [](auto& s) { s.rcm_index = 2; }},
      {"no such resolution",
       [](auto& s) {
         s.rcm_index = 1;
         s.resolution_index = 1;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto def = sample_definition();
    plothost::PlotSetup setup;
    c.change(setup);
    std::string error;
    EXPECT_FALSE(plothost::configure_plot(*def, setup, &error));
    EXPECT_FALSE(error.empty());
    // The refusal writes nothing: the size name stays empty and no custom configuration is
    // created.
    EXPECT_STREQ(def->get_plotter_configuration()->get_media_configuration()->get_size_name(), L"");  // unchanged
    EXPECT_EQ(def->get_plotter_configuration()->get_custom_configuration(), nullptr);
    // With checking off, the same setup is accepted, and even a colour depth of 16, which no entry
    // offers, is stored.
    setup.checked = false;
    setup.color_depth = 16;
    EXPECT_TRUE(plothost::configure_plot(*def, setup, &error));
    EXPECT_EQ(def->get_plotter_configuration()->get_res_color_mem_configuration()->get_settings()->get_color_depth(),
              16);
  }
}

}  // namespace
