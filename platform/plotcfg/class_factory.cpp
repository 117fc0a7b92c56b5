/*
 * Implements the standard plot-configuration factory. Each creator passes its own method name to
 * one helper, which answers null when the failure-injection layer says that creator should fail,
 * and otherwise builds the object from the given arguments. A file-level counter is raised by the
 * constructor and lowered by the destructor, so tests can see how many factories are still alive.
 */
#include "plotcfg/ht_class_factory.h"

#include "testing/failure_injection.h"

namespace {
// Factories constructed minus factories destroyed, read through live_count.
int g_live_factories = 0;

// The creator's object, unless a test made that creator fail.
template <class T, class... Args>
T* create(const char* creator, Args&&... args) {
  // The check comes before any allocation, so a creator made to fail allocates nothing and leaves
  // nothing for the caller to free.
  if (hoststub::internal::creator_fails(creator)) return nullptr;
  // Arguments are forwarded unchanged, so a handler passed by value is moved into the new object
  // rather than copied again.
  return new T(std::forward<Args>(args)...);
}
}  // namespace

HT_Std_Plotter_Class_Factory::HT_Std_Plotter_Class_Factory() { ++g_live_factories; }
HT_Std_Plotter_Class_Factory::~HT_Std_Plotter_Class_Factory() { --g_live_factories; }
int HT_Std_Plotter_Class_Factory::live_count() { return g_live_factories; }

// The error handler is moved into the new standard definition.
HT_Plotter_Definition* HT_Std_Plotter_Class_Factory::HD_Create_Plotter_Definition(Handler handler) const {
  return create<HT_Std_Plotter_Definition>("HD_Create_Plotter_Definition", std::move(handler));
}
// The three strings are unnamed and unused here; the answer is an empty standard capabilities
// object whatever they hold.
HT_Plotter_Capabilities* HT_Std_Plotter_Class_Factory::HD_Create_Plotter_Capabilities(const wchar_t*, const wchar_t*,
                                                                                      const wchar_t*) const {
  return create<HT_Std_Plotter_Capabilities>("HD_Create_Plotter_Capabilities");
}
// As with capabilities, the three strings are ignored and an empty standard configuration is
// built.
HT_Plotter_Configuration* HT_Std_Plotter_Class_Factory::HD_Create_Plotter_Configuration(const wchar_t*, const wchar_t*,
                                                                                        const wchar_t*) const {
  return create<HT_Std_Plotter_Configuration>("HD_Create_Plotter_Configuration");
}
// HT_Caps_Loader's handler constructor stores the handler as the loader's error handler, which
// get_error_handler later answers.
HT_Caps_Loader* HT_Std_Plotter_Class_Factory::HD_Create_Caps_Loader(Handler handler) const {
  return create<HT_Caps_Loader>("HD_Create_Caps_Loader", std::move(handler));
}
// The plotter IO object receives the handler in the same way as the definition and the loader.
HT_Plotter_IO* HT_Std_Plotter_Class_Factory::HD_Create_Plotter_IO(Handler handler) const {
  return create<HT_Plotter_IO>("HD_Create_Plotter_IO", std::move(handler));
}
// From here on the creators take no arguments and differ only in the class they build and the name
// a test uses to make them fail.
HT_Meta_Capabilities* HT_Std_Plotter_Class_Factory::HD_Create_Meta_Capabilities() const {
  return create<HT_Meta_Capabilities>("HD_Create_Meta_Capabilities");
}
HT_Model* HT_Std_Plotter_Class_Factory::HD_Create_Model() const { return create<HT_Model>("HD_Create_Model"); }
HT_Family* HT_Std_Plotter_Class_Factory::HD_Create_Family() const { return create<HT_Family>("HD_Create_Family"); }
HT_Media_Capabilities* HT_Std_Plotter_Class_Factory::HD_Create_Media_Capabilities() const {
  return create<HT_Media_Capabilities>("HD_Create_Media_Capabilities");
}
HT_Plotter_IO_Capabilities* HT_Std_Plotter_Class_Factory::HD_Create_Plotter_IO_Capabilities() const {
  return create<HT_Plotter_IO_Capabilities>("HD_Create_Plotter_IO_Capabilities");
}
HT_Pen_Capabilities* HT_Std_Plotter_Class_Factory::HD_Create_Pen_Capabilities() const {
  return create<HT_Pen_Capabilities>("HD_Create_Pen_Capabilities");
}
HT_Raster_Capabilities* HT_Std_Plotter_Class_Factory::HD_Create_Raster_Capabilities() const {
  return create<HT_Raster_Capabilities>("HD_Create_Raster_Capabilities");
}
HT_Linetype_Capabilities* HT_Std_Plotter_Class_Factory::HD_Create_Linetype_Capabilities() const {
  return create<HT_Linetype_Capabilities>("HD_Create_Linetype_Capabilities");
}
HT_ResColorMem_Capabilities* HT_Std_Plotter_Class_Factory::HD_Create_ResColorMem_Capabilities() const {
  return create<HT_ResColorMem_Capabilities>("HD_Create_ResColorMem_Capabilities");
}
HT_InitTerm_Capabilities* HT_Std_Plotter_Class_Factory::HD_Create_InitTerm_Capabilities() const {
  return create<HT_InitTerm_Capabilities>("HD_Create_InitTerm_Capabilities");
}
HT_Custom_Capabilities* HT_Std_Plotter_Class_Factory::HD_Create_Custom_Capabilities() const {
  return create<HT_Custom_Capabilities>("HD_Create_Custom_Capabilities");
}
HT_Media_Configuration* HT_Std_Plotter_Class_Factory::HD_Create_Media_Configuration() const {
  return create<HT_Media_Configuration>("HD_Create_Media_Configuration");
}
HT_Plotter_IO_Configuration* HT_Std_Plotter_Class_Factory::HD_Create_Plotter_IO_Configuration() const {
  return create<HT_Plotter_IO_Configuration>("HD_Create_Plotter_IO_Configuration");
}
HT_Pen_Configuration* HT_Std_Plotter_Class_Factory::HD_Create_Pen_Configuration() const {
  return create<HT_Pen_Configuration>("HD_Create_Pen_Configuration");
}
HT_ResColorMem_Configuration* HT_Std_Plotter_Class_Factory::HD_Create_ResColorMem_Configuration() const {
  return create<HT_ResColorMem_Configuration>("HD_Create_ResColorMem_Configuration");
}
HT_InitTerm_Configuration* HT_Std_Plotter_Class_Factory::HD_Create_InitTerm_Configuration() const {
  return create<HT_InitTerm_Configuration>("HD_Create_InitTerm_Configuration");
}
HT_Custom_Configurations* HT_Std_Plotter_Class_Factory::HD_Create_Custom_Configurations() const {
  return create<HT_Custom_Configurations>("HD_Create_Custom_Configurations");
}
// The shoebox creators follow the same pattern: a failing name gives null, otherwise a new object.
HT_Shoebox* HT_Std_Plotter_Class_Factory::HD_Create_Shoebox() const { return create<HT_Shoebox>("HD_Create_Shoebox"); }
HT_Host_Shoebox* HT_Std_Plotter_Class_Factory::HD_Create_Host_Shoebox() const {
  return create<HT_Host_Shoebox>("HD_Create_Host_Shoebox");
}
