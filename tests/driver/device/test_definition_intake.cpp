// The device taking over the host's plotter definition, and handing out fresh ones.
#include "config_fixture.h"
#include "driver/config/class_factory.h"
#include "driver/device/raster_driver.h"
#include "heidi/ht_exception.h"
#include "host/plot_setup.h"
#include "plotcfg/ht_caps_loader.h"

namespace {

using testenv::thrown_by;

// Config-side fixture that builds host definitions through the plug-in's factory and caps loader,
// and devices through the module's creator, all sharing one error handler.
class DefinitionIntake : public testenv::ConfigSide {
 protected:
  void SetUp() override {
    ConfigSide::SetUp();
    // Model 1's database is written into the printer-driver directory before each test.
    install(1);
  }

  // The host's definition as a host makes it: through the plug-in's factory and loader.
  HT_Smart_Pointer<HT_Plotter_Definition> host_definition(const plothost::PlotSetup& setup) {
    HT_Smart_Pointer<HT_Plotter_Definition> def(
        HT_RASTER_Plotter_Class_Factory().HD_Create_Plotter_Definition(handler));
    std::unique_ptr<HT_Caps_Loader> loader(HT_RASTER_Plotter_Class_Factory().HD_Create_Caps_Loader(handler));
    // Replace mode loads the capabilities into the new definition, and configure_plot then applies
    // the setup; failures are reported, but the definition is returned regardless.
    EXPECT_TRUE(loader->Load(def, HT_Caps_Loader::Replace));
    std::string error;
    EXPECT_TRUE(plothost::configure_plot(*def, setup, &error)) << error;
    return def;
  }
  std::unique_ptr<RASTER_Driver> device() {
    // The creator's result is cast to the raster driver and given the shared handler at once;
    // setting the handler is what creates the plotter output, as the device tests show.
    std::unique_ptr<RASTER_Driver> d(static_cast<RASTER_Driver*>(HD_Create_Plotter_Device()));
    d->set_error_handler(handler);
    return d;
  }
  HT_Smart_Pointer<HT_Error_Handler> handler{new HT_Error_Handler()};
};

// set_plotter_definition copies the host definition in depth, then reads the custom settings, then
// sets up the palette, as the checks below follow in that order.
TEST_F(DefinitionIntake, OwnDefinitionOfCopiesThenSettingsThenPalette) {
  plothost::PlotSetup setup;
  setup.size_name = L"ISO_A3_(297.00_x_420.00_MM)";
  setup.rcm_index = 4;  // monochrome: the bitonal colour system
  setup.long_values = {{L"ColorMatch", 3}, {L"RASTER_RGB_Back_Color", 0x0000FF}};
  auto host = host_definition(setup);
  auto d = device();
  d->set_plotter_definition(host.get());

  ASSERT_NE(d->m_definition, nullptr);
  // The definition, configuration, capabilities, meta capabilities and shoebox all belong to the
  // device, not the host.
  EXPECT_NE(d->m_definition, host.get());
  EXPECT_NE(dynamic_cast<HT_RASTER_Plotter_Definition*>(d->m_definition), nullptr);
  HT_Plotter_Configuration* config = d->m_definition->get_plotter_configuration();
  ASSERT_NE(config, nullptr);
  EXPECT_NE(config, host->get_plotter_configuration());
  EXPECT_STREQ(config->get_media_configuration()->get_size_name(), L"ISO_A3_(297.00_x_420.00_MM)");
  EXPECT_NE(d->m_definition->get_plotter_capabilities(), host->get_plotter_capabilities());
  EXPECT_NE(d->m_definition->get_meta_capabilities(), host->get_meta_capabilities());
  ASSERT_NE(d->m_definition->get_shoebox(), nullptr);
  EXPECT_NE(d->m_definition->get_shoebox(), host->get_shoebox());
  EXPECT_EQ(d->m_config.m_color_match, 3);
  // 0x0000FF is read with 0xFF added in the top byte.
  EXPECT_EQ(d->m_config.m_back_color, 0xFF0000FFu);
  // The plotter output is handed the device's copy, not the host's definition.
  EXPECT_EQ(d->m_plotter_io->configured_definition(), d->m_definition);
  // Colour setting entry 4 gives colour system 2 and enables the bitonal image action.
  EXPECT_EQ(d->m_page.m_color_system, 2);
  EXPECT_TRUE(d->action(HT_ACTION_DRAW_DCI_BITONAL_IMAGE).enabled);

  // The host's configuration changes later; the device keeps what it copied.
  plothost::PlotSetup other;
  other.rcm_index = 0;
  // Reconfiguring the host afterwards leaves the copied size name as it was.
  ASSERT_TRUE(plothost::configure_plot(*host, other));
  EXPECT_STREQ(config->get_media_configuration()->get_size_name(), L"ISO_A3_(297.00_x_420.00_MM)");

  // A second definition without custom items: every setting back to its default.
  plothost::PlotSetup bare;
  bare.size_name = L"ISO_A4_(210.00_x_297.00_MM)";
  // Without items from the capabilities the custom store is empty, so matching falls back to 1,
  // the back colour to 0xFF000000 and the colour system to 1.
  bare.items_from_capabilities = false;
  auto second = host_definition(bare);
  d->set_plotter_definition(second.get());
  EXPECT_EQ(d->m_config.m_color_match, 1);
  EXPECT_EQ(d->m_config.m_back_color, 0xFF000000u);
  EXPECT_EQ(d->m_page.m_color_system, 1);
  EXPECT_EQ(d->establish_all(), 0);
  EXPECT_EQ(d->m_page.m_resolution, 300);
  EXPECT_EQ(d->m_page.m_page_width, 2410);  // A4 printable from 3 to 207 mm: pixels 35 to 2445 at 300 dpi
}

TEST_F(DefinitionIntake, MissingHostPartsAreNullPointerErrors) {
  auto loaded = host_definition({});
  // Each pass omits one host part: pass 0 the meta capabilities, pass 1 the plotter capabilities
  // and pass 2 the configuration.
  for (int missing = 0; missing < 3; ++missing) {
    HT_Smart_Pointer<HT_Plotter_Definition> host(new HT_Std_Plotter_Definition(handler));
    if (missing != 0) host->set_meta_capabilities(loaded->get_meta_capabilities()->copy());
    if (missing != 1) host->set_plotter_capabilities(loaded->get_plotter_capabilities()->clone());
    if (missing != 2) host->set_plotter_configuration(loaded->get_plotter_configuration()->clone());
    auto d = device();
    // Every omission throws code 101 with the texts below, yet the device keeps the definition it
    // created.
    HT_Exception e = thrown_by([&] { d->set_plotter_definition(host.get()); });
    EXPECT_EQ(e.severity(), HT_Exception::kError) << missing;
    EXPECT_EQ(e.code(), 101) << missing;
    EXPECT_EQ(e.text_a(), L"RASTER_Driver::set_error_handler") << missing;
    EXPECT_EQ(e.text_b(), L".\\raster") << missing;
    EXPECT_NE(d->m_definition, nullptr) << "the new definition stays, without the host's parts";
  }
  auto d = device();
  d->set_plotter_definition(loaded.get());
  // The first allocation fails while the device replaces its definition; the old one is already
  // deleted by then, so the device ends with none.
  hoststub::fail_allocation(1);
  HT_Exception e = thrown_by([&] { d->set_plotter_definition(loaded.get()); });
  EXPECT_EQ(e.code(), 101);
  EXPECT_EQ(d->m_definition, nullptr) << "the old definition is gone, no new one was made";
}

TEST_F(DefinitionIntake, FreshDefinitionsForTheHost) {
  auto d = device();
  d->set_plotter_definition(host_definition({}).get());
  // Each call returns a new definition that the caller owns, and neither is the device's own.
  std::unique_ptr<HT_Plotter_Definition> first(d->get_plotter_definition());
  std::unique_ptr<HT_Plotter_Definition> second(d->get_plotter_definition());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first.get(), second.get());
  EXPECT_NE(first.get(), d->m_definition);
  EXPECT_NE(dynamic_cast<HT_RASTER_Plotter_Definition*>(first.get()), nullptr);
  // An allocation failure during the hand-out throws code 101 naming get_plotter_definition.
  hoststub::fail_allocation(1);
  HT_Exception e = thrown_by([&] { d->get_plotter_definition(); });
  EXPECT_EQ(e.code(), 101);
  EXPECT_EQ(e.text_a(), L"RASTER_Driver::get_plotter_definition");
}

}  // namespace
