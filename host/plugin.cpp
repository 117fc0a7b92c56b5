#include "host/plugin.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/text_file.h"
#include "testing/hoststub.h"
#include "win32/text.h"

namespace plothost {
namespace {

// The code page of a module's version resource (its first translation), or 0 when it has none.
UINT version_code_page(const std::wstring& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) return 0;
  std::vector<uint8_t> block(size);
  if (!GetFileVersionInfoW(path.c_str(), handle, size, block.data())) return 0;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) || !value || length < 4) return 0;
  uint16_t translation[2];
  std::memcpy(translation, value, sizeof translation);
  return translation[1];
}

}  // namespace

Plugin::Plugin(const std::wstring& path) : m_path(path) {
  // The host runs each build on a system of the build's language: the system's ANSI code page
  // is the one the module's version resource names (932 for the Japanese build).
  if (UINT code_page = version_code_page(path)) hoststub::set_ansi_code_page(code_page);
  m_module = LoadLibraryW(path.c_str());
  if (!m_module) {
    // A start-up that failed has told why in its own box; a file that could not be loaded
    // gets the loader's reason.
    const bool start_up = GetLastError() == ERROR_DLL_INIT_FAILED;
    m_error = start_up ? "the plug-in's start-up failed" : "the plug-in cannot be loaded";
    m_error += ": " + printable(wintext::native_path(path));
    if (!start_up && !hoststub::library_load_error().empty()) m_error += ": " + hoststub::library_load_error();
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
  auto construct =
      m_module ? reinterpret_cast<Constructor>(GetProcAddress(m_module, "_ZN31HT_RASTER_Plotter_Class_FactoryC1Ev"))
               : nullptr;
  if (!construct) return nullptr;
  void* memory = HT_Object::operator new(sizeof(HT_Std_Plotter_Class_Factory));
  if (!memory) return nullptr;
  construct(memory);
  return static_cast<HT_Plotter_Class_Factory*>(static_cast<HT_Std_Plotter_Class_Factory*>(memory));
}

}  // namespace plothost
