// A place where the configuration side finds what a real installation gives it: the module
// posing at a path of a scratch folder with its version translations, the build's property
// file beside it, and a printer-driver directory with generated parameter databases.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "driver/config/plotter_definition.h"
#include "module_fixture.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "tools/qxfgen/qxfgen.h"
#include "win32/text.h"

namespace testenv {

class ConfigSide : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(DriverModule::attach()); }
  static void TearDownTestSuite() { DriverModule::detach(); }

  void SetUp() override {
    hoststub::reset();
    orlw::not_installed_shown = 0;
    place_module(dir.path() / "drv" / "orlw10e10_10.hdi");
    hoststub::set_printer_driver_directory(wide(drivers()));
  }
  void TearDown() override {
    hoststub::reset();
    DriverModule::attach();  // the module path as the other suites expect it
  }

  static std::wstring wide(const std::filesystem::path& p) { return wintext::from_utf8(p.string()); }
  std::filesystem::path drivers() const { return dir.path() / "drivers"; }
  std::filesystem::path database(int model) const { return drivers() / "3" / qxfgen::file_name(model); }

  // The test executable poses as a module at `module`, with the English version translation
  // and the build's property file beside it.
  void place_module(const std::filesystem::path& module) {
    std::filesystem::create_directories(module.parent_path());
    module_path_ = module;
    HMODULE self = module_from_address(reinterpret_cast<const void*>(&DllMain));
    hoststub::set_module_path(self, wide(module));
    hoststub::set_version_translations(wide(module), {0x04E40409});
    std::filesystem::path drc = module;
    drc.replace_extension(".DRC");
    std::filesystem::copy_file(build_dir() / "modules" / "orlw10e10_10.DRC", drc,
                               std::filesystem::copy_options::overwrite_existing);
  }
  const std::filesystem::path& module() const { return module_path_; }
  std::filesystem::path property_file() const {
    std::filesystem::path drc = module_path_;
    return drc.replace_extension(".DRC");
  }
  void write_property_file(const std::string& text) const { std::ofstream(property_file(), std::ios::binary) << text; }

  // Writes a model's database into the printer-driver directory.
  void install(int model, const qxfgen::Database& db) const {
    std::filesystem::create_directories(database(model).parent_path());
    ASSERT_TRUE(qxfgen::write_file(database(model).string(), qxfgen::build_file(db)));
  }
  void install(int model) const { install(model, qxfgen::describe(model)); }

  TempDir dir;

 private:
  std::filesystem::path module_path_;
};

}  // namespace testenv
