/*
 * Setters and copy of the meta capabilities. Each setter first lets setter_entry throw, then
 * stores its own clone of the family or model, with null clearing it.
 */
#include "plotcfg/ht_meta_capabilities.h"
#include "plotcfg/plotcfg_internal.h"

void HT_Meta_Capabilities::set_family(const HT_Family* family) {
  plotcfg_internal::setter_entry("set_family");
  m_family = plotcfg_internal::copy_of(family, L"HT_Meta_Capabilities::set_family");
}

void HT_Meta_Capabilities::set_model(const HT_Model* model) {
  plotcfg_internal::setter_entry("set_model");
  m_model = plotcfg_internal::copy_of(model, L"HT_Meta_Capabilities::set_model");
}

// The plain fields are copied first. If cloning the family or model fails, null is returned and
// the unique_ptr frees the partial copy.
HT_Meta_Capabilities* HT_Meta_Capabilities::copy() const {
  std::unique_ptr<HT_Meta_Capabilities> c(new HT_Meta_Capabilities());
  if (!c) return nullptr;
  c->m_path = m_path;
  c->m_version = m_version;
  c->m_maker = m_maker;
  c->m_value = m_value;
  if (!plotcfg_internal::clone_into(m_family, c->m_family) || !plotcfg_internal::clone_into(m_model, c->m_model))
    return nullptr;
  return c.release();
}
