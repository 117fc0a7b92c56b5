// The Custom Properties of each language build, through the plug-in module as the host loads
// it: the Support page's Alt letters, the keep-media-size box of the French build, and OK
// writing into the definition the host holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/configuration.h"
#include "host/plugin.h"
#include "plotcfg/ht_custom.h"
#include "test_env.h"
#include "testing/afx_stub.h"
#include "testing/hoststub.h"
#include "testing/plot_setup.h"
#include "tools/qxfgen/qxfgen.h"
#include "win32/text.h"

namespace {

namespace fs = std::filesystem;

long setting(const HT_Plotter_Definition& def, const wchar_t* key) {
  const HT_Custom_Config_Item* item = def.get_plotter_configuration()->get_custom_configuration()->find(key);
  const auto* data = item ? dynamic_cast<const HT_Long_Custom_Data*>(item->get_config_value()) : nullptr;
  return data ? data->get_value() : -999;
}

TEST(ModuleProperties, EachBuildOpensItsSheetWithItsOwnLettersAndWritesOnOk) {
  testenv::TempDir dir;
  ASSERT_TRUE(qxfgen::write_driver_dir((dir.path() / "drivers").string()));
  fs::create_directories(dir.path() / "host" / "drv");
  fs::copy_file(SUPWEB_LIBRARY, dir.path() / "host" / "drv" / "orlsupweb.dll");
  const fs::path log = dir.path() / "supweb.log";
  setenv("ORLW_SUPWEB_LOG", log.c_str(), 1);

  const struct {
    char letter;
    wchar_t support, manual;
    int language;
  } builds[] = {{'j', L'S', L'M', 1}, {'e', L'S', L'M', 2}, {'f', L'F', L'M', 3},
                {'i', L'Z', L'M', 4}, {'g', L'F', L'Z', 5}, {'s', L'F', L'A', 6}};
  for (const auto& b : builds) {
    SCOPED_TRACE(b.letter);
    hoststub::reset();
    fs::remove(log);
    plothost::set_driver_directory((dir.path() / "drivers").string());
    hoststub::set_module_path(nullptr, wintext::from_utf8((dir.path() / "host" / "plothost").string()));
    plothost::Plugin plugin(wintext::from_utf8(testenv::module_path(b.letter).string()));
    ASSERT_NE(plugin.module(), nullptr) << plugin.error();
    HT_Smart_Pointer<HT_Error_Handler> handler(new HT_Error_Handler());
    std::string error;
    HT_Smart_Pointer<HT_Plotter_Definition> def = plothost::load_definition(plugin, handler, error);
    ASSERT_TRUE(def) << error;
    hoststub::PlotSetup setup;
    setup.rcm_index = 1;
    setup.long_values = {{L"Device_ID", 0}, {L"DryPage", 4}};
    ASSERT_TRUE(hoststub::configure_plot(*def, setup, &error)) << error;
    ASSERT_TRUE(def->Custom_Config_UI_Available());

    afx_stub::script([&](afx_stub::Dialog& d) {
      EXPECT_EQ(d.page_labels(), (std::vector<std::wstring>{L"Main", L"Support"}));
      EXPECT_FALSE(d.entries(1007).empty());
      afx_stub::script([&](afx_stub::Dialog& detail) {
        EXPECT_EQ(detail.visible(1021), b.letter == 'f');
        EXPECT_EQ(detail.enabled(1021), b.letter == 'f');
        EXPECT_EQ(detail.click(1021), b.letter == 'f');
        detail.ok();
      });
      EXPECT_TRUE(d.click(1037));
      EXPECT_TRUE(d.switch_page(1));
      EXPECT_TRUE(d.focus(137));
      EXPECT_TRUE(d.mnemonic(b.support));
      EXPECT_TRUE(d.mnemonic(b.manual));
      EXPECT_TRUE(d.ok());
    });
    EXPECT_TRUE(def->CustomConfigure(nullptr));
    EXPECT_TRUE(afx_stub::problems().empty());
    EXPECT_EQ(setting(*def, L"CartrigeOpt"), 256);
    EXPECT_EQ(setting(*def, L"DryPage"), 4);
    EXPECT_EQ(setting(*def, L"PaperHeadEdge"), b.letter == 'f' ? 1 : 0);

    std::ifstream in(log);
    std::string support, manual;
    std::getline(in, support);
    std::getline(in, manual);
    EXPECT_EQ(support.substr(0, 11), "LPR200|1|" + std::to_string(b.language) + "|");
    EXPECT_EQ(manual.substr(0, 11), "LPR200|2|" + std::to_string(b.language) + "|");
    def.reset();
  }
  unsetenv("ORLW_SUPWEB_LOG");
  hoststub::reset();
}

}  // namespace
