// jobinspect: checks a wrapped job file packet by packet and command by command, prints its
// attributes and a summary, and writes PNG previews of the printed planes.
#include "tools/jobcheck/job_check.h"
#include "tools/jobcheck/preview_png.h"
#include "tools/jobcheck/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: jobinspect [--json] [--png PREFIX] [--scale HxV] JOBFILE\n"
    "  --json        print the findings, attributes and summary as JSON\n"
    "  --png PREFIX  write PREFIX.png (composite) and PREFIX-planeN.png (each plane)\n"
    "  --scale HxV   bitonal pages: check that pixels are H bits and rows repeat V times\n"
    "exit status: 0 job as expected, 1 deviations found, 2 usage or file error, or no preview\n"
    "written (a job with no rows has none)\n";

bool parse_scale(const std::string& s, unsigned& h, unsigned& v) {
  unsigned a = 0, b = 0;
  char x = 0, extra = 0;
  if (std::sscanf(s.c_str(), "%u%c%u%c", &a, &x, &b, &extra) != 3 || x != 'x' || !a || !b || a > 64 || b > 64)
    return false;
  h = a;
  v = b;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  std::string png_prefix, path;
  jobinspect::ZemoOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json") json = true;
    else if (a == "--png" && i + 1 < argc) png_prefix = argv[++i];
    else if (a == "--scale" && i + 1 < argc && parse_scale(argv[i + 1], options.scale_h, options.scale_v)) ++i;
    else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!a.empty() && a[0] != '-' && path.empty()) path = a;
    else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (path.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "jobinspect: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return 2;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "jobinspect: cannot read %s\n", path.c_str());
    return 2;
  }

  const jobinspect::Inspection inspection = jobinspect::inspect_job(bytes.data(), bytes.size(), options);
  std::vector<std::string> previews;
  int status = inspection.ok() ? 0 : 1;
  if (!png_prefix.empty() && inspection.stream && inspection.stream->complete) {
    std::string error;
    if (!jobinspect::write_previews(inspection, png_prefix, previews, error)) {
      std::fprintf(stderr, "jobinspect: %s\n", error.c_str());
      status = 2;
    }
  }
  const std::string report =
      json ? jobinspect::json_report(inspection, previews) : jobinspect::text_report(inspection, previews);
  std::fwrite(report.data(), 1, report.size(), stdout);
  return status;
}
