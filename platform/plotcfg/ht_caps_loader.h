// A capabilities loader fills a plotter definition's capabilities from somewhere; the
// standard one here knows no source and loads nothing.
#pragma once

#include "heidi/ht_error_handler.h"
#include "heidi/ht_object.h"

class HT_Plotter_Definition;

class HT_Caps_Loader : public HT_Object {
 public:
  // Whether a load replaces the parts it reads or merges into them.
  enum Load_Policy { Replace = 0, Merge = 1 };

  HT_Caps_Loader() = default;
  explicit HT_Caps_Loader(HT_Smart_Pointer<HT_Error_Handler> handler) : m_error_handler(std::move(handler)) {}
  ~HT_Caps_Loader() override;

  // True when the capabilities were filled.
  virtual bool Load(HT_Smart_Pointer<HT_Plotter_Definition> definition, Load_Policy policy);

  HT_Smart_Pointer<HT_Error_Handler> get_error_handler() const { return m_error_handler; }

 protected:
  HT_Smart_Pointer<HT_Error_Handler> m_error_handler;
};
