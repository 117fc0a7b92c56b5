/*
 * Lists the files a print reads, each with a phrase used in messages. It also finds which of them
 * a job output's temporary file would replace, by comparing device and inode numbers. The module
 * comes first, then its resource library and property file, the settings files, the drawing, the
 * drawing's pictures and the printer-driver databases.
 */
#include "host/print_inputs.h"

#include <sys/stat.h>

#include "common/companion_files.h"
#include "common/driver_tables.h"
#include "testing/hoststub.h"
#include "win32/text.h"

namespace plothost {
namespace {

// A companion file of the module, named as the plug-in names it.
std::string companion(const std::string& module_path, const wchar_t* suffix) {
  return wintext::native_path(orlw::with_suffix(wintext::wide_path(module_path), suffix));
}

}  // namespace

std::vector<PrintInput> print_inputs(const std::string& module_path, const std::vector<std::string>& settings_files,
                                     const std::string& drawing_path, const Drawing& drawing) {
  std::vector<PrintInput> inputs = {{"the plug-in module", module_path},
                                    {"the plug-in's resource library", companion(module_path, L"Res.dll")},
                                    {"the plug-in's property file", companion(module_path, L".DRC")}};
  for (const std::string& file : settings_files) inputs.push_back({"the settings file", file});
  // An empty drawing path adds no entry, but the drawing's pictures are still listed.
  if (!drawing_path.empty()) inputs.push_back({"the drawing", drawing_path});
  for (const Statement& s : drawing.statements)
    if (s.kind == Statement::kImage) inputs.push_back({"a picture of the drawing", picture_file(drawing, s).string()});
  std::wstring directory;
  // The databases are listed only when a printer-driver directory is known, once for each model
  // under folder 3 and again under folder 2.
  if (hoststub::printer_driver_directory(directory)) {
    for (const char* folder : {"/3", "/2"}) {
      for (const orlw::PrinterModel& model : orlw::PrinterModels) {
        // The table's file names begin with the separator of the platform it was written for.
        std::string name = wintext::native_path(model.database_file);
        // A leading backslash becomes '/', so the name joined after the folder keeps a single
        // separator.
        if (!name.empty() && name[0] == '\\') name[0] = '/';
        inputs.push_back(
            {"a parameter database of the printer-driver directory", wintext::native_path(directory) + folder + name});
      }
    }
  }
  return inputs;
}

const PrintInput* replaced_input(const JobOutput& output, const std::vector<PrintInput>& inputs) {
  // Only a temporary file that replaces an existing target can overwrite an input. Inputs that
  // stat cannot read are skipped, and the returned pointer points into `inputs`.
  if (!output.temporary || !output.target.exists) return nullptr;
  for (const PrintInput& input : inputs) {
    struct stat st;
    if (::stat(input.path.c_str(), &st) == 0 && st.st_dev == output.target.status.st_dev &&
        st.st_ino == output.target.status.st_ino)
      return &input;
  }
  return nullptr;
}

}  // namespace plothost
