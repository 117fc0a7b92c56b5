#include "tools/jobcheck/preview_png.h"

#include <memory>

#include "pngwrite/png_writer.h"

namespace jobinspect {

bool write_previews(const Inspection& in, const std::string& prefix, std::vector<std::string>& written,
                    std::string& error) {
  if (!in.stream || !in.stream->complete) {
    error = "the job stream did not pass its check; no preview";
    return false;
  }
  const ZemoStream& z = *in.stream;
  if (z.row_bytes == 0 || z.height == 0) {
    error = "the job has no rows to picture; no PNG written";
    return false;
  }

  const bool bitonal = z.kind == PageKind::bitonal;
  const uint32_t width = bitonal ? z.row_bytes * 8 : z.row_bytes;
  std::vector<std::string> paths = {prefix + ".png"};
  for (unsigned p = 0; p < z.planes; ++p) paths.push_back(prefix + "-plane" + std::to_string(p) + ".png");

  const pngwrite::Pixels plane_pixels = bitonal ? pngwrite::Pixels::grey1 : pngwrite::Pixels::grey8;
  std::vector<std::unique_ptr<pngwrite::Writer>> files;
  for (size_t i = 0; i < paths.size(); ++i) {
    const pngwrite::Pixels pixels = (i == 0 && z.kind == PageKind::colour) ? pngwrite::Pixels::rgb8 : plane_pixels;
    files.push_back(std::make_unique<pngwrite::Writer>());
    if (!files.back()->open(paths[i], width, z.height, pixels)) {
      error = "cannot write " + paths[i];
      return false;
    }
  }

  std::vector<uint8_t> line(size_t(z.row_bytes) * (z.kind == PageKind::colour ? 3 : 1));
  bool ok = true;
  const bool decoded = decode_rows(in.job.stream.data(), z, [&](uint32_t, const std::vector<uint8_t>* planes) {
    if (!ok) return;
    if (z.kind == PageKind::colour) {
      for (uint32_t x = 0; x < z.row_bytes; ++x) {
        line[3 * x] = planes[0][x];
        line[3 * x + 1] = planes[1][x];
        line[3 * x + 2] = planes[2][x];
      }
    } else if (bitonal) {
      for (uint32_t x = 0; x < z.row_bytes; ++x) line[x] = uint8_t(~planes[0][x]);  // ink is black
    } else {
      std::copy(planes[0].begin(), planes[0].end(), line.begin());
    }
    ok = files[0]->row(line.data());
    for (unsigned p = 0; ok && p < z.planes; ++p) {
      if (bitonal) ok = files[1 + p]->row(line.data());
      else ok = files[1 + p]->row(planes[p].data());
    }
  });
  for (size_t i = 0; ok && decoded && i < files.size(); ++i) ok = files[i]->finish();
  if (!decoded || !ok) {
    error = "cannot write the preview " + prefix + ".png";
    return false;
  }
  written.insert(written.end(), paths.begin(), paths.end());
  return true;
}

}  // namespace jobinspect
