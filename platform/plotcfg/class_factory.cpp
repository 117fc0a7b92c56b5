#include "plotcfg/ht_class_factory.h"

#include "testing/hoststub.h"

namespace {
int g_live_factories = 0;
}

HT_Std_Plotter_Class_Factory::HT_Std_Plotter_Class_Factory() { ++g_live_factories; }
HT_Std_Plotter_Class_Factory::~HT_Std_Plotter_Class_Factory() { --g_live_factories; }
int HT_Std_Plotter_Class_Factory::live_count() { return g_live_factories; }

HT_Plotter_IO* HT_Std_Plotter_Class_Factory::HD_Create_Plotter_IO(HT_Smart_Pointer<HT_Error_Handler> handler) {
  if (hoststub::creator_fails("HD_Create_Plotter_IO")) return nullptr;
  return new HT_Plotter_IO(std::move(handler));
}
