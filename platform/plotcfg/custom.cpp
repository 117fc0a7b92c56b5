/*
 * Clones, looks up and adds entries in the custom capability and custom configuration collections,
 * each of which holds its entries through unique_ptr in insertion order. Clones are deep: if any
 * entry fails to clone, the whole clone answers null and the partial copy is freed by its
 * unique_ptr. Lookup scans linearly with wcscmp and answers the first match, or null for a null
 * key; a null key passed to add or set is stored as an empty string.
 */
#include <cwchar>

#include "plotcfg/ht_custom.h"
#include "plotcfg/plotcfg_internal.h"

// A capability without a default clones to one without a default; a default that fails to clone
// makes the whole clone null.
HT_Custom_Capability* HT_Custom_Capability::clone() const {
  std::unique_ptr<HT_Custom_Data> value;
  if (m_default) {
    value.reset(m_default->clone());
    if (!value) return nullptr;
  }
  return new HT_Custom_Capability(m_key, std::move(value));
}

const HT_Custom_Capability* HT_Custom_Capabilities::find(const wchar_t* key) const {
  if (!key) return nullptr;
  for (const auto& c : m_capabilities)
    if (std::wcscmp(c->get_key(), key) == 0) return c.get();
  return nullptr;
}

HT_Custom_Capabilities* HT_Custom_Capabilities::clone() const {
  std::unique_ptr<HT_Custom_Capabilities> copy(new HT_Custom_Capabilities());
  if (!copy) return nullptr;
  for (const auto& c : m_capabilities) {
    std::unique_ptr<HT_Custom_Capability> one(c->clone());
    if (!one) return nullptr;
    copy->m_capabilities.push_back(std::move(one));
  }
  return copy.release();
}

// add does not check for an existing key; since find answers the first match, a second add of
// "speed" is stored but never found.
bool HT_Custom_Capabilities::add(const wchar_t* key, const HT_Custom_Data& default_value) {
  std::unique_ptr<HT_Custom_Data> value(default_value.clone());
  if (!value) return false;
  std::unique_ptr<HT_Custom_Capability> one(new HT_Custom_Capability(key ? key : L"", std::move(value)));
  if (!one) return false;
  m_capabilities.push_back(std::move(one));
  return true;
}

void HT_Custom_Config_Item::set_config_value(const HT_Custom_Data* value) {
  plotcfg_internal::setter_entry("set_config_value");
  m_value = plotcfg_internal::copy_of(value, L"HT_Custom_Config_Item::set_config_value");
}

HT_Custom_Config_Item* HT_Custom_Config_Item::clone() const {
  std::unique_ptr<HT_Custom_Config_Item> copy(new HT_Custom_Config_Item(m_key));
  if (!copy || !plotcfg_internal::clone_into(m_value, copy->m_value)) return nullptr;
  return copy.release();
}

HT_Custom_Config_Item* HT_Custom_Configurations::find(const wchar_t* key) const {
  if (!key) return nullptr;
  for (const auto& item : m_items)
    if (std::wcscmp(item->get_key(), key) == 0) return item.get();
  return nullptr;
}

HT_Custom_Configurations* HT_Custom_Configurations::clone() const {
  std::unique_ptr<HT_Custom_Configurations> copy(new HT_Custom_Configurations());
  if (!copy) return nullptr;
  for (const auto& item : m_items) {
    std::unique_ptr<HT_Custom_Config_Item> one(item->clone());
    if (!one) return nullptr;
    copy->m_items.push_back(std::move(one));
  }
  return copy.release();
}

// set reuses the first item with the key and otherwise appends a new one, so each key reached
// through set has one item; either way the value is set and the item answered.
HT_Custom_Config_Item* HT_Custom_Configurations::set(const wchar_t* key, const HT_Custom_Data* value) {
  HT_Custom_Config_Item* item = find(key);
  if (!item) {
    std::unique_ptr<HT_Custom_Config_Item> made(new HT_Custom_Config_Item(key ? key : L""));
    if (!made) plotcfg_internal::copy_failed(L"HT_Custom_Configurations::set");
    item = made.get();
    m_items.push_back(std::move(made));
  }
  item->set_config_value(value);
  return item;
}
