// The built plug-in modules as the host loads them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/driver_tables.h"
#include "heidi/ht_renderer.h"
#include "language_probe.h"
#include "languages.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "win32/resources.h"
#include "win32/text.h"
#include "win32/windows.h"

namespace fs = std::filesystem;

namespace {

// Converts the path through its UTF-8 string to a wide string, so it can go to the W-suffixed
// loader calls and be compared with the wide paths the host stub records.
std::wstring wide(const fs::path& p) { return wintext::from_utf8(p.string()); }

using CreateDevice = HT_Plotter_Device_Data* (*)();

// Each test starts and ends with the host stub's recorded library requests, frees and message
// boxes cleared, so the counts asserted in one test see only that test's calls.
class Modules : public ::testing::Test {
 protected:
  void SetUp() override { hoststub::reset(); }
  void TearDown() override { hoststub::reset(); }
};

TEST_F(Modules, EachBuildLoadsItsResourceLibraryAndCreatesADevice) {
  // The facts of each build's resource folder.
  for (const languages::Facts& b : languages::kLanguages) {
    SCOPED_TRACE(b.letter);
    // Reset again for each build, since every iteration asserts exact request and free counts and
    // the fixture resets only once per test.
    hoststub::reset();
    HMODULE module = LoadLibraryW(wide(testenv::module_path(b.letter)).c_str());
    ASSERT_NE(module, nullptr);
    // Two requests are expected: index 0 is the module itself and index 1 is the resource library
    // the module asks for while it initialises.
    ASSERT_EQ(hoststub::library_requests().size(), 2u);
    EXPECT_EQ(hoststub::library_requests()[1], wide(testenv::resource_library_path(b.letter)));
    EXPECT_TRUE(hoststub::message_boxes().empty());

    // The build's constants, from the language library the module is made with.
    const testenv::LanguageTexts* texts = testenv::language_texts(b.letter);
    ASSERT_NE(texts, nullptr);
    const orlw::BuildLanguage* language = texts->language;
    EXPECT_EQ(language->letter, b.letter);
    EXPECT_EQ(language->support_language_index, b.support_language_index);
    EXPECT_EQ(language->alt_support, b.alt_support);
    EXPECT_EQ(language->alt_manual, b.alt_manual);
    EXPECT_STREQ(language->database_language, b.database_language);
    EXPECT_EQ(language->narrow_code_page, b.code_page);
    // The help file name is built from the build letter, so for 'e' the expected value is
    // drv_ol10e.chm.
    EXPECT_EQ(std::wstring(language->help_file), std::wstring(L"drv_ol10") + wchar_t(b.letter) + L".chm");
    // Its message for a missing resource library names the build's library (tests/modules/
    // test_languages.cpp checks its language).
    EXPECT_NE(std::wstring(language->missing_resource_message)
                  .find(std::wstring(L"orlw10") + wchar_t(b.letter) + L"10Res.dll"),
              std::wstring::npos);

    // The factory is looked up by its exported name and cast to a no-argument function returning a
    // new device, and the unique_ptr below owns what it returns.
    auto create = reinterpret_cast<CreateDevice>(GetProcAddress(module, "HD_Create_Plotter_Device"));
    ASSERT_NE(create, nullptr);
    std::unique_ptr<HT_Plotter_Device_Data> device(create());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->renderer_options_const().window_width(), 32767);
    // The device is destroyed before FreeLibrary, so its destructor runs while the module is still
    // loaded.
    device.reset();
    EXPECT_TRUE(FreeLibrary(module));
    // Freeing the module frees its resource library as well.
    ASSERT_EQ(hoststub::library_frees().size(), 2u);
    EXPECT_EQ(fs::path(wintext::to_utf8(hoststub::library_frees()[0])), testenv::module_path(b.letter));
    EXPECT_EQ(fs::path(wintext::to_utf8(hoststub::library_frees()[1])), testenv::resource_library_path(b.letter));
  }
}

TEST_F(Modules, PaperNamesDifferPerBuildOnlyWhereTheHostNamesDiffer) {
  // Each row pairs a build letter and a paper-table row with the host prefix and device name
  // expected there; the 'e' row 52 expects both strings empty.
  const struct {
    char letter;
    int row;
    const wchar_t* prefix;
    const wchar_t* device;
  } rows[] = {
      {'e', 23, L"ANSI_Letter", L"LETTER"},     {'g', 23, L"ANSI_Letter", L"LETTER"},
      {'f', 23, L"ANSI_Lettre", L"LETTER"},     {'i', 23, L"ANSI_Lettera", L"LETTER"},
      {'i', 49, L"Foto_US", L"INCH_16x20"},     {'s', 20, L"ANSI_Carta", L"LETTER"},
      {'s', 23, L"ANSI_C", L"ANSI_C"},          {'s', 44, L"Póster_300x900", L"MM_300X900"},
      {'s', 49, L"Foto_US", L"INCH_16x20"},     {'j', 2, L"ISO_A2_ノビ", L"INCH_17X24"},
      {'j', 41, L"四切_ワイド", L"INCH_10X15"}, {'j', 42, L"四切", L"INCH_10X12"},
      {'j', 49, L"USフォト", L"INCH_16x20"},    {'j', 51, L"小半切", L"INCH_12X16"},
      {'e', 41, L"10''x12''", L"INCH_10X12"},   {'e', 52, L"", L""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(1, r.letter) + " row " + std::to_string(r.row));
    const testenv::LanguageTexts* texts = testenv::language_texts(r.letter);
    ASSERT_NE(texts, nullptr);
    // The row number indexes paper_names directly, so every listed row must lie within that table
    // for its build.
    EXPECT_STREQ(texts->paper_names[r.row].host_prefix, r.prefix);
    EXPECT_STREQ(texts->paper_names[r.row].device_name, r.device);
  }
}

// Places a copy of the English module (and, when asked, its resource library) under a folder.
void place(const fs::path& module, const fs::path* library) {
  // Creates the whole folder chain first, since copy_file does not create missing parents;
  // overwrite_existing lets a copy replace a file already there.
  fs::create_directories(module.parent_path());
  fs::copy_file(testenv::module_path('e'), module, fs::copy_options::overwrite_existing);
  // With a null library pointer only the module is copied, leaving the resource library absent.
  if (library) fs::copy_file(testenv::resource_library_path('e'), *library, fs::copy_options::overwrite_existing);
}

TEST_F(Modules, ResourceLibraryIsNamedAfterTheModuleFile) {
  testenv::TempDir dir;
  // Two 120-character folder names plus the rest push the full path past 260 characters, so the
  // module must derive its library name from a path longer than that.
  const fs::path long_folder = dir.path() / std::string(120, 'l') / std::string(120, 'm') / "deep.er";
  // The expected library is the module file name without its extension plus "Res.dll", in the same
  // folder: plug.hdi gives plugRes.dll, and the dot in folder a.b is not taken as an extension.
  const struct {
    const char* name;
    fs::path module, library;
  } cases[] = {
      {"dot in the folder name", dir.path() / "a.b" / "plug.hdi", dir.path() / "a.b" / "plugRes.dll"},
      {"renamed module", dir.path() / "r" / "other.hdi", dir.path() / "r" / "otherRes.dll"},
      {"no extension", dir.path() / "n.x" / "plug", dir.path() / "n.x" / "plugRes.dll"},
      {"path past 260 characters", long_folder / "orlw10e10_10.hdi", long_folder / "orlw10e10_10Res.dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hoststub::reset();
    place(c.module, &c.library);
    HMODULE module = LoadLibraryW(wide(c.module).c_str());
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(hoststub::library_requests().size(), 2u);
    EXPECT_EQ(hoststub::library_requests()[1], wide(c.library));
    EXPECT_TRUE(hoststub::message_boxes().empty());
    FreeLibrary(module);
  }
}

TEST_F(Modules, MissingResourceLibraryFailsTheLoadWithTheBuildsMessage) {
  testenv::TempDir dir;
  const fs::path module = dir.path() / "x.y" / "renamed.hdi";
  place(module, nullptr);
  // With no library beside the copy, the module's initialisation fails, so the load returns null
  // and the last error is ERROR_DLL_INIT_FAILED.
  EXPECT_EQ(LoadLibraryW(wide(module).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
  ASSERT_EQ(hoststub::library_requests().size(), 2u);
  // The request still goes to the name derived from the renamed file, even though the message
  // below names a different library.
  EXPECT_EQ(hoststub::library_requests()[1], wide(dir.path() / "x.y" / "renamedRes.dll"));
  ASSERT_EQ(hoststub::message_boxes().size(), 1u);
  EXPECT_EQ(hoststub::message_boxes()[0].text, L"DLL not found: orlw10e10Res.dll");  // the fixed name
  EXPECT_EQ(hoststub::message_boxes()[0].type, MB_OK);
  // MB_OK with a null owner is a plain box with only an OK button and no owner window.
  EXPECT_EQ(hoststub::message_boxes()[0].owner, nullptr);
}

TEST_F(Modules, VersionResourceIsReadFromTheModuleFile) {
  const struct {
    char letter;
    uint32_t translation;  // language id low, code page high
  } builds[] = {{'e', 0x04E40409}, {'j', 0x03A40411}, {'g', 0x04E40407}};
  for (const auto& b : builds) {
    std::wstring path = wide(testenv::module_path(b.letter));
    DWORD handle = 0;
    // handle receives the value passed as GetFileVersionInfoW's second argument; size is the
    // buffer the whole version block needs, and zero means the file has none.
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u) << b.letter;
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), handle, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    // The translation is one 4-byte value; memcpy copies it into a uint32_t because the returned
    // pointer need not be aligned.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    uint32_t translation;
    std::memcpy(&translation, value, 4);
    EXPECT_EQ(translation, b.translation) << b.letter;
  }
  // The resource library has no version resource.
  EXPECT_EQ(GetFileVersionInfoSizeW(wide(testenv::resource_library_path('e')).c_str(), nullptr), 0u);
}

TEST_F(Modules, ResourceLibraryHoldsTheErrorTextsAndPrintStatusTemplate) {
  HMODULE library = LoadLibraryW(wide(testenv::resource_library_path('e')).c_str());
  ASSERT_NE(library, nullptr);
  wchar_t text[4096];
  // LoadStringW returns the number of characters copied, not counting the terminator: 34 for this
  // message.
  EXPECT_EQ(LoadStringW(library, 100, text, 4096), 34);
  EXPECT_STREQ(text, L"INTERNAL ERROR - Memory allocation");
  LoadStringW(library, 117, text, 4096);
  EXPECT_STREQ(text, L"Virtual Memry Low - Free Space on System Drive");
  // ID 118 holds no string, so the call returns 0, and the test expects the buffer to read as
  // empty afterwards.
  EXPECT_EQ(LoadStringW(library, 118, text, 4096), 0);
  EXPECT_STREQ(text, L"");
  // winres::find returns dialog resource 112 with its parsed DialogTemplate behind data; the test
  // checks its caption and the first of its three items.
  const winres::Resource* dialog = winres::find(library, winres::Type::Dialog, 112);
  ASSERT_NE(dialog, nullptr);
  auto* t = static_cast<const winres::DialogTemplate*>(dialog->data);
  EXPECT_STREQ(t->caption, L"Orlenza Print Status");
  ASSERT_EQ(t->item_count, 3);
  EXPECT_EQ(t->items[0].id, 1056);
  EXPECT_STREQ(t->items[0].text, L"Image Processing");
  FreeLibrary(library);
}

}  // namespace
