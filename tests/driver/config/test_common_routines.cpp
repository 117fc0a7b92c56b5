// The routines the device, the definition and the Custom Properties share: the printer-driver
// directory, the rule for opening a model's database, the messages, and the pairing of print
// methods and qualities with the job resolution.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "app/messages.h"
#include "app/parameter_database.h"
#include "config_fixture.h"
#include "driver/device/raster_driver.h"
#include "driver/job/quality_tables.h"

namespace {

using orlw::DatabaseStatus;

// Adds nothing to the shared config-side fixture, so every test here starts from the directory,
// module and host stubs that fixture sets up.
class CommonRoutines : public testenv::ConfigSide {};

// The sub folder follows the OS version: platform 2 with major 4 gives "/2", platform 2 with major
// 5, 6 or 10 gives "/3", and platform 1 gives no sub folder at all. For example, platform 2 at
// version 6.1 yields drivers() + "/3".
TEST_F(CommonRoutines, DriverDirectoryEndsInTheSubFolderOfTheOsVersion) {
  const struct {
    DWORD platform, major, minor;
    const wchar_t* sub_folder;
  } cases[] = {
      {2, 4, 0, L"/2"}, {2, 5, 1, L"/3"}, {2, 6, 1, L"/3"}, {2, 10, 0, L"/3"}, {1, 4, 10, L""},
  };
  for (const auto& c : cases) {
    hoststub::set_os_version(c.platform, c.major, c.minor);
    std::string narrow;
    std::wstring wide;
    // A single call fills both forms of the path and returns true when the host gave a directory.
    ASSERT_TRUE(orlw::get_printer_driver_directory(narrow, wide));
    EXPECT_EQ(wide, this->wide(drivers()) + c.sub_folder);
    // The narrow form is the UTF-8 encoding of the wide one, so converting it back must give the
    // wide path exactly.
    EXPECT_EQ(wintext::from_utf8(narrow), wide);
  }
}

// A 300-character name and a mixed-script name must both come back whole. With the fixture's OS
// version the sub folder appended is "/3".
TEST_F(CommonRoutines, DriverDirectoryOfAnyLengthAndNameIsTaken) {
  for (std::wstring name : {std::wstring(300, L'd'), std::wstring(L"Drücker ドライバ")}) {
    std::wstring directory = wide(dir.path()) + L"/" + name;
    hoststub::set_printer_driver_directory(directory);
    std::string narrow;
    std::wstring wide;
    ASSERT_TRUE(orlw::get_printer_driver_directory(narrow, wide));
    EXPECT_EQ(wide, directory + L"/3");
    EXPECT_EQ(narrow, wintext::to_utf8(directory + L"/3"));  // the form file names take
  }
}

// When the host has no printer-driver directory, the call returns false and writes neither output,
// so a caller's earlier values survive.
TEST_F(CommonRoutines, DriverDirectoryFailureLeavesTheOutputs) {
  std::string narrow = "kept";
  std::wstring wide = L"kept";
  hoststub::unset_printer_driver_directory();
  EXPECT_FALSE(orlw::get_printer_driver_directory(narrow, wide));
  EXPECT_EQ(narrow, "kept");
  EXPECT_EQ(wide, L"kept");
}

// All three databases are installed before any is opened, so each model must pick its own file
// rather than whichever one exists.
TEST_F(CommonRoutines, EachModelOpensItsOwnDatabase) {
  for (int model = 0; model < 3; ++model) install(model);
  for (int model = 0; model < 3; ++model) {
    SCOPED_TRACE(model);
    orlw::ParameterDatabase db = orlw::open_parameter_database(model);
    ASSERT_EQ(db.status, DatabaseStatus::Ok);
    EXPECT_EQ(db.path, wide(database(model)));
    // Format version "3.0" is the one a usable database carries.
    EXPECT_STREQ(db.header.format_version, "3.0");
    EXPECT_STREQ(db.header.version_text1, qxfgen::describe(model).text1);
    ASSERT_NE(db.image, nullptr);
    // The image answers the model's own media.
    const qxfgen::Database described = qxfgen::describe(model);
    // The loaded image must report exactly as many media as the generator described for that
    // model.
    EXPECT_EQ(quix3CountMedia(db.image.get()), described.media.size());
  }
}

TEST_F(CommonRoutines, DatabaseThatCannotBeUsedIsNotInstalled) {
  install(1);
  std::ifstream in(database(1), std::ios::binary);
  // The good database is read once, so each case can write back a damaged or whole variant of it.
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // This sentinel marks the case in which no file is written at all.
  const std::string none = "(no file)";
  // Model -1 and model 3 (the empty row) give NoModel, a missing directory gives NoDirectory and
  // an absent file gives Missing. A wrong format version, a file cut to 200 bytes or an empty file
  // all give Unreadable.
  const struct {
    const char* name;
    long model;
    std::string file;  // the LPR300 database file
    bool directory;
    DatabaseStatus status;
  } cases[] = {
      {"model index below the table", -1, good, true, DatabaseStatus::NoModel},
      {"model index of the empty row", 3, good, true, DatabaseStatus::NoModel},
      {"no printer-driver directory", 1, good, false, DatabaseStatus::NoDirectory},
      {"no file", 1, none, true, DatabaseStatus::Missing},
      {"format version 3.1", 1, std::string(good).replace(9, 3, "3.1"), true, DatabaseStatus::Unreadable},
      {"cut short", 1, good.substr(0, 200), true, DatabaseStatus::Unreadable},
      {"empty", 1, std::string(), true, DatabaseStatus::Unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is removed on every round so the previous case's bytes cannot leak in; the "no
    // file" case then leaves it absent.
    std::filesystem::remove(database(1));
    if (c.file != none) std::ofstream(database(1), std::ios::binary) << c.file;
    // The directory setting persists in the host stub, so every case sets or unsets it explicitly.
    if (c.directory) hoststub::set_printer_driver_directory(wide(drivers()));
    else hoststub::unset_printer_driver_directory();
    orlw::ParameterDatabase db = orlw::open_parameter_database(c.model);
    EXPECT_EQ(db.status, c.status);
    // Whatever the failing status, no image is handed out.
    EXPECT_EQ(db.image, nullptr);
  }
}

// Both texts embed the model's name by index: 2 names LPR400 and 0 names LPR200. An index with no
// model leaves the name empty, which produces a double space.
TEST_F(CommonRoutines, MessagesNameTheModel) {
  EXPECT_EQ(orlw::not_installed_message(2),
            L"The largoPRINT Printer Driver for LPR400 is either not installed correctly or not installed at all. "
            L"Please install.");
  EXPECT_EQ(orlw::driver_error_message(0),
            L"A printer driver error has occurred. Perform the print job again. If the error occurs again, uninstall "
            L"the largoPRINT Printer Driver for LPR200, then install the printer driver again.");
  EXPECT_NE(orlw::not_installed_message(7).find(L"Driver for  is"), std::wstring::npos);  // no model, no name
  orlw::show_not_installed(1);
  orlw::show_driver_error(1);
  // Each show call opens exactly one ownerless box with the error icon and the same caption.
  ASSERT_EQ(hoststub::message_boxes().size(), 2u);
  for (const auto& box : hoststub::message_boxes()) {
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.caption, L"Printing failed.");
    EXPECT_EQ(box.type, MB_ICONERROR);
  }
  // Boxes are recorded in call order, so the first one is the not-installed text for model 1.
  EXPECT_EQ(hoststub::message_boxes()[0].text, orlw::not_installed_message(1));
}

// Every debug box reads "<function> error" with the caption "Debug". The names are passed through
// as given, including parentheses and casts.
TEST_F(CommonRoutines, DebugBoxesNameTheFailingFunction) {
  const wchar_t* functions[] = {L"quix3PreprocHint",   L"hbc2_create_preproc",  L"hbc2_create_csc1", L"hbc2_xform_csc1",
                                L"hbc_xform_preproc3", L"ZEMOG_SendJobStart()", L"(AttrP)malloc()",  L"MRTALib_Open()"};
  for (const wchar_t* f : functions) orlw::show_debug_error(f);
  ASSERT_EQ(hoststub::message_boxes().size(), std::size(functions));
  for (size_t i = 0; i < std::size(functions); ++i) {
    const auto& box = hoststub::message_boxes()[i];
    EXPECT_EQ(box.text, std::wstring(functions[i]) + L" error");
    EXPECT_EQ(box.caption, L"Debug");
    EXPECT_EQ(box.type, MB_ICONERROR);
    EXPECT_EQ(box.owner, nullptr);
  }
}

// file_exists returns 1 for a file and for a folder alike, and 0 for a path that is absent.
TEST_F(CommonRoutines, FileExistsFindsFilesAndFolders) {
  install(1);
  EXPECT_EQ(RASTER_Driver::file_exists(wide(database(1)).c_str()), 1);
  EXPECT_EQ(RASTER_Driver::file_exists(wide(drivers()).c_str()), 1);
  EXPECT_EQ(RASTER_Driver::file_exists(wide(drivers() / "none").c_str()), 0);
}

// A media whose selected mode offers exactly the given methods, each with qualities of the
// given flags and resolution codes (1 = 300 dpi, 2 = 600 dpi).
struct QualitySpec {
  // flag becomes the quality's flag and code becomes its params[0].
  uint16_t flag, code;
};
struct MethodSpec {
  uint16_t method;
  std::vector<QualitySpec> qualities;
};

// Builds media with chosen methods and qualities, then runs match_resolution on the installed
// LPR300 database.
class MatchResolution : public CommonRoutines {
 protected:
  // Installs the LPR300 database with the first visible media's modes replaced; its id.
  uint16_t install_media(const std::vector<MethodSpec>& methods) {
    qxfgen::Database db = qxfgen::describe(1);
    qxfgen::Media* media = nullptr;
    for (auto& m : db.media)
      if (!m.hidden()) {
        media = &m;
        break;
      }
    for (qxfgen::Mode& mode : media->modes) {
      std::vector<qxfgen::Method> replaced;
      for (const MethodSpec& spec : methods) {
        // Each new quality starts as a copy of the first quality of the mode's original first
        // method, or as a default Quality when there is none. Only the flag and params[0] are then
        // overridden.
        const qxfgen::Method* model = mode.methods.empty() ? nullptr : &mode.methods.front();
        qxfgen::Method x;
        x.method = spec.method;
        for (const QualitySpec& q : spec.qualities) {
          qxfgen::Quality quality = model && !model->qualities.empty() ? model->qualities.front() : qxfgen::Quality();
          quality.flag = q.flag;
          quality.params[0] = q.code;
          x.qualities.push_back(quality);
        }
        replaced.push_back(x);
      }
      // Every mode of the chosen media gets the same replacement list of methods.
      mode.methods = replaced;
    }
    install(1, db);
    return media->id;
  }

  // The (method, flag) pairs of the three rows after matching at a resolution.
  struct Rows {
    uint16_t pairs[3][2];
  };
  // Opens model 1's database and runs match_resolution on fresh tables with all pairs zeroed. It
  // copies the three draft and three highest pairs into the caller's Rows and returns the call's
  // result.
  int match(uint16_t id, int resolution, Rows& draft, Rows& highest) {
    orlw::ParameterDatabase db = orlw::open_parameter_database(1);
    EXPECT_EQ(db.status, DatabaseStatus::Ok);
    orlw::QualityTables tables = orlw::initial_quality_tables();
    for (int r = 0; r < 3; ++r) {  // the caller clears the pairs first
      tables.draft[r].print_method = tables.draft[r].quality_flag = 0;
      tables.highest[r].print_method = tables.highest[r].quality_flag = 0;
    }
    int result = orlw::match_resolution(db.image.get(), id, resolution, tables.draft, tables.highest);
    for (int r = 0; r < 3; ++r) {
      draft.pairs[r][0] = tables.draft[r].print_method;
      draft.pairs[r][1] = tables.draft[r].quality_flag;
      highest.pairs[r][0] = tables.highest[r].print_method;
      highest.pairs[r][1] = tables.highest[r].quality_flag;
      // Matching writes only methods and flags; the row labels must stay those of the initial
      // tables.
      EXPECT_STREQ(tables.draft[r].label, orlw::initial_quality_tables().draft[r].label);  // labels stay
    }
    return result;
  }
};

TEST_F(MatchResolution, LaterQualityInEachTablesOrderWinsAtTheJobResolution) {
  // Method 1: flags 1 (300), 2 (600), 4 (600); method 4: flags 1 (600), 8 (600); no method 2.
  uint16_t id = install_media({{1, {{1, 1}, {2, 2}, {4, 2}}}, {4, {{1, 2}, {8, 2}}}});
  const struct {
    int resolution;
    Rows draft, highest;  // rows: method 4, method 2, method 1
  } cases[] = {
      // Draft order 4, 2, 1, 8; highest order 8, 1, 2, 4.
      {600, {{{4, 8}, {0, 0}, {1, 2}}}, {{{4, 1}, {0, 0}, {1, 4}}}},
      {300, {{{0, 0}, {0, 0}, {1, 1}}}, {{{0, 0}, {0, 0}, {1, 1}}}},
      {360, {{{0, 0}, {0, 0}, {0, 0}}}, {{{0, 0}, {0, 0}, {0, 0}}}},
      {0, {{{0, 0}, {0, 0}, {0, 0}}}, {{{0, 0}, {0, 0}, {0, 0}}}},
  };
  // At 600 dpi, method 1 offers flags 2 and 4. Draft order 4,2,1,8 puts 2 later, so draft gets
  // {1,2}; highest order 8,1,2,4 puts 4 later, so highest gets {1,4}. Method 4 offers flags 1 and
  // 8, giving draft {4,8} and highest {4,1}. At 300 dpi only {1,1} qualifies; at 360 and 0 nothing
  // does.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    Rows draft, highest;
    // The result is 1 even when no quality matches.
    EXPECT_EQ(match(id, c.resolution, draft, highest), 1);
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(draft.pairs[r][0], c.draft.pairs[r][0]) << "draft row " << r;
      EXPECT_EQ(draft.pairs[r][1], c.draft.pairs[r][1]) << "draft row " << r;
      EXPECT_EQ(highest.pairs[r][0], c.highest.pairs[r][0]) << "highest row " << r;
      EXPECT_EQ(highest.pairs[r][1], c.highest.pairs[r][1]) << "highest row " << r;
    }
  }
}

// A media id the database lacks still returns 1 and leaves every row's method at 0.
TEST_F(MatchResolution, UnknownMediaOffersNothing) {
  install(1);
  Rows draft, highest;
  EXPECT_EQ(match(0xFFFF, 600, draft, highest), 1);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(draft.pairs[r][0] | highest.pairs[r][0], 0);
}

// The device member takes the media id from m_config and the resolution from m_page, and writes
// into the shared device tables. Method 2 lands in draft row 1, since the rows run 4, 2, 1.
TEST_F(MatchResolution, DeviceMemberUsesItsMediaResolutionAndTables) {
  uint16_t id = install_media({{2, {{2, 2}}}});
  RASTER_Driver device;
  device.m_config.m_media_id = id;
  device.m_page.m_resolution = 600;
  orlw::ParameterDatabase db = orlw::open_parameter_database(1);
  orlw::QualityTables& tables = orlw::device_quality_tables();
  // The row is cleared first because the shared tables may hold values from earlier use; the
  // assertions then prove this call wrote them.
  tables.draft[1].print_method = tables.draft[1].quality_flag = 0;
  EXPECT_EQ(device.match_resolution(db.image.get()), 1);
  EXPECT_EQ(tables.draft[1].print_method, 2);
  EXPECT_EQ(tables.draft[1].quality_flag, 2);
}

}  // namespace
