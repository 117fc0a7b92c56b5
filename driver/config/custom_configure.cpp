// The plotter definition's way into the Custom Properties dialogs.
#include "common/driver_tables.h"
#include "driver/config/plotter_definition.h"
#include "mfc/afxwin.h"
#include "ui/customsheet.h"
#include "ui/dlgcustomsettings.h"
#include "ui/ui_settings.h"

namespace {

// The host's window for the length of the call; detached on every way out, so the host's
// window outlives the object.
class TemporaryWindow {
 public:
  explicit TemporaryWindow(HWND window) { m_window.Attach(window); }
  ~TemporaryWindow() { m_window.Detach(); }
  TemporaryWindow(const TemporaryWindow&) = delete;
  TemporaryWindow& operator=(const TemporaryWindow&) = delete;
  CWnd* get() { return &m_window; }

 private:
  CWnd m_window;
};

// Nothing of the host stays referenced by the dialogs' record once the call is over.
struct ReleaseSettings {
  ~ReleaseSettings() { orlw::UiSettings.release(); }
};

// The call's own counted reference to the definition, dropped on every way out. A definition
// that nobody counted yet (its owner holds it by a plain pointer) is kept when the reference is
// dropped, so the dialogs neither delete it nor leave it counted for good.
class CallReference {
 public:
  explicit CallReference(const HT_Counted& object) : m_object(object) { m_object.add_ref(); }
  ~CallReference() { m_object.release_keep(); }
  CallReference(const CallReference&) = delete;
  CallReference& operator=(const CallReference&) = delete;

 private:
  const HT_Counted& m_object;
};

}  // namespace

bool HT_RASTER_Plotter_Definition::Custom_Config_UI_Available() const { return true; }

bool HT_RASTER_Plotter_Definition::CustomConfigure(HWND parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  TemporaryWindow host(parent);
  CallReference reference(*this);
  ReleaseSettings release;
  HT_Smart_Pointer<HT_Plotter_Definition> self(this);
  CDlgCustomSettings loader(self, host.get());
  CCustomsheet sheet(orlw::kSharedTexts.custom_properties, nullptr, 0);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
  return sheet.DoModal() == IDOK;
}
