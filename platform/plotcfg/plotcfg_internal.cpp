/*
 * The throwing helpers of the copying setters.
 */
#include "plotcfg/plotcfg_internal.h"

#include <string>

#include "testing/failure_injection.h"

namespace plotcfg_internal {

void copy_failed(const wchar_t* setter) { throw HT_Error(nullptr, 100, setter, L"copy", L""); }

// The hook also says how many host entries to add to the error's trail; the narrow setter name is
// widened byte by byte.
void setter_entry(const char* setter) {
  int trail = 0;
  if (!hoststub::internal::setter_fails(setter, &trail)) return;
  std::wstring name(setter, setter + std::char_traits<char>::length(setter));
  HT_Error e(nullptr, 100, name.c_str(), L"injected", L"");
  for (int i = 0; i < trail; ++i) e.add_to_trail(L"host");
  throw e;
}

}  // namespace plotcfg_internal
