// A plug-in module as the host holds it: loaded through the platform's loader (which runs
// the module's start-up) and unloaded when the holder goes.
#pragma once

#include <string>

#include "heidi/ht_renderer.h"
#include "plotcfg/ht_class_factory.h"
#include "win32/windows.h"

namespace plothost {

class Plugin {
 public:
  // Loads the module; on failure error() says why and module() is null. The system's ANSI
  // code page becomes the code page of the module's version resource, when it has one.
  explicit Plugin(const std::wstring& path);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  HMODULE module() const { return m_module; }
  // The module's file, as given.
  const std::wstring& path() const { return m_path; }
  const std::string& error() const { return m_error; }

  // The module's exported device creator, or null.
  using CreateDevice = HT_Plotter_Device_Data* (*)();
  CreateDevice create_device() const;

  // A new object of the module's exported class factory, made with the host allocator and the
  // class's exported constructor; null when the module exports none or there is no memory.
  // The caller deletes it before the module goes.
  HT_Plotter_Class_Factory* create_class_factory() const;

 private:
  std::wstring m_path;
  HMODULE m_module = nullptr;
  std::string m_error;
};

}  // namespace plothost
