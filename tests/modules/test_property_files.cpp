// The property file the build installs beside each module: it loads through the host's
// standard loader, and every media size it offers maps to its medium through the paper
// names of its own build.
#include <gtest/gtest.h>

#include <cwchar>
#include <set>

#include "common/driver_tables.h"
#include "language_probe.h"
#include "languages.h"
#include "plotcfg/ht_plotter_definition.h"
#include "propfile/pm_drc_caps_loader.h"
#include "propfile/pm_object.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "win32/text.h"

namespace {

// The device name of the first row whose prefix begins the size name, as the device looks it up.
std::wstring device_name(const orlw::PaperNameEntry* table, const wchar_t* size_name) {
  for (int row = 0; row < orlw::kPaperNameRows; ++row) {
    size_t n = std::wcslen(table[row].host_prefix);
    if (std::wcsncmp(size_name, table[row].host_prefix, n) == 0) return table[row].device_name;
  }
  return L"";
}

TEST(PropertyFiles, EachBuildsFileOffersItsSizesColoursAndSettings) {
  for (const languages::Facts& build : languages::kLanguages) {
    const char letter = build.letter;
    SCOPED_TRACE(letter);
    hoststub::reset();
    std::wstring module = wintext::from_utf8(testenv::module_path(letter).string());
    HMODULE handle = LoadLibraryW(module.c_str());
    ASSERT_NE(handle, nullptr);
    // The paper names of the build's language library, which its module is made with.
    const testenv::LanguageTexts* texts = testenv::language_texts(letter);
    ASSERT_NE(texts, nullptr);
    const orlw::PaperNameEntry* table = texts->paper_names;

    HT_Smart_Pointer<HT_Error_Handler> handler(new HT_Error_Handler());
    HT_Smart_Pointer<HT_Std_Plotter_Definition> def(new HT_Std_Plotter_Definition(handler));
    auto* meta = new HT_Meta_Capabilities();
    meta->set_driver_path(module.c_str());
    def->set_meta_capabilities(meta);
    def->set_plotter_capabilities(new HT_Std_Plotter_Capabilities());
    ASSERT_TRUE(PM_DRC_Caps_Loader(handler).Load(def, HT_Caps_Loader::Replace))
        << (handler->reports().empty() ? "" : wintext::to_utf8(handler->reports()[0].text));
    const HT_Plotter_Capabilities* caps = def->get_plotter_capabilities();

    const HT_Media_Capabilities* media = caps->get_media_capabilities();
    // Every paper of the paper-name table once, and A1 to A3 once more turned to landscape.
    EXPECT_EQ(media->get_sizes().size(), size_t(orlw::kPaperNameRows - 1 + 3));
    std::set<std::wstring> descriptions;
    for (const HT_Media_Size& size : media->get_sizes()) {
      std::wstring device = device_name(table, size.get_name());
      std::wstring description = size.get_description_name();
      const HT_Media_Description* d = media->find_description(description.c_str());
      ASSERT_NE(d, nullptr) << wintext::to_utf8(description);
      if (description.ends_with(L"_LANDSCAPE")) {
        EXPECT_EQ(device + L"_LANDSCAPE", description) << wintext::to_utf8(size.get_name());
        EXPECT_GT(d->get_extent().width, d->get_extent().length);
      } else {
        EXPECT_EQ(device, description) << wintext::to_utf8(size.get_name());
      }
      descriptions.insert(description);
    }
    EXPECT_EQ(descriptions.size(), media->get_sizes().size());
    EXPECT_EQ(media->get_sources(), (std::vector<std::wstring>{L"P0", L"P1", L"P2", L"P3"}));

    const HT_ResColorMem_Capabilities* rcm = caps->get_res_color_mem_capabilities();
    const int depths[] = {4, 256, -4, -256, -2}, systems[] = {1, 0, 1, 0, 2};
    ASSERT_EQ(rcm->get_entry_count(), 5);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(rcm->get_entry(i)->get_depth(), depths[i]);
      EXPECT_EQ(rcm->get_entry(i)->get_color_system(), systems[i]);
      EXPECT_FLOAT_EQ(rcm->get_entry(i)->get_resolution(1)->get_resolution_xy()[0], 600.0f);
    }

    const HT_Custom_Capabilities* custom = caps->get_custom_capabilities();
    EXPECT_EQ(custom->count(), orlw::kCustomSettingKeyCount);
    for (int key = 0; key < orlw::kCustomSettingKeyCount; ++key) {
      const HT_Custom_Capability* c = custom->find(orlw::CustomSettingKeys[key]);
      ASSERT_NE(c, nullptr) << key;
      EXPECT_EQ(c->get_default()->get_kind(),
                key < orlw::kKeyRgbBackColor ? HT_Custom_Data::String_Data : HT_Custom_Data::Long_Data);
      if (orlw::DeviceDefaultTable[key] >= 0 && key != orlw::kKeyRgbBackColor && key != orlw::kKeyDeviceId) {
        EXPECT_EQ(static_cast<const HT_Long_Custom_Data*>(c->get_default())->get_value(), orlw::DeviceDefaultTable[key])
            << key;
      }
    }

    // What the driver itself reads.
    PM_Object file;
    file.load(wintext::from_utf8(testenv::build_dir().string() + "/modules/orlw10" + letter + "10_10.DRC").c_str(),
              PM_Object::Text_File, L"\\");
    std::unique_ptr<PM_Iterator> it(file.newIterator(L"\\DPIA_directory", 1));
    PM_Object::NodeType type;
    EXPECT_STREQ(it->nextNode(type), L"LPR300");
    EXPECT_EQ(type, PM_Object::Node);
    FreeLibrary(handle);
  }
}

}  // namespace
