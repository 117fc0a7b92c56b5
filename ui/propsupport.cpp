/*
 * Runs the Support page, whose two owner-drawn picture buttons and their Alt shortcuts hand a
 * shared request to the Web_ShowPage function of orlsupweb.dll. OnInitDialog fills the request
 * with the model's narrow name, the owner window and the build's language, and caches the driver
 * folder and the two shortcut keys. The button handlers only set the request's action before
 * ShowSupportPage loads the library from that folder, calls it and frees it again. OnDrawItem
 * paints each button's frame and then its bitmap with one colour keyed out.
 */
#include "ui/propsupport.h"

#include <cstring>

#include "app/messages.h"
#include "app/module_path.h"
#include "app/parameter_database.h"
#include "common/driver_tables.h"
#include "ui/ui_settings.h"

namespace orlw {

// State shared by the library call and the key handling; OnInitDialog fills it.
SupportPageRequest support_request = {};
std::wstring support_folder;
// The Alt shortcut keys for support and manual, used as indexes into the keyboard state.
UINT support_alt_keys[2] = {};
BYTE support_key_state[256] = {};

}  // namespace orlw

namespace {

using namespace orlw;

constexpr int kSupportButton = 136, kManualButton = 137;
constexpr UINT kSupportBitmap = 146, kManualBitmap = 147;
// Button pictures are drawn at most 49 by 41 pixels, and the mask bitmap has exactly this size.
constexpr int kPictureWidth = 49, kPictureHeight = 41;
constexpr const wchar_t* kLibraryName = L"orlsupweb.dll";

// The model's name in code page 1252, always terminated; a Device_ID that names no model
// gives the empty row.
void set_model_name(char (&out)[64], long device_id) {
  // A negative row picks the entry after the last model. With a length of -1 the count includes
  // the terminator, so n bytes hold the whole name. A failed conversion leaves the output all
  // zeros, and names longer than 63 bytes are cut.
  int row = model_row(device_id);
  const wchar_t* name = ModelNameTable[row < 0 ? kModelCount : row];
  std::memset(out, 0, sizeof out);
  int n = WideCharToMultiByte(1252, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return;
  std::string narrow(size_t(n), '\0');
  if (WideCharToMultiByte(1252, 0, name, -1, narrow.data(), n, nullptr, nullptr) != n) return;
  std::strncpy(out, narrow.c_str(), sizeof out - 1);
}

// The folder of the host program followed by "drv"; empty when the program's path has no folder.
std::wstring driver_folder() {
  // For C:\Prog\host.exe the last separator is at index 7, giving C:\Prog\drv\; the separator
  // found is repeated after drv.
  std::wstring program = module_file_name(nullptr);
  size_t slash = program.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::wstring();
  return program.substr(0, slash + 1) + L"drv" + program[slash];
}

}  // namespace

IMPLEMENT_DYNCREATE(CPropSupport, CPropertyPage)

BEGIN_MESSAGE_MAP(CPropSupport, CPropertyPage)
ON_BN_CLICKED(kSupportButton, OnSupportButton)
ON_BN_CLICKED(kManualButton, OnManualButton)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CPropSupport::CPropSupport() : CPropertyPage(153) {}
CPropSupport::~CPropSupport() = default;

void CPropSupport::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kManualButton, m_manual_button);
  DDX_Control(dx, kSupportButton, m_support_button);
}

BOOL CPropSupport::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  set_model_name(support_request.model_name, UiSettings[kKeyDeviceId]);
  support_request.owner = m_hWnd;
  support_request.language = kBuildLanguage.support_language_index;
  support_alt_keys[0] = UINT(kBuildLanguage.alt_support);
  support_alt_keys[1] = UINT(kBuildLanguage.alt_manual);
  support_folder = driver_folder();
  std::memset(support_key_state, 0, sizeof support_key_state);
  return TRUE;
}

void CPropSupport::OnSupportButton() {
  // Focus moves to the button first, so a shortcut also gives its face the focus look drawn by
  // OnDrawItem.
  GetDlgItem(kSupportButton)->SetFocus();
  // Only the action differs between the two buttons; the rest of the request was set at start.
  support_request.action = kShowSupportPage;
  ShowSupportPage();
}

void CPropSupport::OnManualButton() {
  GetDlgItem(kManualButton)->SetFocus();
  support_request.action = kShowManual;
  ShowSupportPage();
}

void CPropSupport::ShowSupportPage() {
  // Only ever loaded by its full path: a bare name would be looked for elsewhere.
  HMODULE library = support_folder.empty() ? nullptr : LoadLibraryW((support_folder + kLibraryName).c_str());
  // With no folder, or a failed load, the user sees LibraryNotFoundMessage with the library's name
  // and the call stops there.
  if (!library) {
    MessageBoxW(format_message(LibraryNotFoundMessage, kLibraryName).c_str(), L"", MB_OK);
    return;
  }
  auto show = reinterpret_cast<WebShowPageProc>(GetProcAddress(library, "Web_ShowPage"));
  if (!show) {
    MessageBoxW(format_message(FunctionNotFoundMessage, L"Web_ShowPage").c_str(), L"", MB_OK);
    FreeLibrary(library);
    return;
  }
  // The request is passed by address, and the library is freed once the call returns.
  show(&support_request);
  FreeLibrary(library);
}

BOOL CPropSupport::PreTranslateMessage(MSG* msg) {
  // Alt with a key can arrive as WM_SYSKEYDOWN, so both messages are checked. A key counts as down
  // when its state has the high bit set, and each shortcut code is masked to a byte to stay inside
  // the 256-entry table. Support is tested first, so it wins when both codes name the same key; a
  // handled shortcut is not passed on.
  if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)) {
    GetKeyboardState(support_key_state);
    const bool alt = (support_key_state[VK_MENU] & 0x80) != 0;
    if (alt && (support_key_state[support_alt_keys[0] & 0xFF] & 0x80)) {
      OnSupportButton();
      return TRUE;
    }
    if (alt && (support_key_state[support_alt_keys[1] & 0xFF] & 0x80)) {
      OnManualButton();
      return TRUE;
    }
  }
  return CPropertyPage::PreTranslateMessage(msg);
}

void CPropSupport::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  // Other controls, or a null draw structure, get the default drawing.
  if ((id != kSupportButton && id != kManualButton) || !item) {
    CPropertyPage::OnDrawItem(id, item);
    return;
  }
  RECT r = item->rcItem;
  // A 60 by 50 button, for example, is clipped to 49 by 41, so the frame never exceeds the picture
  // size.
  if (r.right >= kPictureWidth + 1) r.right = kPictureWidth;
  if (r.bottom > kPictureHeight) r.bottom = kPictureHeight;
  CDC* dc = CDC::FromHandle(item->hDC);
  dc->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH);
  // The plain frame is always drawn, and a pressed frame is drawn over it when selected. The focus
  // rectangle, inset by 4 pixels, is drawn only when the button is not pressed.
  if (item->itemState & ODS_SELECTED) {
    dc->DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  } else if (item->itemState & ODS_FOCUS) {
    RECT focus{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
    dc->DrawFocusRect(&focus);
  }
  // The bitmap is painted at the top left through the button's own DC, not the DC in the draw
  // structure, and each bitmap has its own key colour.
  CWnd* button = GetDlgItem(id);
  CDC* own = button->GetDC();
  if (id == kSupportButton) DrawTransparentBitmap(own, kSupportBitmap, 0, 0, RGB(0xC5, 0xC5, 0xC5));
  else DrawTransparentBitmap(own, kManualBitmap, 0, 0, RGB(0xC0, 0xC0, 0xC0));
  button->ReleaseDC(own);
}

void CPropSupport::DrawTransparentBitmap(CDC* dc, UINT bitmap_id, int x, int y, COLORREF key) {
  if (!dc) return;
  // White background and black text make the monochrome mask copy onto the target as white where
  // it holds 1 and black where it holds 0.
  COLORREF old_back = dc->SetBkColor(RGB(255, 255, 255));
  COLORREF old_text = dc->SetTextColor(RGB(0, 0, 0));
  CDC picture_dc, mask_dc;
  CBitmap picture, mask;
  // If a memory DC, the bitmap or the mask cannot be made, nothing is drawn, but the DC's colours
  // are still restored.
  if (picture_dc.CreateCompatibleDC(dc) && mask_dc.CreateCompatibleDC(dc) && picture.LoadBitmap(bitmap_id) &&
      mask.CreateBitmap(kPictureWidth, kPictureHeight, 1, 1, nullptr)) {
    CBitmap* old_picture = picture_dc.SelectObject(&picture);
    CBitmap* old_mask = mask_dc.SelectObject(&mask);
    // The mask: 1 where the picture has the key colour.
    picture_dc.SetBkColor(key);
    // Copying colour to monochrome turns pixels equal to the source's background colour into 1 and
    // all others into 0.
    mask_dc.BitBlt(0, 0, kPictureWidth, kPictureHeight, &picture_dc, 0, 0, SRCCOPY);
    // Picture XOR target, AND mask (key pixels go back to the target), XOR picture again.
    dc->BitBlt(x, y, kPictureWidth, kPictureHeight, &picture_dc, 0, 0, SRCINVERT);
    // Per pixel: a key pixel gives ((t^p)&1)^p = t, and any other gives ((t^p)&0)^p = p.
    dc->BitBlt(x, y, kPictureWidth, kPictureHeight, &mask_dc, 0, 0, SRCAND);
    dc->BitBlt(x, y, kPictureWidth, kPictureHeight, &picture_dc, 0, 0, SRCINVERT);
    // The old bitmaps are selected back before the DCs and bitmaps are destroyed at the end of the
    // scope.
    picture_dc.SelectObject(old_picture);
    mask_dc.SelectObject(old_mask);
  }
  dc->SetBkColor(old_back);
  dc->SetTextColor(old_text);
}
