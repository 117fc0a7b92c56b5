// Plotter definitions with the capabilities a test needs and a configuration filled as the
// host fills it.
#pragma once

#include <gtest/gtest.h>

#include "host/plot_setup.h"
#include "plotcfg/ht_plotter_definition.h"

namespace testenv {

// Colour settings of the test capabilities, by res-colour-memory index.
inline constexpr int kRgbEntry = 0, kPaletteEntry = 1, kBitonalEntry = 2, kOddEntry = 3;
// Resolutions of every entry, by resolution index.
inline constexpr float kResolutions[][2] = {{300, 300}, {600, 600}, {400, 400}, {401, 401}, {720, 360}};

// Media sizes: "ISO_A3_(297.00_x_420.00_MM)" (areas in millimetres), "Pixels" (areas in
// pixels), "Orphan" (its description is missing). Sources P0 and P1.
inline HT_Std_Plotter_Capabilities* test_capabilities() {
  auto* caps = new HT_Std_Plotter_Capabilities();
  HT_Media_Capabilities media;
  media.add_description(HT_Media_Description(L"ISO_A3", {297, 420}, 1));
  media.add_description(HT_Media_Description(L"Raw", {100, 100}, 0));
  media.add_description(HT_Media_Description(L"ISO_A3", {297, 420}, 0));  // a later one of the name
  media.add_size(HT_Media_Size(L"ISO_A3_(297.00_x_420.00_MM)", L"ISO_A3", {5, 292, 5, 415}));
  media.add_size(HT_Media_Size(L"Pixels", L"Raw", {0, 10, 0, 6}));
  media.add_size(HT_Media_Size(L"Orphan", L"Missing", {0, 10, 0, 10}));
  media.add_source(L"P0");
  media.add_source(L"P1");
  caps->set_media_capabilities(&media);
  std::vector<HT_Resolution> resolutions;
  for (const auto& r : kResolutions) resolutions.emplace_back(r[0], r[1]);
  HT_ResColorMem_Capabilities rcm;
  rcm.add_entry(HT_ResColorMem_Entry(L"Colour", 256, 1, resolutions));
  rcm.add_entry(HT_ResColorMem_Entry(L"Palette", 256, 0, resolutions));
  rcm.add_entry(HT_ResColorMem_Entry(L"Two colours", -2, 2, resolutions));
  rcm.add_entry(HT_ResColorMem_Entry(L"Odd", 16, 5, resolutions));
  caps->set_res_color_mem_capabilities(&rcm);
  return caps;
}

// A definition holding the test capabilities and an empty configuration.
inline HT_Std_Plotter_Definition* test_definition() {
  auto* definition = new HT_Std_Plotter_Definition(HT_Smart_Pointer<HT_Error_Handler>(new HT_Error_Handler()));
  definition->set_plotter_capabilities(test_capabilities());
  definition->set_plotter_configuration(new HT_Std_Plotter_Configuration());
  return definition;
}

// The test definition configured as the host would; no custom items unless given.
inline HT_Std_Plotter_Definition* configured_definition(plothost::PlotSetup setup = {}) {
  HT_Std_Plotter_Definition* definition = test_definition();
  std::string error;
  EXPECT_TRUE(plothost::configure_plot(*definition, setup, &error)) << error;
  return definition;
}

}  // namespace testenv
