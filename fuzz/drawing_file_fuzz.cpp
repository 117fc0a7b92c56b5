// A drawing file through the parser: it parses or names its mistake, and what it keeps stays
// within the format's limits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/drawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plothost::Drawing drawing;
  std::string error;
  bool parsed = plothost::parse_drawing(std::string_view(reinterpret_cast<const char*>(data), size), drawing, error);
  if (!parsed && error.rfind("line ", 0) != 0) __builtin_trap();  // every mistake names its line
  for (const plothost::Statement& s : drawing.statements)
    for (double v : s.numbers)
      if (!std::isfinite(v) || std::fabs(v) > 1e6) __builtin_trap();
  return 0;
}
