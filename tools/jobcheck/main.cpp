// jobinspect: checks a wrapped job file packet by packet and command by command, prints its
// attributes and a summary, and writes PNG previews of the printed planes.
#include "common/replacing_file.h"
#include "common/standard_streams.h"
#include "tools/jobcheck/job_check.h"
#include "tools/jobcheck/job_input.h"
#include "tools/jobcheck/preview_png.h"
#include "tools/jobcheck/report.h"

#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kDeviations = 1;
constexpr int kFileError = 2;  // and a mistake on the command line

const char kUsage[] =
    "usage: jobinspect [--json] [--png PREFIX] [--scale HxV] JOBFILE\n"
    "  --json        print the findings, attributes and summary as JSON\n"
    "  --png PREFIX  write PREFIX.png (composite) and PREFIX-planeN.png (each plane)\n"
    "  --scale HxV   bitonal pages: check that pixels are H bits and rows repeat V times\n"
    "                (each 1 to 64)\n"
    "The pictures are written whole or not at all: each under a temporary name beside it, and\n"
    "renamed together once all are complete and the report is out; a run that fails or is\n"
    "interrupted leaves none of them, and a picture named as the job file is refused. A job\n"
    "file over 4 GiB is refused (one copy of the largest page the driver prints stays under it),\n"
    "and so is the preview of a page that decodes to over 3 GiB (bytes a row x rows x planes;\n"
    "the largest page has 2^30 pixels in three planes).\n"
    "exit status: 0 job as expected, 1 deviations found, 2 a mistake on the command line, a file\n"
    "that cannot be read or is no job file, output that cannot be written, out of memory, or no\n"
    "preview written (a job with no rows has none)\n";

bool parse_scale(const std::string& s, unsigned& h, unsigned& v) {
  unsigned a = 0, b = 0;
  char x = 0, extra = 0;
  if (std::sscanf(s.c_str(), "%u%c%u%c", &a, &x, &b, &extra) != 3 || x != 'x' || !a || !b || a > 64 || b > 64)
    return false;
  h = a;
  v = b;
  return true;
}

// A mistake on the command line: one line that names it, and where the usage is.
int usage_error(const std::string& what) {
  std::fprintf(stderr, "jobinspect: %s\nsee jobinspect --help\n", what.c_str());
  return kFileError;
}

int run(int argc, char** argv) {
  bool json = false;
  std::string png_prefix, path;
  jobinspect::ZemoOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--json") {
      json = true;
    } else if (a == "--png") {
      if (!has_value || !*argv[i + 1]) return usage_error("--png needs a value");
      png_prefix = argv[++i];
    } else if (a == "--scale") {
      if (!has_value) return usage_error("--scale needs a value");
      if (!parse_scale(argv[++i], options.scale_h, options.scale_v))
        return usage_error("bad value for --scale: \"" + jobinspect::printable(argv[i]) +
                           "\" (HxV, each a whole number 1 to 64)");
    } else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return orlw::close_standard_output("jobinspect") ? 0 : kFileError;
    } else if (a.empty()) {
      return usage_error("empty job file name");
    } else if (a[0] == '-') {
      return usage_error("unknown option " + jobinspect::printable(a));
    } else if (!path.empty()) {
      return usage_error("unexpected argument \"" + jobinspect::printable(a) + "\" (one job file at a time)");
    } else {
      path = a;
    }
  }
  if (path.empty()) return usage_error("no job file given");

  jobinspect::JobInput input = jobinspect::read_job_input(path);
  if (input.outcome != jobinspect::JobInput::Outcome::read) {
    std::fprintf(stderr, "jobinspect: %s\n", input.message.c_str());
    return kFileError;
  }
  const jobinspect::Inspection inspection = jobinspect::inspect_job(input.bytes.data(), input.bytes.size(), options);
  std::vector<uint8_t>().swap(input.bytes);  // the inspection keeps the job stream

  int status = inspection.ok() ? 0 : kDeviations;
  // Written under temporary names now, renamed once the report is out.
  jobinspect::Previews previews;
  if (!png_prefix.empty() && inspection.stream && inspection.stream->complete) {
    std::string error;
    if (!previews.write(inspection, input, png_prefix, error)) {
      std::fprintf(stderr, "jobinspect: %s\n", error.c_str());
      status = kFileError;
    }
  }
  const std::string report = json ? jobinspect::json_report(inspection, previews.paths())
                                  : jobinspect::text_report(inspection, previews.paths());
  std::fwrite(report.data(), 1, report.size(), stdout);
  if (!orlw::close_standard_output("jobinspect")) return kFileError;
  std::string error;
  if (!previews.commit(error)) {
    std::fprintf(stderr, "jobinspect: %s\n", error.c_str());
    return kFileError;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // First: no file opened later takes the place of a closed standard stream.
  orlw::open_closed_standard_descriptors();
  // A picture over the file-size limit is a write that fails with its reason, not a signal.
  std::signal(SIGXFSZ, SIG_IGN);
  orlw::clean_up_on_ending_signals();
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    // The previews' temporary files went with the stack.
    orlw::remove_replacing_files();
    std::fprintf(stderr, "jobinspect: out of memory\n");
    return kFileError;
  }
}
