// The Custom Properties of each language build, through the plug-in module as the host loads
// it (on a system of the build's language): the pages in the build's language with its labels,
// the Support page's Alt letters and its message, the keep-media-size box of the French build,
// and OK writing into the definition the host holds. Pictures of the pages of every build go
// to <build>/pictures/<language>/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "host/configuration.h"
#include "host/plot_setup.h"
#include "host/plugin.h"
#include "language_probe.h"
#include "languages.h"
#include "plotcfg/ht_custom.h"
#include "test_env.h"
#include "testing/afx_stub.h"
#include "testing/hoststub.h"
#include "tools/qxfgen/qxfgen.h"
#include "win32/text.h"

namespace {

namespace fs = std::filesystem;

long setting(const HT_Plotter_Definition& def, const wchar_t* key) {
  const HT_Custom_Config_Item* item = def.get_plotter_configuration()->get_custom_configuration()->find(key);
  const auto* data = item ? dynamic_cast<const HT_Long_Custom_Data*>(item->get_config_value()) : nullptr;
  return data ? data->get_value() : -999;
}

// The plug-in's plotter definition, configured as the host does for a plot (media row 1).
HT_Smart_Pointer<HT_Plotter_Definition> configured(plothost::Plugin& plugin,
                                                   std::vector<std::pair<std::wstring, long>> long_values = {}) {
  HT_Smart_Pointer<HT_Error_Handler> handler(new HT_Error_Handler());
  std::string error;
  HT_Smart_Pointer<HT_Plotter_Definition> def = plothost::load_definition(plugin, handler, error);
  EXPECT_TRUE(def) << error;
  if (!def) return def;
  plothost::PlotSetup setup;
  setup.rcm_index = 1;
  setup.long_values = std::move(long_values);
  EXPECT_TRUE(plothost::configure_plot(*def, setup, &error)) << error;
  return def;
}

TEST(ModuleProperties, EachBuildOpensItsSheetWithItsOwnLettersAndWritesOnOk) {
  testenv::TempDir dir;
  ASSERT_TRUE(qxfgen::write_driver_dir((dir.path() / "drivers").string()));
  fs::create_directories(dir.path() / "host" / "drv");
  const fs::path log = dir.path() / "supweb.log";
  setenv("ORLW_SUPWEB_LOG", log.c_str(), 1);

  // The words each build shows, beside the facts of its resource folder.
  struct Words {
    std::vector<std::wstring> pages;
    const wchar_t* image;  // the print priority "Image", a label of the build's tables
  };
  const std::map<char, Words> words = {
      {'j', {{L"基本設定", L"サポート"}, L"イメージ"}},  {'e', {{L"Main", L"Support"}, L"Image"}},
      {'f', {{L"Principal", L"Assistance"}, L"Image"}},  {'i', {{L"Principale", L"Assistenza"}, L"Immagine"}},
      {'g', {{L"Allgemein", L"Kundendienst"}, L"Bild"}}, {'s', {{L"Principal", L"Soporte"}, L"Imagen"}}};
  for (const languages::Facts& b : languages::kLanguages) {
    SCOPED_TRACE(b.letter);
    ASSERT_TRUE(words.count(b.letter)) << "no words of the build " << b.letter << " here";
    const auto& w = words.at(b.letter);
    hoststub::reset();
    fs::remove(log);
    fs::copy_file(SUPWEB_LIBRARY, dir.path() / "host" / "drv" / "orlsupweb.dll", fs::copy_options::overwrite_existing);
    const fs::path pictures = testenv::build_dir() / "pictures" / b.folder;
    fs::create_directories(pictures);
    plothost::set_driver_directory((dir.path() / "drivers").string());
    hoststub::set_module_path(nullptr, wintext::from_utf8((dir.path() / "host" / "plothost").string()));
    plothost::Plugin plugin(wintext::from_utf8(testenv::module_path(b.letter).string()));
    ASSERT_NE(plugin.module(), nullptr) << plugin.error();
    EXPECT_EQ(hoststub::ansi_code_page(), b.code_page);
    // The message of the build's language library, which its module is made with.
    const testenv::LanguageTexts* texts = testenv::language_texts(b.letter);
    ASSERT_NE(texts, nullptr);
    HT_Smart_Pointer<HT_Plotter_Definition> def = configured(plugin, {{L"Device_ID", 0}, {L"DryPage", 4}});
    ASSERT_TRUE(def);
    ASSERT_TRUE(def->Custom_Config_UI_Available());

    afx_stub::script([&](afx_stub::Dialog& d) {
      EXPECT_EQ(d.page_labels(), w.pages);
      EXPECT_FALSE(d.entries(1007).empty());
      ASSERT_FALSE(d.entries(141).empty());
      EXPECT_EQ(d.entries(141)[0], w.image);
      EXPECT_TRUE(d.write_svg((pictures / "main.svg").string()));
      afx_stub::script([&](afx_stub::Dialog& detail) {
        EXPECT_EQ(detail.visible(1021), b.letter == 'f');
        EXPECT_EQ(detail.enabled(1021), b.letter == 'f');
        EXPECT_EQ(detail.click(1021), b.letter == 'f');
        EXPECT_TRUE(detail.write_svg((pictures / "media_details.svg").string()));
        detail.ok();
      });
      EXPECT_TRUE(d.click(1037));
      EXPECT_TRUE(d.switch_page(1));
      EXPECT_TRUE(d.write_svg((pictures / "support.svg").string()));
      EXPECT_TRUE(d.focus(137));
      EXPECT_TRUE(d.mnemonic(b.alt_support));
      EXPECT_TRUE(d.mnemonic(b.alt_manual));
      // Without its support-web library the page says so in the build's language.
      fs::remove(dir.path() / "host" / "drv" / "orlsupweb.dll");
      hoststub::clear_message_boxes();
      EXPECT_TRUE(d.mnemonic(b.alt_support));
      ASSERT_EQ(hoststub::message_boxes().size(), 1u);
      std::wstring text = texts->library_not_found;
      EXPECT_EQ(hoststub::message_boxes()[0].text, text.replace(text.find(L"%ls"), 3, L"orlsupweb.dll"));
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
    EXPECT_EQ(support.substr(0, 11), "LPR200|1|" + std::to_string(b.support_language_index) + "|");
    EXPECT_EQ(manual.substr(0, 11), "LPR200|2|" + std::to_string(b.support_language_index) + "|");
    def.reset();
  }
  unsetenv("ORLW_SUPWEB_LOG");
  hoststub::reset();
}

TEST(ModuleProperties, JapaneseLabelsReadAsJapaneseOnAJapaneseSystemOnly) {
  testenv::TempDir dir;
  ASSERT_TRUE(qxfgen::write_driver_dir((dir.path() / "drivers").string()));
  hoststub::reset();
  plothost::set_driver_directory((dir.path() / "drivers").string());
  plothost::Plugin plugin(wintext::from_utf8(testenv::module_path('j').string()));
  ASSERT_NE(plugin.module(), nullptr) << plugin.error();
  EXPECT_EQ(hoststub::ansi_code_page(), 932u);  // the host runs the Japanese build on a Japanese system
  HT_Smart_Pointer<HT_Plotter_Definition> def = configured(plugin);
  ASSERT_TRUE(def);

  std::vector<std::wstring> shown[2];
  for (int run = 0; run < 2; ++run) {
    // The second time the same build runs on a Western system.
    if (run == 1) hoststub::set_ansi_code_page(1252);
    afx_stub::script([&](afx_stub::Dialog& d) {
      shown[run] = d.entries(141);
      d.ok();
    });
    EXPECT_TRUE(def->CustomConfigure(nullptr));
  }
  ASSERT_FALSE(shown[0].empty());
  ASSERT_FALSE(shown[1].empty());
  EXPECT_EQ(shown[0][0], L"イメージ");
  // Read through code page 1252, each of the label's eight bytes becomes a character of its own.
  EXPECT_EQ(shown[1][0].size(), 8u);
  def.reset();
  hoststub::reset();
}

}  // namespace
