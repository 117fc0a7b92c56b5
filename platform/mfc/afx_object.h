// The dialog class library's object root (run-time class information, dynamic creation) and
// command targets with their message maps.
//
// A message map is a static table of entries; each entry holds a small function made for the
// handler's exact signature, so a handler of the wrong shape does not compile:
//
//   BEGIN_MESSAGE_MAP(CMyPage, CPropertyPage)
//     ON_BN_CLICKED(136, OnDefaults)
//     ON_CBN_SELCHANGE(1007, OnSelchangeMediaType)
//     ON_NOTIFY(TVN_SELCHANGEDW, 1080, OnTreeSelChanged)
//     ON_WM_HSCROLL()
//   END_MESSAGE_MAP()
#pragma once

#include "win32/windows.h"

class CObject;
class CCmdTarget;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  CObject* (*m_pfnCreateObject)();              // null unless the class is dynamically creatable
  const CRuntimeClass* (*m_pfnGetBaseClass)();  // null for CObject
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
 public:
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  BOOL IsKindOf(const CRuntimeClass* run_time_class) const;
  static const CRuntimeClass* GetThisClass();

 protected:
  CObject() = default;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())
#define DECLARE_DYNAMIC(class_name)           \
 public:                                      \
  static const CRuntimeClass* GetThisClass(); \
  const CRuntimeClass* GetRuntimeClass() const override;
#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();
#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, creator)                                          \
  const CRuntimeClass* class_name::GetThisClass() {                                                               \
    static const CRuntimeClass rc{#class_name, int(sizeof(class_name)), creator, &base_class_name::GetThisClass}; \
    return &rc;                                                                                                   \
  }                                                                                                               \
  const CRuntimeClass* class_name::GetRuntimeClass() const { return GetThisClass(); }
#define IMPLEMENT_DYNAMIC(class_name, base_class_name) AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)         \
  CObject* class_name::CreateObject() { return new class_name; } \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, &class_name::CreateObject)

// One entry of a message map: the message (WM_COMMAND and WM_NOTIFY entries also name the
// notification code and the control ids) and the function that calls the handler.
using AFX_THUNK = void (*)(CCmdTarget* target, WPARAM wparam, LPARAM lparam, LRESULT* result);
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;
  UINT nID;
  UINT nLastID;
  AFX_THUNK pfn;  // null ends the table
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* base;
  const AFX_MSGMAP_ENTRY* entries = nullptr;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override;
  // Runs the handler of a WM_COMMAND with this id and notification code; false when none.
  virtual BOOL OnCmdMsg(UINT id, int code);

 protected:
  virtual const AFX_MSGMAP* GetMessageMap() const;
  static const AFX_MSGMAP* GetThisMessageMap();
  // The first entry for the message, searching this class's map, then its bases'.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(the_class, base_class)                                     \
  const AFX_MSGMAP* the_class::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* the_class::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = the_class;                                    \
    using TheBaseClass = base_class;                                                 \
    static const AFX_MSGMAP_ENTRY afx_entries[] = {
#define END_MESSAGE_MAP()                                                             \
  { 0, 0, 0, 0, nullptr }                                                             \
  }                                                                                   \
  ;                                                                                   \
  static const AFX_MSGMAP afx_map = {TheBaseClass::GetThisMessageMap(), afx_entries}; \
  return &afx_map;                                                                    \
  }

// The calls of the handlers, one per handler shape (declared in mfc/afx_wnd.h).
namespace afx_thunk {
template <auto F>
void command(CCmdTarget*, WPARAM, LPARAM, LRESULT*);
template <auto F>
void notify(CCmdTarget*, WPARAM, LPARAM, LRESULT*);
template <auto F>
void scroll(CCmdTarget*, WPARAM, LPARAM, LRESULT*);
template <auto F>
void draw_item(CCmdTarget*, WPARAM, LPARAM, LRESULT*);
template <auto F>
void help_info(CCmdTarget*, WPARAM, LPARAM, LRESULT*);
template <auto F>
void create(CCmdTarget*, WPARAM, LPARAM, LRESULT*);
template <auto F>
void plain(CCmdTarget*, WPARAM, LPARAM, LRESULT*);
template <auto F>
void message(CCmdTarget*, WPARAM, LPARAM, LRESULT*);
}  // namespace afx_thunk

#define ON_COMMAND(id, handler) {WM_COMMAND, 0, UINT(id), UINT(id), &afx_thunk::command<&ThisClass::handler>},
#define ON_CONTROL(code, id, handler) \
  {WM_COMMAND, UINT(code), UINT(id), UINT(id), &afx_thunk::command<&ThisClass::handler>},
#define ON_BN_CLICKED(id, handler) ON_CONTROL(BN_CLICKED, id, handler)
#define ON_BN_DOUBLECLICKED(id, handler) ON_CONTROL(BN_DOUBLECLICKED, id, handler)
#define ON_CBN_SELCHANGE(id, handler) ON_CONTROL(CBN_SELCHANGE, id, handler)
#define ON_CBN_EDITCHANGE(id, handler) ON_CONTROL(CBN_EDITCHANGE, id, handler)
#define ON_CBN_EDITUPDATE(id, handler) ON_CONTROL(CBN_EDITUPDATE, id, handler)
#define ON_CBN_DROPDOWN(id, handler) ON_CONTROL(CBN_DROPDOWN, id, handler)
#define ON_CBN_CLOSEUP(id, handler) ON_CONTROL(CBN_CLOSEUP, id, handler)
#define ON_CBN_SELENDOK(id, handler) ON_CONTROL(CBN_SELENDOK, id, handler)
#define ON_LBN_SELCHANGE(id, handler) ON_CONTROL(LBN_SELCHANGE, id, handler)
#define ON_LBN_DBLCLK(id, handler) ON_CONTROL(LBN_DBLCLK, id, handler)
#define ON_NOTIFY(code, id, handler) \
  {WM_NOTIFY, UINT(code), UINT(id), UINT(id), &afx_thunk::notify<&ThisClass::handler>},
#define ON_WM_HSCROLL() {WM_HSCROLL, 0, 0, 0, &afx_thunk::scroll<&ThisClass::OnHScroll>},
#define ON_WM_VSCROLL() {WM_VSCROLL, 0, 0, 0, &afx_thunk::scroll<&ThisClass::OnVScroll>},
#define ON_WM_DRAWITEM() {WM_DRAWITEM, 0, 0, 0, &afx_thunk::draw_item<&ThisClass::OnDrawItem>},
#define ON_WM_HELPINFO() {WM_HELP, 0, 0, 0, &afx_thunk::help_info<&ThisClass::OnHelpInfo>},
#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, &afx_thunk::create<&ThisClass::OnCreate>},
#define ON_WM_CANCELMODE() {WM_CANCELMODE, 0, 0, 0, &afx_thunk::plain<&ThisClass::OnCancelMode>},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, &afx_thunk::plain<&ThisClass::OnDestroy>},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, &afx_thunk::plain<&ThisClass::OnClose>},
#define ON_MESSAGE(message_id, handler) {UINT(message_id), 0, 0, 0, &afx_thunk::message<&ThisClass::handler>},
