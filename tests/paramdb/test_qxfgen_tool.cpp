// The qxfgen program writes what the library describes, the same bytes on every run.
#include "generated_db.h"
#include "run_program.h"
#include "test_env.h"

#include <fstream>
#include <iterator>

using namespace qxfgen;

namespace {

std::string tool() { return (testenv::build_dir() / "tools" / "qxfgen" / "qxfgen").string(); }

Bytes read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(QxfgenTool, LaysOutTheDriverDirectory) {
  testdb::TempDir dir;
  const std::string root = dir.file("drivers");
  for (int run = 0; run < 2; ++run) {
    const auto r = testenv::run_program(tool(), {"--driver-dir", root});
    ASSERT_EQ(r.status, 0) << r.output;
    for (int model = 0; model < kModels; ++model) {
      const std::string path = root + "/3/" + file_name(model);
      EXPECT_EQ(read(path), build_file(describe(model))) << path << " run " << run;
      EXPECT_FALSE(testdb::load(path).empty()) << path;
    }
  }
}

TEST(QxfgenTool, WritesVariantsAndCorruptFiles) {
  testdb::TempDir dir;
  const std::string out = dir.file("OUT.QXF");
  auto r = testenv::run_program(
      tool(), {"--model", "1", "--out", out, "--variant", "long-name", "--variant", "duplicate-hidden-first"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(read(out), build_file(describe(kLPR300, {.duplicate_hidden_first = true, .long_name = true})));
  r = testenv::run_program(tool(), {"--corrupt", "entry-length-zero", "--out", out});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(read(out), build_corrupt("entry-length-zero"));
  EXPECT_EQ(quix_load_file(out.c_str(), nullptr, 0), 0u);

  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"--help"}, 0},
      {{"--list"}, 0},
      {{"--model", "3", "--out", out}, 2},
      {{"--model", "1", "--out", out, "--variant", "no-such"}, 2},
      {{"--corrupt", "no-such", "--out", out}, 2},
      {{"--model", "1"}, 2},
      {{"--bogus"}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(testenv::run_program(tool(), c.args).status, c.status) << c.args[0];
}
