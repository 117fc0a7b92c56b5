/*
 * The standard plotter definition takes ownership of the meta capabilities, capabilities and
 * configuration handed to it, while the shoebox is copied.
 */
#include "plotcfg/ht_plotter_definition.h"
#include "plotcfg/plotcfg_internal.h"

HT_Std_Plotter_Definition::HT_Std_Plotter_Definition(HT_Smart_Pointer<HT_Error_Handler> handler)
    : m_error_handler(std::move(handler)) {}

HT_Std_Plotter_Definition::~HT_Std_Plotter_Definition() = default;

// reset deletes whatever object was held before, and the definition now owns the pointer it was
// given, so the caller must not delete it.
void HT_Std_Plotter_Definition::set_meta_capabilities(HT_Meta_Capabilities* meta) { m_meta.reset(meta); }

void HT_Std_Plotter_Definition::set_plotter_capabilities(HT_Plotter_Capabilities* capabilities) {
  m_capabilities.reset(capabilities);
}

void HT_Std_Plotter_Definition::set_plotter_configuration(HT_Plotter_Configuration* configuration) {
  m_configuration.reset(configuration);
}

void HT_Std_Plotter_Definition::set_shoebox(const HT_Shoebox* shoebox) {
  plotcfg_internal::setter_entry("set_shoebox");
  m_shoebox = plotcfg_internal::copy_of(shoebox, L"HT_Std_Plotter_Definition::set_shoebox");
}
