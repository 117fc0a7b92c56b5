/*
 * The shoebox's setter stores a clone of the application shoebox, and clone duplicates it.
 */
#include "plotcfg/ht_shoebox.h"
#include "plotcfg/plotcfg_internal.h"

void HT_Shoebox::set_application_shoebox(const HT_Host_Shoebox* shoebox) {
  plotcfg_internal::setter_entry("set_application_shoebox");
  m_application = plotcfg_internal::copy_of(shoebox, L"HT_Shoebox::set_application_shoebox");
}

// Null is returned if cloning the application shoebox fails; a shoebox without one clones to one
// without one.
HT_Shoebox* HT_Shoebox::clone() const {
  std::unique_ptr<HT_Shoebox> copy(new HT_Shoebox());
  if (!copy || !plotcfg_internal::clone_into(m_application, copy->m_application)) return nullptr;
  return copy.release();
}
