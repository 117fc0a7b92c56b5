// The job stream and the files beside it as the tests see them: a stream file in a scratch
// folder, read back whole; table, block and job files read and written as bytes.
#pragma once

#include "driver/job/zemo_writer.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orlw::test {

inline std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class StreamFile {
 public:
  StreamFile() { EXPECT_TRUE(file.create(path().c_str())); }
  std::string path() const { return (dir.path() / "Zemo.dat").string(); }
  // The folder with its separator, as the table paths are joined to it.
  std::string folder() const { return dir.path().string() + "/"; }
  // Closes the file and answers what it holds.
  std::vector<uint8_t> bytes() {
    EXPECT_TRUE(file.close());
    return read_file(path());
  }

  testenv::TempDir dir;
  JobStreamFile file;
};

}  // namespace orlw::test
