// Pictures of windows: what a dialog's picture shows.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "test_env.h"
#include "testing/window_svg.h"
#include "windows_fixture.h"

namespace {

using namespace wintest;

// Dialog procedure that paints each owner-drawn item as a push-button frame, so the owner-drawn
// control has something to picture; it answers TRUE only to WM_INITDIALOG and FALSE to everything
// else.
INT_PTR drawing_proc(HWND, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_DRAWITEM) {
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
    DrawFrameControl(item->hDC, &item->rcItem, DFC_BUTTON, DFCS_BUTTONPUSH);
  }
  return message == WM_INITDIALOG;
}

// Restarts the search one character past each hit, so overlapping matches count: "aa" in "aaa"
// gives 2.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Adds nothing to WindowTest, so each test gets its module and state from SetUp and the problem
// checks of TearDown.
class Pictures : public WindowTest {};

TEST_F(Pictures, ADialogsPictureShowsItsControlsAndTheirStates) {
  HWND dialog = controls_dialog(&drawing_proc);
  ShowWindow(dialog, SW_SHOW);
  // The title carries &, < and >, which the picture must escape as entities.
  SetWindowTextW(dialog, L"Fonts & <Colours>");
  auto item = [&](int id) { return GetDlgItem(dialog, id); };
  SendMessageW(item(kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Plain"));
  SendMessageW(item(kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Coated"));
  // Index 1 is the second string added, so the picture shows Coated as the selection and in
  // brackets after Plain in the entry list.
  SendMessageW(item(kCombo), CB_SETCURSEL, 1, 0);
  SendMessageW(item(kAutoCheck), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(item(kTrackbar), TBM_SETRANGE, 0, MAKELPARAM(0, 4));
  // A range of 0..4 with position 3 is pictured as "position 3 of 0..4".
  SendMessageW(item(kTrackbar), TBM_SETPOS, 0, 3);
  TVINSERTSTRUCTW ins{};
  ins.hParent = TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_STATE;
  ins.item.pszText = const_cast<LPWSTR>(L"Root item");
  // State and mask both TVIS_BOLD make the root bold; the child's mask below drops TVIF_STATE, so
  // it is inserted without that state.
  ins.item.state = ins.item.stateMask = TVIS_BOLD;
  auto root =
      reinterpret_cast<HTREEITEM>(SendMessageW(item(kTree), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  ins.hParent = root;
  ins.item.mask = TVIF_TEXT;
  ins.item.pszText = const_cast<LPWSTR>(L"Child item");
  auto child =
      reinterpret_cast<HTREEITEM>(SendMessageW(item(kTree), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  // Selecting the child as the caret brings it into view under its parent, so its text is expected
  // in the picture.
  SendMessageW(item(kTree), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child));

  // A bitmap button shows its picture.
  HWND cancel = item(IDCANCEL);
  // BS_BITMAP is ORed into the existing style; with the bitmap set below, the button's picture
  // replaces its Cancel text.
  SetWindowLongW(cancel, GWL_STYLE, GetWindowLongW(cancel, GWL_STYLE) | LONG(BS_BITMAP));
  SendMessageW(cancel, BM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(LoadBitmapW(module_, MAKEINTRESOURCEW(kPictureBitmap))));

  std::string svg = afx_stub::svg(dialog);
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
  // Every group opened is closed.
  EXPECT_EQ(count(svg, "<g "), count(svg, "</g>"));
  EXPECT_NE(svg.find("Fonts &amp; &lt;Colours&gt;"), std::string::npos);
  EXPECT_NE(svg.find(">Coated</text>"), std::string::npos);  // the combo's selection
  EXPECT_NE(svg.find("entries: Plain, [Coated]"), std::string::npos);
  EXPECT_NE(svg.find("position 3 of 0..4"), std::string::npos);
  // The ampersand mnemonic becomes an underlined tspan on the character after it.
  EXPECT_NE(svg.find("<tspan text-decoration=\"underline\">M</tspan>edia :"), std::string::npos);
  EXPECT_NE(svg.find("stroke-width=\"2\"/>"), std::string::npos);  // a check mark
  EXPECT_NE(svg.find("font-weight=\"bold\" xml:space=\"preserve\">Root item"), std::string::npos);
  EXPECT_NE(svg.find(">Child item</text>"), std::string::npos);  // its parent was expanded to show it
  EXPECT_NE(
      svg.find("fill=\"#8c8c8c\" text-anchor=\"middle\" xml:space=\"preserve\"><tspan text-decoration=\"underline\">D"),
      std::string::npos);                            // the disabled button's grey text
  EXPECT_EQ(svg.find("Hidden"), std::string::npos);  // hidden windows are not drawn
  // Each of the three images is embedded as base64 PNG data rather than linked.
  EXPECT_EQ(count(svg, "<image "), 3u);              // the icon, the owner-drawn button, the bitmap button
  EXPECT_EQ(count(svg, "href=\"data:image/png;base64,"), 3u);
  EXPECT_EQ(svg.find(">Cancel</text>"), std::string::npos);  // its picture in place of its text

  // With these options the hidden button, kHiddenButton, shows up as "hidden 305".
  std::string with_hidden = afx_stub::svg(dialog, afx_stub::SvgOptions{true, true});
  EXPECT_NE(with_hidden.find("hidden 305"), std::string::npos);

  testenv::TempDir dir;
  std::string path = (dir.path() / "controls.svg").string();
  ASSERT_TRUE(afx_stub::write_svg(dialog, path));
  // Read back in binary so the written file is compared byte for byte with a fresh picture.
  std::ifstream in(path, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), afx_stub::svg(dialog));
  EXPECT_TRUE(afx_stub::svg(nullptr).empty());
}

TEST_F(Pictures, FullWidthTextWrapsBetweenAnyTwoCharacters) {
  HWND dialog = controls_dialog(&drawing_proc);
  ShowWindow(dialog, SW_SHOW);
  // Twenty full-width characters without a blank, in a label narrower than half of them.
  const std::wstring text = L"プリンターのユーザーズマニュアルを表示します";
  CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 100, 80, dialog,
                  reinterpret_cast<HMENU>(777), module_, nullptr);
  std::string svg = afx_stub::svg(dialog);
  // The label is found by the id it was created with; its part of the picture runs to the group's
  // closing tag.
  size_t group = svg.find("data-id=\"777\"");
  ASSERT_NE(group, std::string::npos);
  std::string label = svg.substr(group, svg.find("</g>", group) - group);
  // With no blank to break at, three or more lines show the wrap fell between characters.
  EXPECT_GE(count(label, "<text "), 3u);
  EXPECT_NE(label.find(">プリンター"), std::string::npos);  // it starts where the text starts
}

}  // namespace
