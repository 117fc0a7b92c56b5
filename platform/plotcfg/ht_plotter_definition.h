// The host's plotter definition: what a plotter is (meta capabilities), what it can do
// (capabilities) and how it is set up for a plot (configuration).
#pragma once

#include "heidi/ht_error_handler.h"
#include "heidi/ht_object.h"
#include "win32/windows.h"

class HT_Plotter_Definition : public HT_Counted {
 public:
  explicit HT_Plotter_Definition(HT_Smart_Pointer<HT_Error_Handler> handler) : m_error_handler(std::move(handler)) {}
  ~HT_Plotter_Definition() override = default;

  HT_Smart_Pointer<HT_Error_Handler> error_handler() const { return m_error_handler; }

  virtual bool Custom_Config_UI_Available() const { return false; }
  virtual bool CustomConfigure(HWND) { return false; }

 protected:
  HT_Smart_Pointer<HT_Error_Handler> m_error_handler;
};

class HT_Std_Plotter_Definition : public HT_Plotter_Definition {
 public:
  using HT_Plotter_Definition::HT_Plotter_Definition;
};
