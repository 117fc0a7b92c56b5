// The Support page: the request it hands the support-web library beside the host program,
// the library loaded and freed on every click, the Alt letters, the messages when the library
// or its export is missing, and the transparent pictures of its buttons.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ui/customsheet.h"
#include "ui/dlgcustomsettings.h"
#include "ui/ui_settings.h"
#include "ui_fixture.h"

namespace {

using namespace uitest;
using namespace orlw;
namespace fs = std::filesystem;

// Adds to the Custom Properties fixture a host program folder with a drv subfolder, where the
// Support page looks for orlsupweb.dll, and a log file whose lines requests() returns as the
// requests the test library was handed.
class SupportPage : public CustomProperties {
 protected:
  void SetUp() override {
    CustomProperties::SetUp();
    log_ = dir.path() / "supweb.log";
    // The log path goes out through ORLW_SUPWEB_LOG; TearDown removes the variable again before
    // the base fixture tears down.
    setenv("ORLW_SUPWEB_LOG", log_.c_str(), 1);
    host_ = dir.path() / "host";
    fs::create_directories(host_ / "drv");
    // The stubbed module path places the host program at host/plothost, so the library is looked
    // for at host/drv/orlsupweb.dll, the path library() returns and the load checks compare
    // against.
    hoststub::set_module_path(nullptr, wide(host_ / "plothost"));
  }
  void TearDown() override {
    unsetenv("ORLW_SUPWEB_LOG");
    CustomProperties::TearDown();
  }
  // Puts a library as orlsupweb.dll into the host program's driver folder.
  void install_library(const char* built) {
    // overwrite_existing lets a test put a different build in place even when a library is already
    // installed.
    fs::copy_file(built, host_ / "drv" / "orlsupweb.dll", fs::copy_options::overwrite_existing);
  }
  fs::path library() const { return host_ / "drv" / "orlsupweb.dll"; }
  // The requests the library was handed: "<model>|<action>|<language>|<owner>".
  std::vector<std::string> requests() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Builds one expected log line: request("LPR400", 1, page) gives "LPR400|1|2|" followed by the
  // page handle as %p prints it. The action is 1 after a Support click and 2 after a Manual click
  // in these tests.
  static std::string request(const char* model, int action, HWND owner) {
    char text[128];
    std::snprintf(text, sizeof text, "%s|%d|2|%p", model, action, static_cast<void*>(owner));
    return text;
  }
  // The sheet opened on its Support page, over a definition of the model.
  void open_support(long device_id, afx_stub::Script script) {
    // plot puts Device_ID 1 first; the extra Device_ID entry carries device_id, and the model in
    // the request follows it, as device_id 0 giving LPR200 shows.
    auto def = definition(plot(1, {{L"Device_ID", device_id}}));
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The loader is built before the sheet and outlives it. The sheet's start page 1 is the
    // Support page, the same page the first test reaches with switch_page(1).
    CDlgCustomSettings loader(def, nullptr);
    CCustomsheet sheet(L"Custom Properties", nullptr, 1);
    afx_stub::script(std::move(script));
    sheet.DoModal();
    UiSettings.release();
  }

  fs::path log_, host_;
};

// Two clicks give two requests owned by the page and two loads of the one full path, each matched
// by a free, so the library is not kept between clicks; no message box appears.
TEST_F(SupportPage, EachClickLoadsTheLibraryHandsItTheRequestAndFreesIt) {
  install_library(SUPWEB_LIBRARY);
  auto def = definition(plot(2));
  HWND page = nullptr;
  EXPECT_FALSE(open(*def, [&](afx_stub::Dialog& d) {
    EXPECT_TRUE(d.switch_page(1));
    // The owner expected in each request is the page, the button's parent, not the sheet.
    page = GetParent(d.item(kSupportButton));
    EXPECT_TRUE(d.click(kSupportButton));
    EXPECT_TRUE(d.focused(kSupportButton));
    EXPECT_TRUE(d.click(kManualButton));
    EXPECT_TRUE(d.focused(kManualButton));
    d.cancel();
  }));
  EXPECT_EQ(requests(), (std::vector<std::string>{request("LPR400", 1, page), request("LPR400", 2, page)}));
  std::vector<std::wstring> loads;
  for (const std::wstring& path : hoststub::library_requests())
    if (path.find(L"orlsupweb") != std::wstring::npos) loads.push_back(path);
  // Only loads whose path names orlsupweb are counted; both must be the same full path in the
  // host's drv folder.
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(fs::path(wintext::to_utf8(loads[0])), library());
  EXPECT_EQ(loads[1], loads[0]);
  size_t frees = 0;
  for (const std::wstring& path : hoststub::library_frees()) frees += fs::path(wintext::to_utf8(path)) == library();
  EXPECT_EQ(frees, 2u);
  EXPECT_TRUE(hoststub::message_boxes().empty());
}

// Plain S and M keys send nothing, Alt+S and Alt+M each act as a click, and Alt+X matches no
// button. The log must therefore hold exactly two lines, action 1 then 2, for device 0, LPR200.
TEST_F(SupportPage, AltAndTheButtonsLettersActAsClicks) {
  install_library(SUPWEB_LIBRARY);
  HWND page = nullptr;
  open_support(0, [&](afx_stub::Dialog& d) {
    page = GetParent(d.item(kSupportButton));
    EXPECT_TRUE(d.focus(kManualButton));  // the keyboard reaches the page where its focus is
    EXPECT_TRUE(d.key('S'));              // without Alt nothing happens
    EXPECT_TRUE(d.key('M'));
    EXPECT_TRUE(d.mnemonic(L'S'));
    EXPECT_TRUE(d.mnemonic(L'M'));
    EXPECT_TRUE(d.mnemonic(L'X'));  // no button's letter
    d.close();
  });
  EXPECT_EQ(requests(), (std::vector<std::string>{request("LPR200", 1, page), request("LPR200", 2, page)}));
}

// No library at first, so both buttons report "DLL not found". After a build without Web_ShowPage
// is installed, a click reports "Function not found" and frees it again. Each box is MB_OK with an
// empty caption and the page as owner, the dialog stays open, and nothing reaches the log.
TEST_F(SupportPage, AMissingLibraryOrExportIsToldAndThePageStaysUsable) {
  HWND page = nullptr;
  open_support(1, [&](afx_stub::Dialog& d) {
    page = GetParent(d.item(kSupportButton));
    EXPECT_TRUE(d.click(kSupportButton));
    EXPECT_TRUE(d.click(kManualButton));
    install_library(SUPWEB_BARE_LIBRARY);
    EXPECT_TRUE(d.click(kSupportButton));
    EXPECT_FALSE(d.ended());
    d.cancel();
  });
  const std::wstring expected[] = {L"DLL not found: orlsupweb.dll", L"DLL not found: orlsupweb.dll",
                                   L"Function not found: Web_ShowPage"};
  ASSERT_EQ(hoststub::message_boxes().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const hoststub::MessageBoxRecord& box = hoststub::message_boxes()[i];
    EXPECT_EQ(box.text, expected[i]);
    EXPECT_EQ(box.caption, L"");
    EXPECT_EQ(box.type, UINT(MB_OK));
    EXPECT_EQ(box.owner, page);
  }
  // The library without the export was let go again.
  ASSERT_FALSE(hoststub::library_frees().empty());
  EXPECT_EQ(fs::path(wintext::to_utf8(hoststub::library_frees().back())), library());
  EXPECT_TRUE(requests().empty());
}

// Device ids 0, 1 and 2 name LPR200, LPR300 and LPR400; 3, -1 and 1000 send an empty model. After
// each open, the last byte of support_request.model_name must be zero.
TEST_F(SupportPage, TheRequestNamesTheModelOrNoneInCodePage1252) {
  install_library(SUPWEB_LIBRARY);
  const struct {
    long device_id;
    const char* name;
  } cases[] = {{0, "LPR200"}, {1, "LPR300"}, {2, "LPR400"}, {3, ""}, {-1, ""}, {1000, ""}};
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    open_support(c.device_id, [&](afx_stub::Dialog& d) {
      EXPECT_TRUE(d.click(kSupportButton));
      expected.push_back(request(c.name, 1, GetParent(d.item(kSupportButton))));
      d.cancel();
    });
    EXPECT_EQ(support_request.model_name[sizeof support_request.model_name - 1], '\0');
  }
  EXPECT_EQ(requests(), expected);
}

TEST_F(SupportPage, TheLibraryIsLookedForByItsFullPathOnly) {
  // A host program deep in folders: its path is longer than any fixed buffer of 260.
  fs::path deep = dir.path();
  // Seven folders of 40 characters make the library path longer than 300 characters, which the
  // assertion below checks.
  for (char c = 'a'; c < 'h'; ++c) deep /= std::string(40, c);
  fs::create_directories(deep / "drv");
  fs::copy_file(SUPWEB_LIBRARY, deep / "drv" / "orlsupweb.dll");
  hoststub::set_module_path(nullptr, wide(deep / "plothost"));
  ASSERT_GT((deep / "drv" / "orlsupweb.dll").string().size(), 300u);
  open_support(1, [](afx_stub::Dialog& d) {
    EXPECT_TRUE(d.click(kSupportButton));
    d.cancel();
  });
  EXPECT_EQ(requests().size(), 1u);
  EXPECT_EQ(fs::path(wintext::to_utf8(hoststub::library_requests().back())), deep / "drv" / "orlsupweb.dll");

  // A program path without a folder: nothing is asked for by the bare name.
  hoststub::clear_message_boxes();
  const size_t before = hoststub::library_requests().size();
  // A module path with no folder leaves no full path to load from. The loop below checks that no
  // load after `before` names orlsupweb, and only the one "DLL not found" box appears.
  hoststub::set_module_path(nullptr, L"plothost");
  open_support(1, [](afx_stub::Dialog& d) {
    EXPECT_TRUE(d.click(kSupportButton));
    d.cancel();
  });
  for (size_t i = before; i < hoststub::library_requests().size(); ++i)
    EXPECT_EQ(hoststub::library_requests()[i].find(L"orlsupweb"), std::wstring::npos);
  ASSERT_EQ(hoststub::message_boxes().size(), 1u);
  EXPECT_EQ(hoststub::message_boxes()[0].text, L"DLL not found: orlsupweb.dll");
}

// For each bitmap and its key colour, every target pixel where the picture has the key colour
// keeps the background, and every other pixel takes the picture's colour.
TEST_F(SupportPage, PicturesLeaveTheKeyColouredPixelsAsTheyWere) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  const COLORREF background = RGB(1, 2, 3);
  const struct {
    UINT bitmap;
    COLORREF key;
  } pictures[] = {{146, RGB(0xC5, 0xC5, 0xC5)}, {147, RGB(0xC0, 0xC0, 0xC0)}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.bitmap);
    CDC target, source;
    ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(source.CreateCompatibleDC(nullptr));
    CBitmap surface, picture;
    ASSERT_TRUE(surface.CreateBitmap(49, 41, 1, 32, nullptr));
    ASSERT_TRUE(picture.LoadBitmap(p.bitmap));
    target.SelectObject(&surface);
    source.SelectObject(&picture);
    for (int y = 0; y < 41; ++y)
      for (int x = 0; x < 49; ++x) target.SetPixel(x, y, background);
    // Background and text colours unlike any pixel are set here so the checks after drawing show
    // DrawTransparentBitmap gives back the colours it changes.
    target.SetBkColor(RGB(9, 9, 9));
    target.SetTextColor(RGB(8, 8, 8));

    CPropSupport page;
    page.DrawTransparentBitmap(&target, p.bitmap, 0, 0, p.key);
    int key_pixels = 0;
    for (int y = 0; y < 41; ++y)
      for (int x = 0; x < 49; ++x) {
        const COLORREF drawn = source.GetPixel(x, y);
        key_pixels += drawn == p.key;
        ASSERT_EQ(target.GetPixel(x, y), drawn == p.key ? background : drawn) << x << "," << y;
      }
    // Each picture must have over 100 pixels of each kind, so both branches of the pixel check are
    // exercised.
    EXPECT_GT(key_pixels, 100);
    EXPECT_LT(key_pixels, 49 * 41 - 100);
    // The target's colours are given back.
    EXPECT_EQ(target.GetBkColor(), RGB(9, 9, 9));
    EXPECT_EQ(target.GetTextColor(), RGB(8, 8, 8));
  }
}

TEST_F(SupportPage, TheButtonsShowTheirPictures) {
  open_support(1, [](afx_stub::Dialog& d) {
    for (int id : {kSupportButton, kManualButton}) {
      HWND button = d.item(id);
      UpdateWindow(button);
      HDC dc = GetDC(button);
      // The middle of each picture is not of its key colour.
      const COLORREF middle = GetPixel(dc, 24, 20);
      EXPECT_NE(middle, id == kSupportButton ? RGB(0xC5, 0xC5, 0xC5) : RGB(0xC0, 0xC0, 0xC0));
      EXPECT_NE(middle, kButtonFaceColour);
      ReleaseDC(button, dc);
    }
    d.cancel();
  });
}

}  // namespace
