/*
 * Setters and clone of the standard plotter configuration, which owns copies of its parts plus a
 * validated and a default flag. Each setter runs setter_entry, which may throw, and then stores a
 * clone of its argument, clearing the part for null. clone answers null rather than throwing when
 * a part cannot be cloned.
 */
#include "plotcfg/ht_plotter_configuration.h"
#include "plotcfg/plotcfg_internal.h"

using plotcfg_internal::clone_into;
using plotcfg_internal::copy_of;
using plotcfg_internal::setter_entry;

HT_Std_Plotter_Configuration::~HT_Std_Plotter_Configuration() = default;

// An error thrown by setter_entry or copy_of leaves the existing media configuration as it was.
void HT_Std_Plotter_Configuration::set_media_configuration(const HT_Media_Configuration* part) {
  setter_entry("set_media_configuration");
  m_media = copy_of(part, L"HT_Std_Plotter_Configuration::set_media_configuration");
}

void HT_Std_Plotter_Configuration::set_io_configuration(const HT_Plotter_IO_Configuration* part) {
  setter_entry("set_io_configuration");
  m_io = copy_of(part, L"HT_Std_Plotter_Configuration::set_io_configuration");
}

void HT_Std_Plotter_Configuration::set_res_color_mem_configuration(const HT_ResColorMem_Configuration* part) {
  setter_entry("set_res_color_mem_configuration");
  m_rcm = copy_of(part, L"HT_Std_Plotter_Configuration::set_res_color_mem_configuration");
}

void HT_Std_Plotter_Configuration::set_init_term_configuration(const HT_InitTerm_Configuration* part) {
  setter_entry("set_init_term_configuration");
  m_init_term = copy_of(part, L"HT_Std_Plotter_Configuration::set_init_term_configuration");
}

void HT_Std_Plotter_Configuration::set_phys_pen_configuration(const HT_Pen_Configuration* part) {
  setter_entry("set_phys_pen_configuration");
  m_pen = copy_of(part, L"HT_Std_Plotter_Configuration::set_phys_pen_configuration");
}

void HT_Std_Plotter_Configuration::set_custom_configuration(const HT_Custom_Configurations* part) {
  setter_entry("set_custom_configuration");
  m_custom = copy_of(part, L"HT_Std_Plotter_Configuration::set_custom_configuration");
}

HT_Plotter_Configuration* HT_Std_Plotter_Configuration::clone() const {
  std::unique_ptr<HT_Std_Plotter_Configuration> c(new HT_Std_Plotter_Configuration());
  if (!c) return nullptr;
  bool ok = clone_into(m_media, c->m_media) && clone_into(m_io, c->m_io) && clone_into(m_rcm, c->m_rcm) &&
            clone_into(m_init_term, c->m_init_term) && clone_into(m_pen, c->m_pen) && clone_into(m_custom, c->m_custom);
  if (!ok) return nullptr;
  // The flags are copied only once every part has cloned; on failure the partly built copy is
  // freed on return.
  c->m_validated = m_validated;
  c->m_default = m_default;
  return c.release();
}
