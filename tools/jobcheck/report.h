// jobinspect's output: the findings, the job's attributes and a summary, as text or JSON.
#pragma once

#include "tools/jobcheck/job_check.h"

#include <string>
#include <vector>

namespace jobinspect {

std::string text_report(const Inspection& inspection, const std::vector<std::string>& previews);
std::string json_report(const Inspection& inspection, const std::vector<std::string>& previews);

// A text field as UTF-8: UTF-16BE for selector 1000, else single bytes taken as Latin-1.
std::string text_as_utf8(const SelectorText& text);

}  // namespace jobinspect
