// The raster GDI of the window model: bitmaps, icons and fonts as objects in one handle
// table, memory and window device contexts, and the raster operations the driver draws with.
#include <algorithm>
#include <map>
#include <memory>

#include "win32/window_model.h"

namespace winmodel {
namespace {

// A handle is kGdiBase + serial * kGdiStride. Serial 3, for example, gives kGdiBase + 48. Values
// below the base or off the stride resolve to no object.
constexpr uintptr_t kGdiBase = 0x20000000;
constexpr uintptr_t kGdiStride = 16;
constexpr COLORREF kWhite = 0xFFFFFF;
// Upper limit on width * height for a new bitmap, computed in long.
constexpr long kMaxPixels = 64L * 1024 * 1024;

enum class GdiKind { Bitmap, Font, DC };

// One record serves every kind of object, and each kind uses only its own group of fields.
struct GdiObject {
  GdiKind kind;
  // Bitmaps and icons.
  int width = 0, height = 0;
  bool mono = false;
  bool alpha = false;  // icons: the top byte of a pixel is its opacity
  // Pixels are stored row by row, width * height of them, with row y starting at y * width.
  std::vector<COLORREF> pixels;
  // The memory DC holding this bitmap. While this is set, the bitmap can neither be deleted nor
  // selected into another DC.
  HDC selected_into = nullptr;
  // Fonts.
  std::wstring face;
  int point_size = 0;
  // Stock objects survive DeleteObject, which still reports success for them.
  bool stock = false;
  // Device contexts.
  bool memory = false;
  HWND window = nullptr;  // window DC
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ default_bitmap = nullptr;  // the 1 x 1 monochrome bitmap a memory DC starts with
  HGDIOBJ font = nullptr;
  // Both colours are stored without the top byte. BitBlt uses them to convert between monochrome
  // and colour.
  COLORREF background = kWhite;
  COLORREF text = 0;
};

struct Table {
  std::map<uintptr_t, std::unique_ptr<GdiObject>> objects;
  // Serials only grow, so a freed handle is not handed out again.
  uintptr_t next = 1;
};

Table& table() {
  static Table t;
  return t;
}

// The table takes ownership of the object and returns its handle.
void* add(std::unique_ptr<GdiObject> object) {
  Table& t = table();
  uintptr_t serial = t.next++;
  t.objects.emplace(serial, std::move(object));
  return reinterpret_cast<void*>(kGdiBase + serial * kGdiStride);
}

GdiObject* get(const void* handle) {
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  // Null, misaligned or freed handles all give nullptr.
  if (v < kGdiBase || (v - kGdiBase) % kGdiStride != 0) return nullptr;
  auto& objects = table().objects;
  auto it = objects.find((v - kGdiBase) / kGdiStride);
  return it == objects.end() ? nullptr : it->second.get();
}

// Does no kind check. The release hook runs after the object is gone from the table.
void erase(const void* handle) {
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  table().objects.erase((v - kGdiBase) / kGdiStride);
  run_release_hook(const_cast<void*>(handle));
}

HBITMAP new_bitmap(int width, int height, bool mono) {
  // Sizes that are zero or negative are rejected. 8192 x 8192 = 67,108,864 pixels is exactly the
  // limit and is accepted, while 8193 x 8192 is refused.
  if (width <= 0 || height <= 0 || long(width) * long(height) > kMaxPixels) return nullptr;
  auto b = std::make_unique<GdiObject>();
  b->kind = GdiKind::Bitmap;
  b->width = width;
  b->height = height;
  b->mono = mono;
  b->pixels.assign(size_t(width) * size_t(height), 0);  // black, as a new bitmap is
  return static_cast<HBITMAP>(add(std::move(b)));
}

COLORREF from_argb(uint32_t argb, bool keep_alpha) {
  // Swaps red and blue, turning 0xAARRGGBB into COLORREF order. For example, 0x80FF0000 becomes
  // 0x000000FF, or 0x800000FF when alpha is kept.
  COLORREF c = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
  return keep_alpha ? c | (argb & 0xFF000000u) : c;
}

HGDIOBJ load_image(HINSTANCE instance, LPCWSTR name, winres::Type type) {
  // A string name returns null without setting a last error.
  if (!IS_INTRESOURCE(name)) return nullptr;
  const winres::Resource* r = winres::find(instance, type, LOWORD(name));
  if (!r || !r->data) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Icons and bitmaps are both read as winres::Bitmap. A resource without pixels gives an
  // all-black bitmap, and a size new_bitmap refuses gives null.
  const auto* src = static_cast<const winres::Bitmap*>(r->data);
  HBITMAP handle = new_bitmap(src->width, src->height, false);
  GdiObject* b = get(handle);
  if (!b || !src->pixels) return handle;
  b->alpha = type == winres::Type::Icon;
  for (size_t i = 0; i < b->pixels.size(); ++i) b->pixels[i] = from_argb(src->pixels[i], b->alpha);
  return handle;
}

// The pixels a device context draws into: its selected bitmap or its window's surface.
COLORREF* target(GdiObject* dc, int& width, int& height, bool& mono) {
  // The screen DC, and a window DC whose window is gone, have no pixels and give nullptr.
  if (!dc || dc->kind != GdiKind::DC) return nullptr;
  if (dc->memory) {
    GdiObject* b = get(dc->bitmap);
    if (!b) return nullptr;
    width = b->width;
    height = b->height;
    mono = b->mono;
    return b->pixels.data();
  }
  Window* w = find(dc->window);
  if (!w) return nullptr;
  std::vector<COLORREF>& s = surface(w);
  width = w->surface_width;
  height = w->surface_height;
  mono = false;
  return s.data();
}

// These three operations ignore the source, so BitBlt does not check the source DC for them.
bool uses_source(DWORD rop) { return rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS; }

// Clips the rectangle to the surface, treating right and bottom as exclusive.
void fill(COLORREF* p, int width, int height, RECT r, COLORREF c) {
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, width);
  r.bottom = std::min<LONG>(r.bottom, height);
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) p[size_t(y) * size_t(width) + size_t(x)] = c;
}

// Pixels outside the surface are silently dropped.
void put(COLORREF* p, int width, int height, LONG x, LONG y, COLORREF c) {
  if (x >= 0 && y >= 0 && x < width && y < height) p[size_t(y) * size_t(width) + size_t(x)] = c;
}

}  // namespace

// Each call creates a new handle. Equal faces and sizes are not shared.
HFONT create_font(const std::wstring& face, int point_size) {
  auto f = std::make_unique<GdiObject>();
  f->kind = GdiKind::Font;
  f->face = face;
  f->point_size = point_size;
  return static_cast<HFONT>(add(std::move(f)));
}

bool font_info(HGDIOBJ font, std::wstring& face, int& point_size) {
  GdiObject* f = get(font);
  if (!f || f->kind != GdiKind::Font) return false;
  face = f->face;
  point_size = f->point_size;
  return true;
}

// The returned pointer stays valid only until the object is erased.
const std::vector<COLORREF>* bitmap_pixels(HGDIOBJ object, int& width, int& height, bool& has_alpha) {
  GdiObject* b = get(object);
  if (!b || b->kind != GdiKind::Bitmap) return nullptr;
  width = b->width;
  height = b->height;
  has_alpha = b->alpha;
  return &b->pixels;
}

}  // namespace winmodel

using namespace winmodel;

HDC GetDC(HWND window) {
  // A null window gives the screen DC. An unknown window gives null. Each call makes a new DC that
  // must go back through ReleaseDC.
  if (window && !find(window)) return nullptr;
  auto dc = std::make_unique<GdiObject>();
  dc->kind = GdiKind::DC;
  dc->window = window;
  return static_cast<HDC>(add(std::move(dc)));
}

int ReleaseDC(HWND, HDC dc) {
  GdiObject* d = get(dc);
  // Memory DCs are refused here, and the window argument is ignored.
  if (!d || d->kind != GdiKind::DC || d->memory) return 0;
  erase(dc);
  return 1;
}

// The argument is ignored. The starting 1 x 1 monochrome bitmap is remembered so that DeleteDC can
// free it.
HDC CreateCompatibleDC(HDC) {
  HBITMAP initial = new_bitmap(1, 1, true);
  auto dc = std::make_unique<GdiObject>();
  dc->kind = GdiKind::DC;
  dc->memory = true;
  dc->bitmap = initial;
  dc->default_bitmap = initial;
  HDC handle = static_cast<HDC>(add(std::move(dc)));
  get(initial)->selected_into = handle;
  return handle;
}

BOOL DeleteDC(HDC dc) {
  GdiObject* d = get(dc);
  if (!d || d->kind != GdiKind::DC || !d->memory) return FALSE;  // a window's DC goes by ReleaseDC
  // Releases the claim on whatever bitmap is selected, so the caller can delete that bitmap
  // afterwards.
  if (GdiObject* b = get(d->bitmap)) b->selected_into = nullptr;
  HGDIOBJ initial = d->default_bitmap;
  erase(dc);
  // The starting bitmap is freed even when another bitmap is selected in its place.
  if (initial) erase(initial);
  return TRUE;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
  // Only one plane is accepted, at 1 or 32 bits per pixel.
  if (planes != 1 || (bits_per_pixel != 1 && bits_per_pixel != 32)) return nullptr;
  bool mono = bits_per_pixel == 1;
  HBITMAP handle = new_bitmap(width, height, mono);
  GdiObject* b = get(handle);
  if (!b || !bits) return handle;
  const auto* bytes = static_cast<const uint8_t*>(bits);
  if (mono) {
    // Bits are read most significant first, and a set bit becomes white. A width of 20 gives ((20
    // + 15) / 16) * 2 = 4 bytes per row.
    size_t stride = size_t((width + 15) / 16) * 2;  // rows are padded to 16 bits
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        bool set = (bytes[size_t(y) * stride + size_t(x / 8)] >> (7 - x % 8)) & 1;
        b->pixels[size_t(y) * size_t(width) + size_t(x)] = set ? kWhite : 0;
      }
  } else {
    for (size_t i = 0; i < b->pixels.size(); ++i) {
      const uint8_t* p = bytes + i * 4;  // blue, green, red, unused
      // Source bytes come in blue, green, red order and are rebuilt with RGB.
      b->pixels[i] = RGB(p[2], p[1], p[0]);
    }
  }
  return handle;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  // Compatible with a memory DC means compatible with the bitmap it holds, which is the
  // monochrome one of a fresh memory DC.
  GdiObject* d = get(dc);
  bool mono = false;
  // Window DCs and unknown handles give colour bitmaps.
  if (d && d->kind == GdiKind::DC && d->memory)
    if (GdiObject* b = get(d->bitmap)) mono = b->mono;
  return new_bitmap(width, height, mono);
}

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  return static_cast<HBITMAP>(load_image(instance, name, winres::Type::Bitmap));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  return static_cast<HICON>(load_image(instance, name, winres::Type::Icon));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  GdiObject* d = get(dc);
  GdiObject* o = get(object);
  if (!d || d->kind != GdiKind::DC || !o) return nullptr;
  // Fonts can be selected into any DC, and the previous font is returned, possibly null.
  if (o->kind == GdiKind::Font) {
    HGDIOBJ old = d->font;
    d->font = object;
    return old;
  }
  // Bitmaps go only into memory DCs. Selecting the same bitmap into its own DC again is allowed.
  if (o->kind != GdiKind::Bitmap || !d->memory) return nullptr;
  if (o->selected_into && o->selected_into != dc) return nullptr;  // one DC at a time
  HGDIOBJ old = d->bitmap;
  // The old bitmap becomes free to delete or to select elsewhere.
  if (GdiObject* b = get(old)) b->selected_into = nullptr;
  d->bitmap = object;
  o->selected_into = dc;
  return old;
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = get(object);
  // DCs are refused here, because they go through DeleteDC or ReleaseDC.
  if (!o || o->kind == GdiKind::DC) return FALSE;
  if (o->stock) return TRUE;
  // A bitmap still selected into a DC is refused.
  if (o->selected_into) return FALSE;
  erase(object);
  return TRUE;
}

// Icons are bitmap objects, so they follow the same deletion rules.
BOOL DestroyIcon(HICON icon) { return DeleteObject(icon); }

int GetObjectW(HGDIOBJ object, int size, void* out) {
  GdiObject* o = get(object);
  if (!o || o->kind != GdiKind::Bitmap) return 0;
  // A null out pointer asks for the size needed.
  if (!out) return int(sizeof(BITMAP));
  if (size < int(sizeof(BITMAP))) return 0;
  BITMAP bm{};
  bm.bmWidth = o->width;
  bm.bmHeight = o->height;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = o->mono ? 1 : 32;
  // A width of 20 gives 4 bytes per row in monochrome and 80 in colour. bmBits stays null.
  bm.bmWidthBytes = o->mono ? ((o->width + 15) / 16) * 2 : o->width * 4;
  *static_cast<BITMAP*>(out) = bm;
  return int(sizeof(BITMAP));
}

HGDIOBJ GetStockObject(int which) {
  // Only the two fonts are provided, each created on first use and created again if its handle no
  // longer resolves. Any other index gives null.
  static HGDIOBJ gui_font = nullptr;
  static HGDIOBJ system_font = nullptr;
  HGDIOBJ* slot = which == DEFAULT_GUI_FONT ? &gui_font : which == SYSTEM_FONT ? &system_font : nullptr;
  if (!slot) return nullptr;
  if (!get(*slot)) {
    *slot = create_font(which == DEFAULT_GUI_FONT ? L"MS Shell Dlg" : L"System", 8);
    get(*slot)->stock = true;
  }
  return *slot;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  GdiObject* d = get(dc);
  if (!d || d->kind != GdiKind::DC) return CLR_INVALID;
  COLORREF old = d->background;
  // The top byte is dropped. The old colour is returned, or CLR_INVALID when dc is not a DC.
  d->background = colour & 0xFFFFFF;
  return old;
}

COLORREF GetBkColor(HDC dc) {
  GdiObject* d = get(dc);
  return d && d->kind == GdiKind::DC ? d->background : CLR_INVALID;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  GdiObject* d = get(dc);
  if (!d || d->kind != GdiKind::DC) return CLR_INVALID;
  COLORREF old = d->text;
  d->text = colour & 0xFFFFFF;
  return old;
}

COLORREF GetTextColor(HDC dc) {
  GdiObject* d = get(dc);
  return d && d->kind == GdiKind::DC ? d->text : CLR_INVALID;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  int width = 0, height = 0;
  bool mono = false;
  COLORREF* p = target(get(dc), width, height, mono);
  if (!p || x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  // On a monochrome target, only exact white stays white and anything else becomes black. RGB(254,
  // 255, 255) therefore stores 0, and that stored colour is what gets returned.
  COLORREF c = mono ? ((colour & 0xFFFFFF) == kWhite ? kWhite : 0) : (colour & 0xFFFFFF);
  p[size_t(y) * size_t(width) + size_t(x)] = c;
  return c;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  int width = 0, height = 0;
  bool mono = false;
  COLORREF* p = target(get(dc), width, height, mono);
  if (!p || x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  // The alpha byte of icon pixels is masked off.
  return p[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop) {
  static const DWORD known[] = {SRCCOPY,    SRCPAINT,  SRCAND,    SRCINVERT, SRCERASE,
                                NOTSRCCOPY, DSTINVERT, BLACKNESS, WHITENESS};
  // Any raster operation outside this list fails.
  if (std::find(std::begin(known), std::end(known), rop) == std::end(known)) return FALSE;
  GdiObject* d = get(dst);
  if (!d || d->kind != GdiKind::DC) return FALSE;
  int dw = 0, dh = 0;
  bool dmono = false;
  COLORREF* dp = target(d, dw, dh, dmono);
  // With no pixels, the screen DC reports success and draws nothing. A window DC whose window is
  // gone, or a memory DC without a bitmap, fails.
  if (!dp) return d->window == nullptr && !d->memory;  // the screen DC draws nowhere
  GdiObject* s = nullptr;
  COLORREF* sp = nullptr;
  int sw = 0, sh = 0;
  bool smono = false;
  if (uses_source(rop)) {
    s = get(src);
    if (!s || s->kind != GdiKind::DC || !(sp = target(s, sw, sh, smono))) return FALSE;
  }
  for (int row = 0; row < height; ++row) {
    int ty = y + row, sy = src_y + row;
    // Pixels falling outside the destination, or outside a used source, are skipped and left
    // unchanged.
    if (ty < 0 || ty >= dh || (sp && (sy < 0 || sy >= sh))) continue;
    for (int col = 0; col < width; ++col) {
      int tx = x + col, sx = src_x + col;
      if (tx < 0 || tx >= dw || (sp && (sx < 0 || sx >= sw))) continue;
      COLORREF& out = dp[size_t(ty) * size_t(dw) + size_t(tx)];
      COLORREF dv = out & 0xFFFFFF;
      COLORREF sv = 0;
      if (sp) {
        sv = sp[size_t(sy) * size_t(sw) + size_t(sx)] & 0xFFFFFF;
        // A monochrome source into colour: white pixels take the destination's background colour
        // and black ones its text colour. A colour source into monochrome: pixels equal to the
        // source DC's background become white, and all others black.
        if (smono && !dmono) sv = sv ? d->background : d->text;           // 1: background, 0: text
        else if (!smono && dmono) sv = sv == s->background ? kWhite : 0;  // the source's background: 1
      }
      COLORREF r = 0;
      switch (rop) {
        case SRCCOPY: r = sv; break;
        case SRCPAINT: r = dv | sv; break;
        case SRCAND: r = dv & sv; break;
        case SRCINVERT: r = dv ^ sv; break;
        case SRCERASE: r = sv & ~dv; break;
        case NOTSRCCOPY: r = ~sv; break;
        case DSTINVERT: r = ~dv; break;
        case BLACKNESS: r = 0; break;
        case WHITENESS: r = kWhite; break;
        default: break;
      }
      r &= 0xFFFFFF;
      // On a monochrome destination, only the lowest bit of the result decides. NOTSRCCOPY of
      // white gives 0, which is black.
      if (dmono) r = (r & 1) ? kWhite : 0;
      // The destination's alpha byte is kept.
      out = r | (out & 0xFF000000u);
    }
  }
  return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state) {
  int width = 0, height = 0;
  bool mono = false;
  COLORREF* p = target(get(dc), width, height, mono);
  // Only DFC_BUTTON is drawn. Any state without DFCS_BUTTONPUSH draws the check box.
  if (!p || !rect || type != DFC_BUTTON) return FALSE;
  RECT r = *rect;
  const COLORREF light = kWhite, shadow = RGB(0x80, 0x80, 0x80), dark = 0;
  if (state & DFCS_BUTTONPUSH) {
    fill(p, width, height, r, kButtonFaceColour);
    bool pushed = (state & DFCS_PUSHED) != 0;
    // Raised: light top and left, dark bottom and right, with a shadow line inside them. Pushed
    // swaps light and dark and replaces the inner line with the face colour.
    for (LONG x = r.left; x < r.right; ++x) {
      put(p, width, height, x, r.top, pushed ? dark : light);
      put(p, width, height, x, r.bottom - 1, pushed ? light : dark);
      if (r.bottom - r.top > 2) put(p, width, height, x, r.bottom - 2, pushed ? kButtonFaceColour : shadow);
    }
    for (LONG y = r.top; y < r.bottom; ++y) {
      put(p, width, height, r.left, y, pushed ? dark : light);
      put(p, width, height, r.right - 1, y, pushed ? light : dark);
      if (r.right - r.left > 2) put(p, width, height, r.right - 2, y, pushed ? kButtonFaceColour : shadow);
    }
    return TRUE;
  }
  // A check box: a white box with a black frame, and a cross when checked.
  fill(p, width, height, r, kWhite);
  // The frame is drawn grey on the top and left and white on the bottom and right.
  for (LONG x = r.left; x < r.right; ++x) {
    put(p, width, height, x, r.top, shadow);
    put(p, width, height, x, r.bottom - 1, light);
  }
  for (LONG y = r.top; y < r.bottom; ++y) {
    put(p, width, height, r.left, y, shadow);
    put(p, width, height, r.right - 1, y, light);
  }
  if (state & DFCS_CHECKED)
    for (LONG i = 2; i < std::min(r.right - r.left, r.bottom - r.top) - 2; ++i) {
      put(p, width, height, r.left + i, r.top + i, dark);
      put(p, width, height, r.right - 1 - i, r.top + i, dark);
    }
  return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  int width = 0, height = 0;
  bool mono = false;
  COLORREF* p = target(get(dc), width, height, mono);
  if (!p || !rect) return FALSE;
  // Every other pixel of the outline inverted, so drawing it twice takes it away again.
  auto invert = [&](LONG x, LONG y) {
    // Only pixels where x + y is even are inverted, and the alpha byte is kept.
    if (x >= 0 && y >= 0 && x < width && y < height && (x + y) % 2 == 0) {
      COLORREF& c = p[size_t(y) * size_t(width) + size_t(x)];
      c = (c & 0xFF000000u) | (~c & 0xFFFFFF);
    }
  };
  for (LONG x = rect->left; x < rect->right; ++x) {
    invert(x, rect->top);
    // A one-row rectangle inverts its row only once, and the side loop below skips the top and
    // bottom rows so no pixel flips twice. For rectangle (0, 0, 4, 3), that covers rows 0 and 2
    // plus the side pixels of row 1.
    if (rect->bottom - 1 > rect->top) invert(x, rect->bottom - 1);
  }
  for (LONG y = rect->top + 1; y < rect->bottom - 1; ++y) {
    invert(rect->left, y);
    if (rect->right - 1 > rect->left) invert(rect->right - 1, y);
  }
  return TRUE;
}
