// The small parts of the host's capabilities and configuration that hold nothing the driver
// reads: pen, raster, linetype and init-term parts, and the plotter-output configuration.
// The plotter-output capabilities keep the one pair of values a driver may set.
#pragma once

#include "heidi/ht_object.h"

class HT_Plotter_IO_Capabilities : public HT_Object {
 public:
  // slot 5 (the values' meaning is the driver's business)
  virtual void set_io_values(int first, int second) {
    m_first = first;
    m_second = second;
  }
  virtual int get_io_value_first() const { return m_first; }
  virtual int get_io_value_second() const { return m_second; }
  virtual HT_Plotter_IO_Capabilities* clone() const { return new HT_Plotter_IO_Capabilities(*this); }

 private:
  int m_first = 0, m_second = 0;
};

class HT_Pen_Capabilities : public HT_Object {
 public:
  virtual HT_Pen_Capabilities* clone() const { return new HT_Pen_Capabilities(*this); }
};

class HT_Raster_Capabilities : public HT_Object {
 public:
  virtual HT_Raster_Capabilities* clone() const { return new HT_Raster_Capabilities(*this); }
};

class HT_Linetype_Capabilities : public HT_Object {
 public:
  virtual HT_Linetype_Capabilities* clone() const { return new HT_Linetype_Capabilities(*this); }
};

class HT_InitTerm_Capabilities : public HT_Object {
 public:
  virtual HT_InitTerm_Capabilities* clone() const { return new HT_InitTerm_Capabilities(*this); }
};

class HT_Plotter_IO_Configuration : public HT_Object {
 public:
  virtual HT_Plotter_IO_Configuration* clone() const { return new HT_Plotter_IO_Configuration(*this); }
};

class HT_Pen_Configuration : public HT_Object {
 public:
  virtual HT_Pen_Configuration* clone() const { return new HT_Pen_Configuration(*this); }
};

class HT_InitTerm_Configuration : public HT_Object {
 public:
  virtual HT_InitTerm_Configuration* clone() const { return new HT_InitTerm_Configuration(*this); }
};
