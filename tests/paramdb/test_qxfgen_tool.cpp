// The qxfgen program writes what the library describes, the same bytes on every run.
#include "generated_db.h"
#include "run_program.h"
#include "test_env.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

using namespace qxfgen;

namespace {

using testenv::names_in;
using testenv::read_text;

// The tool is run from the build tree, not from an installed copy.
std::string tool() { return (testenv::build_dir() / "tools" / "qxfgen" / "qxfgen").string(); }

Bytes read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(QxfgenTool, LaysOutTheDriverDirectory) {
  testdb::TempDir dir;
  const std::string root = dir.file("drivers");
  // The second run overwrites the files of the first and must give the same bytes.
  for (int run = 0; run < 2; ++run) {
    const auto r = testenv::run_program(tool(), {"--driver-dir", root});
    ASSERT_EQ(r.status, 0) << r.output;
    for (int model = 0; model < kModels; ++model) {
      const std::string path = root + "/3/" + file_name(model);
      // Each file must equal the bytes the library builds for that model's description.
      EXPECT_EQ(read(path), build_file(describe(model))) << path << " run " << run;
      // testdb::load must also accept the file that was written.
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
  // The library refuses the corrupt file and returns 0.
  EXPECT_EQ(quix_load_file(out.c_str(), nullptr, 0), 0u);

  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // --help and --list exit with 0, and usage errors exit with 2: model 3 is past the three models,
  // and there is an unknown variant, an unknown corrupt kind, a missing --out and an unknown
  // option.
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
  // An argument is echoed with its control characters as codes: no line of its own.
  const auto odd = testenv::run_program(tool(), {"--bogus\nline"});
  // Only the first line of the output is compared; the newline shows up as \x0A inside the quotes.
  EXPECT_EQ(odd.output.substr(0, odd.output.find('\n')), "qxfgen: unknown argument '--bogus\\x0Aline'");
}

namespace {

namespace fs = std::filesystem;

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

// What qxfgen leaves when it cannot write, and where it writes: its status, its first line and
// the files on disk. A write that fails leaves every database as it was and no temporary file;
// a link in the driver directory is refused, one named by --out followed.
TEST(QxfgenTool, AWriteThatFailsLeavesEveryFileAsItWas) {
  testdb::TempDir temp;
  // An empty name gives the temporary directory itself.
  const fs::path dir = temp.file("");
  const fs::path drivers = dir / "drivers", three = drivers / "3";
  const std::string dbs = "ORLP200M.QXF ORLP300M.QXF ORLP400M.QXF";
  // Each file holds "old N", so is_old can tell whether qxfgen touched it.
  const auto old_databases = [&] {
    fs::remove_all(drivers);
    fs::create_directories(three);
    for (int model = 0; model < kModels; ++model) std::ofstream(three / file_name(model)) << "old " << model;
  };
  // A database as the arrangement left it (a whole database would fill the failure's message).
  const auto is_old = [&](int model) {
    const fs::path path = three / file_name(model);
    EXPECT_TRUE(read_text(path) == "old " + std::to_string(model))
        << path << " holds " << fs::file_size(path) << " bytes";
  };
  const auto databases_are_old = [&] {
    EXPECT_EQ(names_in(three), dbs);
    for (int model = 0; model < kModels; ++model) is_old(model);
  };
  const fs::path out = dir / "OUT.QXF", outside = dir / "outside";
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::string shell;  // run before qxfgen by the shell that starts it
    std::vector<std::string> args;
    int status;
    std::string message;  // qxfgen's first line ("": none)
    std::function<void()> left;
  } cases[] = {
      {"a database is a link to a file outside",
       [&] {
         old_databases();
         // ORLP300M.QXF becomes a link to a file outside; qxfgen must refuse it and leave the
         // target, the link and ORLP200M as they were.
         fs::remove(three / "ORLP300M.QXF");
         std::ofstream(outside) << "outside";
         fs::create_symlink(outside, three / "ORLP300M.QXF");
       },
       "",
       {"--driver-dir", drivers.string()},
       1,
       "qxfgen: " + (three / "ORLP300M.QXF").string() +
           ": a link, which qxfgen does not write through in a printer-driver directory; remove it and run qxfgen "
           "again",
       [&] {
         EXPECT_EQ(read_text(outside), "outside");
         EXPECT_TRUE(fs::is_symlink(three / "ORLP300M.QXF"));
         is_old(0);
         EXPECT_EQ(names_in(three), dbs);
       }},
      {"the databases' folder is a link to a folder outside",
       [&] {
         fs::remove_all(drivers);
         fs::create_directories(dir / "elsewhere");
         fs::create_directories(drivers);
         // The 3 folder itself becomes a link, and nothing may appear in the folder it points to.
         fs::create_directory_symlink(dir / "elsewhere", three);
       },
       "",
       {"--driver-dir", drivers.string()},
       1,
       "qxfgen: " + three.string() +
           ": a link, which qxfgen does not write through in a printer-driver directory; remove it and run qxfgen "
           "again",
       [&] { EXPECT_EQ(names_in(dir / "elsewhere"), ""); }},
      {"the file-size limit cuts the first database",
       old_databases,
       "ulimit -f 100;",
       {"--driver-dir", drivers.string()},
       1,
       "qxfgen: " + (three / "ORLP200M.QXF").string() + ": File too large",
       databases_are_old},
      {"the file-size limit cuts --out",
       [&] { std::ofstream(out) << "old"; },
       "ulimit -f 100;",
       {"--model", "1", "--out", out.string()},
       1,
       "qxfgen: " + out.string() + ": File too large",
       [&] {
         EXPECT_EQ(read_text(out), "old");
         // The listing shows no temporary file left beside OUT.QXF, only names that this case and
         // the earlier ones created.
         EXPECT_EQ(names_in(dir), "OUT.QXF drivers elsewhere outside");
       }},
      {"--out in a folder that does not exist",
       [] {},
       "",
       {"--model", "1", "--out", (dir / "none" / "x").string()},
       1,
       "qxfgen: " + (dir / "none" / "x").string() + ": No such file or directory",
       [&] { EXPECT_FALSE(fs::exists(dir / "none")); }},
      {"--out names a link",
       [&] { fs::remove(out), fs::create_symlink(outside, out); },
       "",
       {"--model", "1", "--out", out.string()},
       0,
       "",
       [&] {
         EXPECT_TRUE(fs::is_symlink(out));
         // A link named by --out is followed: the target gets the database, and out stays a link.
         EXPECT_EQ(read(outside.string()), build_file(describe(kLPR300)));
       }},
      {"--list to a full disk",
       [] {},
       "exec >/dev/full;",
       {"--list"},
       1,
       std::string("qxfgen: standard output: ") + std::strerror(ENOSPC),
       [] {}},
      // Closed standard streams are /dev/null: output that goes nowhere, no file in their place.
      {"--list with standard output closed", [] {}, "exec >&-;", {"--list"}, 0, "", [] {}},
      {"--out with standard output and error closed",
       [&] { fs::remove(out); },
       "exec 0<&- >&- 2>&-;",
       {"--model", "1", "--out", out.string()},
       0,
       "",
       [&] { EXPECT_EQ(read(out.string()), build_file(describe(kLPR300))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // sh -c runs c.shell and then execs qxfgen with $0 set to tool() and $@ to the arguments, so
    // the file-size limit and the closed or redirected streams apply to qxfgen itself.
    std::vector<std::string> args = {"-c", c.shell + " exec \"$0\" \"$@\"", tool()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = testenv::run_program("/bin/sh", args);
    EXPECT_EQ(r.status, c.status) << r.output;
    // Only the first line is compared; "" means qxfgen printed nothing.
    EXPECT_EQ(first_line(r.output), c.message) << r.output;
    // The cases share dir and run in order, so each check of left sees files that earlier cases
    // made, such as elsewhere and outside.
    c.left();
  }
}
