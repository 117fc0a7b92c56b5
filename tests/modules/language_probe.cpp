// A test library of one language build: it links the build's language library, as the
// build's module does, and hands its texts, labels and constants to the tests.
#include "language_probe.h"

extern "C" __attribute__((visibility("default"))) const testenv::LanguageTexts* orlw_language_texts() {
  using namespace orlw;
  static const testenv::LanguageTexts texts = {
      &kBuildLanguage,
      &kSharedTexts,
      NotInstalledMessage,
      DriverErrorMessage,
      DebugErrorMessage,
      LibraryNotFoundMessage,
      FunctionNotFoundMessage,
      initial_quality_tables(),
      ModeLabels,
      {&MatchingTable, &BrightnessTable, &DryPageTable, &DryScanTable, &SaftyLeadTable, &CutSpeedTable,
       &PaperHeadEdgeTable, &HeadHeightTable, &VacumePrintTable, &OnOffTable},
      MediaGroupTable,
      MediaTable,
      PaperNameTable,
  };
  return &texts;
}
