// The per-build part of the driver tables: compiled once for each language build. Its facts come
// from the build's resources/<lang>/language.cmake (the configure writes them into
// language_facts.h), its texts from the build's resource folder (texts.rc, through rescomp's
// header).
#include "common/driver_tables.h"

#include <cwchar>

#include "language_facts.h"
#include "language_texts.h"

#ifndef ORLW_LANG
#error "ORLW_LANG must name the language build"
#endif

// Tests the build's language against a character literal inside #if, so ORLW_LANG must be a value
// the preprocessor can compare, such as 'j'; each build keeps only its own language's rows below.
#define ORLW_LANG_IS(c) (ORLW_LANG == c)

// rescomp writes the labels in the code page of version.rc's first translation
// (ORLW_NARROW_CODE_PAGE); the folder's facts name the same.
static_assert(ORLW_LANGUAGE_CODE_PAGE == ORLW_NARROW_CODE_PAGE,
              "the CODE_PAGE of resources/" ORLW_LANGUAGE_FOLDER
              "/language.cmake is not the code page of its version.rc");

namespace orlw {

// Aggregate initialization fills BuildLanguage's fields in their declared order, so these values
// must stand in that order; every one is fixed when the build is compiled, from the configure's
// facts or the texts header.
const BuildLanguage kBuildLanguage = {ORLW_LANG,
                                      ORLW_LANGUAGE_SUPPORT_INDEX,
                                      ORLW_LANGUAGE_ALT_SUPPORT,
                                      ORLW_LANGUAGE_ALT_MANUAL,
                                      ORLW_LANGUAGE_DATABASE_LANGUAGE,
                                      ORLW_LANGUAGE_HELP_FILE,
                                      ORLW_NARROW_CODE_PAGE,
                                      ORLW_TEXT_MissingResourceLibrary};

// Host size-name prefixes follow the host's translated size names; the device names are the
// same in every build. Rows that one prefix of another would shadow stand first.
const PaperNameEntry PaperNameTable[kPaperNameRows] = {
    {L"ISO_A0", L"ISO_A0"},
    {L"ISO_A1", L"ISO_A1"},
#if ORLW_LANG_IS('j')
    {L"ISO_A2_ノビ", L"INCH_17X24"},
#else
    {L"ISO_A2+", L"INCH_17X24"},
#endif
    {L"ISO_A2", L"ISO_A2"},
#if ORLW_LANG_IS('j')
    {L"ISO_A3_ノビ", L"ISO_A3_PLUS"},
#else
    {L"ISO_A3+", L"ISO_A3_PLUS"},
#endif
    {L"ISO_A3", L"ISO_A3"},
    {L"ISO_A4", L"ISO_A4"},
    {L"ISO_B0", L"ISO_B0"},
    {L"ISO_B1", L"ISO_B1"},
    {L"ISO_B2", L"ISO_B2"},
    {L"ISO_B3", L"ISO_B3"},
    {L"ISO_B4", L"ISO_B4"},
    {L"JIS_B0", L"JIS_B0"},
    {L"JIS_B1", L"JIS_B1"},
    {L"JIS_B2", L"JIS_B2"},
    {L"JIS_B3", L"JIS_B3"},
    {L"JIS_B4", L"JIS_B4"},
    {L"ANSI_E", L"ANSI_E"},
    {L"ANSI_F", L"ANSI_F"},
    {L"ANSI_D", L"ANSI_D"},
#if ORLW_LANG_IS('s')
    {L"ANSI_Carta", L"LETTER"},
#else
    {L"ANSI_C", L"ANSI_C"},
#endif
    {L"ANSI_B_Super", L"SUPER_B"},
    {L"ANSI_B", L"LEDGER"},
#if ORLW_LANG_IS('f')
    {L"ANSI_Lettre", L"LETTER"},
#elif ORLW_LANG_IS('i')
    {L"ANSI_Lettera", L"LETTER"},
#elif ORLW_LANG_IS('s')
    {L"ANSI_C", L"ANSI_C"},
#else
    {L"ANSI_Letter", L"LETTER"},
#endif
    {L"ANSI_Legal", L"LEGAL"},
    {L"ARCH_E1", L"ARCH_E1"},
    {L"ARCH_E2", L"ARCH_E2"},
    {L"ARCH_E3", L"ARCH_E3"},
    {L"ARCH_E", L"ARCH_E"},
    {L"ARCH_D", L"ARCH_D"},
    {L"ARCH_C", L"ARCH_C"},
    {L"ARCH_B", L"ARCH_B"},
    {L"ARCH_A", L"ARCH_A"},
    {L"DIN_C0", L"DIN_C0"},
    {L"DIN_C1", L"DIN_C1"},
    {L"DIN_C2", L"DIN_C2"},
    {L"DIN_C3", L"DIN_C3"},
    {L"DIN_C4", L"DIN_C4"},
#if ORLW_LANG_IS('j')
    {L"大全", L"INCH_20X24"},
    {L"全紙", L"INCH_18X22"},
    {L"半切", L"INCH_14X17"},
    {L"四切_ワイド", L"INCH_10X15"},
    {L"四切", L"INCH_10X12"},
    {L"六切", L"PHOTO_8X10"},
    {L"ポスター_300", L"MM_300X900"},
    {L"ポスター_20", L"POSTER_20X30"},
    {L"ポスター_30", L"POSTER_30X40"},
    {L"ポスター_42", L"INCH_42X60"},
    {L"ポスター_44", L"INCH_44X62"},
    {L"USフォト", L"INCH_16x20"},
#else
    {L"20''x24''", L"INCH_20X24"},
    {L"18''x22''", L"INCH_18X22"},
    {L"14''x17''", L"INCH_14X17"},
    {L"10''x12''", L"INCH_10X12"},
    {L"10''x15''", L"INCH_10X15"},
    {L"8''x10''", L"PHOTO_8X10"},
#if ORLW_LANG_IS('s')
    {L"Póster_300x900", L"MM_300X900"},
    {L"Póster_20", L"POSTER_20X30"},
    {L"Póster_30", L"POSTER_30X40"},
    {L"Póster_42", L"INCH_42X60"},
    {L"Póster_44", L"INCH_44X62"},
#else
    {L"Poster_300x900", L"MM_300X900"},
    {L"Poster_20", L"POSTER_20X30"},
    {L"Poster_30", L"POSTER_30X40"},
    {L"Poster_42", L"INCH_42X60"},
    {L"Poster_44", L"INCH_44X62"},
#endif
#if ORLW_LANG_IS('i') || ORLW_LANG_IS('s')
    {L"Foto_US", L"INCH_16x20"},
#else
    {L"US_Photo", L"INCH_16x20"},
#endif
#endif
    {L"13''x22''", L"A3_PLUSPLUS"},
#if ORLW_LANG_IS('j')
    {L"小半切", L"INCH_12X16"},
#else
    {L"12''x16''", L"INCH_12X16"},
#endif
    {L"", L""},
};

// These point at the build's text literals from language_texts.h, so they need no setup at run
// time and stay valid for the whole program.
const wchar_t* const NotInstalledMessage = ORLW_TEXT_NotInstalledMessage;
const wchar_t* const DriverErrorMessage = ORLW_TEXT_DriverErrorMessage;
const wchar_t* const DebugErrorMessage = ORLW_TEXT_DebugErrorMessage;
const wchar_t* const LibraryNotFoundMessage = ORLW_TEXT_LibraryNotFoundMessage;
const wchar_t* const FunctionNotFoundMessage = ORLW_TEXT_FunctionNotFoundMessage;

// Returns the device name of the first row whose host prefix begins size_name, so row order
// decides the result. Tracing "ISO_A2+ Photo": ISO_A0 and ISO_A1 differ, then ISO_A2+ (seven
// characters) matches and gives INCH_17X24; had ISO_A2 stood first, it would have matched instead
// and given ISO_A2.
const wchar_t* paper_device_name(const wchar_t* size_name) {
  // A null name is read as empty; the empty name differs from every named prefix at its first
  // character, so it falls through to the closing row.
  if (!size_name) size_name = L"";
  for (const PaperNameEntry& row : PaperNameTable) {
    // The closing row's prefix is empty, so n is zero and wcsncmp compares nothing and returns
    // zero: that row matches any name and yields the empty device name.
    size_t n = std::wcslen(row.host_prefix);
    if (std::wcsncmp(size_name, row.host_prefix, n) == 0) return row.device_name;
  }
  // Reached only if no row matched, which the empty closing row rules out as long as it stays last
  // in the table.
  return L"";
}

// Aggregate initialization in SharedTexts' declared order; a text moved here without its field
// moving too would land under another field's name.
const SharedTexts kSharedTexts = {
    ORLW_TEXT_MediaType,
    ORLW_TEXT_IllegalPrintSetting,
    ORLW_TEXT_NotPrintableMessage,
    ORLW_TEXT_PrintingFailed,
    ORLW_TEXT_MediaNotSpecified,
    ORLW_TEXT_PrintStatusCaption,
    ORLW_TEXT_ImageProcessing,
    ORLW_TEXT_PrintPages,
    ORLW_TEXT_CurrentPage,
    ORLW_TEXT_CustomProperties,
    ORLW_TEXT_Ok,
    ORLW_TEXT_Cancel,
    ORLW_TEXT_Help,
    ORLW_TEXT_Debug,
    ORLW_TEXT_SettingNotKnown,
};

}  // namespace orlw
