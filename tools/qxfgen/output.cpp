// Writing generated databases to disk, and the sample printer-driver directory.
#include "tools/qxfgen/qxfgen.h"

#include <cstdio>
#include <filesystem>

namespace qxfgen {

bool write_file(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool write_driver_dir(const std::string& dir) {
  // "3" is the sub-folder of the printer-driver directory for the current OS version.
  const std::filesystem::path sub = std::filesystem::path(dir) / "3";
  std::error_code ec;
  std::filesystem::create_directories(sub, ec);
  if (ec) return false;
  for (int model = 0; model < kModels; ++model)
    if (!write_file((sub / file_name(model)).string(), build_file(describe(model)))) return false;
  return true;
}

}  // namespace qxfgen
