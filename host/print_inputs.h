// The files a print reads, so that a job output that would replace one of them is refused
// before the print starts.
#pragma once

#include <string>
#include <vector>

#include "host/drawing.h"
#include "host/print_job.h"

namespace plothost {

struct PrintInput {
  const char* what;  // "the drawing", ... for the message that names it
  std::string path;
};

// What a print reads: the plug-in module and its companions (the resource library
// "<stem>Res.dll" and the property file "<stem>.DRC", named as the plug-in names them), the
// settings files, the drawing and the pictures it names, and the parameter databases in the
// printer-driver directory's database folders ("3" and "2").
std::vector<PrintInput> print_inputs(const std::string& module_path, const std::vector<std::string>& settings_files,
                                     const std::string& drawing_path, const Drawing& drawing);

// The input the job output would replace: one that is the same file (device and inode, links
// followed) as the existing regular file the output's temporary file replaces. Null when none.
const PrintInput* replaced_input(const JobOutput& output, const std::vector<PrintInput>& inputs);

}  // namespace plothost
