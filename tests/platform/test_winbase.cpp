// The Windows operations of the configuration side: OS version, printer-driver directory,
// version blocks, finding and opening files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "test_env.h"
#include "testing/hoststub.h"
#include "win32/text.h"
#include "win32/windows.h"

namespace {

// Every test here changes host settings through hoststub, so the fixture puts them back to their
// defaults around each test.
class WinBase : public ::testing::Test {
 protected:
  void SetUp() override { hoststub::reset(); }
  // Resetting after the test as well keeps a version, directory or translation list set here from
  // reaching tests in other files.
  void TearDown() override { hoststub::reset(); }
};

TEST_F(WinBase, VersionIsTheHostsSetting) {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(info.dwMajorVersion, 10u);
  EXPECT_EQ(info.dwMinorVersion, 0u);
  // Only the major version is checked afterwards, so the 4 set here must reach the same info
  // record on the next call.
  hoststub::set_os_version(2, 4, 0);
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwMajorVersion, 4u);
  info.dwOSVersionInfoSize = 276;  // the size of another platform's record is refused
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(WinBase, PrinterDriverDirectoryAnswersItsSizeInBytes) {
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);  // unset
  hoststub::set_printer_driver_directory(L"/opt/drivers");
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // "/opt/drivers" is 12 characters plus the terminator, 13 wide characters, and the size is
  // counted in bytes, not characters.
  EXPECT_EQ(needed, 13 * sizeof(wchar_t));
  wchar_t buffer[13];
  // One byte short of the needed size is still refused, so the check is on bytes and not rounded
  // to whole characters.
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(buffer), needed - 1, &needed));
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(buffer), needed, &needed));
  EXPECT_STREQ(buffer, L"/opt/drivers");
  // Only level 1 is answered; level 2 fails even though the buffer is large enough.
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 2, reinterpret_cast<BYTE*>(buffer), needed, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

// The translations VerQueryValueW finds in the block of a path, or -1 when there is no block.
std::vector<uint32_t> translations_of(const wchar_t* path, bool* found) {
  // Starting at 1, not 0, lets the check below prove that the size call writes 0 into the handle.
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeW(path, &handle);
  *found = size != 0;
  if (!size) return {};
  EXPECT_EQ(handle, 0u);
  std::vector<uint8_t> block(size);
  // The whole size is required: one byte less is refused before the full-size call fills the
  // block.
  EXPECT_FALSE(GetFileVersionInfoW(path, 0, size - 1, block.data()));
  EXPECT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));
  void* value = nullptr;
  // A non-zero starting length shows whether the failed string-table query leaves it alone or
  // clears it.
  UINT length = 7;
  EXPECT_FALSE(VerQueryValueW(block.data(), L"\\StringFileInfo", &value, &length));
  EXPECT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
  // Each translation is one 4-byte word, so a length of 8 gives two entries.
  std::vector<uint32_t> out(length / 4);
  // With an empty translation list the length is 0 and nothing is copied.
  if (length) std::memcpy(out.data(), value, length);
  return out;
}

TEST_F(WinBase, VersionBlocksCarryTheTranslationsSetForAPath) {
  bool found;
  hoststub::set_version_translations(L"/x/a.hdi", {0x04B00409, 0x04E40407});
  EXPECT_EQ(translations_of(L"/x/a.hdi", &found), (std::vector<uint32_t>{0x04B00409, 0x04E40407}));
  // An empty list still makes a block, so the path counts as found with no translations.
  hoststub::set_version_translations(L"/x/a.hdi", {});
  EXPECT_TRUE(translations_of(L"/x/a.hdi", &found).empty());
  EXPECT_TRUE(found);
  // Without a version resource the size call answers 0, and the helper returns before reading any
  // block.
  hoststub::set_no_version_resource(L"/x/a.hdi");
  translations_of(L"/x/a.hdi", &found);
  EXPECT_FALSE(found);
  translations_of(L"/nonexistent/b.hdi", &found);
  EXPECT_FALSE(found);

  // A block that is not one, or whose count runs past its length, answers nothing.
  uint8_t bad[16] = {16, 0, 0, 0, 'V', 'E', 'R', 'S', 5, 0, 0, 0};
  void* value = nullptr;
  UINT length = 0;
  EXPECT_FALSE(VerQueryValueW(bad, L"\\VarFileInfo\\Translation", &value, &length));
  bad[4] = 'X';
  bad[8] = 1;
  EXPECT_FALSE(VerQueryValueW(bad, L"\\VarFileInfo\\Translation", &value, &length));
}

TEST_F(WinBase, FilesAreFoundAndOpenedByWidePath) {
  testenv::TempDir dir;
  std::ofstream(dir.path() / "f.txt") << "abc";
  // The temporary directory's path is turned into a wide string for the wide-character calls; both
  // separators are used below.
  std::wstring folder = wintext::from_utf8(dir.path().string());
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((folder + L"\\f.txt").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, L"f.txt");
  EXPECT_EQ(data.nFileSizeLow, 3u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindClose(h));  // closed once only
  // A missing file under a forward-slash path fails with ERROR_FILE_NOT_FOUND, not a path error.
  EXPECT_EQ(FindFirstFileW((folder + L"/none").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  FILE* f = nullptr;
  ASSERT_EQ(_wfopen_s(&f, (folder + L"\\f.txt").c_str(), L"r"), 0);
  char text[4] = {};
  EXPECT_EQ(std::fread(text, 1, 3, f), 3u);
  std::fclose(f);
  EXPECT_STREQ(text, "abc");
  // A failed open leaves the FILE pointer null, as the next check requires.
  EXPECT_NE(_wfopen_s(&f, (folder + L"/none").c_str(), L"r"), 0);
  EXPECT_EQ(f, nullptr);
}

}  // namespace
