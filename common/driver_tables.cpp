#include "common/driver_tables.h"

#include <cwchar>

namespace orlw {

const wchar_t* const CustomSettingKeys[kCustomSettingKeyCount] = {
    L"RASTER_IE_File_Type", L"RASTER_IE_Compression_Type", L"RASTER_IE_Module_Name", L"RASTER_RGB_Back_Color",
    L"Device_ID",           L"Paper_Kind",                 L"QuixID",                L"CartrigeOpt",
    L"PaperHeadEdge",       L"DryScan",                    L"DryPage",               L"SaftyLead",
    L"HeadAdjust",          L"CutSpeed",                   L"HeadHeight",            L"VacumePrint",
    L"ColorMatch",          L"BrightColor",                L"BrightCAD",             L"BrightMono",
    L"BrightBkink",         L"StrongColor",                L"StrongCAD",             L"PriorityPicture",
    L"PrintQuality",        L"ColorMode",                  L"QuixOptMode",           L"QuixPrintMethod",
    L"QuixRes",             L"SelectedColor",              L"SelectedMono",          L"PrintQuaDefault",
};

// Keys 0-3 are not long settings of the dialogs; -1 below marks a key the device never reads.
const long UiDefaultTable[kCustomSettingKeyCount] = {
    0, 0, 0, 0,  // device keys
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // Device_ID .. VacumePrint
    0, 2, 2, 2, 2, 0, 0,                 // ColorMatch .. StrongCAD
    0, 0, 0, 0, 0, 0, 1, 1, 0,           // PriorityPicture .. PrintQuaDefault
};
const long DeviceDefaultTable[kCustomSettingKeyCount] = {
    -1, -1, -1, 0,                        // RASTER_RGB_Back_Color: 0
    0, -1, 0, -1, 0, 0, 0, 0, -1, 0, -1, -1,  // Device_ID .. VacumePrint
    1, 2, 2, 2, 2, 0, 0,                  // ColorMatch .. StrongCAD
    -1, -1, -1, 2, 2, 2, 1, 1, -1,        // PriorityPicture .. PrintQuaDefault
};

const uint32_t BitMaskTable[32] = {
    0x80000000u >> 0,  0x80000000u >> 1,  0x80000000u >> 2,  0x80000000u >> 3,  0x80000000u >> 4,
    0x80000000u >> 5,  0x80000000u >> 6,  0x80000000u >> 7,  0x80000000u >> 8,  0x80000000u >> 9,
    0x80000000u >> 10, 0x80000000u >> 11, 0x80000000u >> 12, 0x80000000u >> 13, 0x80000000u >> 14,
    0x80000000u >> 15, 0x80000000u >> 16, 0x80000000u >> 17, 0x80000000u >> 18, 0x80000000u >> 19,
    0x80000000u >> 20, 0x80000000u >> 21, 0x80000000u >> 22, 0x80000000u >> 23, 0x80000000u >> 24,
    0x80000000u >> 25, 0x80000000u >> 26, 0x80000000u >> 27, 0x80000000u >> 28, 0x80000000u >> 29,
    0x80000000u >> 30, 0x80000000u >> 31,
};
const int BitOrderTable[32] = {24, 25, 26, 27, 28, 29, 30, 31, 16, 17, 18, 19, 20, 21, 22, 23,
                               8,  9,  10, 11, 12, 13, 14, 15, 0,  1,  2,  3,  4,  5,  6,  7};

const wchar_t QuixFileNameTable[kModelCount + 1][64] = {L"\\ORLP200M.QXF", L"\\ORLP300M.QXF", L"\\ORLP400M.QXF", L""};
const wchar_t ModelNameTable[kModelCount + 1][64] = {L"LPR200", L"LPR300", L"LPR400", L""};

QualityTables initial_quality_tables() {
  return QualityTables{
      {{"High", 4, 1}, {"Standard", 2, 1}, {"Draft", 1, 1}},
      {{"Highest", 4, 1}, {"High", 2, 1}, {"Standard", 1, 1}},
      {{1, 1}, {2, 1}, {4, 1}},
  };
}

const ModeLabel ModeLabels[6] = {
    {"Line Drawing/Text", 2}, {"Image", 4}, {"Color (CAD)", 0}, {"Color", 0}, {"Monochrome", 0},
    {"Monochrome (BK ink)", 0},
};

namespace {
const NamedValueEntry kMatching[] = {{"Perceptual", 1}, {"Colorimetric", 3}, {"Saturation", 2}, {"None", 0}, {"", 0}};
const NamedValueEntry kBrightness[] = {
    {"Dark", -10}, {"Slightly Dark", -5}, {"Standard", 0}, {"Slightly Bright", 5}, {"Light", 10}, {"", 0}};
const NamedValueEntry kDryPage[] = {{"Printer Default", 2}, {"None", 3}, {"30sec.", 33}, {"1min.", 4}, {"3min.", 34},
                                    {"5min.", 6}, {"10min.", 7}, {"30min.", 8}, {"60min.", 9}, {"", 0}};
const NamedValueEntry kDryScan[] = {{"Printer Default", 2}, {"None", 3}, {"1sec.", 10}, {"3sec.", 11},
                                    {"5sec.", 12}, {"7sec.", 13}, {"9sec.", 14}, {"", 0}};
const NamedValueEntry kSaftyLead[] = {{"Printer Default", 2}, {"3mm", 35}, {"20mm", 17}, {"", 0}};
const NamedValueEntry kCutSpeed[] = {{"Printer Default", 2}, {"Fast", 32}, {"Standard", 21}, {"Slow", 27}, {"", 0}};
const NamedValueEntry kPaperHeadEdge[] = {{"OFF", 19}, {"ON", 18}, {"", 0}};
const NamedValueEntry kHeadHeight[] = {{"Printer Default", 2}, {"Highest", 20}, {"High", 38}, {"Standard", 37},
                                       {"Low", 36}, {"Lowest", 22}, {"", 0}};
const NamedValueEntry kVacumePrint[] = {
    {"Printer Default", 2}, {"Strongest", 30}, {"Strong", 31}, {"Standard", 21}, {"Weak", 25}, {"", 0}};
const NamedValueEntry kOnOff[] = {{"OFF", 0}, {"ON", 1}, {"", 0}};

template <size_t N>
constexpr NamedValueTable table(const NamedValueEntry (&rows)[N]) {
  return NamedValueTable{rows, int(N) - 1};
}
}  // namespace

const NamedValueTable MatchingTable = table(kMatching);
const NamedValueTable BrightnessTable = table(kBrightness);
const NamedValueTable DryPageTable = table(kDryPage);
const NamedValueTable DryScanTable = table(kDryScan);
const NamedValueTable SaftyLeadTable = table(kSaftyLead);
const NamedValueTable CutSpeedTable = table(kCutSpeed);
const NamedValueTable PaperHeadEdgeTable = table(kPaperHeadEdge);
const NamedValueTable HeadHeightTable = table(kHeadHeight);
const NamedValueTable VacumePrintTable = table(kVacumePrint);
const NamedValueTable OnOffTable = table(kOnOff);

const char MediaGroupTable[kMediaGroupCount + 1][64] = {
    "Plain Paper", "Coated Paper", "Photo Paper/Proofing Paper", "Art Paper", "Cloth", "Film/CAD Paper",
    "POP Board",   "Other",        "Special",                    "",
};

const MediaTypeEntry MediaTable[kMediaCount + 1] = {
    {"Plain Paper", 0x0100, 0, 0, {3, 3, 3, 3, 3}},
    {"Plain Paper Heavyweight", 0x0101, 0, 0, {3, 3, 3, 3, 3}},
    {"Bond Paper", 0x0102, 0, 0, {3, 3, 3, 3, 3}},
    {"Recycled Bond Paper", 0x0103, 0, 0, {3, 3, 3, 3, 3}},
    {"Premium Bond Paper", 0x0104, 0, 0, {3, 3, 3, 3, 3}},
    {"Draft Bond Paper", 0x0105, 0, 0, {3, 3, 3, 3, 3}},
    {"Opaque Bond Paper", 0x0106, 0, 0, {3, 3, 3, 3, 3}},
    {"Bright White Bond", 0x0107, 0, 0, {3, 3, 3, 3, 3}},
    {"Economy Bond Paper", 0x0108, 0, 0, {3, 3, 3, 3, 3}},
    {"Plain Paper Wide Roll", 0x010F, 0, 0, {3, 3, 3, 3, 3}},
    {"Translucent Bond", 0x0201, 0, 0, {3, 3, 3, 3, 3}},
    {"Universal Bond", 0x0202, 0, 0, {3, 3, 3, 3, 3}},
    {"Glossy Photo Paper", 0x0300, 0, 2, {38, 39, 39, 39, 39}},
    {"Semi-Gloss Photo Paper", 0x0301, 0, 2, {38, 39, 39, 39, 39}},
    {"Lustre Photo Paper", 0x0302, 0, 2, {38, 39, 39, 39, 39}},
    {"Satin Photo Paper", 0x0303, 0, 2, {38, 39, 39, 39, 39}},
    {"Pearl Photo Paper", 0x0304, 0, 2, {38, 39, 39, 39, 39}},
    {"Heavyweight Glossy Photo", 0x0305, 0, 2, {38, 39, 39, 39, 39}},
    {"Heavyweight Semi-Gloss Photo", 0x0306, 0, 2, {38, 39, 39, 39, 39}},
    {"Instant Dry Glossy Photo", 0x0307, 0, 2, {38, 39, 39, 39, 39}},
    {"Instant Dry Satin Photo", 0x030A, 0, 2, {38, 39, 39, 39, 39}},
    {"Proofing Paper Semi-Matte", 0x030B, 0, 2, {38, 39, 39, 39, 39}},
    {"Proofing Paper Gloss", 0x030C, 0, 2, {38, 39, 39, 39, 39}},
    {"Proofing Paper Commercial", 0x030D, 0, 2, {38, 39, 39, 39, 39}},
    {"Baryta Photo Paper", 0x030F, 0, 2, {38, 39, 39, 39, 39}},
    {"Fine Gloss Photo Paper", 0x0310, 0, 2, {38, 39, 39, 39, 39}},
    {"Metallic Photo Paper", 0x0311, 0, 2, {38, 39, 39, 39, 39}},
    {"Backlit Photo Paper", 0x0312, 0, 2, {38, 39, 39, 39, 39}},
    {"Proofing Paper Premium", 0x031C, 0, 2, {38, 39, 39, 39, 39}},
    {"Coated Paper", 0x0400, 0, 1, {36, 37, 37, 37, 37}},
    {"Heavyweight Coated Paper", 0x0401, 0, 1, {36, 37, 37, 37, 37}},
    {"Extra Heavyweight Coated Paper", 0x0402, 0, 1, {36, 37, 37, 37, 37}},
    {"Premium Matte Coated Paper", 0x0403, 0, 1, {36, 37, 37, 37, 37}},
    {"Coated Paper Bright White", 0x0404, 0, 1, {36, 37, 37, 37, 37}},
    {"Coated Paper Economy", 0x0405, 0, 1, {36, 37, 37, 37, 37}},
    {"Matte Coated Paper", 0x0500, 0, 1, {36, 37, 37, 37, 37}},
    {"Heavyweight Matte Coated Paper", 0x0501, 0, 1, {36, 37, 37, 37, 37}},
    {"Matte Coated Paper Plus", 0x0502, 0, 1, {36, 37, 37, 37, 37}},
    {"Colour Coated Paper", 0x0503, 0, 1, {36, 37, 37, 37, 37}},
    {"Coated Paper Presentation", 0x0504, 0, 1, {36, 37, 37, 37, 37}},
    {"Water Resistant Coated Paper", 0x0600, 0, 1, {36, 37, 37, 37, 37}},
    {"Coated Poster Paper", 0x0601, 0, 1, {36, 37, 37, 37, 37}},
    {"Coated Paper Satin", 0x0603, 0, 1, {36, 37, 37, 37, 37}},
    {"Coated Paper Opaque", 0x0604, 0, 1, {36, 37, 37, 37, 37}},
    {"Coated Paper Recycled", 0x0608, 0, 1, {36, 37, 37, 37, 37}},
    {"Coated Paper Durable", 0x060F, 0, 1, {36, 37, 37, 37, 37}},
    {"Coated Paper Display", 0x0610, 0, 1, {36, 37, 37, 37, 37}},
    {"Clear Film", 0x0700, 0, 5, {13, 40, 44, 4, 4}},
    {"Matte Film", 0x0701, 0, 5, {13, 40, 44, 4, 4}},
    {"CAD Tracing Paper", 0x0800, 0, 5, {13, 40, 44, 4, 4}},
    {"CAD Vellum", 0x0801, 0, 5, {13, 40, 44, 4, 4}},
    {"CAD Natural Tracing Paper", 0x0802, 0, 5, {13, 40, 44, 4, 4}},
    {"Adhesive Vinyl", 0x0900, 0, 8, {14, 14, 14, 14, 14}},
    {"Adhesive Vinyl Matte", 0x0901, 0, 8, {14, 14, 14, 14, 14}},
    {"Adhesive Paper", 0x0902, 0, 8, {14, 14, 14, 14, 14}},
    {"Removable Adhesive Paper", 0x0903, 0, 8, {14, 14, 14, 14, 14}},
    {"Backlit Film", 0x0904, 0, 8, {14, 14, 14, 14, 14}},
    {"Synthetic Paper", 0x0905, 0, 8, {14, 14, 14, 14, 14}},
    {"Synthetic Paper Heavy", 0x0906, 0, 8, {14, 14, 14, 14, 14}},
    {"Polyester Banner", 0x0907, 0, 8, {14, 14, 14, 14, 14}},
    {"Tyvek Banner", 0x0908, 0, 8, {14, 14, 14, 14, 14}},
    {"Magnetic Sheet", 0x0909, 0, 8, {14, 14, 14, 14, 14}},
    {"Window Film", 0x090A, 0, 8, {14, 14, 14, 14, 14}},
    {"Canvas Textured Board", 0x0C00, 0, 8, {14, 14, 14, 14, 14}},
    {"Wallpaper Smooth", 0x0C01, 0, 8, {14, 14, 14, 14, 14}},
    {"Wallpaper Textured", 0x0C02, 0, 8, {14, 14, 14, 14, 14}},
    {"Floor Graphic Film", 0x0C03, 0, 8, {14, 14, 14, 14, 14}},
    {"Static Cling Film", 0x0C04, 0, 8, {14, 14, 14, 14, 14}},
    {"Reflective Film", 0x0C05, 0, 8, {14, 14, 14, 14, 14}},
    {"Transfer Paper", 0x0C06, 0, 8, {14, 14, 14, 14, 14}},
    {"Proof Laminate", 0x0C07, 0, 8, {14, 14, 14, 14, 14}},
    {"Mesh Banner", 0x0C08, 0, 8, {14, 14, 14, 14, 14}},
    {"Tile Sticker Film", 0x0C0A, 0, 8, {14, 14, 14, 14, 14}},
    {"Cotton Canvas", 0x0D00, 0, 4, {45, 45, 45, 45, 45}},
    {"Polyester Canvas", 0x0D01, 0, 4, {45, 45, 45, 45, 45}},
    {"Satin Cloth", 0x0D02, 0, 4, {45, 45, 45, 45, 45}},
    {"Flag Fabric", 0x0D03, 0, 4, {45, 45, 45, 45, 45}},
    {"Fine Art Canvas", 0x0D04, 0, 4, {45, 45, 45, 45, 45}},
    {"Watercolour Art Paper", 0x0F01, 0, 3, {52, 52, 52, 52, 52}},
    {"Smooth Fine Art Paper", 0x0F02, 0, 3, {52, 52, 52, 52, 52}},
    {"Textured Fine Art Paper", 0x0F03, 0, 3, {52, 52, 52, 52, 52}},
    {"Cotton Rag Art Paper", 0x0F04, 0, 3, {52, 52, 52, 52, 52}},
    {"Photo Rag Paper", 0x0F05, 0, 3, {52, 52, 52, 52, 52}},
    {"Japanese Washi Paper", 0x0F06, 0, 3, {52, 52, 52, 52, 52}},
    {"Velvet Fine Art Paper", 0x0F07, 0, 3, {52, 52, 52, 52, 52}},
    {"Bright White Art Paper", 0x0F08, 0, 3, {52, 52, 52, 52, 52}},
    {"Natural Art Paper", 0x0F09, 0, 3, {52, 52, 52, 52, 52}},
    {"Blueback Paper", 0x0B00, 0, 8, {14, 14, 14, 14, 14}},
    {"Poster Paper Blueback", 0x0B01, 0, 8, {14, 14, 14, 14, 14}},
    {"Outdoor Poster Paper", 0x0B02, 0, 8, {14, 14, 14, 14, 14}},
    {"Indoor Poster Paper", 0x0B03, 0, 8, {14, 14, 14, 14, 14}},
    {"Lightbox Paper", 0x0B04, 0, 8, {14, 14, 14, 14, 14}},
    {"Tyvek Paper", 0x0B05, 0, 8, {14, 14, 14, 14, 14}},
    {"Kraft Paper", 0x0B06, 0, 8, {14, 14, 14, 14, 14}},
    {"Scrim Vinyl", 0x0B07, 0, 8, {14, 14, 14, 14, 14}},
    {"Soft Signage Textile", 0x0B08, 0, 8, {14, 14, 14, 14, 14}},
    {"Roll-up Film", 0x0B09, 0, 8, {14, 14, 14, 14, 14}},
    {"POP Board", 0xD001, 0, 6, {8, 8, 8, 8, 8}},
    {"Plain Paper Draft Roll", 0x0110, 0, 0, {3, 3, 3, 3, 3}},
    {"Plain Paper Wide Format", 0x0113, 0, 0, {3, 3, 3, 3, 3}},
    {"", 0, 0, 0, {0, 0, 0, 0, 0}},
};

const MediaTypeEntry* find_media(uint16_t media_id) {
  for (int i = 0; i < kMediaCount; ++i) {
    // The id and the zero word after it are compared as one 32-bit value.
    uint32_t row = uint32_t(MediaTable[i].media_id) | uint32_t(MediaTable[i].zero) << 16;
    if (row == media_id) return &MediaTable[i];
  }
  return nullptr;
}

int media_group_of_kind(int32_t kind_code) {
  for (int i = 0; i < kMediaCount; ++i)
    for (int32_t k : MediaTable[i].kind_codes)
      if (k == kind_code) return MediaTable[i].group;
  return -1;
}

}  // namespace orlw
