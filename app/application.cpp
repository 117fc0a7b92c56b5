/*
 * The module's one application object loads the resource library when the module starts and frees
 * it when it exits, and get_resource_instance hands out its handle. A start that finds no library
 * shows the build's message and fails.
 */
#include "app/application.h"

#include "app/module_path.h"
#include "common/driver_tables.h"

namespace {
CMfcdll1App theApp;
}

CMfcdll1App::CMfcdll1App() : CWinApp(nullptr) {}
CMfcdll1App::~CMfcdll1App() = default;

const AFX_MSGMAP* CMfcdll1App::GetMessageMap() const {
  // The map chains to CWinApp's map and adds no entries of its own.
  static const AFX_MSGMAP map{CWinApp::GetMessageMap()};
  return &map;
}

BOOL CMfcdll1App::InitInstance() {
  // The library sits beside the module and is named after it: <module stem>Res.dll.
  std::wstring module = orlw::module_file_name(m_hInstance);
  // An empty module name skips the load, so the handle stays null and the failure box below is
  // shown.
  if (!module.empty()) m_resource_instance = LoadLibraryW(orlw::with_suffix(module, L"Res.dll").c_str());
  if (!m_resource_instance) {
    AfxMessageBox(orlw::kBuildLanguage.missing_resource_message, MB_OK, 0);
    return FALSE;
  }
  return TRUE;
}

int CMfcdll1App::ExitInstance() {
  // This returns 0 when nothing was loaded and 1 after freeing. Clearing the handle makes a second
  // call return 0.
  if (!m_resource_instance) return 0;
  FreeLibrary(m_resource_instance);
  m_resource_instance = nullptr;
  return 1;
}

HINSTANCE get_resource_instance() { return theApp.m_resource_instance; }
