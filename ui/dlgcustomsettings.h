// The settings loader: constructing it copies the custom settings of a plotter definition's
// configuration into UiSettings before the Custom Properties sheet opens. Its dialog window is
// never made; the object exists for its constructor.
#pragma once

#include "mfc/afxwin.h"
#include "plotcfg/ht_plotter_definition.h"

class CDlgCustomSettings : public CDialog {
 public:
  // Loads UiSettings from the definition; the host's exceptions pass through.
  CDlgCustomSettings(HT_Smart_Pointer<HT_Plotter_Definition> definition, CWnd* parent);
  ~CDlgCustomSettings() override;
};
