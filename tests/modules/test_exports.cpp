// What each built module and resource library exports: the entries the host and the loader
// reach by name, and nothing else of the driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "languages.h"
#include "module_symbols.h"
#include "test_env.h"

namespace {

const std::set<std::string> kModuleExports = {
    // The loader's entry and the resources.
    "DllMain",
    "orlw_resource_directory",
    // The device's creator, under its C name.
    "HD_Create_Plotter_Device",
    // HT_RASTER_Plotter_Class_Factory: constructor, destructor and its four creators.
    "_ZN31HT_RASTER_Plotter_Class_FactoryC1Ev",
    "_ZN31HT_RASTER_Plotter_Class_FactoryC2Ev",
    "_ZN31HT_RASTER_Plotter_Class_FactoryD0Ev",
    "_ZN31HT_RASTER_Plotter_Class_FactoryD1Ev",
    "_ZN31HT_RASTER_Plotter_Class_FactoryD2Ev",
    "_ZNK31HT_RASTER_Plotter_Class_Factory21HD_Create_Caps_LoaderE16HT_Smart_PointerI16HT_Error_HandlerE",
    "_ZNK31HT_RASTER_Plotter_Class_Factory30HD_Create_Plotter_CapabilitiesEPKwS1_S1_",
    "_ZNK31HT_RASTER_Plotter_Class_Factory31HD_Create_Plotter_ConfigurationEPKwS1_S1_",
    "_ZNK31HT_RASTER_Plotter_Class_Factory28HD_Create_Plotter_DefinitionE16HT_Smart_PointerI16HT_Error_HandlerE",
    // RASTER_DRC_Caps_Loader: its two constructors.
    "_ZN22RASTER_DRC_Caps_LoaderC1Ev",
    "_ZN22RASTER_DRC_Caps_LoaderC2Ev",
    "_ZN22RASTER_DRC_Caps_LoaderC1E16HT_Smart_PointerI16HT_Error_HandlerE",
    "_ZN22RASTER_DRC_Caps_LoaderC2E16HT_Smart_PointerI16HT_Error_HandlerE",
    // HT_RASTER_Plotter_Definition: the four methods of its own (not its constructor).
    "_ZN28HT_RASTER_Plotter_Definition15CustomConfigureEP6HWND__",
    "_ZNK28HT_RASTER_Plotter_Definition26Custom_Config_UI_AvailableEv",
    "_ZN28HT_RASTER_Plotter_Definition25get_driver_hints_helpfileER9HT_StringS1_",
    "_ZNK28HT_RASTER_Plotter_Definition22get_true_device_colorsE16HT_Smart_PointerI10HT_PaletteE",
};

const std::set<std::string> kResourceLibraryExports = {"orlw_resource_directory"};

// What a file exports. Built with AddressSanitizer, a library also exports the sanitizer's
// indicator "__odr_asan.<name>" of each global variable it exports; it comes with that export
// and is not counted as one of its own.
std::set<std::string> exports_of(const std::filesystem::path& file) {
  const std::string indicator = "__odr_asan.";
  std::set<std::string> names = testenv::exported_names(file);
  for (auto it = names.begin(); it != names.end();)
    it = it->starts_with(indicator) && names.count(it->substr(indicator.size())) ? names.erase(it) : std::next(it);
  return names;
}

// The names of `actual` that `expected` lacks.
std::set<std::string> beyond(const std::set<std::string>& actual, const std::set<std::string>& expected) {
  std::set<std::string> out;
  for (const std::string& name : actual)
    if (!expected.count(name)) out.insert(name);
  return out;
}

TEST(Exports, EachModuleExportsTheHostsEntriesOnly) {
  for (const languages::Facts& build : languages::kLanguages) {
    const char letter = build.letter;
    SCOPED_TRACE(letter);
    const std::set<std::string> exported = exports_of(testenv::module_path(letter));
    EXPECT_EQ(beyond(exported, kModuleExports), std::set<std::string>{}) << "exported, and should not be";
    EXPECT_EQ(beyond(kModuleExports, exported), std::set<std::string>{}) << "not exported";
  }
}

TEST(Exports, EachResourceLibraryExportsItsResourceDirectoryOnly) {
  for (const languages::Facts& build : languages::kLanguages) {
    const char letter = build.letter;
    SCOPED_TRACE(letter);
    EXPECT_EQ(exports_of(testenv::resource_library_path(letter)), kResourceLibraryExports);
  }
}

}  // namespace
