/*
 * These tests check the Win32 layer's behaviour on this host: module file names, library loading,
 * message boxes, code page conversion and path conversion. The hoststub records what the calls do
 * and sets the module paths, the message box answer and the ANSI code page. Tests that change
 * these settings call hoststub::reset before and after.
 */
#include <gtest/gtest.h>

#include <string>

#include "testing/hoststub.h"
#include "win32/text.h"
#include "win32/windows.h"

namespace {

TEST(Win32, ModuleFileNameIsCutLikeWindows) {
  hoststub::reset();
  // The address of a function in this binary yields its module handle, so a path can be set for
  // it.
  HMODULE self = module_from_address(reinterpret_cast<const void*>(&hoststub::reset));
  ASSERT_NE(self, nullptr);
  hoststub::set_module_path(self, L"/opt/drv/orlw10e10_10.hdi");
  wchar_t buffer[64];
  // The 25 characters of the path are returned without the terminator.
  EXPECT_EQ(GetModuleFileNameW(self, buffer, 64), 25u);
  EXPECT_STREQ(buffer, L"/opt/drv/orlw10e10_10.hdi");
  wchar_t small[10];
  // A 10-character buffer gets 9 characters and a terminator. The return is the buffer size, and
  // the last error tells that the name was cut.
  EXPECT_EQ(GetModuleFileNameW(self, small, 10), 10u);  // full size answered when cut
  EXPECT_STREQ(small, L"/opt/drv/");
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  hoststub::reset();
}

TEST(Win32, MissingLibraryIsNullAndRecorded) {
  hoststub::reset();
  // A failed load returns null and is still recorded with its path.
  EXPECT_EQ(LoadLibraryW(L"/nonexistent/folder/x.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  ASSERT_EQ(hoststub::library_requests().size(), 1u);
  EXPECT_EQ(hoststub::library_requests()[0], L"/nonexistent/folder/x.dll");
  EXPECT_EQ(LoadStringW(nullptr, 100, nullptr, 0), 0);
}

TEST(Win32, MessageBoxesAreRecordedAndAnswerAtOnce) {
  hoststub::reset();
  // With no answer set, a box answers IDOK; after set_message_box_answer it answers the value
  // given.
  EXPECT_EQ(MessageBoxW(nullptr, L"text", L"caption", MB_ICONERROR), IDOK);
  hoststub::set_message_box_answer(IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, L"second", L"", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(hoststub::message_boxes().size(), 2u);
  EXPECT_EQ(hoststub::message_boxes()[0].caption, L"caption");
  EXPECT_EQ(hoststub::message_boxes()[0].type, MB_ICONERROR);
  hoststub::reset();
}

struct CodePageCase {
  unsigned code_page;
  std::string bytes;
  std::wstring text;
};

TEST(Win32, CodePagesConvertBothWays) {
  const CodePageCase cases[] = {
      {1252, "P\xF3ster", L"Póster"},
      {1252, "\x80 5", L"\u20AC 5"},                           // euro sign at 0x80
      {932, "\x83\x7C\x83\x58\x83\x5E\x81\x5B", L"ポスター"},  // katakana in Shift-JIS
      {932, "ISO_A2_\x83\x6D\x83\x72", L"ISO_A2_ノビ"},
  };
  for (const CodePageCase& c : cases) {
    wchar_t wide[64];
    // With -1 as the length the terminator is converted and counted, hence the +1.
    int n = MultiByteToWideChar(c.code_page, 0, c.bytes.c_str(), -1, wide, 64);
    ASSERT_EQ(n, int(c.text.size()) + 1) << c.code_page;
    EXPECT_EQ(std::wstring(wide), c.text);
    char narrow[64];
    n = WideCharToMultiByte(c.code_page, 0, c.text.c_str(), -1, narrow, 64, nullptr, nullptr);
    ASSERT_EQ(n, int(c.bytes.size()) + 1);
    EXPECT_EQ(std::string(narrow), c.bytes);
  }
  // A character the code page lacks becomes '?' and is reported.
  char narrow[8];
  BOOL used_default = FALSE;
  // The 3 counts "a?" and its terminator.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, L"a\u30CE", -1, narrow, 8, nullptr, &used_default), 3);
  EXPECT_STREQ(narrow, "a?");
  EXPECT_TRUE(used_default);
  // The size query answers without writing; a short buffer fails.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 4);
  wchar_t tiny[2];
  // The two-character buffer cannot hold the 4 characters needed, so the call fails with 0.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, tiny, 2), 0);
}

TEST(Win32, AnsiCodePageIsTheHostsSetting) {
  hoststub::reset();
  const char katakana[] = "\x83\x7C\x83\x58";  // "ポス" in code page 932
  wchar_t wide[8];
  EXPECT_EQ(hoststub::ansi_code_page(), 1252u);
  // Under 1252 each of the four bytes becomes a character of its own, and the terminator makes 5.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, katakana, -1, wide, 8), 5);  // four characters of code page 1252
  EXPECT_STREQ(wide, L"\u0192|\u0192X");
  hoststub::set_ansi_code_page(932);
  // Under 932 the bytes pair up into two characters, and the terminator makes 3.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, katakana, -1, wide, 8), 3);
  EXPECT_STREQ(wide, L"ポス");
  char narrow[8];
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, L"ポス", -1, narrow, 8, nullptr, nullptr), 5);
  EXPECT_STREQ(narrow, katakana);
  hoststub::reset();
  EXPECT_EQ(hoststub::ansi_code_page(), 1252u);
}

TEST(Win32, NativePathsTurnBackslashes) {
  EXPECT_EQ(wintext::native_path(L"\\tmp\\drv\\3\\ORLP300M.QXF"), "/tmp/drv/3/ORLP300M.QXF");
  EXPECT_EQ(wintext::to_utf8(L"ポ"), "\xE3\x83\x9D");
  EXPECT_EQ(wintext::from_utf8("\xE3\x83\x9D"), L"ポ");
}

TEST(Win32, PathsKeepBytesThatAreNotUtf8ThroughTheWideForm) {
  const struct {
    std::string native;
    std::wstring wide;
  } cases[] = {
      {"/tmp/\xE3\x83\x9D", L"/tmp/ポ"},
      {"/tmp/t\xFF/orlw-0", L"/tmp/t\xDCFF/orlw-0"},
      {"/a\x80\xE3\x83", L"/a\xDC80\xDCE3\xDC83"},  // a lone continuation byte, a sequence cut short
      {"/\xC0\xAF", L"/\xDCC0\xDCAF"},              // an overlong '/' stays two bytes, never a separator
  };
  for (const auto& c : cases) {
    // Bytes that are not valid UTF-8 become U+DC00 plus the byte, so native_path gets back exactly
    // the bytes it started from.
    EXPECT_EQ(wintext::wide_path(c.native), c.wide) << c.native;
    EXPECT_EQ(wintext::native_path(c.wide), c.native) << c.native;
  }
  // Text that is not a path decodes as before.
  EXPECT_EQ(wintext::from_utf8("t\xFF"), L"t\xFFFD");
  EXPECT_EQ(wintext::to_utf8(L"t\xDCFF"), "t\xEF\xBF\xBD");
}

}  // namespace
