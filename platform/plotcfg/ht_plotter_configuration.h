// How a plotter is set up for one plot: six parts (no raster and no linetype part), each
// kept as a copy of what its setter is given.
#pragma once

#include <memory>

#include "heidi/ht_object.h"
#include "plotcfg/ht_custom.h"
#include "plotcfg/ht_media.h"
#include "plotcfg/ht_plotter_parts.h"
#include "plotcfg/ht_res_color_mem.h"

class HT_Plotter_Configuration : public HT_Counted {
 public:
  ~HT_Plotter_Configuration() override = default;                                     // 0
  virtual HT_Media_Configuration* get_media_configuration() const = 0;                // 1
  virtual HT_Plotter_IO_Configuration* get_io_configuration() const = 0;              // 2
  virtual HT_ResColorMem_Configuration* get_res_color_mem_configuration() const = 0;  // 3
  virtual HT_InitTerm_Configuration* get_init_term_configuration() const = 0;         // 4
  virtual HT_Pen_Configuration* get_phys_pen_configuration() const = 0;               // 5
  virtual HT_Custom_Configurations* get_custom_configuration() const = 0;             // 6
  // True once the host has checked the configuration against the capabilities.
  virtual bool get_validated() const = 0;  // 7
  // True while the configuration holds nothing but the defaults it was made with.
  virtual bool get_default() const = 0;                                                        // 8
  virtual void set_media_configuration(const HT_Media_Configuration* part) = 0;                // 9
  virtual void set_io_configuration(const HT_Plotter_IO_Configuration* part) = 0;              // 10
  virtual void set_res_color_mem_configuration(const HT_ResColorMem_Configuration* part) = 0;  // 11
  virtual void set_init_term_configuration(const HT_InitTerm_Configuration* part) = 0;         // 12
  virtual void set_phys_pen_configuration(const HT_Pen_Configuration* part) = 0;               // 13
  virtual void set_custom_configuration(const HT_Custom_Configurations* part) = 0;             // 14
  // A deep copy, or null when one cannot be made.
  virtual HT_Plotter_Configuration* clone() const = 0;  // 15
};

// The host's standard configuration: starts without parts; every setter keeps a copy of its
// part (null clears it) and throws the host's HT_Error when the copy cannot be made.
class HT_Std_Plotter_Configuration : public HT_Plotter_Configuration {
 public:
  HT_Std_Plotter_Configuration() = default;
  ~HT_Std_Plotter_Configuration() override;

  HT_Media_Configuration* get_media_configuration() const override { return m_media.get(); }
  HT_Plotter_IO_Configuration* get_io_configuration() const override { return m_io.get(); }
  HT_ResColorMem_Configuration* get_res_color_mem_configuration() const override { return m_rcm.get(); }
  HT_InitTerm_Configuration* get_init_term_configuration() const override { return m_init_term.get(); }
  HT_Pen_Configuration* get_phys_pen_configuration() const override { return m_pen.get(); }
  HT_Custom_Configurations* get_custom_configuration() const override { return m_custom.get(); }
  bool get_validated() const override { return m_validated; }
  bool get_default() const override { return m_default; }
  void set_media_configuration(const HT_Media_Configuration* part) override;
  void set_io_configuration(const HT_Plotter_IO_Configuration* part) override;
  void set_res_color_mem_configuration(const HT_ResColorMem_Configuration* part) override;
  void set_init_term_configuration(const HT_InitTerm_Configuration* part) override;
  void set_phys_pen_configuration(const HT_Pen_Configuration* part) override;
  void set_custom_configuration(const HT_Custom_Configurations* part) override;
  HT_Plotter_Configuration* clone() const override;

  // The host marks a configuration it filled and checked.
  void set_validated(bool validated) { m_validated = validated; }
  void set_default(bool is_default) { m_default = is_default; }

 private:
  std::unique_ptr<HT_Media_Configuration> m_media;
  std::unique_ptr<HT_Plotter_IO_Configuration> m_io;
  std::unique_ptr<HT_ResColorMem_Configuration> m_rcm;
  std::unique_ptr<HT_InitTerm_Configuration> m_init_term;
  std::unique_ptr<HT_Pen_Configuration> m_pen;
  std::unique_ptr<HT_Custom_Configurations> m_custom;
  bool m_validated = false;
  bool m_default = true;
};
