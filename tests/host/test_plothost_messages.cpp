// What plothost and jobinspect tell the user when a command cannot be done: the exit status, the
// first line of the program's own messages on standard error, and what reaches standard output.
// A mistake on the command line is status 2, one line naming it and the pointer to --help;
// what fails later is status 1; only --help shows the usage, on standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_env.h"
#include "tools/qxfgen/qxfgen.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The lines of standard error that the program writes as its own messages.
std::string first_message(const std::string& err, const std::string& program) {
  for (size_t start = 0; start < err.size();) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(start, end - start);
    if (line.starts_with(program + ":")) return line;
    start = end + 1;
  }
  return {};
}

class PlothostMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qxfgen::write_driver_dir((dir.path() / "drivers").string()));
    if (const char* tmpdir = std::getenv("TMPDIR")) saved_tmpdir = tmpdir;
    setenv("TMPDIR", dir.path().c_str(), 1);
    setenv("SOURCE_DATE_EPOCH", "1714608000", 1);
  }
  // The next test's folder is made where this one's was.
  void TearDown() override {
    if (saved_tmpdir.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  }

  // Runs a program of the build with the placeholders of `args` filled in: MODULE (the English
  // plug-in), DRIVERS (--driver-dir and the test's driver directory) and DIR/ (the test's
  // folder). `redirect` is added to the shell's command (" >/dev/full").
  Outcome run(const std::string& program, const std::vector<std::string>& args,
              const std::string& redirect = {}) const {
    std::vector<std::string> filled;
    for (const std::string& a : args) {
      if (a == "MODULE") filled.push_back(testenv::module_path('e').string());
      else if (a == "DRIVERS") filled.insert(filled.end(), {"--driver-dir", (dir.path() / "drivers").string()});
      else filled.push_back(in_dir(a));
    }
    const fs::path err_file = dir.path() / "stderr.txt";
    std::string command = testenv::shell_quote(program);
    for (const std::string& a : filled) command += " " + testenv::shell_quote(a);
    command += " 2>" + testenv::shell_quote(err_file.string()) + redirect;
    Outcome r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = read_file(err_file);
    return r;
  }
  std::string in_dir(const std::string& text) const {
    return text.starts_with("DIR/") ? (dir.path() / text.substr(4)).string() : text;
  }
  fs::path job() const { return dir.path() / "job.prn"; }

  std::string saved_tmpdir;
  testenv::TempDir dir;
};

TEST_F(PlothostMessages, EachMistakeIsToldOnItsOwnLineWithItsStatus) {
  write_file(dir.path() / "typo.settings", "QuixID=one\n");
  write_file(dir.path() / "unknown_key.settings", "# mine\nQuixId=256\n");
  write_file(dir.path() / "nul.settings", std::string("Quix\0ID=256\n", 12));
  write_file(dir.path() / "bom.settings", "\xEF\xBB\xBFQuixID=0x0100\n");
  write_file(dir.path() / "v2.drw", "drawing 2\nrect 10 10 20 20\n");
  write_file(dir.path() / "nul.drw", std::string("drawing 1\nre\0ct 1 2 3 4\n", 24));
  write_file(dir.path() / "odd.drw", "drawing 1\ngr\xC3\xB6\xC3\x9F\x1B[31m\xFF 1\n");
  write_file(dir.path() / "bom.drw",
             "\xEF\xBB\xBF"
             "drawing 1\nrect 10 10 20 20\n");
  const std::string actions =
      "the actions are select, click, focus, slide, pick, page, alt, open, ok, cancel, enter, escape, close";

  const std::string plothost = (testenv::build_dir() / "host" / "plothost").string();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;   // the first line of plothost's own on standard error ("": none)
    bool whole = true;     // the message is the whole line, and all plothost wrote there besides
                           // the pointer to --help of a usage error
    std::string out = {};  // what standard output holds ("": nothing)
  } cases[] = {
      // The command line.
      {{}, 2, "plothost: no command: plothost print, properties or caps"},
      {{"prnt", "MODULE"}, 2, "plothost: unknown command \"prnt\" (did you mean print?)"},
      {{"draw"}, 2, "plothost: unknown command \"draw\" (the commands are print, properties and caps)"},
      {{"print"}, 2, "plothost: print needs the plug-in module first: plothost print <module.hdi> ..."},
      {{"print", "--out", "DIR/job.prn", "MODULE"},
       2,
       "plothost: print needs the plug-in module first: plothost print <module.hdi> ..."},
      {{"print", "MODULE", "--drawnig", "DIR/bom.drw"},
       2,
       "plothost: unknown option --drawnig (did you mean --drawing?)"},
      {{"print", "MODULE", "--colur", "1"}, 2, "plothost: unknown option --colur (did you mean --colour?)"},
      {{"print", "MODULE", "--pictures", "DIR/p"}, 2, "plothost: unknown option --pictures"},
      {{"print", "MODULE", "DIR/bom.drw"}, 2, "plothost: unexpected argument \"" + in_dir("DIR/bom.drw") + "\""},
      {{"print", "MODULE", "--drawing"}, 2, "plothost: --drawing needs a value"},
      {{"print", "MODULE", "--out", "DIR/job.prn", "--size"}, 2, "plothost: --size needs a value"},
      {{"print", "MODULE", "--driver-dir"}, 2, "plothost: --driver-dir needs a value"},
      {{"print", "MODULE", "--copies", "0"}, 2, "plothost: bad value for --copies: 0 (a whole number 1 to 1000)"},
      {{"print", "MODULE", "--colour", "x"}, 2, "plothost: bad value for --colour: x (a whole number 0 to 1000)"},
      // Values the plug-in does not have, told once it is loaded.
      {{"print", "MODULE", "DRIVERS", "--out", "DIR/job.prn", "--set", "QuixId=256"},
       2,
       "plothost: bad value for --set: not a setting: QuixId=256 (the driver has no long setting QuixId)"},
      {{"print", "MODULE", "DRIVERS", "--out", "DIR/job.prn", "--size", "ISO_Z9"},
       2,
       "plothost: no media size \"ISO_Z9\"",
       false},
      {{"caps", "MODULE", "--extra"}, 2, "plothost: unknown option --extra"},
      {{"caps", "MODULE", "--driver-dir"}, 2, "plothost: --driver-dir needs a value"},
      {{"caps"}, 2, "plothost: caps needs the plug-in module first: plothost caps <module.hdi> ..."},
      {{"properties", "MODULE", "--do", "frob 3"},
       2,
       "plothost: unknown action \"frob\" in --do \"frob 3\"; " + actions},
      {{"properties", "MODULE", "--do", ""}, 2, "plothost: --do needs an action: " + actions.substr(16)},
      {{"properties", "MODULE", "--do", "  "}, 2, "plothost: --do needs an action: " + actions.substr(16)},
      {{"properties", "MODULE", "--do"}, 2, "plothost: --do needs a value"},
      {{"properties", "MODULE", "--do", "ok", "--pictures"}, 2, "plothost: --pictures needs a value"},
      {{"--help"}, 0, "", true, "usage: plothost print <module.hdi>"},
      {{"-h"}, 0, "", true, "usage: plothost print <module.hdi>"},

      // Files that cannot be read or hold a mistake.
      {{"print", "MODULE", "--out", "DIR/job.prn", "--settings", "DIR/missing.settings"},
       1,
       "plothost: cannot read the settings file " + in_dir("DIR/missing.settings") + ": No such file or directory"},
      {{"print", "MODULE", "--out", "DIR/job.prn", "--drawing", "DIR/missing.drw"},
       1,
       "plothost: cannot read " + in_dir("DIR/missing.drw") + ": No such file or directory"},
      {{"print", "MODULE", "--out", "DIR/job.prn", "--settings", "DIR/typo.settings"},
       1,
       "plothost: " + in_dir("DIR/typo.settings") + ":1: not a setting: QuixID=one (the value is no whole number)"},
      {{"print", "MODULE", "DRIVERS", "--out", "DIR/job.prn", "--settings", "DIR/unknown_key.settings"},
       1,
       "plothost: " + in_dir("DIR/unknown_key.settings") +
           ":2: not a setting: QuixId=256 (the driver has no long setting QuixId)"},
      {{"print", "MODULE", "DRIVERS", "--out", "DIR/job.prn", "--settings", "DIR/nul.settings"},
       1,
       "plothost: " + in_dir("DIR/nul.settings") +
           ":1: not a setting: Quix\\x00ID=256 (the driver has no long setting Quix\\x00ID)"},
      {{"print", "MODULE", "--out", "DIR/job.prn", "--drawing", "DIR/v2.drw"},
       1,
       "plothost: " + in_dir("DIR/v2.drw") + ": line 1: drawing format 2 is not supported (plothost reads format 1)"},
      {{"print", "MODULE", "--out", "DIR/job.prn", "--drawing", "DIR/nul.drw"},
       1,
       "plothost: " + in_dir("DIR/nul.drw") + ": line 2: unknown statement \"re\\x00ct\""},
      {{"print", "MODULE", "--out", "DIR/job.prn", "--drawing", "DIR/odd.drw"},
       1,
       "plothost: " + in_dir("DIR/odd.drw") + ": line 2: unknown statement \"gr\xC3\xB6\xC3\x9F\\x1B[31m\\xFF\""},
      // A byte-order mark before the text is no part of it.
      {{"print", "MODULE", "DRIVERS", "--out", "DIR/job.prn", "--settings", "DIR/bom.settings"}, 0, ""},
      {{"print", "MODULE", "DRIVERS", "--out", "DIR/job.prn", "--set", "QuixID=0x0100", "--drawing", "DIR/bom.drw"},
       0,
       ""},

      // Custom Properties print their settings only when every action was played and OK closed them.
      {{"properties", "MODULE", "DRIVERS", "--do", "select 1007 No Such Media"},
       1,
       "plothost: the action \"select 1007 No Such Media\" could not be done; no settings printed",
       false},
      {{"properties", "MODULE", "DRIVERS", "--do", "ok", "--do", "select 1007 Coated Paper"},
       1,
       "plothost: the action \"select 1007 Coated Paper\" was not played: the Custom Properties had closed; no "
       "settings printed",
       false},
      {{"properties", "MODULE", "DRIVERS", "--do", "cancel"},
       1,
       "plothost: the Custom Properties were cancelled; no settings printed",
       false},
      {{"properties", "MODULE", "DRIVERS", "--do", "select 1007 Coated Paper"}, 0, "", false, "\nQuixID=1024\n"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " [" + a + "]";
    SCOPED_TRACE("plothost" + shown);
    const Outcome r = run(plothost, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(first_message(r.err, "plothost").substr(0, c.message.size()), c.message) << r.err;
    if (c.whole && c.status != 0) {
      const std::string hint = c.status == 2 ? "see plothost --help\n" : "";
      EXPECT_EQ(r.err, c.message + "\n" + hint);
    } else if (c.status == 2) {
      EXPECT_TRUE(r.err.ends_with("\nsee plothost --help\n")) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    } else if (c.status == 0 && c.whole) {
      EXPECT_EQ(r.err, "");
    }
    if (c.out.empty()) EXPECT_EQ(r.out, "");
    else EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    // A print that fails leaves no job; one that prints leaves it whole.
    if (c.args.size() > 1 && c.args[0] == "print") {
      EXPECT_EQ(fs::exists(job()), c.status == 0);
      fs::remove(job());
    }
  }
}

// What a command prints is lost to a full disk or a closed pipe: the command fails with the
// system's error, so `properties ... > my.settings` is never an empty settings file taken for the
// defaults without a word.
TEST_F(PlothostMessages, StandardOutputThatCannotBeWrittenFailsTheCommand) {
  const std::string plothost = (testenv::build_dir() / "host" / "plothost").string();
  const std::string lost = std::string("plothost: standard output: ") + std::strerror(ENOSPC);
  const std::vector<std::string> commands[] = {
      {"caps", "MODULE", "DRIVERS"},
      {"properties", "MODULE", "DRIVERS", "--do", "select 1007 Coated Paper"},
      {"--help"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const Outcome r = run(plothost, args, " >/dev/full");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(first_message(r.err, "plothost"), lost) << r.err;
  }
}

// A job of no rows has nothing to picture: jobinspect says so and fails, and writes no PNG.
TEST_F(PlothostMessages, JobinspectHasNoPictureOfAJobWithoutRows) {
  write_file(dir.path() / "empty.drw", "drawing 1\n");
  const std::string plothost = (testenv::build_dir() / "host" / "plothost").string();
  const Outcome printed = run(plothost, {"print", "MODULE", "DRIVERS", "--set", "QuixID=0x0100", "--drawing",
                                         "DIR/empty.drw", "--out", "DIR/empty.prn"});
  ASSERT_EQ(printed.status, 0) << printed.err;

  const std::string jobinspect = (testenv::build_dir() / "tools" / "jobcheck" / "jobinspect").string();
  const Outcome r = run(jobinspect, {"--png", "DIR/empty", "DIR/empty.prn"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "jobinspect: the job has no rows to picture; no PNG written\n");
  EXPECT_NE(r.out.find("job OK"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir.path() / "empty.png"));
  // Without --png the same job is as expected.
  EXPECT_EQ(run(jobinspect, {"DIR/empty.prn"}).status, 0);
}

}  // namespace
