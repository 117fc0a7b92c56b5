// PNG previews of the printed page: the composite and one image per plane, written row by row.
#pragma once

#include "tools/jobcheck/job_check.h"

#include <string>
#include <vector>

namespace jobinspect {

// Writes <prefix>.png (colour: RGB of the three planes; grey: the grey plane; bitonal: black
// ink on white) and <prefix>-plane<N>.png for each plane. Answers false with a message when the
// page has no rows to picture or a file cannot be written.
bool write_previews(const Inspection& inspection, const std::string& prefix, std::vector<std::string>& written,
                    std::string& error);

}  // namespace jobinspect
