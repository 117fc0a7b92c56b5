// Paths in plothost's messages are shown as every other value a message quotes: a control
// character or a byte that is no UTF-8 as \xNN, so a path never breaks a message into lines
// of its own making.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

std::string plothost() { return (testenv::build_dir() / "host" / "plothost").string(); }

// The lines of `output` that start with `text`.
int lines_starting_with(const std::string& output, const std::string& text) {
  int n = 0;
  for (size_t at = 0; at < output.size(); at = output.find('\n', at) + 1) {
    if (output.compare(at, text.size(), text) == 0) ++n;
    if (output.find('\n', at) == std::string::npos) break;
  }
  return n;
}

TEST(PlothostPaths, PathsInMessagesShowControlCharactersAsCodes) {
  testenv::TempDir dir;
  const fs::path drivers = dir.path() / "drivers";
  ASSERT_EQ(testenv::run_program((testenv::build_dir() / "tools" / "qxfgen" / "qxfgen").string(),
                                 {"--driver-dir", drivers.string()})
                .status,
            0);
  setenv("SOURCE_DATE_EPOCH", "1714608000", 1);
  // A name that would forge a message of its own if it were written as it is.
  const std::string forged = "x\nplothost: forged";
  const std::string module = testenv::module_path('e').string();
  // A drawing whose picture's name holds a carriage return (a drawing's line holds no newline).
  const fs::path picture_drawing = dir.path() / "picture.drw";
  std::ofstream(picture_drawing) << "drawing 1\nimage 0 0 10 10 \"x\rplothost: forged.png\"\n";
  const fs::path tmpdir = dir.path() / forged;

  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* code;     // how the control character shows
    bool missing_tmpdir;  // TMPDIR names a folder that does not exist
  } cases[] = {
      {"--out in a folder that does not exist",
       {"print", module, "--no-driver-dir", "--out", (dir.path() / forged / "job.prn").string()},
       "\\x0A",
       false},
      {"a drawing that cannot be read",
       {"print", module, "--no-driver-dir", "--drawing", (dir.path() / forged).string()},
       "\\x0A",
       false},
      {"a settings file that cannot be read",
       {"print", module, "--no-driver-dir", "--settings", (dir.path() / forged).string()},
       "\\x0A",
       false},
      {"a module that cannot be loaded", {"print", (dir.path() / forged).string(), "--no-driver-dir"}, "\\x0A", false},
      {"a picture that cannot be read",
       {"print", module, "--driver-dir", drivers.string(), "--drawing", picture_drawing.string()},
       "\\x0D",
       false},
      {"a printer-driver directory without databases",
       {"print", module, "--driver-dir", (dir.path() / forged).string(), "--set", "QuixID=0x0100"},
       "\\x0A",
       false},
      {"a temporary folder that cannot be used",
       {"print", module, "--driver-dir", drivers.string(), "--set", "QuixID=0x0100"},
       "\\x0A",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.missing_tmpdir) setenv("TMPDIR", tmpdir.c_str(), 1);
    else setenv("TMPDIR", dir.path().c_str(), 1);
    auto r = testenv::run_program(plothost(), c.args);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.code), std::string::npos) << r.output;
    EXPECT_EQ(lines_starting_with(r.output, "plothost: forged"), 0) << r.output;
    EXPECT_EQ(r.output.find('\r'), std::string::npos) << r.output;
  }
  unsetenv("TMPDIR");
}

}  // namespace
