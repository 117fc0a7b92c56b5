/*
 * Builds the driver's plot configuration by asking a class factory of its own for six parts and
 * giving each to the base class's setters. Each part and the factory are held by a unique_ptr, so
 * they are freed when the constructor ends, whether it returns or throws.
 */
#include "driver/config/plotter_configuration.h"

#include <memory>

#include "app/application.h"
#include "driver/config/class_factory.h"
#include "driver/error_texts.h"
#include "heidi/ht_exception.h"

namespace {

const wchar_t kConstructor[] = L"HT_RASTER_Plotter_Configuration::HT_RASTER_Plotter_Configuration";

// A null part becomes the host's memory error naming the place and the part; otherwise the pointer
// is taken over.
template <class T>
std::unique_ptr<T> made(T* part, const wchar_t* where, const wchar_t* name) {
  if (!part) throw HT_Error(get_resource_instance(), orlw::kErrMemory, where, name, orlw::kWorkfileRasterPlCfg);
  return std::unique_ptr<T>(part);
}

}  // namespace

HT_RASTER_Plotter_Configuration::HT_RASTER_Plotter_Configuration() {
  // A failed factory is tagged with the source name, not the constructor as the parts are.
  auto factory = made(new HT_RASTER_Plotter_Class_Factory(), L".\\rasterplcfg", L"pCF");
  auto media = made(factory->HD_Create_Media_Configuration(), kConstructor, L"pMediaCfg");
  auto io = made(factory->HD_Create_Plotter_IO_Configuration(), kConstructor, L"pIOCfg");
  auto pen = made(factory->HD_Create_Pen_Configuration(), kConstructor, L"pPhysPenCfg");
  auto rcm = made(factory->HD_Create_ResColorMem_Configuration(), kConstructor, L"pRCMCfg");
  auto init_term = made(factory->HD_Create_InitTerm_Configuration(), kConstructor, L"pInitTermCfg");
  auto custom = made(factory->HD_Create_Custom_Configurations(), kConstructor, L"pCustomCfg");
  try {
    set_media_configuration(media.get());
    set_io_configuration(io.get());
    set_phys_pen_configuration(pen.get());
    set_res_color_mem_configuration(rcm.get());
    set_init_term_configuration(init_term.get());
    set_custom_configuration(custom.get());
  } catch (HT_Exception& e) {
    // Appends this constructor to the exception's trail only while the trail has fewer than 32
    // entries, then rethrows.
    if (e.trail_size() < 32) e.add_to_trail(kConstructor);
    throw;
  }
}

HT_RASTER_Plotter_Configuration::~HT_RASTER_Plotter_Configuration() = default;
