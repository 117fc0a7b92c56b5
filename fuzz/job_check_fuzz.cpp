// jobinspect's parsers on arbitrary bytes: as a whole job file, and as a bare job stream (few
// random inputs get through the packet level, so the stream parser is fed directly too).
#include "tools/jobcheck/job_check.h"
#include "tools/jobcheck/report.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const unsigned scale = size ? (data[0] & 3) * 2 : 0;  // 0, 2, 4 or 6
  const jobinspect::ZemoOptions options{scale, scale};
  const jobinspect::Inspection in = jobinspect::inspect_job(data, size, options);
  (void)jobinspect::json_report(in, {});
  (void)jobinspect::text_report(in, {});

  const jobinspect::ZemoStream z = jobinspect::parse_zemo(data, size, options);
  if (z.complete && uint64_t(z.row_bytes) * z.height <= (uint64_t(1) << 20)) {
    uint64_t sum = 0;
    jobinspect::decode_rows(data, z, [&](uint32_t, const std::vector<uint8_t>* planes) { sum += planes[0].size(); });
    if (sum != uint64_t(z.row_bytes) * z.height) __builtin_trap();
  }
  if (in.stream && in.stream->complete && uint64_t(in.stream->row_bytes) * in.stream->height <= (uint64_t(1) << 20))
    (void)jobinspect::decode_page(in);
  return 0;
}
