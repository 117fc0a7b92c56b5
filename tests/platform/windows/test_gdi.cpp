// The raster GDI: pictures from the resources, Windows' colour/monochrome rules, the raster
// operations of a transparent copy, and owner-drawn controls drawing into their windows.
#include "windows_fixture.h"

namespace {

using namespace wintest;

constexpr COLORREF kKey = RGB(0xC5, 0xC5, 0xC5);
constexpr COLORREF kRed = RGB(0xFF, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 0xFF);
constexpr COLORREF kGreen = RGB(0, 0x80, 0);

class Gdi : public WindowTest {};

TEST_F(Gdi, PicturesComeFromTheModulesResources) {
  HBITMAP picture = LoadBitmapW(module_, MAKEINTRESOURCEW(kPictureBitmap));
  ASSERT_NE(picture, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(picture, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 49);
  EXPECT_EQ(info.bmHeight, 41);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ initial = SelectObject(dc, picture);
  ASSERT_NE(initial, nullptr);
  EXPECT_EQ(GetPixel(dc, 0, 0), kKey);
  EXPECT_EQ(GetPixel(dc, 10, 8), kRed);  // the frame
  EXPECT_EQ(GetPixel(dc, 20, 20), kBlue);
  EXPECT_EQ(GetPixel(dc, 49, 0), CLR_INVALID);
  EXPECT_FALSE(DeleteObject(picture));  // still selected
  SelectObject(dc, initial);
  EXPECT_TRUE(DeleteObject(picture));
  EXPECT_TRUE(DeleteDC(dc));

  // An icon's mask becomes its transparency.
  HICON icon = LoadIconW(module_, MAKEINTRESOURCEW(kDiscIcon));
  int w = 0, h = 0;
  bool alpha = false;
  const std::vector<COLORREF>* pixels = winmodel::bitmap_pixels(icon, w, h, alpha);
  ASSERT_NE(pixels, nullptr);
  EXPECT_TRUE(alpha);
  EXPECT_EQ((*pixels)[0] >> 24, 0u);  // a corner outside the disc
  EXPECT_EQ((*pixels)[size_t(8 * w + 8)], 0xFF000000u | RGB(0, 0xA0, 0));
  EXPECT_EQ(LoadBitmapW(module_, MAKEINTRESOURCEW(999)), nullptr);
  DestroyIcon(icon);
}

TEST_F(Gdi, ColourAndMonochromeConvertByTheContextsColours) {
  HDC colour = CreateCompatibleDC(nullptr);
  HDC mono = CreateCompatibleDC(nullptr);
  HBITMAP c = CreateBitmap(2, 1, 1, 32, nullptr);
  HBITMAP m = CreateCompatibleBitmap(mono, 2, 1);  // compatible with a fresh memory DC: monochrome
  BITMAP info{};
  GetObjectW(m, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  SelectObject(colour, c);
  SelectObject(mono, m);
  SetPixel(colour, 0, 0, kKey);
  SetPixel(colour, 1, 0, kRed);
  // Colour to monochrome: the source's background colour becomes 1 (white), all else 0.
  SetBkColor(colour, kKey);
  BitBlt(mono, 0, 0, 2, 1, colour, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mono, 1, 0), RGB(0, 0, 0));
  // Monochrome to colour: 1 becomes the destination's background colour, 0 its text colour.
  SetBkColor(colour, kBlue);
  SetTextColor(colour, kGreen);
  BitBlt(colour, 0, 0, 2, 1, mono, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(colour, 0, 0), kBlue);
  EXPECT_EQ(GetPixel(colour, 1, 0), kGreen);
  EXPECT_FALSE(BitBlt(colour, 0, 0, 1, 1, mono, 0, 0, 0x00AA0029));  // an operation the GDI lacks
  DeleteDC(colour);
  DeleteDC(mono);
  DeleteObject(c);
  DeleteObject(m);
}

TEST_F(Gdi, ATransparentCopyLeavesTheTargetWhereThePictureHasItsKeyColour) {
  // The target: a 49 x 41 green surface.
  HDC target = CreateCompatibleDC(nullptr);
  HBITMAP surface = CreateBitmap(49, 41, 1, 32, nullptr);
  SelectObject(target, surface);
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 49; ++x) SetPixel(target, x, y, kGreen);
  // Picture, mask, then picture XOR / mask AND / picture XOR on the target.
  SetBkColor(target, RGB(255, 255, 255));
  SetTextColor(target, RGB(0, 0, 0));
  HDC picture_dc = CreateCompatibleDC(target);
  HDC mask_dc = CreateCompatibleDC(target);
  HBITMAP picture = LoadBitmapW(module_, MAKEINTRESOURCEW(kPictureBitmap));
  HBITMAP mask = CreateBitmap(49, 41, 1, 1, nullptr);
  HGDIOBJ old_picture = SelectObject(picture_dc, picture);
  HGDIOBJ old_mask = SelectObject(mask_dc, mask);
  SetBkColor(picture_dc, kKey);
  BitBlt(mask_dc, 0, 0, 49, 41, picture_dc, 0, 0, SRCCOPY);
  BitBlt(target, 0, 0, 49, 41, picture_dc, 0, 0, SRCINVERT);
  BitBlt(target, 0, 0, 49, 41, mask_dc, 0, 0, SRCAND);
  BitBlt(target, 0, 0, 49, 41, picture_dc, 0, 0, SRCINVERT);
  EXPECT_EQ(GetPixel(target, 0, 0), kGreen);
  EXPECT_EQ(GetPixel(target, 48, 40), kGreen);
  EXPECT_EQ(GetPixel(target, 10, 8), kRed);
  EXPECT_EQ(GetPixel(target, 24, 20), kBlue);
  EXPECT_EQ(GetPixel(target, 14, 12), kGreen);  // inside the frame, key colour
  SelectObject(picture_dc, old_picture);
  SelectObject(mask_dc, old_mask);
  DeleteObject(picture);
  DeleteObject(mask);
  DeleteDC(picture_dc);
  DeleteDC(mask_dc);
  DeleteDC(target);
  DeleteObject(surface);
}

// Draws an owner-drawn button as a raised or pushed frame with a focus rectangle.
std::vector<UINT>& draw_states() {
  static std::vector<UINT> states;
  return states;
}
INT_PTR drawing_proc(HWND, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_DRAWITEM) {
    auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
    draw_states().push_back(item->itemState);
    RECT r = item->rcItem;
    DrawFrameControl(item->hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | ((item->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
    if (item->itemState & ODS_FOCUS) {
      RECT f{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
      DrawFocusRect(item->hDC, &f);
    }
    return TRUE;
  }
  return message == WM_INITDIALOG;
}

TEST_F(Gdi, AnOwnerDrawnButtonDrawsIntoItsOwnWindow) {
  HWND dialog = controls_dialog(&drawing_proc);
  ShowWindow(dialog, SW_SHOW);
  HWND button = GetDlgItem(dialog, kOwnerDrawn);
  draw_states().clear();
  ASSERT_TRUE(winmodel::user::click(button));
  ASSERT_EQ(draw_states().size(), 2u);  // pressed, then released, with the focus
  EXPECT_EQ(draw_states()[0], UINT(ODS_SELECTED | ODS_FOCUS));
  EXPECT_EQ(draw_states()[1], UINT(ODS_FOCUS));
  HDC dc = GetDC(button);
  RECT client{};
  GetClientRect(button, &client);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));                           // raised: light top left
  EXPECT_EQ(GetPixel(dc, client.right - 1, client.bottom - 1), RGB(0, 0, 0));  // dark bottom right
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0x3F, 0x3F, 0x3F));                        // the focus rectangle inverts
  EXPECT_EQ(GetPixel(dc, 5, 4), kButtonFaceColour);                            // every other pixel
  ReleaseDC(button, dc);
  EnableWindow(button, FALSE);
  draw_states().clear();
  UpdateWindow(dialog);
  ASSERT_EQ(draw_states().size(), 1u);
  EXPECT_TRUE(draw_states()[0] & ODS_DISABLED);
}

}  // namespace
