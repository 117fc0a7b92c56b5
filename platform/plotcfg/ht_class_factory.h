// The host's class factories: they create the plot-configuration objects with the host
// allocator and answer null when an object cannot be created. A driver's factory derives
// from the standard one and replaces the creators of its own classes.
#pragma once

#include "heidi/ht_error_handler.h"
#include "heidi/ht_object.h"
#include "plotcfg/ht_caps_loader.h"
#include "plotcfg/ht_meta_capabilities.h"
#include "plotcfg/ht_plotter_capabilities.h"
#include "plotcfg/ht_plotter_configuration.h"
#include "plotcfg/ht_plotter_definition.h"
#include "plotcfg/ht_plotter_io.h"
#include "plotcfg/ht_shoebox.h"

// Abstract interface: every creator is a pure virtual const method that answers a pointer to its
// own class, so each factory supplies all of them.
class HT_Plotter_Class_Factory : public HT_Counted {
 public:
  // Deleting a derived factory through this base runs the derived destructor.
  ~HT_Plotter_Class_Factory() override = default;
  using Handler = HT_Smart_Pointer<HT_Error_Handler>;

  // The definition receives the error handler given by the caller.
  virtual HT_Plotter_Definition* HD_Create_Plotter_Definition(Handler handler) const = 0;
  // What a, b and c mean is left to each factory; the standard factory ignores all three.
  virtual HT_Plotter_Capabilities* HD_Create_Plotter_Capabilities(const wchar_t* a, const wchar_t* b,
                                                                  const wchar_t* c) const = 0;
  virtual HT_Plotter_Configuration* HD_Create_Plotter_Configuration(const wchar_t* a, const wchar_t* b,
                                                                    const wchar_t* c) const = 0;
  // The caps loader and plotter IO also take the handler; the standard loader keeps it as its
  // error handler.
  virtual HT_Caps_Loader* HD_Create_Caps_Loader(Handler handler) const = 0;
  virtual HT_Plotter_IO* HD_Create_Plotter_IO(Handler handler) const = 0;
  // The creators from here on take no arguments.
  virtual HT_Meta_Capabilities* HD_Create_Meta_Capabilities() const = 0;
  virtual HT_Model* HD_Create_Model() const = 0;
  virtual HT_Family* HD_Create_Family() const = 0;
  virtual HT_Media_Capabilities* HD_Create_Media_Capabilities() const = 0;
  virtual HT_Plotter_IO_Capabilities* HD_Create_Plotter_IO_Capabilities() const = 0;
  virtual HT_Pen_Capabilities* HD_Create_Pen_Capabilities() const = 0;
  virtual HT_Raster_Capabilities* HD_Create_Raster_Capabilities() const = 0;
  virtual HT_Linetype_Capabilities* HD_Create_Linetype_Capabilities() const = 0;
  virtual HT_ResColorMem_Capabilities* HD_Create_ResColorMem_Capabilities() const = 0;
  virtual HT_InitTerm_Capabilities* HD_Create_InitTerm_Capabilities() const = 0;
  // Custom capabilities are the collection whose entries are found by key and added with a cloned
  // default.
  virtual HT_Custom_Capabilities* HD_Create_Custom_Capabilities() const = 0;
  virtual HT_Media_Configuration* HD_Create_Media_Configuration() const = 0;
  virtual HT_Plotter_IO_Configuration* HD_Create_Plotter_IO_Configuration() const = 0;
  virtual HT_Pen_Configuration* HD_Create_Pen_Configuration() const = 0;
  virtual HT_ResColorMem_Configuration* HD_Create_ResColorMem_Configuration() const = 0;
  virtual HT_InitTerm_Configuration* HD_Create_InitTerm_Configuration() const = 0;
  // Custom configurations hold key-value items that set creates or updates.
  virtual HT_Custom_Configurations* HD_Create_Custom_Configurations() const = 0;
  virtual HT_Shoebox* HD_Create_Shoebox() const = 0;
  virtual HT_Host_Shoebox* HD_Create_Host_Shoebox() const = 0;
};

// Every creator answers a new, empty object, or null when the host allocator has none or a
// test made that creator fail (hoststub::fail_creator with the creator's name).
class HT_Std_Plotter_Class_Factory : public HT_Plotter_Class_Factory {
 public:
  // The constructor raises the count that live_count reports, and the destructor lowers it.
  HT_Std_Plotter_Class_Factory();
  ~HT_Std_Plotter_Class_Factory() override;

  // The definition, capabilities and configuration creators build the standard derived classes;
  // the others build the base classes themselves.
  HT_Plotter_Definition* HD_Create_Plotter_Definition(Handler handler) const override;
  HT_Plotter_Capabilities* HD_Create_Plotter_Capabilities(const wchar_t* a, const wchar_t* b,
                                                          const wchar_t* c) const override;
  HT_Plotter_Configuration* HD_Create_Plotter_Configuration(const wchar_t* a, const wchar_t* b,
                                                            const wchar_t* c) const override;
  // The standard caps loader answers false from every Load.
  HT_Caps_Loader* HD_Create_Caps_Loader(Handler handler) const override;
  HT_Plotter_IO* HD_Create_Plotter_IO(Handler handler) const override;
  HT_Meta_Capabilities* HD_Create_Meta_Capabilities() const override;
  HT_Model* HD_Create_Model() const override;
  HT_Family* HD_Create_Family() const override;
  HT_Media_Capabilities* HD_Create_Media_Capabilities() const override;
  HT_Plotter_IO_Capabilities* HD_Create_Plotter_IO_Capabilities() const override;
  HT_Pen_Capabilities* HD_Create_Pen_Capabilities() const override;
  HT_Raster_Capabilities* HD_Create_Raster_Capabilities() const override;
  HT_Linetype_Capabilities* HD_Create_Linetype_Capabilities() const override;
  HT_ResColorMem_Capabilities* HD_Create_ResColorMem_Capabilities() const override;
  HT_InitTerm_Capabilities* HD_Create_InitTerm_Capabilities() const override;
  HT_Custom_Capabilities* HD_Create_Custom_Capabilities() const override;
  HT_Media_Configuration* HD_Create_Media_Configuration() const override;
  HT_Plotter_IO_Configuration* HD_Create_Plotter_IO_Configuration() const override;
  HT_Pen_Configuration* HD_Create_Pen_Configuration() const override;
  HT_ResColorMem_Configuration* HD_Create_ResColorMem_Configuration() const override;
  HT_InitTerm_Configuration* HD_Create_InitTerm_Configuration() const override;
  HT_Custom_Configurations* HD_Create_Custom_Configurations() const override;
  HT_Shoebox* HD_Create_Shoebox() const override;
  // A creator made to fail answers null here as in every other override.
  HT_Host_Shoebox* HD_Create_Host_Shoebox() const override;

  // Factories alive now, so tests can see that temporary ones are deleted.
  static int live_count();
};
