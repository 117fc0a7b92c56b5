// Print job preparation: the job state page output relies on, the choice of print method,
// quality and scale, the colours of palette and grey jobs, and every way a job is refused.
#include <functional>

#include "app/parameter_database.h"
#include "driver/device/output_colours.h"
#include "driver/error_texts.h"
#include "driver/job/quality_tables.h"
#include "heidi/ht_exception.h"
#include "job_fixture.h"
#include "tools/tablegen/table_writer.h"

namespace {

using testenv::k300Dpi;
using testenv::k600Dpi;

// Media ids passed as the QuixID setting. kPlain is the media every accepted job uses; kFilm
// appears only in the refused case that asks it for priority mode 4.
constexpr uint16_t kPlain = 0x0100, kFilm = 0x0700;
// The two captions expect_refused compares. Setting problems appear under kIllegal; driver,
// database and folder problems appear under kFailed.
const std::wstring kIllegal = L"Illegal print setting", kFailed = L"Printing failed.";
// Compared whole, trailing space included, so the driver's wording and this text must change
// together.
const std::wstring kNotPrintable =
    L"Printing cannot be performed on the specified media with the current selections for resolution and the number "
    L"of colors. Change the resolution or the number of colors. ";
const std::wstring kMediaNotSpecified =
    L"Media Type is not specified. Open Custom Properties and specify the Media type.";

// Expected refusal text with the model name placed between the two fixed halves; for example,
// driver_error(L"LPR300") is the text for broken database content and for an unusable temporary
// folder.
std::wstring driver_error(const wchar_t* model) {
  return std::wstring(
             L"A printer driver error has occurred. Perform the print job again. If the error occurs again, "
             L"uninstall the largoPRINT Printer Driver for ") +
         model + L", then install the printer driver again.";
}
// Expected text when a model's database file is missing or cannot be used. The name is that of the
// model the job asked for, not necessarily the default one.
std::wstring not_installed(const wchar_t* model) {
  return std::wstring(L"The largoPRINT Printer Driver for ") + model +
         L" is either not installed correctly or not installed at all. Please install.";
}
// Expected text when a setting's stored value is none of its choices. The key is the setting name
// exactly as it is passed in the plot settings, for example L"ColorMatch".
std::wstring unknown_setting(const wchar_t* key) {
  return std::wstring(L"The print setting ") + key +
         L" holds a value that is none of its choices. Open Custom Properties and choose the setting again.";
}

// Every test here builds its device through the base's configured or prepare. The base's SetUp has
// already installed all models' databases, so a test only reinstalls what it edits.
class Preparation : public testenv::JobPreparation {
 protected:
  // The LPR300's database with an edit, installed in place of the realistic one.
  void install_edited(const std::function<void(qxfgen::Database&)>& edit, int model = qxfgen::kLPR300) {
    // The edited description replaces the installed file for this model, and later prepare calls
    // in the same test read it. The change stays until another install of that model.
    qxfgen::Database db = qxfgen::describe(model);
    edit(db);
    install(model, db);
  }

  // The one message box of the preparation.
  void expect_refused(const RASTER_Driver& d, const std::wstring& text, const std::wstring& caption,
                      const std::string& what) {
    // A refused job keeps valid at 0. Message boxes start empty because begin clears them before
    // begin_picture, so exactly one box means the refusal was reported once.
    EXPECT_EQ(d.job().valid, 0) << what;
    const auto& boxes = hoststub::message_boxes();
    ASSERT_EQ(boxes.size(), 1u) << what;
    EXPECT_EQ(boxes[0].text, text) << what;
    EXPECT_EQ(boxes[0].caption, caption) << what;
    EXPECT_EQ(boxes[0].type, MB_ICONERROR) << what;
    EXPECT_EQ(boxes[0].owner, nullptr) << what;
    // The plotter's document is begun only for an accepted job, which is where the name
    // "drawing.dwg" appears.
    EXPECT_TRUE(d.m_plotter_io->document_name().empty()) << what << ": the document was not begun";
    // On a refusal the raster allocated during preparation is still held; releasing it is left to
    // page output. Raster failures behave differently: there the image is gone.
    EXPECT_TRUE(d.m_raster_buffer.is_valid()) << what << ": page output releases the raster";
  }
};

// The test uses configured and begin separately so that device fields can be set to stale values
// between the two calls.
TEST_F(Preparation, PreparedJobHoldsWhatPageOutputNeeds) {
  auto d = configured(plot(testenv::kColour32, k600Dpi,
                           {{L"QuixID", kPlain}, {L"SelectedColor", 0}, {L"BrightColor", 4}, {L"StrongColor", 1}}));
  // Stale values that begin_picture must overwrite. Starting from serial -1, the next serial would
  // be 0, which is skipped, so 1 is expected; the write-failed flag must come back false.
  d->m_picture.m_write_failed = true;
  d->m_picture.m_image_serial = -1;
  begin(*d);

  EXPECT_TRUE(hoststub::message_boxes().empty());
  EXPECT_EQ(d->job().valid, 1);
  EXPECT_EQ(d->job().monitor, &monitor);
  EXPECT_EQ(d->m_picture.m_document_info.name, L"drawing.dwg");
  EXPECT_EQ(d->m_picture.m_document_info.description, L"floor plan");
  EXPECT_EQ(d->m_picture.m_document_info.page_count, 3);
  EXPECT_EQ(d->m_picture.m_document_info.flags[1], 7);
  EXPECT_EQ(d->m_picture.m_image_serial, 1) << "the serial skips 0";
  // The LPR300's database is looked up in the printer-driver directory's subfolder "3", under its
  // model file name.
  EXPECT_EQ(d->job().database_path, (drivers() / "3" / "ORLP300M.QXF").string());
  EXPECT_EQ(d->job().media_id, kPlain);
  EXPECT_EQ(d->job().priority, 2u) << "the Line Drawing/Text mode";
  EXPECT_EQ(d->job().key.quality.method, 2);
  EXPECT_EQ(d->job().key.quality.flag, 2);
  // Method 2 at 600 dpi gives 2 by 2, matching the last row of
  // ResolutionAloneDecidesTheQualityFlagAndTheScale.
  EXPECT_EQ(d->job().scale_h, 2);
  EXPECT_EQ(d->job().scale_v, 2);
  // The expected quality value comes from the same generated description. It is the quality of
  // method 2, flag 2, in the Line Drawing/Text mode of the plain paper.
  qxfgen::Database db = qxfgen::describe(qxfgen::kLPR300);
  qxfgen::Media* plain = testenv::media_of(db, kPlain);
  const qxfgen::Quality* quality = nullptr;
  testenv::for_each_quality(*plain, [&](qxfgen::Mode& mode, qxfgen::Method& x, qxfgen::Quality& q) {
    if (mode.key == qxfgen::kModeLineText && x.method == 2 && q.flag == 2) quality = &q;
  });
  ASSERT_NE(quality, nullptr);
  EXPECT_EQ(d->job().key.quality_value, quality->quality_value);
  // media_codes holds the pair from quix3GetMediaPair: the media's kind first, then its code.
  EXPECT_EQ(d->job().media_codes[0], plain->kind);
  EXPECT_EQ(d->job().media_codes[1], plain->code);
  // SelectedColor 0 on a colour page reads the Color row, so BrightColor 4 and StrongColor 1
  // arrive here unchanged.
  EXPECT_EQ(d->job().brightness_index, 4);
  EXPECT_EQ(d->job().strong_effective, 1);
  // The job's own folder in the user's private temporary folder.
  const std::wstring temp_path = d->job().temp_path;
  // The expected path is the private folder, then "/job-", six characters and a slash. That is why
  // the length is user_folder.size() + 7: six characters plus the slash, as in "job-XXXXXX/".
  const std::wstring user_folder = wintext::from_utf8(temp_folder().string()) + L"/job-";
  EXPECT_EQ(temp_path.substr(0, user_folder.size()), user_folder);
  EXPECT_EQ(temp_path.size(), user_folder.size() + 7) << "job-XXXXXX/";
  EXPECT_EQ(temp_path.back(), L'/');
  EXPECT_TRUE(std::filesystem::is_directory(job_folder(*d)));
  EXPECT_FALSE(d->m_picture.m_write_failed);
  EXPECT_EQ(d->m_plotter_io->document_name(), L"drawing.dwg");
  EXPECT_EQ(d->job().copy_count, 1);
  EXPECT_STREQ(d->job().paper_name, "ISO_A4");
  // Raster bits code 3 goes with a 32-bit colour page; the palette page in PaletteAndGreyJobs gets
  // code 1.
  EXPECT_EQ(d->m_picture.m_raster_bits_code, 3);
  EXPECT_EQ(d->m_picture.m_raster_data_type, 3);
  ASSERT_TRUE(d->m_raster_buffer.is_valid());
  // The raster buffer is one pixel wider and one row taller than the page's buffer size.
  EXPECT_EQ(d->m_raster_buffer.width(), d->m_page.m_buffer_width + 1);
  EXPECT_EQ(d->m_raster_buffer.height(), d->m_page.m_buffer_height + 1);
  EXPECT_EQ(palette_is_grey, 0);
  EXPECT_EQ(rgb_to_grey, 0);
  // The Line Drawing/Text mode offers the draft table: methods 4, 2 and 1 at 600 dpi.
  const orlw::QualitySelectorPair* choices = orlw::device_quality_tables().choices;
  EXPECT_EQ(choices[0].print_method, 4);
  EXPECT_EQ(choices[1].print_method, 2);
  EXPECT_EQ(choices[2].print_method, 1);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(choices[c].quality_flag, 2);
}

// int16_t(0x8101) widened is -32511, and 0x8101L is 33025. Both must select the same media and
// give the same media code.
TEST_F(Preparation, MediaIdsFromTheSignBitUpAreTakenByTheirLow16Bits) {
  // The Main page stores 0x8101 as the signed 16-bit value widened.
  for (long stored : {long(int16_t(0x8101)), 0x8101L}) {
    auto d = prepare(plot(testenv::kColour32, k600Dpi, {{L"QuixID", stored}}));
    EXPECT_EQ(d->job().valid, 1) << stored;
    EXPECT_EQ(d->job().media_codes[1], 0x0041) << stored;
  }
}

// Each row gives the resolution index, the print method and QuixRes settings, then the expected
// flag and scales. Rows one and two differ only in resolution, and the flag and scales change with
// it. The fourth row's QuixRes of 1 still gives the 600-dpi flag 2.
TEST_F(Preparation, ResolutionAloneDecidesTheQualityFlagAndTheScale) {
  // The LPR300's method 4 prints with dot pitch code 1, method 2 with code 0.
  const struct {
    int resolution;
    long method, res_setting;
    int flag, scale_h, scale_v;
  } cases[] = {
      {k600Dpi, 4, 2, 2, 4, 2},
      {k300Dpi, 4, 2, 1, 8, 4},
      {k300Dpi, 2, 2, 1, 4, 4},
      {k600Dpi, 2, 1, 2, 2, 2},
  };
  for (const auto& c : cases) {
    // The failure label uses the page's own resolution, not the index, so a failing row shows
    // which dpi was really used.
    auto d = prepare(plot(testenv::kColour32, c.resolution,
                          {{L"QuixID", kPlain}, {L"QuixPrintMethod", c.method}, {L"QuixRes", c.res_setting}}));
    // For example, "method 4 at 300".
    std::string what = "method " + std::to_string(c.method) + " at " + std::to_string(d->m_page.m_resolution);
    EXPECT_EQ(d->job().valid, 1) << what;
    EXPECT_EQ(d->job().key.quality.method, c.method) << what;
    EXPECT_EQ(d->job().key.quality.flag, c.flag) << what;
    EXPECT_EQ(d->job().scale_h, c.scale_h) << what;
    EXPECT_EQ(d->job().scale_v, c.scale_v) << what;
  }
}

// Pitch codes not in the realistic database are written into method 1's qualities. The 300-dpi
// quality (flag 1) gets code 3 and the other qualities get code 2; each prepared job must show the
// matching scales.
TEST_F(Preparation, DotPitchCodesGiveTheirScales) {
  // Method 1 of the plain paper with pitch code 3 at 300 dpi (bit 0 wins) and 2 at 600 dpi.
  install_edited([](qxfgen::Database& db) {
    testenv::for_each_quality(*testenv::media_of(db, kPlain), [](qxfgen::Mode&, qxfgen::Method& x, qxfgen::Quality& q) {
      // params[2] is the dot pitch code that ResolutionAloneDecidesTheQualityFlagAndTheScale
      // names; its other values are left as generated.
      if (x.method == 1) q.params[2] = q.flag == 1 ? 3 : 2;
    });
  });
  // Monochrome pages are used here; the expected scales are 8 by 4 at 300 dpi and 4 by 4 at 600
  // dpi.
  auto at300 = prepare(plot(testenv::kMonochrome, k300Dpi, {{L"QuixID", kPlain}, {L"QuixPrintMethod", 1}}));
  EXPECT_EQ(at300->job().scale_h, 8);
  EXPECT_EQ(at300->job().scale_v, 4);
  auto at600 = prepare(plot(testenv::kMonochrome, k600Dpi, {{L"QuixID", kPlain}, {L"QuixPrintMethod", 1}}));
  EXPECT_EQ(at600->job().scale_h, 4);
  EXPECT_EQ(at600->job().scale_v, 4);
}

TEST_F(Preparation, ModeParameterBit0x100ChoosesTheHighestQualityTable) {
  // Method 2 of the plain paper gets a second 300-dpi quality, flag 4: the draft order
  // (4, 2, 1, 8) ends on flag 1, the highest order (8, 1, 2, 4) on flag 4.
  auto edit = [](bool highest) {
    // The same edit is made twice; the highest flag also sets kParamHighest on the Line
    // Drawing/Text mode, and that bit is the only difference.
    return [highest](qxfgen::Database& db) {
      for (qxfgen::Mode& mode : testenv::media_of(db, kPlain)->modes) {
        if (mode.key != qxfgen::kModeLineText) continue;
        if (highest) mode.param |= qxfgen::kParamHighest;
        for (qxfgen::Method& x : mode.methods)
          if (x.method == 2) {
            // A copy of the flag-1 quality, so the new quality keeps every parameter and only its
            // flag changes.
            qxfgen::Quality q = *x.quality(1);
            q.flag = 4;
            x.qualities.push_back(q);
          }
      }
    };
  };
  // Without the bit, the 300-dpi job is accepted on flag 1.
  install_edited(edit(false));
  auto draft = prepare(plot(testenv::kColour32, k300Dpi, {{L"QuixID", kPlain}}));
  EXPECT_EQ(draft->job().valid, 1);
  EXPECT_EQ(draft->job().key.quality.flag, 1);

  // With the bit, the job is refused as not printable. The selected table's second choice is then
  // method 2 with flag 4.
  install_edited(edit(true));
  auto highest = prepare(plot(testenv::kColour32, k300Dpi, {{L"QuixID", kPlain}}));
  expect_refused(*highest, kNotPrintable, kIllegal, "highest");
  EXPECT_EQ(orlw::device_quality_tables().choices[1].print_method, 2);
  EXPECT_EQ(orlw::device_quality_tables().choices[1].quality_flag, 4);
}

TEST_F(Preparation, PaletteAndGreyJobs) {
  auto colour = prepare(plot(testenv::kColourPalette, k600Dpi, {{L"QuixID", kPlain}}));
  EXPECT_EQ(colour->job().valid, 1);
  EXPECT_EQ(palette_is_grey, 0);
  EXPECT_EQ(colour->m_picture.m_raster_bits_code, 1);
  // A palette entry packs red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. A colour
  // palette job copies each entry's channels into output_colour_table unchanged.
  const uint32_t cube_entry = colour->m_page.m_palette.entry(20);
  EXPECT_EQ(output_colour_table[20][0], int((cube_entry >> 16) & 0xFF));
  EXPECT_EQ(output_colour_table[20][1], int((cube_entry >> 8) & 0xFF));
  EXPECT_EQ(output_colour_table[20][2], int(cube_entry & 0xFF));

  auto grey = prepare(plot(testenv::kGreyPalette, k600Dpi, {{L"QuixID", kPlain}}));
  ASSERT_EQ(grey->job().valid, 1);
  EXPECT_EQ(palette_is_grey, 1);
  EXPECT_EQ(rgb_to_grey, 0);
  // Only the output table is turned grey. The raster image's own colours must still equal the
  // palette's.
  const Atil::RgbColor* raster_colours = grey->m_raster_buffer.image()->dataModel().colors();
  ASSERT_NE(raster_colours, nullptr);
  int coloured = 0;
  for (int i = 0; i < 256; ++i) {
    const uint32_t e = grey->m_page.m_palette.entry(i);
    const int r = int((e >> 16) & 0xFF), g = int((e >> 8) & 0xFF), b = int(e & 0xFF);
    // The raster keeps the palette's colours; the rows print the entry's grey level.
    EXPECT_EQ(raster_colours[i].red, r) << i;
    EXPECT_EQ(raster_colours[i].green, g) << i;
    EXPECT_EQ(raster_colours[i].blue, b) << i;
    // The grey level weighs red, green and blue by 30, 59 and 11 per hundred, with integer
    // division. For pure blue, 255 * 11 / 100 = 28. An entry that is already grey gives its own
    // value, which the formula would also yield.
    const int level = r == g && g == b ? r : (r * 30 + g * 59 + b * 11) / 100;
    if (r == 0 && g == 0 && b == 255) {
      EXPECT_EQ(level, 28) << "pure blue";
    }
    coloured += r != g || g != b;
    EXPECT_EQ(output_colour_table[i][0], level) << i;
    EXPECT_EQ(output_colour_table[i][1], level) << i;
    EXPECT_EQ(output_colour_table[i][2], level) << i;
  }
  // More than 200 of the 256 palette entries are coloured. This would fail if the palette itself
  // had been greyed instead of only the output table.
  EXPECT_GT(coloured, 200) << "the cube's colours were turned to grey";

  // A 32-bit grey page sets rgb_to_grey and not palette_is_grey. The colour job after it clears
  // rgb_to_grey again, so each preparation sets both flags afresh.
  prepare(plot(testenv::kGrey32, k600Dpi, {{L"QuixID", kPlain}}));
  EXPECT_EQ(rgb_to_grey, 1);
  EXPECT_EQ(palette_is_grey, 0);
  prepare(plot(testenv::kColour32, k600Dpi, {{L"QuixID", kPlain}}));
  EXPECT_EQ(rgb_to_grey, 0);
}

// The settings give each brightness row a different index, so the result shows which row was read.
// Colour with selection 1 takes BrightCAD and StrongCAD; colour with 0 takes BrightColor and
// StrongColor. Grey with 1 takes BrightMono, grey with 0 takes BrightBkink, and monochrome always
// gets 2.
TEST_F(Preparation, BrightnessAndPaleColourFollowTheColourMode) {
  const std::vector<std::pair<std::wstring, long>> settings = {
      {L"QuixID", kPlain}, {L"BrightColor", 0}, {L"BrightCAD", 1}, {L"BrightMono", 3},
      {L"BrightBkink", 4}, {L"StrongColor", 1}, {L"StrongCAD", 0}};
  const struct {
    int colour;
    long selected_color, selected_mono;
    int brightness, strong;
  } cases[] = {
      {testenv::kColour32, 1, 1, 1, 0},    {testenv::kColourPalette, 0, 1, 0, 1}, {testenv::kGrey32, 1, 1, 3, 0},
      {testenv::kGreyPalette, 1, 0, 4, 0}, {testenv::kMonochrome, 0, 1, 2, 0},  // depth -2 keeps the standard row
  };
  // The two selections are added per case after the shared settings.
  for (const auto& c : cases) {
    auto s = settings;
    s.emplace_back(L"SelectedColor", c.selected_color);
    s.emplace_back(L"SelectedMono", c.selected_mono);
    auto d = prepare(plot(c.colour, k600Dpi, s));
    EXPECT_EQ(d->job().valid, 1) << c.colour;
    EXPECT_EQ(d->job().brightness_index, c.brightness) << c.colour;
    EXPECT_EQ(d->job().strong_effective, c.strong) << c.colour;
  }
}

// Selections of 2 and -1 behave like 1. On a colour page they take BrightCAD (1); on a grey page
// they take BrightMono (3).
TEST_F(Preparation, ASelectionOtherThanZeroTakesTheCadAndMonochromeBrightness) {
  // The rule the dialogs' slider follows too (tests/ui/test_main_page.cpp): any selection but 0
  // is Color (CAD) on a colour page and Monochrome on a grey one.
  const struct {
    int colour;
    long selected_color, selected_mono;
    int brightness;
  } cases[] = {
      {testenv::kColour32, 2, 0, 1},
      {testenv::kColour32, -1, 0, 1},
      {testenv::kGrey32, 0, 2, 3},
      {testenv::kGrey32, 0, -1, 3},
  };
  for (const auto& c : cases) {
    auto d = prepare(plot(c.colour, k600Dpi,
                          {{L"QuixID", kPlain},
                           {L"BrightColor", 0},
                           {L"BrightCAD", 1},
                           {L"BrightMono", 3},
                           {L"BrightBkink", 4},
                           {L"SelectedColor", c.selected_color},
                           {L"SelectedMono", c.selected_mono}}));
    EXPECT_EQ(d->job().valid, 1) << c.selected_color << c.selected_mono;
    EXPECT_EQ(d->job().brightness_index, c.brightness) << c.selected_color << c.selected_mono;
  }
}

// Each case gives the settings, an optional database edit, and the one message box expected.
TEST_F(Preparation, RefusedJobsTellTheUser) {
  using Edit = std::function<void(qxfgen::Database&)>;
  // The edit helpers here work on the plain paper: every_quality applies f to each of its
  // qualities in every mode and method.
  auto every_quality = [](std::function<void(qxfgen::Quality&)> f) -> Edit {
    return [f](qxfgen::Database& db) {
      testenv::for_each_quality(*testenv::media_of(db, kPlain),
                                [&](qxfgen::Mode&, qxfgen::Method&, qxfgen::Quality& q) { f(q); });
    };
  };
  // Replaces the payload of the first block in db.db's csc2 section, so the table reader meets
  // either a container without the expected name or bytes that are no container.
  auto csc2_block = [](qxfgen::Bytes payload) -> Edit {
    return [payload](qxfgen::Database& db) { db.db.blocks[qxfgen::kCsc2][0].payload = payload; };
  };
  // The resolution defaults to 600 dpi; only the "method at 600 dpi only" case asks for 300.
  const struct {
    const char* what;
    std::vector<std::pair<std::wstring, long>> settings;
    Edit edit;
    std::wstring text, caption;
    int resolution = k600Dpi;
  } cases[] = {
      {"unknown media", {{L"QuixID", 0x7777}}, nullptr, kMediaNotSpecified, kIllegal},
      {"media id beyond 16 bits", {{L"QuixID", 0x10000 + kPlain}}, nullptr, kMediaNotSpecified, kIllegal},
      {"media refused by its flag",
       {{L"QuixID", kPlain}},
       [](qxfgen::Database& db) { testenv::media_of(db, kPlain)->flags |= qxfgen::kFlagHidden; },
       kMediaNotSpecified,
       kIllegal},
      {"matching",
       {{L"QuixID", kPlain}, {L"SelectedColor", 0}, {L"ColorMatch", 4}},
       nullptr,
       unknown_setting(L"ColorMatch"),
       kIllegal},
      {"brightness",
       {{L"QuixID", kPlain}, {L"SelectedColor", 0}, {L"BrightColor", -1}},
       nullptr,
       unknown_setting(L"BrightColor"),
       kIllegal},
      {"model", {{L"QuixID", kPlain}, {L"Device_ID", 3}}, nullptr, unknown_setting(L"Device_ID"), kIllegal},
      {"cut speed", {{L"QuixID", kPlain}, {L"CutSpeed", 99}}, nullptr, unknown_setting(L"CutSpeed"), kIllegal},
      {"method at 600 dpi only",
       {{L"QuixID", kPlain}, {L"QuixOptMode", 4}, {L"QuixPrintMethod", 4}},
       nullptr,
       kNotPrintable,
       kIllegal,
       k300Dpi},
      {"method not offered", {{L"QuixID", kPlain}, {L"QuixPrintMethod", 8}}, nullptr, kNotPrintable, kIllegal},
      {"no quality at the resolution",
       {{L"QuixID", kPlain}},
       [](qxfgen::Database& db) {
         // Sets params[0] to 1 in every quality of the plain paper, so that the job at the default
         // 600 dpi finds no quality to print with.
         testenv::for_each_quality(*testenv::media_of(db, kPlain),
                                   [](qxfgen::Mode&, qxfgen::Method&, qxfgen::Quality& q) { q.params[0] = 1; });
       },
       kNotPrintable,
       kIllegal},
      {"priority mode not offered",
       {{L"QuixID", kFilm}, {L"QuixOptMode", 4}},
       nullptr,
       driver_error(L"LPR300"),
       kFailed},
      {"no mode records",
       {{L"QuixID", kPlain}},
       [](qxfgen::Database& db) { testenv::media_of(db, kPlain)->modes.clear(); },
       driver_error(L"LPR300"),
       kFailed},
      {"quality value 0",
       {{L"QuixID", kPlain}},
       every_quality([](qxfgen::Quality& q) { q.quality_value = 0; }),
       driver_error(L"LPR300"),
       kFailed},
      {"unknown dot pitch code",
       {{L"QuixID", kPlain}},
       every_quality([](qxfgen::Quality& q) { q.params[2] = 4; }),
       driver_error(L"LPR300"),
       kFailed},
      {"table name missing from its block",
       {{L"QuixID", kPlain}},
       csc2_block(tablegen::write_container({{"x_other", qxfgen::Bytes(64, 1)}})),
       driver_error(L"LPR300"),
       kFailed},
      {"block that is no container",
       {{L"QuixID", kPlain}},
       csc2_block(qxfgen::Bytes(300, 0x5A)),
       driver_error(L"LPR300"),
       kFailed},
      // Tables page output reads must be there before the job starts.
      {"no block of an embedded table",
       {{L"QuixID", kPlain}},
       every_quality([](qxfgen::Quality& q) { q.outgamma = 0; }),
       driver_error(L"LPR300"),
       kFailed},
      {"no block of the colour table",
       {{L"QuixID", kPlain}},
       every_quality([](qxfgen::Quality& q) { q.csc1 = 0; }),
       driver_error(L"LPR300"),
       kFailed},
  };
  // The realistic database is reinstalled first, so an edit from an earlier case never carries
  // into the next.
  for (const auto& c : cases) {
    install(qxfgen::kLPR300);
    if (c.edit) install_edited(c.edit);
    auto d = prepare(plot(testenv::kColour32, c.resolution, c.settings));
    expect_refused(*d, c.text, c.caption, c.what);
  }
}

// Each case leaves the LPR200's file unusable in its own way. Device_ID 0 makes the job use that
// model, and the expected text names it.
TEST_F(Preparation, DatabaseThatCannotBeUsedIsNotInstalled) {
  const struct {
    const char* what;
    qxfgen::Bytes file;  // empty: no file
  } cases[] = {
      {"missing", {}},
      {"format version 3.1", qxfgen::build_corrupt("bad-version")},
      {"truncated", qxfgen::build_corrupt("truncated")},
      {"empty", qxfgen::Bytes()},
  };
  for (const auto& c : cases) {
    // The file is removed first. "missing" therefore leaves no file, while "empty" writes a file
    // of zero bytes.
    std::filesystem::remove(database(qxfgen::kLPR200));
    if (std::string(c.what) != "missing") {
      std::ofstream out(database(qxfgen::kLPR200), std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
      ASSERT_TRUE(out.good());
    }
    auto d = prepare(plot(testenv::kColour32, k600Dpi, {{L"QuixID", kPlain}, {L"Device_ID", 0}}));
    expect_refused(*d, not_installed(L"LPR200"), kFailed, c.what);
  }

  // No printer-driver directory: the box, then the host's error.
  hoststub::unset_printer_driver_directory();
  // Without a printer-driver directory, begin_picture both shows the not-installed box and throws.
  // The box names LPR300, the model used when Device_ID is not set.
  auto d = configured(plot(testenv::kColour32, k600Dpi, {{L"QuixID", kPlain}}));
  try {
    begin(*d);
    ADD_FAILURE() << "nothing thrown";
  } catch (const HT_Exception& e) {
    // Here text_b is empty, unlike the page raster failures, whose text_b is a loaded error text.
    EXPECT_EQ(e.severity(), HT_Exception::kSevere);
    EXPECT_EQ(e.code(), 102);
    EXPECT_EQ(e.text_a(), L"RASTER_Driver::begin_picture");
    EXPECT_EQ(e.text_b(), L"");
    EXPECT_EQ(e.workfile(), L"$Workfile: raster $ $Revision: 37 $");
  }
  EXPECT_EQ(d->job().valid, 0);
  ASSERT_EQ(hoststub::message_boxes().size(), 1u);
  EXPECT_EQ(hoststub::message_boxes()[0].text, not_installed(L"LPR300"));
  EXPECT_EQ(hoststub::message_boxes()[0].caption, kFailed);
}

// Each case sets up one failure. A colour system of 5 fails inside the dot-drawing function; the
// image stub failures fail in begin_picture, with error texts 107 to 109.
TEST_F(Preparation, PageRasterFailuresAreThrown) {
  const struct {
    std::function<void(RASTER_Driver&)> arrange;
    const wchar_t* function;
    int text;
  } cases[] = {
      {[](RASTER_Driver& d) { d.m_page.m_color_system = 5; }, L"raster_plotter_draw_dci_dot", 116},
      {[](RASTER_Driver&) { hoststub::fail_image_allocation(1); }, L"RASTER_Driver::begin_picture", 107},
      {[](RASTER_Driver&) { hoststub::set_images_invalid(true); }, L"RASTER_Driver::begin_picture", 108},
      {[](RASTER_Driver&) { hoststub::fail_image_context(true); }, L"RASTER_Driver::begin_picture", 109},
  };
  for (const auto& c : cases) {
    auto d = configured(plot(testenv::kColour32, k600Dpi, {{L"QuixID", kPlain}}));
    c.arrange(*d);
    try {
      begin(*d);
      ADD_FAILURE() << "nothing thrown for text " << c.text;
    } catch (const HT_Exception& e) {
      EXPECT_EQ(e.severity(), HT_Exception::kSevere);
      EXPECT_EQ(e.code(), 102);
      EXPECT_EQ(e.text_a(), c.function);
      // The text comes from the driver's own error texts; the check below ensures the number was
      // found and not empty.
      EXPECT_EQ(e.text_b(), orlw::load_error_text(c.text));
      EXPECT_FALSE(e.text_b().empty());
    }
    EXPECT_EQ(d->job().valid, 0);
    // Unlike a refusal, a thrown failure leaves no raster image behind, and it shows no message
    // box.
    EXPECT_EQ(d->m_raster_buffer.image(), nullptr) << "released, text " << c.text;
    EXPECT_TRUE(hoststub::message_boxes().empty());
    // The stub switches are reset after each case, so the next case fails only through its own
    // setup.
    hoststub::fail_image_allocation(0);
    hoststub::set_images_invalid(false);
    hoststub::fail_image_context(false);
  }
}

TEST_F(Preparation, JobWithoutAPrivateTemporaryFolderIsRefused) {
  // A link stands where the folder belongs: nothing is written through it.
  std::filesystem::create_directories(dir.path() / "elsewhere");
  // A directory link is placed at the private folder's own path. The job must be refused rather
  // than follow it.
  std::filesystem::create_directory_symlink(dir.path() / "elsewhere", temp_folder());
  auto d = prepare(plot(testenv::kColour32, k600Dpi, {{L"QuixID", kPlain}}));
  expect_refused(*d, driver_error(L"LPR300"), kFailed, "link");
  // The link's target stays empty, so no job folder or file was created through the link.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "elsewhere"));
}

// A setting that picks a table row refuses the job only when the job reads it: the matching
// of a colour page that is no Color (CAD) page, the brightness of the job's colour mode.
TEST_F(Preparation, OnlyTheSettingsTheJobReadsAreChecked) {
  // Values 7 and 9 are none of their settings' choices. Each case shows whether the job's colour
  // mode reads that setting, and the expected refusal names the first one it reads.
  const struct {
    const char* what;
    int colour;
    std::vector<std::pair<std::wstring, long>> settings;
    const wchar_t* refused;  // null: the job is prepared
  } cases[] = {
      {"monochrome", testenv::kMonochrome, {{L"ColorMatch", 7}, {L"BrightColor", 9}, {L"BrightCAD", 9}}, nullptr},
      {"monochrome", testenv::kMonochrome, {{L"BrightMono", 9}, {L"BrightBkink", 9}}, nullptr},
      {"grey, black ink", testenv::kGrey32, {{L"SelectedMono", 0}, {L"ColorMatch", 7}, {L"BrightMono", 9}}, nullptr},
      {"grey, black ink", testenv::kGrey32, {{L"SelectedMono", 0}, {L"BrightBkink", 9}}, L"BrightBkink"},
      {"grey", testenv::kGreyPalette, {{L"SelectedMono", 1}, {L"BrightMono", 9}}, L"BrightMono"},
      {"colour (CAD)", testenv::kColour32, {{L"SelectedColor", 1}, {L"ColorMatch", 7}, {L"BrightColor", 9}}, nullptr},
      {"colour (CAD)", testenv::kColour32, {{L"SelectedColor", 1}, {L"BrightCAD", 9}}, L"BrightCAD"},
      {"colour", testenv::kColour32, {{L"SelectedColor", 0}, {L"ColorMatch", 7}, {L"BrightColor", 9}}, L"ColorMatch"},
      {"colour",
       testenv::kColourPalette,
       {{L"SelectedColor", 0}, {L"BrightColor", 9}, {L"BrightCAD", 9}},
       L"BrightColor"},
  };
  for (const auto& c : cases) {
    auto settings = c.settings;
    settings.push_back({L"QuixID", kPlain});
    auto d = prepare(plot(c.colour, k600Dpi, settings));
    if (c.refused) {
      expect_refused(*d, unknown_setting(c.refused), kIllegal, c.what);
    } else {
      EXPECT_EQ(d->job().valid, 1) << c.what;
      EXPECT_TRUE(hoststub::message_boxes().empty()) << c.what;
    }
  }
}

// The renderer is static, so a renderer left by an earlier picture would otherwise survive into
// the new one.
TEST_F(Preparation, BeginPictureClearsTheCurrentRenderer) {
  auto d = configured(plot(testenv::kColour32, k300Dpi, {}));
  // begin_picture must reset it to null before drawing starts.
  d->set_current_renderer(d.get());  // as the drawing actions of an earlier picture leave it
  begin(*d);
  EXPECT_EQ(RASTER_Driver::current_renderer(), nullptr);
}

}  // namespace
