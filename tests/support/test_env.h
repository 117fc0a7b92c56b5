// Where the tests find the build's outputs, and a scratch folder per test.
#pragma once

#include <filesystem>
#include <string>

namespace testenv {

inline std::filesystem::path build_dir() { return ORLW_BUILD_DIR; }
inline std::filesystem::path source_dir() { return ORLW_SOURCE_DIR; }

// The built plug-in module of a language build (letter j, e, f, i, g or s).
inline std::filesystem::path module_path(char letter = 'e') {
  return build_dir() / "modules" / (std::string("orlw10") + letter + "10_10.hdi");
}
inline std::filesystem::path resource_library_path(char letter = 'e') {
  return build_dir() / "modules" / (std::string("orlw10") + letter + "10_10Res.dll");
}

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orlw-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = made ? std::filesystem::path(made) : std::filesystem::path();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testenv
