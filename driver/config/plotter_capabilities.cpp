#include "driver/config/plotter_capabilities.h"

#include <memory>

#include "app/application.h"
#include "driver/config/class_factory.h"
#include "driver/error_texts.h"
#include "heidi/ht_exception.h"

namespace {

const wchar_t kConstructor[] = L"HT_RASTER_Plotter_Capabilities::HT_RASTER_Plotter_Capabilities";

// The part, or the host's error naming it.
template <class T>
std::unique_ptr<T> made(T* part, const wchar_t* name) {
  if (!part) throw HT_Error(get_resource_instance(), orlw::kErrMemory, kConstructor, name, orlw::kWorkfileRasterPlCaps);
  return std::unique_ptr<T>(part);
}

}  // namespace

HT_RASTER_Plotter_Capabilities::HT_RASTER_Plotter_Capabilities() {
  // The parts come from a factory of our own; the setters keep copies, so the temporaries
  // and the factory go when the constructor ends, thrown out of or not.
  auto factory = made(new HT_RASTER_Plotter_Class_Factory(), L"pCF");
  auto media = made(factory->HD_Create_Media_Capabilities(), L"pMediaCaps");
  auto io = made(factory->HD_Create_Plotter_IO_Capabilities(), L"pIOCaps");
  auto pen = made(factory->HD_Create_Pen_Capabilities(), L"pPhysPenCaps");
  auto raster = made(factory->HD_Create_Raster_Capabilities(), L"pRasterCaps");
  auto linetype = made(factory->HD_Create_Linetype_Capabilities(), L"pLinetypeCaps");
  auto rcm = made(factory->HD_Create_ResColorMem_Capabilities(), L"pRCMCaps");
  auto init_term = made(factory->HD_Create_InitTerm_Capabilities(), L"pInitTermCaps");
  auto custom = made(factory->HD_Create_Custom_Capabilities(), L"pCustomCaps");
  try {
    set_media_capabilities(media.get());
    set_io_capabilities(io.get());
    set_phys_pen_capabilities(pen.get());
    set_raster_capabilities(raster.get());
    set_linetype_capabilities(linetype.get());
    set_res_color_mem_capabilities(rcm.get());
    set_init_term_capabilities(init_term.get());
    set_custom_capabilities(custom.get());
  } catch (HT_Exception& e) {
    if (e.trail_size() < 32) e.add_to_trail(kConstructor);
    throw;
  }
}

HT_RASTER_Plotter_Capabilities::~HT_RASTER_Plotter_Capabilities() = default;
