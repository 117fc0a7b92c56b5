// Configuration intake: custom settings, the configuration readers, renderer set-up from the
// configuration.
#include <cmath>
#include <cstring>

#include "common/driver_tables.h"
#include "drawing_fixture.h"
#include "driver/device/draw_actions.h"
#include "driver/job/job_state.h"
#include "plot_fixture.h"
#include "propfile/pm_drc_caps_loader.h"
#include "propfile/pm_object.h"
#include "test_env.h"
#include "win32/text.h"

namespace {

using plothost::PlotSetup;

// Drawing-test fixture that swaps the device's plotter definition directly and reads back the
// twenty settings the configuration readers fill in.
class Intake : public DrawingTest {
 protected:
  // Deletes the definition the device holds and stores the given one, so the device owns it from
  // here on; each call frees the previous one, and a null pointer leaves the device with none,
  // which the last missing-pieces case relies on.
  void take(HT_Plotter_Definition* definition) {
    delete d()->m_definition;
    d()->m_definition = definition;
  }
  // Builds a configured definition from the setup and hands it over through the pointer overload.
  void take(PlotSetup setup) { take(testenv::configured_definition(std::move(setup))); }
  // Flattens the configuration in a fixed order: back colour, model, media, paper edge, the dry,
  // lead and speed values, the mode and colour choices, then matching and the four brightness
  // values; tests index into it, e.g. 0 is the back colour and 14 the CAD strength.
  std::vector<int> settings() const {
    const RASTER_Driver& r = *d();
    return {
        int(r.m_config.m_back_color), r.m_config.m_model_index,  r.m_config.m_media_id,    r.m_config.m_paper_head_edge,
        r.m_config.m_dry_scan,        r.m_config.m_dry_page,     r.m_config.m_safty_lead,  r.m_config.m_cut_speed,
        r.m_config.m_opt_mode,        r.m_config.m_print_method, r.m_config.m_res_flag,    r.m_config.m_selected_color,
        r.m_config.m_selected_mono,   r.m_config.m_strong_color, r.m_config.m_strong_cad,  r.m_config.m_color_match,
        r.m_config.m_bright_color,    r.m_config.m_bright_cad,   r.m_config.m_bright_mono, r.m_config.m_bright_bkink};
  }
};

// What read_custom_settings leaves when no item is given; the back colour slot already carries the
// 0xFF top byte the reader adds.
const std::vector<int> kAbsent = {int(0xFF000000u), 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 1, 1, 0, 0, 1, 2, 2, 2, 2};

TEST_F(Intake, AbsentSettingsTakeTheDevicesDefaults) {
  take(PlotSetup{});
  d()->read_custom_settings();
  EXPECT_EQ(settings(), kAbsent);

  // No custom configuration at all: the same.
  HT_Std_Plotter_Definition* bare = testenv::configured_definition();
  // Drops the custom configuration entirely, so the reader has no item store at all rather than an
  // empty one.
  static_cast<HT_Std_Plotter_Configuration*>(bare->get_plotter_configuration())->set_custom_configuration(nullptr);
  take(bare);
  d()->read_custom_settings();
  EXPECT_EQ(settings(), kAbsent);
}

TEST_F(Intake, SettingsAreTakenAsTheyStandAndReadAfreshEachTime) {
  PlotSetup setup;
  // Every key is given a value, and all but the back colour are read back exactly as given.
  setup.long_values = {{L"RASTER_RGB_Back_Color", 0x00FFFFFF},
                       {L"Device_ID", 2},
                       {L"QuixID", 0x1234},
                       {L"PaperHeadEdge", 3},
                       {L"DryScan", 4},
                       {L"DryPage", 5},
                       {L"SaftyLead", 6},
                       {L"CutSpeed", 7},
                       {L"QuixOptMode", 4},
                       {L"QuixPrintMethod", 1},
                       {L"QuixRes", 1},
                       {L"SelectedColor", 0},
                       {L"SelectedMono", 0},
                       {L"StrongColor", 1},
                       {L"StrongCAD", 0},
                       {L"ColorMatch", 3},
                       {L"BrightColor", 4},
                       {L"BrightCAD", 0},
                       {L"BrightMono", 1},
                       {L"BrightBkink", 99}};
  take(setup);
  d()->read_custom_settings();
  // The back colour gains 0xFF in its top byte, so 0x00FFFFFF reads as 0xFFFFFFFF; BrightBkink
  // keeps 99 because this reader stores values without bounding them.
  EXPECT_EQ(settings(),
            (std::vector<int>{int(0xFFFFFFFFu), 2, 0x1234, 3, 4, 5, 6, 7, 4, 1, 1, 0, 0, 1, 0, 3, 4, 0, 1, 99}));

  PlotSetup fewer;
  // Two keys only, listed in a different order from the first setup; the reader looks each one up
  // by name.
  fewer.long_values = {{L"StrongCAD", 1}, {L"RASTER_RGB_Back_Color", 0x00102030}};
  take(fewer);
  d()->read_custom_settings();
  // Only slot 0 (0x00102030 read as 0xFF102030) and slot 14 differ from the defaults, so nothing
  // from the earlier, fuller setup survives the new read.
  std::vector<int> expected = kAbsent;
  expected[0] = int(0xFF102030u);
  expected[14] = 1;
  EXPECT_EQ(settings(), expected) << "keys of the earlier configuration are not kept";
}

TEST_F(Intake, ItemsWithoutALongValueCountAsAbsent) {
  PlotSetup setup;
  // Items present only as strings are ignored, even where the text would be a valid number.
  setup.string_values = {{L"QuixOptMode", L"7"}, {L"ColorMatch", L"2"}};
  HT_Std_Plotter_Definition* definition = testenv::configured_definition(setup);
  // An item that exists but holds no value also falls back to its default.
  definition->get_plotter_configuration()->get_custom_configuration()->set(L"BrightMono", nullptr);
  take(definition);
  d()->read_custom_settings();
  EXPECT_EQ(settings(), kAbsent);
}

TEST_F(Intake, SettingsThatAreNoRowOfTheirTableAreNamed) {
  take(PlotSetup{});
  d()->read_custom_settings();
  // With every setting at its default, no key is named.
  EXPECT_EQ(d()->setting_out_of_range(), nullptr);
  // The matching and the brightness count only in the colour modes that read them.
  constexpr int kColour = 256, kGrey = -256;
  const struct {
    const wchar_t* key;
    long value;
    int depth = kColour;
    std::vector<std::pair<std::wstring, long>> mode = {};
  } cases[] = {
      {L"Device_ID", orlw::kModelCount},
      {L"Device_ID", -1},
      {L"ColorMatch", orlw::MatchingTable.count, kColour, {{L"SelectedColor", 0}}},
      {L"BrightColor", orlw::BrightnessTable.count, kColour, {{L"SelectedColor", 0}}},
      {L"BrightCAD", -1, kColour, {{L"SelectedColor", 1}}},
      {L"BrightMono", 1000000, kGrey, {{L"SelectedMono", 1}}},
      {L"BrightBkink", orlw::BrightnessTable.count, kGrey, {{L"SelectedMono", 0}}},
      {L"DryPage", orlw::DryPageTable.count},
      {L"DryScan", orlw::DryScanTable.count},
      {L"SaftyLead", orlw::SaftyLeadTable.count},
      {L"CutSpeed", orlw::CutSpeedTable.count},
      {L"PaperHeadEdge", orlw::PaperHeadEdgeTable.count},
  };
  // Each case sets one key just outside its table, count being the first missing row and -1 lying
  // below row 0, and expects that key's name back.
  for (const auto& c : cases) {
    PlotSetup setup;
    setup.color_depth = c.depth;
    setup.long_values = c.mode;
    setup.long_values.push_back({c.key, c.value});
    take(setup);
    // Both readers run before the question is asked, since whether a brightness or matching key is
    // judged depends on the depth and on the selected mode.
    d()->read_custom_settings();
    d()->read_color_depth();
    const wchar_t* named = d()->setting_out_of_range();
    // The value is streamed so that a failing case shows which bound was tried.
    EXPECT_STREQ(named, c.key) << c.value;
  }
  PlotSetup last_rows;
  // count - 1 is the last valid row, so neither key is named.
  last_rows.long_values = {{L"Device_ID", orlw::kModelCount - 1}, {L"CutSpeed", orlw::CutSpeedTable.count - 1}};
  take(last_rows);
  d()->read_custom_settings();
  EXPECT_EQ(d()->setting_out_of_range(), nullptr);
}

TEST_F(Intake, ColourDepthSetsTheColourFlag) {
  // Depths 4 and 256 set the colour flag, while -2, -4 and -256 clear it, and all five are stored;
  // 16 and 0 clear the flag too but leave the preset depth 77 in place.
  const struct {
    int depth, flag, kept_depth;
  } cases[] = {{4, 1, 4}, {256, 1, 256}, {-4, 0, -4}, {-256, 0, -256}, {-2, 0, -2}, {16, 0, 77}, {0, 0, 77}};
  for (const auto& c : cases) {
    PlotSetup setup;
    setup.color_depth = c.depth;
    take(setup);
    // The presets differ from every expected result, so each assertion proves that the reader
    // wrote the field or left it alone.
    d()->m_config.m_color_flag = 1;
    d()->m_config.m_color_depth = 77;
    d()->read_color_depth();
    EXPECT_EQ(d()->m_config.m_color_flag, c.flag) << c.depth;
    EXPECT_EQ(d()->m_config.m_color_depth, c.kept_depth) << c.depth;
  }
}

TEST_F(Intake, MediaSourceCopiesAndOption) {
  // Only the exact names P0 to P3 give codes 0 to 3; lower case, a trailing space, a bare P and P4
  // all give 0.
  const struct {
    const wchar_t* source;
    int code;
  } sources[] = {{L"P0", 0}, {L"P1", 1}, {L"P2", 2}, {L"P3", 3}, {L"p1", 0}, {L"P1 ", 0}, {L"P", 0}, {L"P4", 0}};
  for (const auto& s : sources) {
    PlotSetup setup;
    setup.source_name = s.source;
    setup.checked = false;  // names the capabilities lack reach the driver as they are
    take(setup);
    // Preset 9 shows that the reader overwrites the code even when no name matches.
    d()->job().media_source_code = 9;
    d()->read_media_source_code();
    EXPECT_EQ(d()->job().media_source_code, s.code);
  }
  PlotSetup setup;
  setup.copies = 3;
  setup.option_flag = 0;
  take(setup);
  d()->read_copy_count();
  d()->read_media_flag();
  d()->read_printable_area();
  EXPECT_EQ(d()->job().copy_count, 3);
  EXPECT_EQ(d()->job().media_flag, 0);
  setup.option_flag = 5;
  take(setup);
  d()->read_media_flag();
  // Any non-zero option flag becomes 1, so 5 is read as 1.
  EXPECT_EQ(d()->job().media_flag, 1);
}

TEST_F(Intake, PaperNameOfTheSizeNamesFirstMatchingPrefix) {
  // Sizes that share a beginning are told apart: ISO_A3+ gives ISO_A3_PLUS although it also begins
  // with ISO_A3, and ANSI_B_Super gives SUPER_B rather than LEDGER.
  const struct {
    const wchar_t* size;
    const char* paper;
  } cases[] = {
      {L"ISO_A3+_(329.00_x_483.00_MM)", "ISO_A3_PLUS"},
      {L"ISO_A3_(297.00_x_420.00_MM)", "ISO_A3"},
      {L"ANSI_B_Super_(13.00_x_19.00_Inches)", "SUPER_B"},
      {L"ANSI_B_(11.00_x_17.00_Inches)", "LEDGER"},
      {L"User-12", "CUSTOM"},
      {L"UserDefined_Roll", "CUSTOM"},
      {L"User", ""},
      {L"Poster_Roll", ""},
  };
  for (const auto& c : cases) {
    PlotSetup setup;
    setup.size_name = c.size;
    setup.checked = false;
    take(setup);
    // A stale name is planted so that the empty results prove the reader clears the field when
    // nothing matches.
    std::strcpy(d()->job().paper_name, "stale");
    d()->read_paper_name();
    EXPECT_STREQ(d()->job().paper_name, c.paper);
  }
}

using ConfiguredSetup = Intake;

TEST_F(ConfiguredSetup, PaletteFollowsTheSelectedColourSetting) {
  const struct {
    int entry;
    int system;
    int image_action;
  } cases[] = {{testenv::kRgbEntry, 1, HT_ACTION_DRAW_RGB32_IMAGE},
               {testenv::kPaletteEntry, 0, HT_ACTION_DRAW_INDEX8_IMAGE},
               {testenv::kBitonalEntry, 2, HT_ACTION_DRAW_DCI_BITONAL_IMAGE}};
  // Each colour setting entry picks a colour system and enables its own image action: RGB gives 1,
  // palette 0 and bitonal 2.
  for (const auto& c : cases) {
    PlotSetup setup;
    setup.rcm_index = c.entry;
    take(setup);
    d()->spd_initialize_palette();
    EXPECT_EQ(d()->m_page.m_color_system, c.system);
    EXPECT_TRUE(d()->action(c.image_action).enabled);
  }
  PlotSetup odd;
  odd.rcm_index = testenv::kOddEntry;
  take(odd);
  // An entry the driver cannot draw with throws code 102, naming the dot action.
  HT_Exception e = thrown_by([&] { d()->spd_initialize_palette(); });
  EXPECT_EQ(e.code(), 102);
  EXPECT_EQ(e.text_a(), L"raster_plotter_draw_dci_dot");

  PlotSetup missing;
  // Index 9 has no entry; with checking off it still reaches the driver, which throws code 101.
  missing.rcm_index = 9;
  missing.checked = false;
  take(missing);
  e = thrown_by([&] { d()->spd_initialize_palette(); });
  EXPECT_EQ(e.severity(), HT_Exception::kError);
  EXPECT_EQ(e.code(), 101);
  EXPECT_EQ(e.text_a(), L"RASTER_Driver::spd_initialize_palette");
  EXPECT_EQ(e.text_b(), L".\\raster");
}

TEST_F(ConfiguredSetup, PageFromTheMediaAndTheSelectedResolution) {
  PlotSetup setup;
  setup.printable_area = HT_Printable_Area{0, 100, 0, 50};
  take(setup);
  // The palette step runs before establishing, the order every page test here keeps.
  d()->spd_initialize_palette();
  EXPECT_EQ(d()->establish_all(), 0);
  EXPECT_EQ(d()->m_page.m_resolution, 300);
  // 100 mm at 300 dpi is 100 / 25.4 * 300 = 1181.1, which rounds to 1181; at this setting the
  // buffer and the renderer window are 1190 wide.
  EXPECT_EQ(d()->m_page.m_page_width, 1181);
  // 50 mm is 590.55 and rounds to 591, and the height comes out one more, 592, as the -1 + 2 in
  // the 720 dpi case shows; the buffer keeps that height.
  EXPECT_EQ(d()->m_page.m_page_height, 592);
  EXPECT_EQ(d()->m_page.m_buffer_width, 1190);
  EXPECT_EQ(d()->m_page.m_buffer_height, 592);
  EXPECT_EQ(d()->current_options().window_width(), 1190);

  setup.resolution_index = 4;  // 720 x 360: y scales with its own resolution
  take(setup);
  d()->establish_configuration();
  EXPECT_EQ(d()->m_page.m_resolution, 720);
  // 100 mm at 720 dpi is 2834.6 and rounds to 2835; the height uses 360 dpi, where 708.7 rounds to
  // 709, and adding 1 gives 710.
  EXPECT_EQ(d()->m_page.m_page_width, int(std::floor(100 / 25.4f * 720.0 + 0.5)));
  EXPECT_EQ(d()->m_page.m_page_height, int(std::floor(50 / double(25.4f) * 360.0 + 0.5)) - 1 + 2);
  // Above 400 dpi the dot action is switched to the over-400 dpi drawer.
  EXPECT_EQ(d()->action(HT_ACTION_DRAW_DCI_DOT).function,
            reinterpret_cast<HT_Action_Function>(&raster_plotter_draw_over400dpi_dci_dot));

  PlotSetup pixels;
  pixels.size_name = L"Pixels";
  pixels.resolution_index = 1;
  take(pixels);
  d()->establish_configuration();
  EXPECT_EQ(d()->m_page.m_resolution, 100) << "a medium that does not scale draws at 100 dpi";
  EXPECT_EQ(d()->m_page.m_page_width, 11);
  EXPECT_EQ(d()->m_page.m_page_height, 8);
}

TEST_F(ConfiguredSetup, PageBeyondThePageRasterLimitIsRefusedBeforeAnyRasterIsMade) {
  // A custom medium of 5 x 5 metres at 600 dpi: each side fits an image, the whole would be a
  // 55.8 GB page raster at 32 bits a pixel; palette and bitonal pages are refused the same.
  for (int entry : {testenv::kRgbEntry, testenv::kPaletteEntry, testenv::kBitonalEntry}) {
    // Each side is 5000 / 25.4 * 600, about 118110 pixels, and 118110 squared is about 1.4e10
    // pixels; at four bytes each that gives the size stated above.
    PlotSetup setup;
    setup.rcm_index = entry;
    setup.resolution_index = 1;
    setup.printable_area = HT_Printable_Area{0, 5000, 0, 5000};
    take(setup);
    d()->spd_initialize_palette();
    HT_Exception e = thrown_by([&] { d()->establish_all(); });
    EXPECT_EQ(e.severity(), HT_Exception::kSevere) << entry;
    EXPECT_EQ(e.code(), 102) << entry;
    EXPECT_EQ(e.text_a(), L"RASTER_Driver::establish_configuration") << entry;
    EXPECT_EQ(e.text_b(), L"Image Engine main image creation failure") << entry;
    // The limit is checked before the buffer fields are set, so the refused page leaves width 0
    // and no image.
    EXPECT_EQ(d()->m_page.m_buffer_width, 0) << "the refused page is not taken";
    EXPECT_EQ(d()->m_raster_buffer.image(), nullptr);
  }
}

TEST_F(ConfiguredSetup, EveryMediumOfThePropertyFileFitsAtEveryResolution) {
  // The property file the build installs beside the module, each medium taken whole (no
  // margins) with every colour setting and resolution the file offers.
  const std::wstring drc = wintext::from_utf8((testenv::build_dir() / "modules" / "orlw10e10_10.DRC").string());
  PM_Object file;
  file.load(drc.c_str(), PM_Object::Text_File, L"\\");
  HT_Smart_Pointer<HT_Std_Plotter_Capabilities> caps(new HT_Std_Plotter_Capabilities());
  std::wstring error;
  // If filling fails, the loader's error text is shown.
  ASSERT_TRUE(PM_DRC_Caps_Loader::fill(file, *caps, error)) << wintext::to_utf8(error);
  const HT_Media_Capabilities* media = caps->get_media_capabilities();
  const HT_ResColorMem_Capabilities* rcm = caps->get_res_color_mem_capabilities();
  ASSERT_FALSE(media->get_sizes().empty());
  ASSERT_GT(rcm->get_entry_count(), 0);

  double largest_pixels = 0;
  for (const HT_Media_Size& size : media->get_sizes()) {
    const HT_Media_Extent extent = media->find_description(size.get_description_name())->get_extent();
    for (int entry = 0; entry < rcm->get_entry_count(); ++entry) {
      // Resolutions are walked until get_resolution answers null or zero for the index.
      for (int resolution = 0; rcm->get_entry(entry)->get_resolution(resolution); ++resolution) {
        // A fresh definition is built for each combination, each with its own clone of the
        // capabilities, since take deletes the one before.
        auto* definition = new HT_Std_Plotter_Definition(HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()));
        definition->set_plotter_capabilities(caps->clone());
        definition->set_plotter_configuration(new HT_Std_Plotter_Configuration());
        PlotSetup setup;
        setup.size_name = size.get_name();
        // The printable area spans the whole extent, so no margin shrinks the page.
        setup.printable_area = HT_Printable_Area{0, extent.width, 0, extent.length};
        setup.rcm_index = entry;
        setup.resolution_index = resolution;
        ASSERT_TRUE(plothost::configure_plot(*definition, setup));
        take(definition);
        const std::string what = wintext::to_utf8(size.get_name()) + " colour setting " + std::to_string(entry) +
                                 " resolution " + std::to_string(resolution);
        d()->spd_initialize_palette();
        EXPECT_NO_THROW(d()->establish_configuration()) << what;
        // Tracks the largest buffer, counting one more column and row than the stored width and
        // height, to compare with the expected maximum below.
        largest_pixels =
            std::max(largest_pixels, double(d()->m_page.m_buffer_width + 1) * (d()->m_page.m_buffer_height + 1));
      }
    }
  }
  // The largest is the one the limit's comment and the property-file notes name: 44 x 62
  // inches at 600 dpi. A larger medium in the file asks for the limit to be looked at again.
  EXPECT_EQ(largest_pixels, double(26399 + 11) * (37201 + 1));
}

TEST_F(ConfiguredSetup, MissingPiecesOfTheConfigurationAreNullPointerErrors) {
  // Each missing piece must surface from establish_configuration as code 101 with the same two
  // texts.
  auto expect_101 = [&](const char* what) {
    HT_Exception e = thrown_by([&] { d()->establish_configuration(); });
    EXPECT_EQ(e.code(), 101) << what;
    EXPECT_EQ(e.text_a(), L"RASTER_Driver::establish_configuration") << what;
    EXPECT_EQ(e.text_b(), L".\\raster") << what;
  };
  PlotSetup unknown;
  // A size name the capabilities lack; with checking off it still reaches the driver.
  unknown.size_name = L"A0_(841.00_x_1189.00_MM)";
  unknown.checked = false;
  take(unknown);
  expect_101("no media size of the name");
  PlotSetup orphan;
  // A size that exists but has no media description.
  orphan.size_name = L"Orphan";
  take(orphan);
  expect_101("no media description of the size");

  HT_Std_Plotter_Definition* no_rcm_caps = testenv::configured_definition();
  // Both the capability half and the configuration half are removed.
  no_rcm_caps->get_plotter_capabilities()->set_res_color_mem_capabilities(nullptr);
  no_rcm_caps->get_plotter_configuration()->set_res_color_mem_configuration(nullptr);
  take(no_rcm_caps);
  expect_101("neither res-colour-memory part");
  HT_Std_Plotter_Definition* no_rcm = testenv::configured_definition();
  no_rcm->get_plotter_configuration()->set_res_color_mem_configuration(nullptr);
  take(no_rcm);
  expect_101("no res-colour-memory configuration");
  PlotSetup no_resolution;
  // Resolution index 7 has no entry.
  no_resolution.resolution_index = 7;
  no_resolution.checked = false;
  take(no_resolution);
  expect_101("no resolution of the selected index");
  // A null definition: take deletes the old one and leaves none.
  take(static_cast<HT_Plotter_Definition*>(nullptr));
  expect_101("no definition");
}

}  // namespace
