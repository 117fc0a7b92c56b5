/*
 * Setters and clone of the standard plotter capabilities, which own a copy of each part they hold.
 * Every setter first calls setter_entry, which may throw, and then replaces its part with a clone
 * made by copy_of; a null argument clears the part. The member is assigned only after the copy
 * exists, so a setter that throws leaves the old part in place. clone answers null instead of
 * throwing.
 */
#include "plotcfg/ht_plotter_capabilities.h"
#include "plotcfg/plotcfg_internal.h"

using plotcfg_internal::clone_into;
using plotcfg_internal::copy_of;
using plotcfg_internal::setter_entry;

HT_Std_Plotter_Capabilities::~HT_Std_Plotter_Capabilities() = default;

// The setters differ only in their part and the name they pass to copy_of, which becomes the
// error's source when the clone comes back null.
void HT_Std_Plotter_Capabilities::set_media_capabilities(const HT_Media_Capabilities* part) {
  setter_entry("set_media_capabilities");
  m_media = copy_of(part, L"HT_Std_Plotter_Capabilities::set_media_capabilities");
}

void HT_Std_Plotter_Capabilities::set_io_capabilities(const HT_Plotter_IO_Capabilities* part) {
  setter_entry("set_io_capabilities");
  m_io = copy_of(part, L"HT_Std_Plotter_Capabilities::set_io_capabilities");
}

void HT_Std_Plotter_Capabilities::set_phys_pen_capabilities(const HT_Pen_Capabilities* part) {
  setter_entry("set_phys_pen_capabilities");
  m_pen = copy_of(part, L"HT_Std_Plotter_Capabilities::set_phys_pen_capabilities");
}

void HT_Std_Plotter_Capabilities::set_raster_capabilities(const HT_Raster_Capabilities* part) {
  setter_entry("set_raster_capabilities");
  m_raster = copy_of(part, L"HT_Std_Plotter_Capabilities::set_raster_capabilities");
}

void HT_Std_Plotter_Capabilities::set_linetype_capabilities(const HT_Linetype_Capabilities* part) {
  setter_entry("set_linetype_capabilities");
  m_linetype = copy_of(part, L"HT_Std_Plotter_Capabilities::set_linetype_capabilities");
}

void HT_Std_Plotter_Capabilities::set_res_color_mem_capabilities(const HT_ResColorMem_Capabilities* part) {
  setter_entry("set_res_color_mem_capabilities");
  m_rcm = copy_of(part, L"HT_Std_Plotter_Capabilities::set_res_color_mem_capabilities");
}

void HT_Std_Plotter_Capabilities::set_init_term_capabilities(const HT_InitTerm_Capabilities* part) {
  setter_entry("set_init_term_capabilities");
  m_init_term = copy_of(part, L"HT_Std_Plotter_Capabilities::set_init_term_capabilities");
}

void HT_Std_Plotter_Capabilities::set_custom_capabilities(const HT_Custom_Capabilities* part) {
  setter_entry("set_custom_capabilities");
  m_custom = copy_of(part, L"HT_Std_Plotter_Capabilities::set_custom_capabilities");
}

// The copy starts with empty parts, so a part that is null here stays null in the copy.
HT_Plotter_Capabilities* HT_Std_Plotter_Capabilities::clone() const {
  std::unique_ptr<HT_Std_Plotter_Capabilities> c(new HT_Std_Plotter_Capabilities());
  if (!c) return nullptr;
  // Parts are cloned in a fixed order and the && chain stops at the first null clone; on return
  // the unique_ptr frees the new object with every part cloned so far, and null is answered.
  bool ok = clone_into(m_media, c->m_media) && clone_into(m_io, c->m_io) && clone_into(m_pen, c->m_pen) &&
            clone_into(m_raster, c->m_raster) && clone_into(m_linetype, c->m_linetype) && clone_into(m_rcm, c->m_rcm) &&
            clone_into(m_init_term, c->m_init_term) && clone_into(m_custom, c->m_custom);
  return ok ? c.release() : nullptr;
}
