// What plothost says, after the plug-in's own boxes, when the set-up around the plug-in is at
// fault: the module file, the printer-driver directory, the temporary folder, the plot's size
// and source. Each line names what is wrong and what to do; every such run fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

std::string plothost() { return (testenv::build_dir() / "host" / "plothost").string(); }

// The first "plothost:" line after the last message box; empty when there is none.
std::string first_plothost_line_after_the_boxes(const std::string& output) {
  // Box lines start with '[', so from ends one past the last box. With no box, from stays 0 and
  // the whole output is searched. rfind(..., 0) == 0 is a prefix test.
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  size_t from = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty() && lines[i][0] == '[') from = i + 1;
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].rfind("plothost: ", 0) == 0) return lines[i];
  return std::string();
}

size_t count(const std::string& output, const std::string& text) {
  size_t n = 0;
  // The search resumes one character after each match, so overlapping matches count: "aa" in "aaa"
  // counts 2.
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
  return n;
}

// An installation with the models' databases and a temporary root of the test's own; each
// case arranges what it breaks.
class PlothostSetupMessages : public ::testing::Test {
 protected:
  // Writes the sample databases by running the qxfgen program, unlike the properties tests, which
  // call its library directly.
  void SetUp() override {
    ASSERT_EQ(testenv::run_program(qxfgen(), {"--driver-dir", drivers().string()}).status, 0);
    // Whether TMPDIR was set is kept apart from its value, so TearDown can tell an unset variable
    // from an empty one and restore exactly the one it found.
    const char* tmpdir = std::getenv("TMPDIR");
    saved_tmpdir = tmpdir ? tmpdir : "";
    had_tmpdir = tmpdir != nullptr;
    setenv("TMPDIR", dir.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_tmpdir) setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  static std::string qxfgen() { return (testenv::build_dir() / "tools" / "qxfgen" / "qxfgen").string(); }
  fs::path drivers() const { return dir.path() / "drivers"; }
  // The folder plothost uses under TMPDIR: for effective uid 1000 it is <dir>/orlw-1000, the path
  // the expected messages quote.
  fs::path temp_folder() const { return dir.path() / ("orlw-" + std::to_string(geteuid())); }
  fs::path job() const { return dir.path() / "job.prn"; }

  testenv::TempDir dir;
  std::string saved_tmpdir;
  bool had_tmpdir = false;
};

TEST_F(PlothostSetupMessages, FailuresNameTheFileOrValueAtFaultAfterThePluginsBoxes) {
  const std::string module = testenv::module_path('e').string();
  const std::string uid = std::to_string(geteuid());
  const fs::path root = dir.path();
  const fs::path empty_drivers = root / "empty-drivers";
  fs::create_directories(empty_drivers);
  const fs::path not_a_module = root / "notes.hdi";
  // 4096 bytes of 'x' give a file that exists but has no ELF header, so the loader refuses it for
  // its content rather than its absence.
  std::ofstream(not_a_module) << std::string(4096, 'x');
  // gone.hdi is never created.
  const fs::path no_module = root / "gone.hdi";

  // The plot every printing case starts from: one the device prints.
  const std::vector<std::string> plot = {"print", module,         "--driver-dir", drivers().string(),
                                         "--out", job().string(), "--set",        "QuixID=0x0100"};
  // Copies the base plot and appends the extra options, so each case adds only the one it gets
  // wrong.
  auto with = [&plot](std::vector<std::string> more) {
    std::vector<std::string> args = plot;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // Makes the folder as plothost accepts it, mode 0700, so the case that uses it fails only for
  // what it adds inside.
  auto private_folder = [this] {
    fs::create_directories(temp_folder());
    fs::permissions(temp_folder(), fs::perms::owner_all, fs::perm_options::replace);
  };
  const std::string temp = temp_folder().string();

  const struct {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> args;
    int status;
    std::string line;  // the first plothost line after the boxes ("" for none)
  } cases[] = {
      {"TMPDIR names a folder that does not exist", [&] { setenv("TMPDIR", (root / "none").c_str(), 1); }, plot, 1,
       "plothost: the temporary folder " + (root / "none").string() + "/orlw-" + uid + " cannot be used: " +
           (root / "none").string() + ": No such file or directory; set TMPDIR to a folder you can write in"},
      {"the private folder is open to everyone",
       [&] {
         fs::create_directories(temp_folder());
         // perms::all with replace gives mode 0777, the mode the expected message quotes.
         fs::permissions(temp_folder(), fs::perms::all, fs::perm_options::replace);
       },
       plot, 1,
       "plothost: the temporary folder " + temp +
           " cannot be used: other users can reach it (mode 0777); close it with chmod 700"},
      {"the private folder is a link",
       [&] {
         fs::create_directories(root / "elsewhere");
         // The link's target is itself private, so the only fault is that temp_folder is a link.
         fs::permissions(root / "elsewhere", fs::perms::owner_all, fs::perm_options::replace);
         fs::create_directory_symlink(root / "elsewhere", temp_folder());
       },
       plot, 1,
       "plothost: the temporary folder " + temp +
           " cannot be used: it is a link, not a folder; remove it and the folder is made anew"},
      {"jobs.lock is a folder",
       [&] {
         private_folder();
         // jobs.lock is made a directory inside a private folder, so only the lock file is wrong.
         fs::create_directories(temp_folder() / "jobs.lock");
       },
       plot, 1,
       "plothost: the temporary folder " + temp +
           " cannot be used: its jobs.lock is a folder, not a regular file; remove " + temp + "/jobs.lock"},
      // A job refused for its own settings says nothing of the folders, which are fine.
      {"a media the database does not know", [] {}, with({"--set", "QuixID=0x7777"}), 1,
       "plothost: QuixID=30583 (0x7777) names no medium the database offers for this printer and media source; the "
       "Custom Properties list Plain Paper (QuixID=0x0100), Coated Paper (QuixID=0x0400), Glossy Photo Paper "
       "(QuixID=0x0300), Special Paper (QuixID=0x8101), Cotton Canvas (QuixID=0x0D00); \"plothost properties " +
           module + " --do 'select 1007 <medium>'\" prints the QuixID of the medium chosen"},
      {"caps with a driver directory without databases",
       [] {},
       {"caps", module, "--driver-dir", empty_drivers.string()},
       1,
       "plothost: the plug-in found no parameter database " + empty_drivers.string() +
           "/3/ORLP300M.QXF in the printer-driver directory " + empty_drivers.string() +
           "; point --driver-dir at a printer-driver directory that holds the databases, or write sample databases "
           "there with \"qxfgen --driver-dir " +
           empty_drivers.string() + "\""},
      {"print with a driver directory without databases",
       [] {},
       {"print", module, "--driver-dir", empty_drivers.string(), "--out", job().string()},
       1,
       "plothost: the plug-in found no parameter database " + empty_drivers.string() +
           "/3/ORLP300M.QXF in the printer-driver directory " + empty_drivers.string() +
           "; point --driver-dir at a printer-driver directory that holds the databases, or write sample databases "
           "there with \"qxfgen --driver-dir " +
           empty_drivers.string() + "\""},
      {"a media source the plug-in does not offer", [] {}, with({"--source", "P9"}), 2,
       "plothost: no media source \"P9\"; the sources: P0, P1, P2, P3"},
      {"a misspelt media size", [] {}, with({"--size", "ISO_A3_(420.00_x_297.00_mn)"}), 2,
       "plothost: no media size \"ISO_A3_(420.00_x_297.00_mn)\"; the nearest: ISO_A3_(420.00_x_297.00_MM), "
       "ISO_A2_(420.00_x_594.00_MM), ISO_A4_(210.00_x_297.00_MM); plothost caps " +
           module + " lists them all"},
      {"part of a media size's name", [] {}, with({"--size", "iso_a3"}), 2,
       "plothost: no media size \"iso_a3\"; the nearest: ISO_A3_(297.00_x_420.00_MM), ISO_A3_(420.00_x_297.00_MM), "
       "ISO_A3+_(329.00_x_483.00_MM); "
       "plothost caps " +
           module + " lists them all"},
      {"a media size like none", [] {}, with({"--size", "Tabloid-Extra-Wide-Roll"}), 2,
       "plothost: no media size \"Tabloid-Extra-Wide-Roll\"; plothost caps " + module + " lists them all"},
      {"a colour setting the plug-in does not offer", [] {}, with({"--colour", "7"}), 2,
       "plothost: no colour setting 7; the colour settings: 0 Color (32 bit), 1 256 Colors, 2 Grayscale (32 bit), 3 "
       "256 Shades of Gray, 4 Monochrome; plothost caps " +
           module + " lists them"},
      {"a resolution the colour setting does not offer", [] {}, with({"--colour", "4", "--resolution", "2"}), 2,
       "plothost: colour setting 4 (Monochrome) has no resolution 2; its resolutions: 0 300x300 dpi, 1 600x600 dpi; "
       "plothost caps " +
           module + " lists them"},
      {"a module file that is no shared object",
       [] {},
       {"print", not_a_module.string(), "--driver-dir", drivers().string(), "--out", job().string()},
       1,
       "plothost: the plug-in cannot be loaded: " + not_a_module.string() + ": invalid ELF header"},
      {"a module file that is missing",
       [] {},
       {"print", no_module.string(), "--driver-dir", drivers().string(), "--out", job().string()},
       1,
       "plothost: the plug-in cannot be loaded: " + no_module.string() +
           ": cannot open shared object file: No such file or directory"},
  };
  // Each case first points TMPDIR back at root and removes the temp folder. The first case sets
  // TMPDIR elsewhere, and earlier cases leave folders or links behind. The error_code overload
  // keeps a missing folder from throwing, and remove_all deletes a link itself, not the folder it
  // points to.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("TMPDIR", root.c_str(), 1);
    std::error_code ec;
    fs::remove_all(temp_folder(), ec);
    c.arrange();
    const auto r = testenv::run_program(plothost(), c.args);
    // The table expects 2 for an option that names no offered choice (source, size, colour,
    // resolution) and 1 for every other failure.
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_EQ(first_plothost_line_after_the_boxes(r.output), c.line) << r.output;
    // Counts "plothost: " anywhere in the output, so a second message or a repeated line fails
    // even if the first line matched.
    EXPECT_LE(count(r.output, "plothost: "), 1u) << "one line of plothost's: " << r.output;
    // A refused job leaves neither the output file nor a ".partial" file beside it.
    EXPECT_FALSE(fs::exists(job())) << r.output;
    EXPECT_FALSE(fs::exists(job().string() + ".partial")) << r.output;
  }
}

// A plot refused with a medium set: the box of the driver, then one line naming the QuixID given
// when none of the media the Custom Properties list is its medium, and nothing more when it is
// (the refusal had another cause) or the dialogs list none. The dialogs asked show no box.
TEST_F(PlothostSetupMessages, AMediumTheDatabaseDoesNotOfferIsNamedAfterTheBox) {
  const std::string module = testenv::module_path('e').string();
  const std::string listed =
      "the Custom Properties list Plain Paper (QuixID=0x0100), Coated Paper (QuixID=0x0400), Glossy Photo Paper "
      "(QuixID=0x0300), Special Paper (QuixID=0x8101), Cotton Canvas (QuixID=0x0D00); \"plothost properties " +
      module + " --do 'select 1007 <medium>'\" prints the QuixID of the medium chosen";
  // A setting of -32511 is 0x8101 in the low 16 bits, Special Paper, one of the listed media, so
  // that case prints with status 0. 0x10100 lies outside -0x8000..0xFFFF and is named as given.
  const struct {
    std::vector<std::string> settings;
    int status;
    std::string box;   // the one box ("": none)
    std::string line;  // the first plothost line after it ("": none)
  } cases[] = {
      {{"QuixID=0x0101"},
       1,
       "[Illegal print setting] Media Type is not specified.",
       "plothost: QuixID=257 (0x0101) names no medium the database offers for this printer and media source; " +
           listed},
      // The driver takes the low 16 bits of a value within -0x8000..0xFFFF, as the dialogs store them.
      {{"QuixID=0x10100"},
       1,
       "[Illegal print setting] Media Type is not specified.",
       "plothost: QuixID=65792 (0x10100) names no medium the database offers for this printer and media source; " +
           listed},
      {{"QuixID=-32511"}, 0, "", ""},
      {{"QuixID=0x0100", "SelectedColor=0", "ColorMatch=7"},
       1,
       "[Illegal print setting] The print setting ColorMatch holds a value that is none of its choices.",
       ""},
      // A model the dialogs do not know lists no media.
      {{"QuixID=0x0101", "Device_ID=3"},
       1,
       "[Illegal print setting] The print setting Device_ID holds a value that is none of its choices.",
       ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"print", module, "--driver-dir", drivers().string(), "--out", job().string()};
    for (const std::string& setting : c.settings) args.insert(args.end(), {"--set", setting});
    SCOPED_TRACE(c.settings.front());
    const auto r = testenv::run_program(plothost(), args);
    EXPECT_EQ(r.status, c.status) << r.output;
    // Every box line starts with '[', so this expects exactly one box when one is given and none
    // otherwise.
    EXPECT_EQ(count(r.output, "["), c.box.empty() ? 0u : 1u) << r.output;
    // With an empty box starts_with is always true; otherwise the box must be the very start of
    // the output.
    EXPECT_TRUE(r.output.starts_with(c.box)) << r.output;
    EXPECT_EQ(first_plothost_line_after_the_boxes(r.output), c.line) << r.output;
    // The job file exists only when the plot printed. It is removed after each case, so the next
    // case starts without it; fs::remove does not fail on a missing file.
    EXPECT_EQ(fs::exists(job()), c.status == 0);
    fs::remove(job());
  }
}

// A plain TEST outside the fixture, so no databases are written and TMPDIR is left as it was.
TEST(PlothostHelp, SaysWhereTheDefaultDriverDirectoryIs) {
  const auto r = testenv::run_program(plothost(), {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("(default: sample-drivers in the current folder)"), std::string::npos) << r.output;
}

}  // namespace
