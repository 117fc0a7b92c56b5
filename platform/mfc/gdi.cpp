// The drawing objects of the library and their temporaries.
#include <map>
#include <memory>
#include <vector>

#include "mfc/afx_internal.h"

namespace {

// Temporaries lose their handle before they go, so their destructor deletes nothing.
struct ReleaseDelete {
  // The handle is cleared before delete. CGdiObject's destructor calls DeleteObject, which then
  // finds nothing, so the handle's real owner keeps it.
  void operator()(CGdiObject* o) const {
    o->m_hObject = nullptr;
    delete o;
  }
  // Same for CDC: its destructor calls DeleteDC only while m_hDC is set.
  void operator()(CDC* dc) const {
    dc->m_hDC = nullptr;
    delete dc;
  }
};
using TempObject = std::unique_ptr<CGdiObject, ReleaseDelete>;
using TempDC = std::unique_ptr<CDC, ReleaseDelete>;

// Holds the wrappers handed out by FromHandle, keyed by handle, so repeated calls for one handle
// share a wrapper. The dead lists park wrappers whose handle was forgotten, so pointers already
// returned stay valid until free_gdi_temporaries runs.
struct Temporaries {
  std::map<HGDIOBJ, TempObject> objects;
  std::map<HDC, TempDC> dcs;
  std::vector<TempObject> dead_objects;
  std::vector<TempDC> dead_dcs;
};

Temporaries& temps() {
  // Function-local static, built on first use.
  static Temporaries t;
  return t;
}

// A null handle gives null. A handle already in the map returns its stored wrapper. Otherwise a
// new T takes the handle and is stored for later calls.
template <class T>
T* temporary_object(HGDIOBJ handle) {
  if (!handle) return nullptr;
  auto& objects = temps().objects;
  auto it = objects.find(handle);
  if (it != objects.end()) return static_cast<T*>(it->second.get());
  T* made = new T;
  made->m_hObject = handle;
  objects.emplace(handle, TempObject(made));
  return made;
}

}  // namespace

namespace afx_internal {

// The handle may be a GDI object or a DC, so both maps are searched. The wrapper is moved to a
// dead list rather than destroyed, because callers may still hold its pointer. Its handle is
// cleared first so nothing is deleted later.
void forget_gdi_temporary(void* handle) {
  Temporaries& t = temps();
  if (auto it = t.objects.find(handle); it != t.objects.end()) {
    it->second->m_hObject = nullptr;
    t.dead_objects.push_back(std::move(it->second));
    t.objects.erase(it);
  }
  if (auto it = t.dcs.find(static_cast<HDC>(handle)); it != t.dcs.end()) {
    it->second->m_hDC = nullptr;
    t.dead_dcs.push_back(std::move(it->second));
    t.dcs.erase(it);
  }
}

// Destroys every wrapper parked by forget_gdi_temporary. Pointers to them obtained from FromHandle
// are invalid after this.
void free_gdi_temporaries() {
  temps().dead_objects.clear();
  temps().dead_dcs.clear();
}

}  // namespace afx_internal

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

// Rejects a null handle and will not replace one already held; Detach or DeleteObject must come
// first. Failed creations pass null here, so they show as FALSE.
BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object || m_hObject) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

// Detach clears the member before ::DeleteObject, so the wrapper is empty even if deletion fails.
// With nothing held, the result is FALSE.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  HGDIOBJ object = Detach();
  return ::DeleteObject(object);
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return temporary_object<CGdiObject>(object); }

// Uses the resource module in effect at call time. A missing bitmap yields a null handle, which
// Attach turns into FALSE.
BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))); }

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
  return Attach(::CreateBitmap(width, height, planes, bits_per_pixel, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

// Copies the bitmap's description into out. The result is the byte count from GetObjectW, 0 on
// failure.
int CBitmap::GetBitmap(BITMAP* out) const { return ::GetObjectW(m_hObject, int(sizeof(BITMAP)), out); }
CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return temporary_object<CBitmap>(bitmap); }
CFont* CFont::FromHandle(HFONT font) { return temporary_object<CFont>(font); }

// Unlike a temporary, whose handle is cleared first, an owned CDC deletes its DC here.
CDC::~CDC() {
  if (m_hDC) ::DeleteDC(m_hDC);
}

BOOL CDC::Attach(HDC dc) {
  if (!dc || m_hDC) return FALSE;
  m_hDC = dc;
  return TRUE;
}

HDC CDC::Detach() {
  HDC dc = m_hDC;
  m_hDC = nullptr;
  return dc;
}

// Same caching as temporary_object, but in the separate DC map.
CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  auto& dcs = temps().dcs;
  auto it = dcs.find(dc);
  if (it != dcs.end()) return it->second.get();
  CDC* made = new CDC;
  made->m_hDC = dc;
  dcs.emplace(dc, TempDC(made));
  return made;
}

// A null dc passes a null HDC, which asks for a memory DC compatible with the screen.
BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

// Releases through Detach, so the wrapper is empty whatever DeleteDC returns.
BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}

// The previously selected object comes back as a temporary wrapper. It is owned by the temporaries
// table, not the caller, and selecting it again restores the DC.
CGdiObject* CDC::SelectObject(CGdiObject* object) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, object ? object->m_hObject : nullptr));
}
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr)));
}
CFont* CDC::SelectObject(CFont* font) {
  return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)));
}
COLORREF CDC::SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
COLORREF CDC::SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetPixel(int x, int y, COLORREF colour) { return ::SetPixel(m_hDC, x, y, colour); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int src_x, int src_y, DWORD rop) {
  return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, src_x, src_y, rop);
}
BOOL CDC::DrawFrameControl(LPRECT rect, UINT type, UINT state) { return ::DrawFrameControl(m_hDC, rect, type, state); }
void CDC::DrawFocusRect(LPCRECT rect) { ::DrawFocusRect(m_hDC, rect); }
