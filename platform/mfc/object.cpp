// Run-time class information and the message-map search of command targets.
#include "mfc/afx_object.h"

// A class without a creation function gives null.
CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// Walks from this class through each m_pfnGetBaseClass until one is missing. A class counts as
// derived from itself.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
    if (c == base) return TRUE;
  return FALSE;
}

const CRuntimeClass* CObject::GetThisClass() {
  // CObject is the root: with no base function, IsDerivedFrom stops here.
  static const CRuntimeClass rc{"CObject", int(sizeof(CObject)), nullptr, nullptr};
  return &rc;
}
const CRuntimeClass* CObject::GetRuntimeClass() const { return GetThisClass(); }
CObject::~CObject() = default;

BOOL CObject::IsKindOf(const CRuntimeClass* run_time_class) const {
  return GetRuntimeClass()->IsDerivedFrom(run_time_class);
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The root map has no base and only the terminator entry, whose null pfn ends the scan at once.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The most derived map is searched first, then each base in turn, so a derived entry wins. Each
// entry list ends at the first null pfn. For messages other than WM_COMMAND and WM_NOTIFY, the
// first entry with that message number is taken.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->base) {
    for (const AFX_MSGMAP_ENTRY* e = map->entries; e && e->pfn; ++e) {
      if (e->nMessage != message) continue;
      if (message == WM_COMMAND || message == WM_NOTIFY) {
        // Control ids are 16-bit words (IDC_STATIC is 0xFFFF).
        UINT v = id & 0xFFFF, low = e->nID & 0xFFFF, high = e->nLastID & 0xFFFF;
        // For example, id 0x10065 matches an entry range 0x60 to 0x6F once both are cut to 16
        // bits.
        if (e->nCode == code && v >= low && v <= high) return e;
      } else {
        return e;
      }
    }
  }
  return nullptr;
}

// The handler's result is discarded; TRUE only means a handler ran. The id goes in the low word
// and the code in the high word.
BOOL CCmdTarget::OnCmdMsg(UINT id, int code) {
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, UINT(code), id);
  if (!e) return FALSE;
  LRESULT result = 0;
  e->pfn(this, MAKEWPARAM(id, code), 0, &result);
  return TRUE;
}
