// The host's standard capabilities loader: fills a plotter definition's media,
// res-colour-memory and custom capabilities from the driver's property file, the driver
// path of the definition's meta capabilities with the extension ".DRC" (FORMAT.md, the
// \caps tree).
#pragma once

#include <string>

#include "plotcfg/ht_caps_loader.h"

class PM_Object;
class HT_Plotter_Capabilities;

class PM_DRC_Caps_Loader : public HT_Caps_Loader {
 public:
  PM_DRC_Caps_Loader() = default;
  explicit PM_DRC_Caps_Loader(HT_Smart_Pointer<HT_Error_Handler> handler) : HT_Caps_Loader(std::move(handler)) {}

  // False, with the reason reported to the error handler and the capabilities untouched,
  // when the definition has no driver path or capabilities, or the property file cannot be
  // read, has no \caps node or holds a value that is not what its name asks for. Both
  // policies replace the three parts. The host's exceptions of the setters pass through.
  bool Load(HT_Smart_Pointer<HT_Plotter_Definition> definition, Load_Policy policy) override;

  // The capabilities of a loaded property file into `caps`; false with `error` set.
  static bool fill(const PM_Object& file, HT_Plotter_Capabilities& caps, std::wstring& error);
};
