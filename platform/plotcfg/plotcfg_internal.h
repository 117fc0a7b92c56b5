// What the plot-configuration stand-ins share among themselves; not for the driver.
#pragma once

#include <memory>

#include "heidi/ht_exception.h"

namespace plotcfg_internal {

// The host's answer when a copying setter cannot make its copy: an HT_Error of its own.
[[noreturn]] void copy_failed(const wchar_t* setter);

// Runs before every copying setter: throws when a test asked that setter to fail.
void setter_entry(const char* setter);

// A copy of `from` made by its clone(), or null for a null `from`; throws when the copy
// cannot be made.
template <class T>
std::unique_ptr<T> copy_of(const T* from, const wchar_t* setter) {
  if (!from) return nullptr;
  std::unique_ptr<T> copy(from->clone());
  if (!copy) copy_failed(setter);
  return copy;
}

// Clones `from` into `to` for clone() operations, which answer null instead of throwing.
template <class T>
bool clone_into(const std::unique_ptr<T>& from, std::unique_ptr<T>& to) {
  if (!from) return true;
  to.reset(from->clone());
  return to != nullptr;
}

}  // namespace plotcfg_internal
