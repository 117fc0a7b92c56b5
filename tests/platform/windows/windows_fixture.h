// The test program poses as a module: its compiled test resources (resources/test_dialogs.rc)
// are the module's, and its dialog library module state is in effect for every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mfc/afxcmn.h"
#include "mfc/afxdlgs.h"
#include "testing/afx_stub.h"
#include "testing/hoststub.h"
#include "win32/windows.h"

extern "C" const winres::ResourceDirectory orlw_resource_directory;
extern "C" BOOL DllMain(HINSTANCE module, DWORD reason, void*);

namespace wintest {

// Ids of resources/test_dialogs.rc.
enum : int {
  kControlsDialog = 200,
  kFirstPage = 201,
  kSecondPage = 202,
  kStatusDialog = 203,
  kCombo = 300,
  kAutoCheck = 301,
  kPlainCheck = 302,
  kTrackbar = 303,
  kTree = 304,
  kHiddenButton = 305,
  kDisabledButton = 306,
  kList = 307,
  kIcon = 308,
  kOwnerDrawn = 309,
  kGroup = 310,
  kRadioOne = 311,
  kRadioTwo = 312,
  kPictureBitmap = 20,
  kDiscIcon = 10,
};

inline HINSTANCE test_module() {
  static HINSTANCE module = [] {
    HMODULE self = module_from_address(&orlw_resource_directory);
    DllMain(self, DLL_PROCESS_ATTACH, nullptr);
    return self;
  }();
  return module;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hoststub::reset();
    module_ = test_module();
    state_ = std::make_unique<AFX_MAINTAIN_STATE>(AfxGetStaticModuleState());
  }
  void TearDown() override {
    for (HWND h : afx_stub::top_level_windows()) DestroyWindow(h);
    EXPECT_TRUE(afx_stub::problems().empty()) << problems_text();
    EXPECT_EQ(afx_stub::scripts_pending(), 0u);
    state_.reset();
    hoststub::reset();
  }
  static std::string problems_text() {
    std::string all;
    for (const std::wstring& p : afx_stub::problems()) all += std::string(p.begin(), p.end()) + "\n";
    return all;
  }
  // A modeless instance of the controls dialog with the default dialog procedure.
  HWND controls_dialog(DLGPROC proc = nullptr, LPARAM param = 0) {
    return CreateDialogParamW(module_, MAKEINTRESOURCEW(kControlsDialog), nullptr, proc, param);
  }
  HINSTANCE module_ = nullptr;
  std::unique_ptr<AFX_MAINTAIN_STATE> state_;
};

// What a dialog procedure saw.
struct Seen {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  UINT code;  // WM_COMMAND: the notification; WM_NOTIFY: the header's code
  int id;
  // Tree notices: how the caret moved, from which item to which.
  UINT action = 0;
  HTREEITEM old_item = nullptr, new_item = nullptr;
  // BN_CLICKED: the button's check when the dialog heard of the click.
  UINT check = 0;
};

inline std::vector<Seen>& seen() {
  static std::vector<Seen> log;
  return log;
}

// Records the notifications of the dialog's controls.
inline INT_PTR recording_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    Seen s{message, wparam, lparam, HIWORD(wparam), LOWORD(wparam)};
    if (s.code == BN_CLICKED && lparam) s.check = UINT(SendMessageW(reinterpret_cast<HWND>(lparam), BM_GETCHECK, 0, 0));
    seen().push_back(s);
  }
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lparam);
    Seen s{message, wparam, lparam, header->code, int(header->idFrom)};
    if (header->code == TVN_SELCHANGINGW || header->code == TVN_SELCHANGEDW) {
      auto* tv = reinterpret_cast<NMTREEVIEWW*>(lparam);
      s.action = tv->action;
      s.old_item = tv->itemOld.hItem;
      s.new_item = tv->itemNew.hItem;
    }
    seen().push_back(s);
  }
  if (message == WM_HSCROLL || message == WM_HELP || message == WM_DRAWITEM)
    seen().push_back({message, wparam, lparam, 0, 0});
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

}  // namespace wintest
