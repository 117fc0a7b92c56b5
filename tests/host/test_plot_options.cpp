// plothost's plot options and settings files: the forms they take, and each thing they refuse
// with the message the user reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/plot_options.h"
#include "run_program.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Settings = std::vector<std::pair<std::wstring, long>>;

// The plothost program in the build tree, run as a separate process by the last test.
std::string plothost() { return (testenv::build_dir() / "host" / "plothost").string(); }

// Binary mode keeps "\r\n" and embedded NUL bytes in the file exactly as given.
void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// take_plot_options removes the options it understands from args and leaves the rest in order.
// Every --set is appended, so a repeated key stays as several entries in the order given. Values
// may be decimal, signed or hex: -0x80000000 gives -2147483648, and 0xFFFF stays positive.
TEST(PlotOptions, SettingsTakeEveryNumberFormInUse) {
  plothost::PlotSetup setup;
  std::vector<std::string> args = {"module.hdi",
                                   "--set",
                                   "QuixID=0x0100",
                                   "--copies",
                                   "3",
                                   "--set",
                                   "QuixID=-32767",  // media ids from 0x8000 up, sign-extended
                                   "--set",
                                   "QuixID=0xFFFF",
                                   "--set",
                                   "Device_ID=2",
                                   "--set",
                                   "DryPage=+3",
                                   "--set",
                                   "RASTER_RGB_Back_Color=0x00FFFFFF",
                                   "--set",
                                   "PrintQuaDefault=2147483647",
                                   "--set",
                                   "PrintQuaDefault=-0x80000000",
                                   "--out",
                                   "job.prn"};
  std::vector<plothost::GivenSetting> given;
  std::string error;
  ASSERT_TRUE(plothost::take_plot_options(args, setup, given, error)) << error;
  // Only the module and the --out pair are left for the caller.
  EXPECT_EQ(args, (std::vector<std::string>{"module.hdi", "--out", "job.prn"}));
  EXPECT_EQ(setup.copies, 3);
  // Duplicates are kept; nothing here decides which QuixID wins.
  EXPECT_EQ(setup.long_values, (Settings{{L"QuixID", 0x0100},
                                         {L"QuixID", -32767},
                                         {L"QuixID", 0xFFFF},
                                         {L"Device_ID", 2},
                                         {L"DryPage", 3},
                                         {L"RASTER_RGB_Back_Color", 0x00FFFFFF},
                                         {L"PrintQuaDefault", 2147483647},
                                         {L"PrintQuaDefault", -2147483648L}}));
}

// Values must fit a signed 32-bit long. 0x80000000 (2147483648), 4294967298 and -2147483649 are
// refused, while -0x80000000 was taken above. --copies runs from 1 to 1000, and --colour and
// --resolution from 0 to 1000. A blank on either side of '=', a trailing non-digit, a bare "0x" or
// an empty value each give their own reason.
TEST(PlotOptions, RefusedOptionsAreNamedWithTheirValue) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--copies", "0"}, "bad value for --copies: 0 (a whole number 1 to 1000)"},
      {{"--copies", "-1"}, "bad value for --copies: -1 (a whole number 1 to 1000)"},
      {{"--colour", "1001"}, "bad value for --colour: 1001 (a whole number 0 to 1000)"},
      {{"--resolution", "x"}, "bad value for --resolution: x (a whole number 0 to 1000)"},
      {{"--set", "Device_ID=4294967298"},
       "bad value for --set: not a setting: Device_ID=4294967298 (the value does not fit 32 bits)"},
      {{"--set", "QuixID=0x80000000"},
       "bad value for --set: not a setting: QuixID=0x80000000 (the value does not fit 32 bits)"},
      {{"--set", "QuixID=-2147483649"},
       "bad value for --set: not a setting: QuixID=-2147483649 (the value does not fit 32 bits)"},
      {{"--set", "QuixID=123456789012345678901234567890"},
       "bad value for --set: not a setting: QuixID=123456789012345678901234567890 (the value does not fit 32 bits)"},
      {{"--set", "QuixID =1"}, "bad value for --set: not a setting: QuixID =1 (no blanks around '=')"},
      {{"--set", "QuixID= 1"}, "bad value for --set: not a setting: QuixID= 1 (no blanks around '=')"},
      {{"--set", "QuixID=1x"}, "bad value for --set: not a setting: QuixID=1x (the value is no whole number)"},
      {{"--set", "QuixID=0x"}, "bad value for --set: not a setting: QuixID=0x (the value is no whole number)"},
      {{"--set", "QuixID=1.5"}, "bad value for --set: not a setting: QuixID=1.5 (the value is no whole number)"},
      {{"--set", "QuixID=--1"}, "bad value for --set: not a setting: QuixID=--1 (the value is no whole number)"},
      {{"--set", "QuixID="}, "bad value for --set: not a setting: QuixID= (the value is no whole number)"},
      {{"--set", "QuixID"}, "bad value for --set: not a setting: QuixID"},
      {{"--set", "=1"}, "bad value for --set: not a setting: =1"},
  };
  for (const auto& c : cases) {
    plothost::PlotSetup setup;
    std::vector<std::string> args = c.args;
    std::vector<plothost::GivenSetting> given;
    std::string error;
    // c.args[1] is the refused value, shown if the case fails.
    EXPECT_FALSE(plothost::take_plot_options(args, setup, given, error)) << c.args[1];
    EXPECT_EQ(error, c.error);
  }
}

// Whole-line comments, blank lines, a "\r\n" ending, trailing blanks after the value and a missing
// final newline are all accepted. "0x4" is read as 4.
TEST(SettingsFile, TakesWhatPropertiesPrintsWithCommentsAndLineEnds) {
  testenv::TempDir dir;
  const fs::path file = dir.path() / "my.settings";
  write_file(file, "# the plot of Monday\n\nDevice_ID=1\r\nQuixID=1024  \nBrightCAD=-3\nQuixOptMode=0x4");
  Settings settings;
  std::string error;
  ASSERT_TRUE(plothost::read_settings(file.string(), settings, error)) << error;
  EXPECT_EQ(settings, (Settings{{L"Device_ID", 1}, {L"QuixID", 1024}, {L"BrightCAD", -3}, {L"QuixOptMode", 4}}));
}

TEST(SettingsFile, EachRefusalNamesTheFileAndTheLine) {
  testenv::TempDir dir;
  const std::string file = (dir.path() / "my.settings").string();
  std::string settings_over_a_mebibyte;
  while (settings_over_a_mebibyte.size() <= (1u << 20)) settings_over_a_mebibyte += "DryPage=1\n";
  // A '#' after a value is no comment, so it makes the value no whole number. The ""s literal
  // keeps the NUL, which the message shows as \x00. A line over 256 bytes is named by its own line
  // number, 2.
  const struct {
    std::string text;
    std::string error;  // after "<file>:"
  } cases[] = {
      {"Device_ID=2\nDryPage = 3\n", "2: not a setting: DryPage = 3 (no blanks around '=')"},
      {"Device_ID=2\nDryPage =3\n", "2: not a setting: DryPage =3 (no blanks around '=')"},
      {"\n\nQuixID=256 # plain paper\n", "3: not a setting: QuixID=256 # plain paper (the value is no whole number)"},
      {"QuixID=256\0abc\n"s, "1: not a setting: QuixID=256\\x00abc (the value is no whole number)"},
      {"Paper_Kind=one\n", "1: not a setting: Paper_Kind=one (the value is no whole number)"},
      // A number too small for a double is no whole number either (a drawing reads it as 0).
      {"QuixID=5e-324\n", "1: not a setting: QuixID=5e-324 (the value is no whole number)"},
      {"Device_ID=4294967298\n", "1: not a setting: Device_ID=4294967298 (the value does not fit 32 bits)"},
      {"DryPage\n", "1: not a setting: DryPage"},
      {"DryPage=1\n" + std::string(300, '#') + "\n", "2: the line is longer than 256 bytes"},
      {settings_over_a_mebibyte,
       std::to_string(1 + (1u << 20) / 10) + ": the file is larger than a settings file may be (1 MiB)"},
  };
  for (const auto& c : cases) {
    // The same path is rewritten for each case.
    write_file(file, c.text);
    Settings settings;
    std::string error;
    EXPECT_FALSE(plothost::read_settings(file, settings, error)) << c.error;
    EXPECT_EQ(error, file + ":" + c.error);
  }

  // What is no file: a device that never ends and a folder; and a file that is not there.
  const struct {
    std::string path;
    std::string error;
  } paths[] = {
      {"/dev/zero", "/dev/zero:1: the file is larger than a settings file may be (1 MiB)"},
      {dir.path().string(), dir.path().string() + ":1: cannot be read: Is a directory"},
      {file + ".missing", "cannot read the settings file " + file + ".missing: No such file or directory"},
  };
  for (const auto& p : paths) {
    Settings settings;
    std::string error;
    EXPECT_FALSE(plothost::read_settings(p.path, settings, error)) << p.path;
    EXPECT_EQ(error, p.error);
  }
}

// The keys are checked once the driver's capabilities are loaded: a key the driver does not offer
// as a long setting is refused with where it was given, the first one of the options.
TEST(SettingsCheck, KeysTheDriverDoesNotOfferAsLongSettingsAreRefusedWhereTheyWereGiven) {
  // A mix of string and long capabilities; only the long ones are accepted as --set keys.
  HT_Custom_Capabilities offered;  // as the property file offers them
  offered.add(L"RASTER_IE_File_Type", HT_Std_String_Custom_Data(L"ZEMO"));
  offered.add(L"RASTER_IE_Module_Name", HT_Std_String_Custom_Data(L""));
  offered.add(L"RASTER_RGB_Back_Color", HT_Std_Long_Custom_Data(0x00FFFFFF));
  offered.add(L"Device_ID", HT_Std_Long_Custom_Data(1));
  offered.add(L"QuixID", HT_Std_Long_Custom_Data(0));
  offered.add(L"DryPage", HT_Std_Long_Custom_Data(0));

  testenv::TempDir dir;
  const std::string file = (dir.path() / "my.settings").string();
  const struct {
    // The settings file, when given, goes to a fixed path ahead of the options.
    std::string settings_file;  // empty: none
    std::vector<std::string> options;
    std::string error;  // empty: accepted
  } cases[] = {
      {"", {"--set", "QuixID=1", "--set", "RASTER_RGB_Back_Color=0", "--set", "DryPage=2"}, ""},
      {"Device_ID=2\nQuixID=0x100\n", {"--set", "DryPage=2"}, ""},
      {"",
       {"--set", "NoSuchSetting=1"},
       "bad value for --set: not a setting: NoSuchSetting=1 (the driver has no long setting NoSuchSetting)"},
      {"",
       {"--set", "quixid=1"},
       "bad value for --set: not a setting: quixid=1 (the driver has no long setting quixid)"},
      {"",
       {"--set", "QuixID=1", "--set", "RASTER_IE_File_Type=1"},
       "bad value for --set: not a setting: RASTER_IE_File_Type=1 "
       "(the driver has no long setting RASTER_IE_File_Type)"},
      {"# comment\nNoSuchSetting=1\n",
       {},
       file + ":2: not a setting: NoSuchSetting=1 (the driver has no long setting NoSuchSetting)"},
      {"RASTER_IE_Module_Name=0\n",
       {},
       file + ":1: not a setting: RASTER_IE_Module_Name=0 (the driver has no long setting RASTER_IE_Module_Name)"},
      // The file's settings come first, as they are applied first.
      {"DryPage=1\nOther=3  \r\n",
       {"--set", "Unknown=1"},
       file + ":2: not a setting: Other=3 (the driver has no long setting Other)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    if (!c.settings_file.empty()) {
      write_file(file, c.settings_file);
      // --settings is put first, so its settings are applied before any --set.
      args.insert(args.begin(), {"--settings", file});
    }
    plothost::PlotSetup setup;
    std::vector<plothost::GivenSetting> given;
    std::string error;
    // take_plot_options accepts unknown keys; only check_settings, given the driver's
    // capabilities, refuses them. Each long value has one matching GivenSetting.
    ASSERT_TRUE(plothost::take_plot_options(args, setup, given, error)) << error;
    EXPECT_EQ(given.size(), setup.long_values.size());
    // The key match is case-sensitive, so "quixid" is refused. Only the first refused key is
    // reported, and file settings come first, which is why "Other" is named rather than "Unknown".
    // Trailing blanks and "\r" are stripped from the quoted setting.
    EXPECT_EQ(plothost::check_settings(&offered, given, error), c.error.empty()) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// plothost refuses such options before it prints anything: a mistake on the command line as a
// usage error, a settings file as a failure.
TEST(PlotOptions, RefusalsEndTheRunWithTheirStatusAndNoJob) {
  // Each case runs plothost as a process and expects its exit status, its message and no job file.
  testenv::TempDir dir;
  const fs::path job = dir.path() / "job.prn";
  // 400,000 different keys, each of which would become an item of the configuration that the
  // next one is looked up among: refused at once.
  std::string many_keys;
  // About 4.5 MB of keys, so the size limit refuses the file. The expected line is one more than
  // the count of newlines in the first 1 MiB.
  for (int i = 0; i < 400000; ++i) many_keys += "K" + std::to_string(i) + "=1\n";
  write_file(dir.path() / "many.settings", many_keys);
  const struct {
    std::vector<std::string> options;
    std::string message;
    int status;
  } cases[] = {
      {{"--copies", "0"}, "plothost: bad value for --copies: 0 (a whole number 1 to 1000)\n", 2},
      {{"--set", "Device_ID=4294967298"}, "plothost: bad value for --set: not a setting: Device_ID=4294967298", 2},
      // Keys the plug-in does not offer, refused once it is loaded.
      {{"--set", "NoSuchSetting=1"},
       "plothost: bad value for --set: not a setting: NoSuchSetting=1 "
       "(the driver has no long setting NoSuchSetting)\n",
       2},
      {{"--set", "RASTER_IE_File_Type=1"},
       "plothost: bad value for --set: not a setting: RASTER_IE_File_Type=1 "
       "(the driver has no long setting RASTER_IE_File_Type)\n",
       2},
      {{"--settings", (dir.path() / "many.settings").string()},
       "many.settings:" + std::to_string(1 + std::count(many_keys.begin(), many_keys.begin() + (1 << 20), '\n')) +
           ": the file is larger than a settings file may be (1 MiB)\n",
       1},
  };
  for (const auto& c : cases) {
    // The module and output are always given; each case only adds its refused options.
    std::vector<std::string> args = {"print", testenv::module_path('e').string(), "--out", job.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto r = testenv::run_program(plothost(), args);
    // Command-line mistakes exit with 2, including keys refused once the plug-in is loaded. A
    // refused settings file exits with 1.
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    // No job file is created, because every refusal happens before printing starts.
    EXPECT_FALSE(fs::exists(job));
  }
}

}  // namespace
