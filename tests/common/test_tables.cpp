/*
 * Pins the driver's constant tables so that a change of order, spelling or value shows up here.
 * The tables covered are the setting keys and their dialog and device defaults, the bit masks and
 * the order that reads bytes high bit first, the model and quality tables, and the named values
 * with their printer codes. The media rows and groups, the paper-name prefix lookup and the
 * English build constants are covered too. Named-value tables end in an empty row of value 0,
 * which row() does not return.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/driver_tables.h"

using namespace orlw;

namespace {

TEST(DriverTables, KeysAreSpeltAsTheHostStoresThem) {
  EXPECT_STREQ(CustomSettingKeys[0], L"RASTER_IE_File_Type");
  EXPECT_STREQ(CustomSettingKeys[3], L"RASTER_RGB_Back_Color");
  // These are compared letter for letter, because the keys must match what the host stores.
  EXPECT_STREQ(CustomSettingKeys[kKeyCartrigeOpt], L"CartrigeOpt");
  EXPECT_STREQ(CustomSettingKeys[kKeySaftyLead], L"SaftyLead");
  EXPECT_STREQ(CustomSettingKeys[kKeyVacumePrint], L"VacumePrint");
  EXPECT_STREQ(CustomSettingKeys[kKeyBrightCad], L"BrightCAD");
  EXPECT_STREQ(CustomSettingKeys[31], L"PrintQuaDefault");
  EXPECT_EQ(kLongSettingCount, 28);
}

TEST(DriverTables, DefaultsOfDeviceAndDialogs) {
  const struct {
    CustomSettingIndex key;
    // Each row pairs a key with its expected dialog default and device default.
    long ui, device;
  } rows[] = {
      {kKeyDeviceId, 0, 0},     {kKeyColorMatch, 0, 1},      {kKeyBrightColor, 2, 2}, {kKeyBrightBkink, 2, 2},
      {kKeyQuixOptMode, 0, 2},  {kKeyQuixPrintMethod, 0, 2}, {kKeyQuixRes, 0, 2},     {kKeySelectedColor, 1, 1},
      {kKeySelectedMono, 1, 1}, {kKeyPaperKind, 0, -1},      {kKeyHeadHeight, 0, -1}, {kKeyPrintQuaDefault, 0, -1},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(UiDefaultTable[r.key], r.ui) << r.key;
    EXPECT_EQ(DeviceDefaultTable[r.key], r.device) << r.key;
  }
}

TEST(DriverTables, BitTablesReadOneBitRowsInByteOrder) {
  EXPECT_EQ(BitMaskTable[0], 0x80000000u);
  // Index 0 selects the top bit and index 31 selects bit 0.
  EXPECT_EQ(BitMaskTable[31], 1u);
  // A word assembled little-endian from bytes b0..b3: output bit m is bit 7 - m % 8 of byte m / 8.
  const uint8_t bytes[4] = {0x80, 0x01, 0x40, 0x02};
  // Only the top byte is widened to uint32_t first, since a byte promoted to int and shifted left
  // by 24 could overflow into the sign bit.
  uint32_t word = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
  std::string bits;
  // For m = 0 the order table must pick bit 7 of byte 0, which 0x80 sets, giving the leading '1'.
  // For m = 15 it picks bit 0 of byte 1, which 0x01 sets.
  for (int m = 0; m < 32; ++m) bits += (word & BitMaskTable[BitOrderTable[m]]) ? '1' : '0';
  EXPECT_EQ(bits,
            "10000000"
            "00000001"
            "01000000"
            "00000010");
}

TEST(DriverTables, ModelsAndQualities) {
  EXPECT_STREQ(QuixFileNameTable[1], L"\\ORLP300M.QXF");
  EXPECT_STREQ(ModelNameTable[2], L"LPR400");
  // The empty name ends the model table, and model_row answers -1 for it and for a negative index.
  EXPECT_STREQ(ModelNameTable[3], L"");
  EXPECT_EQ(model_row(2), 2);
  EXPECT_EQ(model_row(3), -1);
  EXPECT_EQ(model_row(-1), -1);

  // The three quality lists come back by value from each call.
  QualityTables q = initial_quality_tables();
  EXPECT_STREQ(q.draft[0].label, "High");
  EXPECT_EQ(q.draft[0].print_method, 4);
  EXPECT_STREQ(q.draft[2].label, "Draft");
  EXPECT_STREQ(q.highest[0].label, "Highest");
  EXPECT_EQ(q.highest[2].print_method, 1);
  EXPECT_EQ(q.choices[2].print_method, 4);
  // Each component has its own instance.
  QualityTables other = initial_quality_tables();
  // Changing one copy must leave the other copy at its starting print method of 1.
  q.choices[0].print_method = 99;
  EXPECT_EQ(other.choices[0].print_method, 1);
}

TEST(DriverTables, NamedValuesKeepThePrinterCodes) {
  const struct {
    // This is held by reference, so each row names one of the shared tables.
    const NamedValueTable& table;
    int row;
    const char* label;
    int value;
  } rows[] = {
      {MatchingTable, 1, "Colorimetric", 3}, {MatchingTable, 3, "None", 0},     {BrightnessTable, 0, "Dark", -10},
      {BrightnessTable, 4, "Light", 10},     {DryPageTable, 2, "30sec.", 33},   {DryPageTable, 3, "1min.", 4},
      {DryPageTable, 8, "60min.", 9},        {DryScanTable, 6, "9sec.", 14},    {SaftyLeadTable, 2, "20mm", 17},
      {CutSpeedTable, 1, "Fast", 32},        {CutSpeedTable, 3, "Slow", 27},    {PaperHeadEdgeTable, 0, "OFF", 19},
      {HeadHeightTable, 2, "High", 38},      {VacumePrintTable, 4, "Weak", 25}, {OnOffTable, 1, "ON", 1},
  };
  for (const auto& r : rows) {
    // row() returns null outside the table, so the ASSERT stops the case before a null pointer is
    // read.
    const NamedValueEntry* e = r.table.row(r.row);
    ASSERT_NE(e, nullptr) << r.label;
    EXPECT_STREQ(e->label, r.label);
    EXPECT_EQ(e->value, r.value) << r.label;
  }
  // The end row is empty with value 0; a setting beyond it is no row.
  EXPECT_STREQ(MatchingTable.rows[MatchingTable.count].label, "");
  EXPECT_EQ(MatchingTable.rows[MatchingTable.count].value, 0);
  EXPECT_EQ(MatchingTable.row(4), nullptr);
  EXPECT_EQ(BrightnessTable.row(-1), nullptr);
  // Counts leave out the end row: row 8 ("60min.") is the last real row, so the count is 9.
  EXPECT_EQ(DryPageTable.count, 9);
  EXPECT_EQ(CutSpeedTable.count, 4);
}

TEST(DriverTables, MediaRowsAndGroups) {
  EXPECT_STREQ(MediaGroupTable[5], "Film/CAD Paper");
  // Index 9 is the empty end of the group names.
  EXPECT_STREQ(MediaGroupTable[9], "");
  EXPECT_EQ(MediaTable[0].media_id, 0x0100);
  EXPECT_EQ(MediaTable[11].media_id, 0x0202);
  EXPECT_EQ(MediaTable[12].media_id, 0x0300);
  EXPECT_EQ(MediaTable[97].media_id, 0xD001);
  EXPECT_EQ(MediaTable[97].group, 6);
  EXPECT_EQ(MediaTable[99].media_id, 0x0113);
  EXPECT_EQ(MediaTable[100].media_id, 0);
  EXPECT_STREQ(MediaTable[100].name, "");
  // Each real row is checked: its group is never 7, and looking up its id returns that very row.
  for (int i = 0; i < kMediaCount; ++i) {
    EXPECT_NE(MediaTable[i].group, 7) << i;
    EXPECT_EQ(find_media(MediaTable[i].media_id), &MediaTable[i]) << i;  // every id once
  }
  // 0x0109 belongs to no row, so the lookup gives null.
  EXPECT_EQ(find_media(0x0109), nullptr);
  EXPECT_EQ(media_group_of_kind(39), 2);
  EXPECT_EQ(media_group_of_kind(44), 5);
  EXPECT_EQ(media_group_of_kind(14), 8);
  // A kind code no group lists, such as 99, gives -1.
  EXPECT_EQ(media_group_of_kind(99), -1);
  // The five kind codes of row 47 are compared as raw int32 bytes.
  const int32_t film[5] = {13, 40, 44, 4, 4};
  EXPECT_EQ(0, std::memcmp(MediaTable[47].kind_codes, film, sizeof film));
}

TEST(DriverTables, PaperNamesTakeTheFirstMatchingPrefix) {
  const struct {
    const wchar_t* size;
    const wchar_t* device;
  } cases[] = {
      {L"ISO_A2+_(432.00_x_610.00_MM)", L"INCH_17X24"},
      {L"ISO_A2_(420.00_x_594.00_MM)", L"ISO_A2"},
      {L"ISO_A3+_(329.00_x_483.00_MM)", L"ISO_A3_PLUS"},
      {L"ANSI_B_Super_(13.00_x_19.00_Inches)", L"SUPER_B"},
      {L"ANSI_B_(11.00_x_17.00_Inches)", L"LEDGER"},
      {L"ANSI_Letter_(8.50_x_11.00_Inches)", L"LETTER"},
      {L"ARCH_E1_(30.00_x_42.00_Inches)", L"ARCH_E1"},
      {L"ARCH_E_(36.00_x_48.00_Inches)", L"ARCH_E"},
      {L"US_Photo_(16.00_x_20.00_Inches)", L"INCH_16x20"},
      {L"User-defined_(500_x_700_MM)", L""},
      {L"", L""},
  };
  // paper_device_name takes the first row whose host prefix begins the size name. So "ISO_A2+"
  // must come before "ISO_A2", "ANSI_B_Super" before "ANSI_B" and "ARCH_E1" before "ARCH_E", or
  // the shorter prefix would claim the longer names.
  for (const auto& c : cases) EXPECT_STREQ(paper_device_name(c.size), c.device) << c.size;
  // The last row has an empty prefix; an empty or unmatched size name gets an empty device name.
  EXPECT_STREQ(PaperNameTable[kPaperNameRows - 1].host_prefix, L"");
}

TEST(DriverTables, EnglishBuildConstants) {
  // These are the English build's values; its help file and resource library names carry the same
  // letter 'e'.
  EXPECT_EQ(kBuildLanguage.letter, 'e');
  EXPECT_EQ(kBuildLanguage.support_language_index, 2);
  EXPECT_EQ(kBuildLanguage.alt_support, L'S');
  EXPECT_EQ(kBuildLanguage.alt_manual, L'M');
  EXPECT_STREQ(kBuildLanguage.database_language, "EN");
  EXPECT_STREQ(kBuildLanguage.help_file, L"drv_ol10e.chm");
  EXPECT_EQ(kBuildLanguage.narrow_code_page, 1252u);
  EXPECT_STREQ(kBuildLanguage.missing_resource_message, L"DLL not found: orlw10e10Res.dll");
}

}  // namespace
