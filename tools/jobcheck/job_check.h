// jobinspect's entry: a job file checked packet by packet, then its job stream command by
// command; findings carry the file offset (and the stream offset for the stream's).
#pragma once

#include "tools/jobcheck/job_file.h"
#include "tools/jobcheck/zemo_stream.h"

#include <optional>
#include <string>
#include <vector>

namespace jobinspect {

struct Finding {
  uint64_t file_offset = 0;
  std::optional<uint64_t> stream_offset;
  std::string message;
};

struct Inspection {
  JobFile job;
  std::optional<ZemoStream> stream;  // present once the packets of the first copy were walked
  std::vector<Finding> findings;     // in the order found: packets first, then the stream
  bool ok() const { return findings.empty() && stream && stream->complete; }
};

Inspection inspect_job(const uint8_t* data, size_t size, const ZemoOptions& options = {});

// The printed page decoded whole (for small pages; none above 1 GiB): plane p holds height
// rows of row_bytes.
struct DecodedPage {
  PageKind kind = PageKind::colour;
  unsigned planes = 0;
  uint32_t row_bytes = 0;
  uint32_t height = 0;
  std::vector<uint8_t> plane[3];
};
std::optional<DecodedPage> decode_page(const Inspection& inspection);

}  // namespace jobinspect
