// Who a plotter is: the meta capabilities (driver path, version and maker texts) with the
// printer model and family. The host publishes names for none of these setters; the names
// here are the stand-in's own, with the host's slot beside each.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "heidi/ht_object.h"

// Holds a family's number, name and info. A null text is stored as an empty string, so each getter
// answers a valid string and never null. The setters are virtual but the getters are not.
class HT_Family : public HT_Object {
 public:
  virtual void set_family_number(int value) { m_number = value; }                    // 3
  virtual void set_family_name(const wchar_t* text) { m_name = text ? text : L""; }  // 5
  virtual void set_family_info(const wchar_t* text) { m_info = text ? text : L""; }  // 6
  // The implicit copy constructor copies the number and both strings, so the clone shares nothing
  // with this object.
  virtual HT_Family* clone() const { return new HT_Family(*this); }

  int get_family_number() const { return m_number; }
  const wchar_t* get_family_name() const { return m_name.c_str(); }
  const wchar_t* get_family_info() const { return m_info.c_str(); }

 private:
  int m_number = 0;
  std::wstring m_name, m_info;
};

// Holds a model's data. The six detail texts also keep a flag of whether each was set, so getters
// can tell a text never given from one given as empty.
class HT_Model : public HT_Object {
 public:
  virtual void set_model_number(int value) { m_number = value; }                               // 3
  // Appends in call order and never merges, so the same pair added twice is kept twice; nothing
  // here removes pairs.
  virtual void add_value_pair(int first, int second) { m_pairs.emplace_back(first, second); }  // 5
  virtual void set_model_name(const wchar_t* text) { m_name = text ? text : L""; }             // 19
  virtual void set_model_info(const wchar_t* text) { m_info = text ? text : L""; }             // 20
  virtual void set_detail_text_a(const wchar_t* text) { set_text(0, text); }                   // 21
  virtual void set_detail_text_b(const wchar_t* text) { set_text(1, text); }                   // 22
  virtual void set_detail_text_c(const wchar_t* text) { set_text(2, text); }                   // 23
  virtual void set_detail_text_d(const wchar_t* text) { set_text(3, text); }                   // 24
  virtual void set_detail_text_e(const wchar_t* text) { set_text(4, text); }                   // 25
  virtual void set_detail_text_f(const wchar_t* text) { set_text(5, text); }                   // 26
  // Only slots 0 and 1 exist, and these two setters are the only writers.
  virtual void set_detail_value_a(int value) { m_values[0] = value; }                          // 27
  virtual void set_detail_value_b(int value) { m_values[1] = value; }                          // 28
  virtual void set_os_version(const wchar_t* text) { m_os_version = text ? text : L""; }       // 29
  virtual void set_locales(const wchar_t* text) { m_locales = text ? text : L""; }             // 30
  virtual void set_model_flag(int value) { m_flag = value; }                                   // 31
  virtual HT_Model* clone() const { return new HT_Model(*this); }

  int get_model_number() const { return m_number; }
  const std::vector<std::pair<int, int>>& get_value_pairs() const { return m_pairs; }
  const wchar_t* get_model_name() const { return m_name.c_str(); }
  const wchar_t* get_model_info() const { return m_info.c_str(); }
  // Detail texts a..f (0..5); null until one is set.
  const wchar_t* get_detail_text(int index) const {
    // Any index outside 0..5 answers null, as does an unset text. For example, get_detail_text(6)
    // is null, but after set_detail_text_c(nullptr) get_detail_text(2) answers an empty string,
    // since the flag is set.
    return index >= 0 && index < 6 && m_text_set[index] ? m_texts[index].c_str() : nullptr;
  }
  // An index other than 0 or 1 answers 0, the same as an unset value, so 0 cannot tell "unset"
  // from "set to 0".
  int get_detail_value(int index) const { return index == 0 || index == 1 ? m_values[index] : 0; }
  const wchar_t* get_os_version() const { return m_os_version.c_str(); }
  const wchar_t* get_locales() const { return m_locales.c_str(); }
  int get_model_flag() const { return m_flag; }

 private:
  // Does no bounds check. It relies on the six public setters passing only 0..5.
  void set_text(int index, const wchar_t* text) {
    m_texts[index] = text ? text : L"";
    m_text_set[index] = true;
  }

  int m_number = 0;
  std::vector<std::pair<int, int>> m_pairs;
  std::wstring m_name, m_info;
  std::wstring m_texts[6];
  // Needed alongside m_texts because an empty wstring alone cannot tell unset from set-to-empty.
  bool m_text_set[6] = {};
  int m_values[2] = {0, 0};
  std::wstring m_os_version, m_locales;
  int m_flag = 0;
};

// Unlike the family and model, which derive from HT_Object, this derives from HT_Counted. The
// definition holds it through HT_Smart_Pointer.
class HT_Meta_Capabilities : public HT_Counted {
 public:
  HT_Meta_Capabilities() = default;

  // As with the family and model, null texts become empty strings, so the getters at 320-322 never
  // answer null.
  virtual void set_driver_path(const wchar_t* text) { m_path = text ? text : L""; }        // 10
  virtual void set_driver_version(const wchar_t* text) { m_version = text ? text : L""; }  // 11
  virtual void set_driver_maker(const wchar_t* text) { m_maker = text ? text : L""; }      // 12
  // Keep copies of the family and model they are given (null clears).
  virtual void set_family(const HT_Family* family);            // 14
  virtual void set_model(const HT_Model* model);               // 15
  virtual void set_meta_value(int value) { m_value = value; }  // 16
  // A new copy, or null when it cannot be made.
  virtual HT_Meta_Capabilities* copy() const;  // 19

  const wchar_t* get_driver_path() const { return m_path.c_str(); }
  const wchar_t* get_driver_version() const { return m_version.c_str(); }
  const wchar_t* get_driver_maker() const { return m_maker.c_str(); }
  const HT_Family* get_family() const { return m_family.get(); }
  const HT_Model* get_model() const { return m_model.get(); }
  // Answers the plain value last given to set_meta_value, or 0.
  int get_meta_value() const { return m_value; }

 private:
  std::wstring m_path, m_version, m_maker;
  // These own the family and model; the pointers that get_family and get_model answer belong to
  // this object and must not be deleted by the caller. Because of these unique_ptr members the
  // class has no implicit copy constructor, so copy() has to clone the family and model itself.
  std::unique_ptr<HT_Family> m_family;
  std::unique_ptr<HT_Model> m_model;
  int m_value = 0;
};
