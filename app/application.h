// The module's application object: loads the build's resource library when the module is
// loaded and frees it when the module goes.
#pragma once

#include "mfc/afxwin.h"

class CMfcdll1App : public CWinApp {
 public:
  CMfcdll1App();
  ~CMfcdll1App() override;

  const AFX_MSGMAP* GetMessageMap() const override;
  BOOL InitInstance() override;
  int ExitInstance() override;

  HINSTANCE m_resource_instance = nullptr;
};

// The resource library's handle (null when it is not loaded).
HINSTANCE get_resource_instance();
