/*
 * Name lookups in the media capabilities.
 */
#include <cwchar>

#include "plotcfg/ht_media.h"

// Both lookups walk the entries in the order they were added, so the first entry with an equal
// name wins; a null name or no match gives null.
const HT_Media_Size* HT_Media_Capabilities::find_size(const wchar_t* name) const {
  if (!name) return nullptr;
  for (const HT_Media_Size& size : m_sizes)
    if (std::wcscmp(size.get_name(), name) == 0) return &size;
  return nullptr;
}

const HT_Media_Description* HT_Media_Capabilities::find_description(const wchar_t* name) const {
  if (!name) return nullptr;
  for (const HT_Media_Description& description : m_descriptions)
    if (std::wcscmp(description.get_name(), name) == 0) return &description;
  return nullptr;
}
