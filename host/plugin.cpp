#include "host/plugin.h"

#include "win32/text.h"

namespace plothost {

Plugin::Plugin(const std::wstring& path) {
  m_module = LoadLibraryW(path.c_str());
  if (!m_module) {
    m_error = GetLastError() == ERROR_DLL_INIT_FAILED ? "the plug-in's start-up failed"
                                                       : "the plug-in cannot be loaded";
    m_error += ": " + wintext::to_utf8(path);
  }
}

Plugin::~Plugin() {
  if (m_module) FreeLibrary(m_module);
}

Plugin::CreateDevice Plugin::create_device() const {
  return m_module ? reinterpret_cast<CreateDevice>(GetProcAddress(m_module, "HD_Create_Plotter_Device")) : nullptr;
}

HT_Plotter_Class_Factory* Plugin::create_class_factory() const {
  // The exported class adds no members to the host's standard factory, so its objects have
  // the standard factory's size; its constructor is exported under its C++ name.
  using Constructor = void (*)(void*);
  auto construct = m_module ? reinterpret_cast<Constructor>(
                                  GetProcAddress(m_module, "_ZN31HT_RASTER_Plotter_Class_FactoryC1Ev"))
                            : nullptr;
  if (!construct) return nullptr;
  void* memory = HT_Object::operator new(sizeof(HT_Std_Plotter_Class_Factory));
  if (!memory) return nullptr;
  construct(memory);
  return static_cast<HT_Plotter_Class_Factory*>(static_cast<HT_Std_Plotter_Class_Factory*>(memory));
}

}  // namespace plothost
