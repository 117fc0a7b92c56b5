// Where the tests find the build's outputs, and a scratch folder per test.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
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

// A file's bytes; empty when it cannot be read.
inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in a folder but `except`, sorted, blank-separated; empty for a folder that cannot
// be read.
inline std::string names_in(const std::filesystem::path& folder, const std::string& except = {}) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename() != except) names.insert(e.path().filename().string());
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : " ") + n;
  return list;
}

}  // namespace testenv

// Defined in a build under AddressSanitizer, which cannot run under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
#define ORLW_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORLW_UNDER_ASAN 1
#endif
#endif
