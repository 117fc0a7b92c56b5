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

}  // namespace plothost
