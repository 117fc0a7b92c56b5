// The texts, labels and constants of a language build, as its language library holds them.
// The plug-in module of a build is made with that library but exports only what the host
// calls, so the tests read them through a test library of each build (tests/modules:
// language_probe_<letter>.so) that links the same language library and hands them out.
#pragma once

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <string>

#include "common/driver_tables.h"

namespace testenv {

struct LanguageTexts {
  const orlw::BuildLanguage* language;
  const orlw::SharedTexts* shared;
  // The formats of the messages, in the order of driver_tables.h.
  const wchar_t* not_installed;
  const wchar_t* driver_error;
  const wchar_t* debug_error;
  const wchar_t* library_not_found;
  const wchar_t* function_not_found;
  orlw::QualityTables qualities;  // as they stand at start
  const orlw::ModeLabel* modes;
  // Matching, Brightness, DryPage, DryScan, SaftyLead, CutSpeed, PaperHeadEdge, HeadHeight,
  // VacumePrint and OnOff.
  const orlw::NamedValueTable* tables[10];
  const char (*media_groups)[64];
  const orlw::MediaTypeEntry* media;
  const orlw::PaperNameEntry* paper_names;
};

// The name under which a probe library hands out its build's texts.
inline constexpr const char* kLanguageTextsEntry = "orlw_language_texts";

// The texts of a build (letter j, e, f, i, g or s), or null when its probe library cannot be
// loaded. The library stays loaded for the rest of the process.
inline const LanguageTexts* language_texts(char letter) {
  static std::map<char, const LanguageTexts*> loaded;
  auto it = loaded.find(letter);
  if (it != loaded.end()) return it->second;
  const std::filesystem::path file =
      std::filesystem::path(ORLW_BUILD_DIR) / "tests" / "modules" / (std::string("language_probe_") + letter + ".so");
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto entry = library ? reinterpret_cast<const LanguageTexts* (*)()>(dlsym(library, kLanguageTextsEntry)) : nullptr;
  return loaded[letter] = entry ? entry() : nullptr;
}

}  // namespace testenv
