// The res-colour-memory part of the host's capabilities (the colour settings a plotter offers,
// each with its resolutions) and of its configuration (the setting and resolution one plot uses).
#pragma once

#include <string>
#include <vector>

#include "heidi/ht_object.h"

class HT_Resolution : public HT_Object {
 public:
  HT_Resolution(float x, float y) : m_xy{x, y} {}
  // Dots per inch across and along the medium.
  virtual const float* get_resolution_xy() const { return m_xy; }  // 6

 private:
  float m_xy[2];
};

// One colour setting. Depth: 4 or 256 for colour, -4 or -256 for grey, -2 for two colours.
// Colour system: 0 8-bit palette, 1 32-bit RGB, 2 bitonal.
class HT_ResColorMem_Entry : public HT_Object {
 public:
  HT_ResColorMem_Entry(const std::wstring& name, int depth, int color_system, std::vector<HT_Resolution> resolutions)
      : m_name(name), m_depth(depth), m_color_system(color_system), m_resolutions(std::move(resolutions)) {}

  virtual int get_depth() const { return m_depth; }                // 5
  virtual int get_color_system() const { return m_color_system; }  // 6
  // The resolution of an index, or null when the entry has none of it.
  virtual const HT_Resolution* get_resolution(int index) const {  // 8
    return index >= 0 && size_t(index) < m_resolutions.size() ? &m_resolutions[size_t(index)] : nullptr;
  }
  int get_resolution_count() const { return int(m_resolutions.size()); }
  const wchar_t* get_name() const { return m_name.c_str(); }

 private:
  std::wstring m_name;
  int m_depth;
  int m_color_system;
  std::vector<HT_Resolution> m_resolutions;
};

class HT_ResColorMem_Capabilities : public HT_Object {
 public:
  // The entry of an index, or null when there is none.
  virtual const HT_ResColorMem_Entry* get_entry(int index) const {  // 17
    return index >= 0 && size_t(index) < m_entries.size() ? &m_entries[size_t(index)] : nullptr;
  }
  virtual HT_ResColorMem_Capabilities* clone() const { return new HT_ResColorMem_Capabilities(*this); }

  int get_entry_count() const { return int(m_entries.size()); }
  void add_entry(const HT_ResColorMem_Entry& entry) { m_entries.push_back(entry); }

 private:
  std::vector<HT_ResColorMem_Entry> m_entries;
};

// What the host derived from the chosen entry and resolution.
class HT_ResColorMem_Settings : public HT_Object {
 public:
  virtual int get_color_depth() const { return m_depth; }
  virtual const float* get_resolution_xy() const { return m_xy; }

  void set(int depth, float x, float y) {
    m_depth = depth;
    m_xy[0] = x;
    m_xy[1] = y;
  }

 private:
  int m_depth = 0;
  float m_xy[2] = {0, 0};
};

class HT_ResColorMem_Configuration : public HT_Object {
 public:
  virtual int get_selected_index() const { return m_index; }                        // 9
  virtual int get_selected_resolution_index() const { return m_resolution_index; }  // 10
  virtual const HT_ResColorMem_Settings* get_settings() const { return &m_settings; }
  virtual HT_ResColorMem_Configuration* clone() const { return new HT_ResColorMem_Configuration(*this); }

  void select(int index, int resolution_index) {
    m_index = index;
    m_resolution_index = resolution_index;
  }
  void set_settings(int depth, float x, float y) { m_settings.set(depth, x, y); }

 private:
  int m_index = 0;
  int m_resolution_index = 0;
  HT_ResColorMem_Settings m_settings;
};
