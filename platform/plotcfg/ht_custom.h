// Custom settings of a plotter: the custom capabilities name the keys a driver offers with
// their default values; the custom configuration holds one item per key with the value of
// one plot. Values are custom data of a kind (long or text).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "heidi/ht_object.h"

class HT_Custom_Data : public HT_Object {
 public:
  enum Kind { Long_Data = 1, String_Data = 2 };
  virtual Kind get_kind() const = 0;
  virtual HT_Custom_Data* clone() const = 0;
};

class HT_Long_Custom_Data : public HT_Custom_Data {
 public:
  Kind get_kind() const override { return Long_Data; }
  virtual long get_value() const = 0;
  virtual void set_value(long value) = 0;  // 6
};

class HT_Std_Long_Custom_Data : public HT_Long_Custom_Data {
 public:
  HT_Std_Long_Custom_Data() = default;
  explicit HT_Std_Long_Custom_Data(long value) : m_value(value) {}
  long get_value() const override { return m_value; }
  void set_value(long value) override { m_value = value; }
  HT_Custom_Data* clone() const override { return new HT_Std_Long_Custom_Data(*this); }

 private:
  long m_value = 0;
};

class HT_String_Custom_Data : public HT_Custom_Data {
 public:
  Kind get_kind() const override { return String_Data; }
  virtual const wchar_t* get_value() const = 0;
  virtual void set_value(const wchar_t* value) = 0;
};

class HT_Std_String_Custom_Data : public HT_String_Custom_Data {
 public:
  HT_Std_String_Custom_Data() = default;
  explicit HT_Std_String_Custom_Data(const std::wstring& value) : m_value(value) {}
  const wchar_t* get_value() const override { return m_value.c_str(); }
  void set_value(const wchar_t* value) override { m_value = value ? value : L""; }
  HT_Custom_Data* clone() const override { return new HT_Std_String_Custom_Data(*this); }

 private:
  std::wstring m_value;
};

// A key a driver offers, with its kind and default value.
class HT_Custom_Capability : public HT_Object {
 public:
  HT_Custom_Capability(const std::wstring& key, std::unique_ptr<HT_Custom_Data> default_value)
      : m_key(key), m_default(std::move(default_value)) {}

  virtual const wchar_t* get_key() const { return m_key.c_str(); }
  virtual const HT_Custom_Data* get_default() const { return m_default.get(); }
  virtual HT_Custom_Capability* clone() const;

 private:
  std::wstring m_key;
  std::unique_ptr<HT_Custom_Data> m_default;
};

class HT_Custom_Capabilities : public HT_Object {
 public:
  HT_Custom_Capabilities() = default;
  // The capability of a key (exact comparison), or null.
  virtual const HT_Custom_Capability* find(const wchar_t* key) const;
  virtual HT_Custom_Capabilities* clone() const;

  int count() const { return int(m_capabilities.size()); }
  const HT_Custom_Capability* at(int index) const { return m_capabilities[size_t(index)].get(); }
  // Adds a capability, copying the default value; false when a copy cannot be made.
  bool add(const wchar_t* key, const HT_Custom_Data& default_value);

 private:
  std::vector<std::unique_ptr<HT_Custom_Capability>> m_capabilities;
};

// The value of one key in a plot configuration.
class HT_Custom_Config_Item : public HT_Object {
 public:
  explicit HT_Custom_Config_Item(const std::wstring& key) : m_key(key) {}

  virtual const wchar_t* get_key() const { return m_key.c_str(); }
  // The item's value (null when it has none).
  virtual HT_Custom_Data* get_config_value() const { return m_value.get(); }
  // Keeps a copy of the value; a null value clears it.
  virtual void set_config_value(const HT_Custom_Data* value);  // 8
  virtual HT_Custom_Config_Item* clone() const;

 private:
  std::wstring m_key;
  std::unique_ptr<HT_Custom_Data> m_value;
};

class HT_Custom_Configurations : public HT_Object {
 public:
  HT_Custom_Configurations() = default;
  // The item of a key (exact comparison), or null.
  virtual HT_Custom_Config_Item* find(const wchar_t* key) const;
  virtual HT_Custom_Configurations* clone() const;

  int count() const { return int(m_items.size()); }
  HT_Custom_Config_Item* at(int index) const { return m_items[size_t(index)].get(); }
  // The item of a key, made when there is none yet, holding a copy of the value (a null
  // value leaves it without one). Throws when a copy cannot be made.
  HT_Custom_Config_Item* set(const wchar_t* key, const HT_Custom_Data* value);

 private:
  std::vector<std::unique_ptr<HT_Custom_Config_Item>> m_items;
};
