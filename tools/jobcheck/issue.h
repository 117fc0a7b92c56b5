// A deviation found in a job file, with the byte offset where it was found.
#pragma once

#include <cstdint>
#include <string>

namespace jobinspect {

struct Issue {
  uint64_t offset = 0;  // byte offset in the job file (or in the job stream, see Inspection)
  std::string message;
};

}  // namespace jobinspect
