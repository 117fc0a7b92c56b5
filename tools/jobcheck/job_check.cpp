/*
 * Checks a job file in two passes. parse_job_file walks the packets and joins the data packets'
 * payloads into one job stream. Only when that walk completes is the stream parsed, and each
 * stream issue's offset is mapped back to its file offset through the data segments. decode_page
 * then decodes a completely parsed stream into whole per-plane buffers.
 */
#include "tools/jobcheck/job_check.h"

namespace jobinspect {

Inspection inspect_job(const uint8_t* data, size_t size, const ZemoOptions& options) {
  Inspection in;
  in.job = parse_job_file(data, size);
  for (const Issue& i : in.job.issues) in.findings.push_back({i.offset, std::nullopt, i.message});
  if (in.job.complete) {
    in.stream = parse_zemo(in.job.stream.data(), in.job.stream.size(), options);
    for (const Issue& i : in.stream->issues)
      in.findings.push_back({in.job.file_offset_of(i.offset), i.offset, i.message});
  }
  return in;
}

std::optional<DecodedPage> decode_page(const Inspection& in) {
  if (!in.stream || !in.stream->complete) return std::nullopt;
  const ZemoStream& z = *in.stream;
  // A page above 1 GiB across all planes is refused before any buffer is reserved, e.g. 4096 bytes
  // by 131072 rows by 3 planes.
  if (uint64_t(z.row_bytes) * z.height * z.planes > (uint64_t(1) << 30)) return std::nullopt;
  DecodedPage page;
  page.kind = z.kind;
  page.planes = z.planes;
  page.row_bytes = z.row_bytes;
  page.height = z.height;
  for (unsigned p = 0; p < z.planes; ++p) page.plane[p].reserve(size_t(z.row_bytes) * z.height);
  const bool ok = decode_rows(in.job.stream.data(), z, [&](uint32_t, const std::vector<uint8_t>* planes) {
    for (unsigned p = 0; p < z.planes; ++p)
      page.plane[p].insert(page.plane[p].end(), planes[p].begin(), planes[p].end());
  });
  if (!ok) return std::nullopt;
  return page;
}

}  // namespace jobinspect
