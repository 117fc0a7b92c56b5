// plothost properties: the built plug-in's Custom Properties played by a scripted user, the
// settings it prints, the pictures, and print taking the same settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "run_program.h"
#include "test_env.h"
#include "tools/qxfgen/qxfgen.h"

namespace {

using testenv::names_in;

namespace fs = std::filesystem;

std::string plothost() { return (testenv::build_dir() / "host" / "plothost").string(); }
bool has(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

// The first line of plothost's own in `output`; "" when there is none.
std::string first_plothost_line(const std::string& output) {
  // getline drops each line's newline, so a match comes back without one and compares directly to
  // an expected message; the prefix includes the space after the colon.
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("plothost: ")) return line;
  return {};
}

// Each test gets its own temporary folder holding sample printer-driver databases, with TMPDIR
// pointed into it for the whole test.
class PlothostProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT_TRUE in SetUp stops the test before its body when the databases cannot be written, so
    // no case runs against an empty driver directory.
    ASSERT_TRUE(qxfgen::write_driver_dir(drivers().string()));
    // What the plots print keeps its temporary files in the test's own folder.
    setenv("TMPDIR", dir.path().c_str(), 1);
  }
  fs::path drivers() const { return dir.path() / "drivers"; }
  // Prepends the subcommand, module 'e' and the fixture's driver directory, so callers pass only
  // the options that follow. args is taken by value, so the insert leaves the caller's vector as
  // it was.
  testenv::ProgramResult properties(std::vector<std::string> args) const {
    args.insert(args.begin(), {"properties", testenv::module_path('e').string(), "--driver-dir", drivers().string()});
    return testenv::run_program(plothost(), args);
  }
  testenv::TempDir dir;
};

TEST_F(PlothostProperties, WithoutActionsTheSheetIsAcceptedAsItOpens) {
  auto r = properties({"--colour", "1"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Custom Properties: OK\n")) << r.output;
  // The leading "\n" pins the match to the start of a line, so a longer setting whose name merely
  // ends in CartrigeOpt would not satisfy it.
  EXPECT_TRUE(has(r.output, "\nCartrigeOpt=256\n"));
  EXPECT_TRUE(has(r.output, "\nQuixID=256\n"));  // the first media, plain paper 0x0100
  EXPECT_TRUE(has(r.output, "Device_ID=1\n"));
}

TEST_F(PlothostProperties, ActionsChooseWritePicturesAndReachTheSupportLibrary) {
  const fs::path log = dir.path() / "supweb.log";
  // The log variable is set only around this one run and unset right after, so no later test
  // writes to the log.
  setenv("ORLW_SUPWEB_LOG", log.c_str(), 1);
  // The actions are played in the order given; "ok" closes the second dialog and returns to the
  // sheet, where "slide", "page", "focus" and "alt" keep acting.
  auto r = properties({"--colour",   "1",
                       "--set",      "Device_ID=2",
                       "--pictures", (dir.path() / "pictures").string(),
                       "--do",       "select 1007 Coated Paper",
                       "--do",       "open 1037",
                       "--do",       "pick 1080 Media Type|Photo Paper/Proofing Paper|Glossy Photo Paper",
                       "--do",       "select 1008 #3",
                       "--do",       "ok",
                       "--do",       "slide 145 4",
                       "--do",       "page 1",
                       "--do",       "focus 137",
                       "--do",       "alt M"});
  unsetenv("ORLW_SUPWEB_LOG");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Custom Properties: OK\n"));
  // QuixID=768 is 0x0300, the Glossy Photo Paper picked through 1080, replacing the Coated Paper
  // selected first.
  for (const char* line : {"Paper_Kind=2\n", "QuixID=768\n", "DryPage=3\n", "BrightCAD=4\n", "Device_ID=2\n"})
    EXPECT_TRUE(has(r.output, line)) << line << r.output;
  std::ifstream in(log);
  std::string request;
  std::getline(in, request);
  // Only the first line of the log is checked, and only its first 11 characters: the model, then
  // the Device_ID of 2 set above.
  EXPECT_EQ(request.substr(0, 11), "LPR400|2|2|");
  // A picture of each dialog state, each an SVG.
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(dir.path() / "pictures")) {
    ++pictures;
    std::ifstream svg(entry.path());
    // head starts as four zero bytes, so a file shorter than four bytes leaves zeros behind and
    // fails the comparison instead of matching by chance.
    std::string head(4, '\0');
    svg.read(head.data(), 4);
    EXPECT_EQ(head, "<svg") << entry.path();
  }
  // Every entry in the folder is counted, so a stray file or a picture written twice changes this
  // count.
  EXPECT_EQ(pictures, 10);
  // The numbered prefix orders the pictures, so the third state shown is dialog 152 opening.
  EXPECT_TRUE(fs::exists(dir.path() / "pictures" / "03-dialog152-start.svg"));
}

TEST_F(PlothostProperties, AnActionThatCannotBeDoneCancelsTheSheetAndPrintsNoSettings) {
  // The unknown medium makes the first action fail, so "ok" is never reached. DryPage=5 comes only
  // from --set, and its absence shows that nothing was printed.
  auto r = properties({"--set", "DryPage=5", "--do", "select 1007 No Such Media", "--do", "ok"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.output, "Custom Properties: cancelled\n")) << r.output;
  EXPECT_TRUE(has(r.output, "the action \"select 1007 No Such Media\" could not be done")) << r.output;
  EXPECT_FALSE(has(r.output, "DryPage=5\n")) << r.output;
}

TEST_F(PlothostProperties, ActionsLeftAfterTheSheetClosedAreAnError) {
  const struct {
    std::vector<std::string> actions;
    const char* first_left;
    const char* outcome;
  } cases[] = {
      {{"ok", "select 1007 Coated Paper"}, "select 1007 Coated Paper", "Custom Properties: OK\n"},
      {{"open 1037", "cancel", "cancel", "page 1", "ok"}, "page 1", "Custom Properties: cancelled\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args;
    // Each action becomes its own "--do" pair, in order.
    for (const std::string& action : c.actions) args.insert(args.end(), {"--do", action});
    auto r = properties(args);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(has(r.output, c.outcome)) << r.output;
    // The message quotes only the first action left unplayed: in the second case "cancel",
    // "cancel" closes the dialog and then the sheet, which leaves "page 1".
    EXPECT_TRUE(has(r.output, std::string("plothost: the action \"") + c.first_left + "\" was not played")) << r.output;
  }
}

TEST_F(PlothostProperties, PrintTakesTheSettingsPropertiesPrinted) {
  auto r = properties({"--do", "select 1007 Coated Paper", "--do", "ok"});
  ASSERT_EQ(r.status, 0) << r.output;
  const fs::path settings = dir.path() / "my.settings";
  {
    // The inner block closes the ofstream, flushing my.settings before the next run reads it.
    std::ofstream out(settings);
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
      if (line.find('=') != std::string::npos && line.find(' ') == std::string::npos) out << line << "\n";
  }
  // The same settings open the sheet where the user left it.
  auto again = properties({"--settings", settings.string()});
  ASSERT_EQ(again.status, 0) << again.output;
  // QuixID=1024 is 0x0400, Coated Paper, written directly after Paper_Kind=1. The settings file
  // alone reopens the sheet with the choice made before.
  EXPECT_TRUE(has(again.output, "Paper_Kind=1\nQuixID=1024\n")) << again.output;

  auto printed = testenv::run_program(
      plothost(), {"print", testenv::module_path('e').string(), "--driver-dir", drivers().string(), "--settings",
                   settings.string(), "--set", "DryScan=2", "--out", (dir.path() / "job.prn").string()});
  EXPECT_EQ(printed.status, 0) << printed.output;

  // A value that is not a number is refused with the file's name and line number, and the run
  // fails.
  std::ofstream(dir.path() / "bad.settings") << "Paper_Kind=one\n";
  auto bad = testenv::run_program(
      plothost(), {"print", testenv::module_path('e').string(), "--settings", (dir.path() / "bad.settings").string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(has(bad.output, "bad.settings:1: not a setting: Paper_Kind=one")) << bad.output;
}

// Pictures that cannot be written fail the run with the folder or picture and the system's
// error, and print no settings: a folder that cannot be made is told before the dialogs run, a
// picture that fails later cancels them. No picture is left half written.
TEST_F(PlothostProperties, PicturesThatCannotBeWrittenFailTheRun) {
  // a-file is a regular file, so any folder asked for inside it or in its place cannot be made.
  const fs::path pictures = dir.path() / "pictures", file = dir.path() / "a-file";
  std::ofstream(file) << "not a folder";
  const std::string module = testenv::module_path('e').string();
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::string shell;  // run before plothost by the shell that starts it
    fs::path folder;
    std::string message;
    bool dialogs_ran;
    std::string left;  // in the pictures' folder
  } cases[] = {
      {"the folder lies in a file", [] {}, "", file / "pictures",
       "plothost: cannot write pictures into the folder " + (file / "pictures").string() + ": Not a directory", false,
       ""},
      {"the folder is a file", [] {}, "", file,
       "plothost: cannot write pictures into the folder " + file.string() + ": Not a directory", false, ""},
      {"a folder stands in the way of the first picture",
       [&] { fs::create_directories(pictures / "01-sheet-start.svg"); }, "", pictures,
       "plothost: cannot write the picture " + (pictures / "01-sheet-start.svg").string() +
           ": Is a directory; no settings printed",
       true, "01-sheet-start.svg"},
      {"the file-size limit cuts the first picture", [] {}, "ulimit -f 8;", pictures,
       "plothost: cannot write the picture " + (pictures / "01-sheet-start.svg").string() +
           ": File too large; no settings printed",
       true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(pictures);
    // The pictures folder is removed before arrange runs, so each case starts without it and only
    // its own arrangement stands in the way.
    c.arrange();
    // plothost is run through /bin/sh -c so that a case's shell prefix, such as a ulimit, applies
    // to it. "$0" is the plothost path and "$@" the arguments after it. exec replaces the shell,
    // so the status and output are plothost's own.
    const auto r = testenv::run_program(
        "/bin/sh", {"-c", c.shell + " exec \"$0\" \"$@\"", plothost(), "properties", module, "--driver-dir",
                    drivers().string(), "--pictures", c.folder.string(), "--do", "select 1007 Coated Paper"});
    EXPECT_EQ(r.status, 1) << r.output;
    // The whole first plothost line is compared, so the folder or picture, the system's error text
    // and "; no settings printed" must all match exactly.
    EXPECT_EQ(first_plothost_line(r.output), c.message) << r.output;
    EXPECT_EQ(has(r.output, "Custom Properties: cancelled\n"), c.dialogs_ran) << r.output;
    EXPECT_FALSE(has(r.output, "QuixID=")) << r.output;
    // In the folder case the directory made by arrange is all that is left. In the size-limit case
    // nothing is left, so a picture cut short is not kept.
    EXPECT_EQ(names_in(pictures), c.left);
  }
}

}  // namespace
