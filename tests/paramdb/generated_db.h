// Generated databases for the tests: written to a private temporary folder and loaded the
// way the driver loads them (size call, zero-filled block, fill call).
#pragma once

#include "paramdb/quix.h"
#include "tools/qxfgen/qxfgen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testdb {

// A temporary folder removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "paramdb-test-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Loads a file in two calls; an empty image when either call fails or the sizes differ.
inline std::vector<uint8_t> load(const std::string& path) {
  const uint32_t size = quix_load_file(path.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::vector<uint8_t> image(size, 0);
  if (quix_load_file(path.c_str(), image.data(), size) != size) return {};
  return image;
}

// A generated database on disk with its description and loaded image.
struct Db {
  TempDir dir;
  qxfgen::Database desc;
  qxfgen::Layout layout;
  qxfgen::Bytes bytes;
  std::string path;
  std::vector<uint8_t> image;
  void* img() { return image.data(); }

  explicit Db(int model, const qxfgen::Variants& v = {}) : Db(qxfgen::describe(model, v)) {}
  explicit Db(qxfgen::Database d, const std::string& name = "TEST.QXF") : desc(std::move(d)) {
    bytes = qxfgen::build_file(desc, &layout);
    path = dir.file(name);
    EXPECT_TRUE(qxfgen::write_file(path, bytes));
    image = load(path);
  }
};

}  // namespace testdb
