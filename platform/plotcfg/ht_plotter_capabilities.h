// What a plotter can do: eight parts, each kept as a copy of what its setter is given.
#pragma once

#include <memory>

#include "heidi/ht_object.h"
#include "plotcfg/ht_custom.h"
#include "plotcfg/ht_media.h"
#include "plotcfg/ht_plotter_parts.h"
#include "plotcfg/ht_res_color_mem.h"

// The getters are const but answer non-const pointers, so a caller can change a part in place
// without going through a setter.
class HT_Plotter_Capabilities : public HT_Counted {
 public:
  // A virtual destructor lets a capabilities object be deleted through this base type, reaching
  // the standard class's own destructor.
  ~HT_Plotter_Capabilities() override = default;                                             // 0
  // Any of the eight getters may answer null. The standard class answers null for a part until its
  // setter gets a non-null one, so callers check before use.
  virtual HT_Media_Capabilities* get_media_capabilities() const = 0;                         // 1
  virtual HT_Plotter_IO_Capabilities* get_io_capabilities() const = 0;                       // 2
  virtual HT_Pen_Capabilities* get_phys_pen_capabilities() const = 0;                        // 3
  virtual HT_Raster_Capabilities* get_raster_capabilities() const = 0;                       // 4
  virtual HT_Linetype_Capabilities* get_linetype_capabilities() const = 0;                   // 5
  virtual HT_ResColorMem_Capabilities* get_res_color_mem_capabilities() const = 0;           // 6
  virtual HT_InitTerm_Capabilities* get_init_term_capabilities() const = 0;                  // 7
  virtual HT_Custom_Capabilities* get_custom_capabilities() const = 0;                       // 8
  // The setters take const pointers and copy from them, so the caller still owns what it passes
  // and may free it once the call returns.
  virtual void set_media_capabilities(const HT_Media_Capabilities* part) = 0;                // 9
  virtual void set_io_capabilities(const HT_Plotter_IO_Capabilities* part) = 0;              // 10
  virtual void set_phys_pen_capabilities(const HT_Pen_Capabilities* part) = 0;               // 11
  virtual void set_raster_capabilities(const HT_Raster_Capabilities* part) = 0;              // 12
  virtual void set_linetype_capabilities(const HT_Linetype_Capabilities* part) = 0;          // 13
  virtual void set_res_color_mem_capabilities(const HT_ResColorMem_Capabilities* part) = 0;  // 14
  virtual void set_init_term_capabilities(const HT_InitTerm_Capabilities* part) = 0;         // 15
  virtual void set_custom_capabilities(const HT_Custom_Capabilities* part) = 0;              // 16
  // A deep copy, or null when one cannot be made.
  virtual HT_Plotter_Capabilities* clone() const = 0;  // 17
};

// The host's standard capabilities: starts without parts; every setter keeps a copy of its
// part (null clears it) and throws the host's HT_Error when the copy cannot be made.
class HT_Std_Plotter_Capabilities : public HT_Plotter_Capabilities {
 public:
  HT_Std_Plotter_Capabilities() = default;
  // Declared here and defined elsewhere; destroying the eight unique_ptr members deletes every
  // part still held.
  ~HT_Std_Plotter_Capabilities() override;

  // Each getter answers the raw pointer owned by its unique_ptr. It stays valid only while this
  // object holds that part.
  HT_Media_Capabilities* get_media_capabilities() const override { return m_media.get(); }
  HT_Plotter_IO_Capabilities* get_io_capabilities() const override { return m_io.get(); }
  HT_Pen_Capabilities* get_phys_pen_capabilities() const override { return m_pen.get(); }
  HT_Raster_Capabilities* get_raster_capabilities() const override { return m_raster.get(); }
  HT_Linetype_Capabilities* get_linetype_capabilities() const override { return m_linetype.get(); }
  HT_ResColorMem_Capabilities* get_res_color_mem_capabilities() const override { return m_rcm.get(); }
  HT_InitTerm_Capabilities* get_init_term_capabilities() const override { return m_init_term.get(); }
  HT_Custom_Capabilities* get_custom_capabilities() const override { return m_custom.get(); }
  void set_media_capabilities(const HT_Media_Capabilities* part) override;
  void set_io_capabilities(const HT_Plotter_IO_Capabilities* part) override;
  void set_phys_pen_capabilities(const HT_Pen_Capabilities* part) override;
  void set_raster_capabilities(const HT_Raster_Capabilities* part) override;
  void set_linetype_capabilities(const HT_Linetype_Capabilities* part) override;
  void set_res_color_mem_capabilities(const HT_ResColorMem_Capabilities* part) override;
  void set_init_term_capabilities(const HT_InitTerm_Capabilities* part) override;
  void set_custom_capabilities(const HT_Custom_Capabilities* part) override;
  // The unique_ptr members make the implicit copy constructor deleted, so clone has to copy each
  // of the eight parts itself.
  HT_Plotter_Capabilities* clone() const override;

 private:
  // Each part is owned by exactly one capabilities object; parts are never shared between objects,
  // so changing a clone's part leaves the original unchanged.
  std::unique_ptr<HT_Media_Capabilities> m_media;
  std::unique_ptr<HT_Plotter_IO_Capabilities> m_io;
  std::unique_ptr<HT_Pen_Capabilities> m_pen;
  std::unique_ptr<HT_Raster_Capabilities> m_raster;
  std::unique_ptr<HT_Linetype_Capabilities> m_linetype;
  std::unique_ptr<HT_ResColorMem_Capabilities> m_rcm;
  std::unique_ptr<HT_InitTerm_Capabilities> m_init_term;
  std::unique_ptr<HT_Custom_Capabilities> m_custom;
};
