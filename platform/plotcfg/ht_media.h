// The media part of the host's capabilities (the sizes, media descriptions and sources a
// plotter offers) and of its configuration (what one plot uses).
#pragma once

#include <string>
#include <vector>

#include "heidi/ht_object.h"

// A rectangle on the medium in millimetres.
struct HT_Printable_Area {
  float x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

// Width and length of a medium in millimetres.
struct HT_Media_Extent {
  float width = 0, length = 0;
};

// A media size the user can choose; its name is what the configuration stores.
class HT_Media_Size : public HT_Object {
 public:
  HT_Media_Size(const std::wstring& name, const std::wstring& description_name, const HT_Printable_Area& area)
      : m_name(name), m_description_name(description_name), m_area(area) {}

  virtual const wchar_t* get_name() const { return m_name.c_str(); }                          // 1
  virtual const wchar_t* get_description_name() const { return m_description_name.c_str(); }  // 5
  // The printable area a new configuration of this size gets.
  virtual HT_Printable_Area get_printable_area() const { return m_area; }

 private:
  std::wstring m_name, m_description_name;
  HT_Printable_Area m_area;
};

// The physical medium behind one or more sizes.
class HT_Media_Description : public HT_Object {
 public:
  HT_Media_Description(const std::wstring& name, const HT_Media_Extent& extent, int flag)
      : m_name(name), m_extent(extent), m_flag(flag) {}

  virtual const wchar_t* get_name() const { return m_name.c_str(); }  // 1
  virtual HT_Media_Extent get_extent() const { return m_extent; }     // 3
  // 1: areas of this medium are in millimetres and scale with the device resolution.
  virtual int get_flag() const { return m_flag; }  // 6

 private:
  std::wstring m_name;
  HT_Media_Extent m_extent;
  int m_flag;
};

class HT_Media_Capabilities : public HT_Object {
 public:
  // The size of that name (exact comparison), or null.
  virtual const HT_Media_Size* find_size(const wchar_t* name) const;                                    // 22
  virtual const std::vector<HT_Media_Description>& get_descriptions() const { return m_descriptions; }  // 27
  // The first description of that name, or null.
  virtual const HT_Media_Description* find_description(const wchar_t* name) const;  // 28
  virtual HT_Media_Capabilities* clone() const { return new HT_Media_Capabilities(*this); }

  const std::vector<HT_Media_Size>& get_sizes() const { return m_sizes; }
  // Media source names ("P0", ...), in the order the host lists them.
  const std::vector<std::wstring>& get_sources() const { return m_sources; }

  void add_size(const HT_Media_Size& size) { m_sizes.push_back(size); }
  void add_description(const HT_Media_Description& description) { m_descriptions.push_back(description); }
  void add_source(const std::wstring& name) { m_sources.push_back(name); }

 private:
  std::vector<HT_Media_Size> m_sizes;
  std::vector<HT_Media_Description> m_descriptions;
  std::vector<std::wstring> m_sources;
};

// The media option of a configuration; the host names neither it nor its one value.
class HT_Media_Option : public HT_Object {
 public:
  virtual int get_flag() const { return m_flag; }  // 15
  void set_flag(int flag) { m_flag = flag; }

 private:
  int m_flag = 0;
};

class HT_Media_Configuration : public HT_Object {
 public:
  virtual const wchar_t* get_source_name() const { return m_source.c_str(); }
  virtual const wchar_t* get_size_name() const { return m_size.c_str(); }  // 13
  virtual int get_copy_count() const { return m_copies; }
  virtual const HT_Media_Option* get_option() const { return &m_option; }
  virtual HT_Printable_Area get_printable_area() const { return m_area; }  // 26
  virtual HT_Media_Configuration* clone() const { return new HT_Media_Configuration(*this); }

  void set_source_name(const wchar_t* name) { m_source = name ? name : L""; }
  void set_size_name(const wchar_t* name) { m_size = name ? name : L""; }
  void set_copy_count(int copies) { m_copies = copies; }
  void set_option_flag(int flag) { m_option.set_flag(flag); }
  void set_printable_area(const HT_Printable_Area& area) { m_area = area; }

 private:
  std::wstring m_source, m_size;
  int m_copies = 1;
  HT_Media_Option m_option;
  HT_Printable_Area m_area;
};
