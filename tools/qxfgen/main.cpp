// qxfgen: writes the parameter database files of the largoPRINT models.
#include "tools/qxfgen/qxfgen.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/replacing_file.h"
#include "common/standard_streams.h"
#include "common/utf8.h"

namespace {

void usage(std::FILE* to) {
  std::fputs(
      "usage: qxfgen --driver-dir DIR\n"
      "       qxfgen --model N --out FILE [--variant NAME]...\n"
      "       qxfgen --corrupt NAME --out FILE [--variant NAME]...\n"
      "       qxfgen --list | --help\n"
      "\n"
      "  --driver-dir DIR  write DIR/3/ORLP200M.QXF, ORLP300M.QXF and ORLP400M.QXF\n"
      "  --model N         0 = LPR200, 1 = LPR300, 2 = LPR400\n"
      "  --out FILE        the file to write\n"
      "  --variant NAME    add a test-only variant (see --list); may repeat\n"
      "  --corrupt NAME    the LPR300 file with one corrupt field (see --list)\n"
      "  --list            list the variants and corruptions\n",
      to);
}

}  // namespace

int main(int argc, char** argv) {
  // No database may become standard output or error.
  orlw::open_closed_standard_descriptors();
  // A write past the file-size limit fails (EFBIG) and is told; every signal that ends qxfgen
  // removes the temporary files of the databases first.
  std::signal(SIGXFSZ, SIG_IGN);
  orlw::clean_up_on_ending_signals();
  std::string driver_dir, out, corrupt;
  // Stays -1 unless --model is given, which is allowed when --corrupt chooses the file.
  int model = -1;
  qxfgen::Variants variants;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Consumes the next argument as the option's value; an option at the end with no value exits
    // with status 2 at once.
    auto value = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "qxfgen: %s needs a value\n", what);
        std::exit(2);
      }
      return argv[++i];
    };
    // --help and --list act as soon as they are reached and ignore the arguments after them. The
    // status is 1 when closing standard output fails, so a failed write shows in the exit status.
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return orlw::close_standard_output("qxfgen") ? 0 : 1;
    } else if (arg == "--list") {
      std::puts("variants:");
      for (const auto& v : qxfgen::variant_names()) std::printf("  %s\n", v.c_str());
      std::puts("corruptions:");
      for (const auto& c : qxfgen::corruptions()) std::printf("  %-28s %s\n", c.name.c_str(), c.what.c_str());
      return orlw::close_standard_output("qxfgen") ? 0 : 1;
    } else if (arg == "--driver-dir") {
      driver_dir = value("--driver-dir");
    } else if (arg == "--out") {
      out = value("--out");
    } else if (arg == "--model") {
      const std::string v = value("--model");
      // Only the exact strings 0, 1 and 2 pass, so v[0] - '0' is the model number; values such as
      // "01" are refused.
      if (v != "0" && v != "1" && v != "2") {
        std::fprintf(stderr, "qxfgen: --model takes 0, 1 or 2\n");
        return 2;
      }
      model = v[0] - '0';
    } else if (arg == "--variant") {
      const std::string v = value("--variant");
      // Variants accumulate over repeated options; an unknown name stops with status 2 before
      // anything is written.
      if (!qxfgen::set_variant(variants, v)) {
        std::fprintf(stderr, "qxfgen: unknown variant '%s'\n", orlw::utf8::printable(v).c_str());
        return 2;
      }
    } else if (arg == "--corrupt") {
      corrupt = value("--corrupt");
    } else {
      std::fprintf(stderr, "qxfgen: unknown argument '%s'\n", orlw::utf8::printable(arg).c_str());
      usage(stderr);
      return 2;
    }
  }

  std::string error;
  // --driver-dir takes precedence: --out, --model, --corrupt and every --variant are ignored on
  // this path.
  if (!driver_dir.empty()) {
    if (!qxfgen::write_driver_dir(driver_dir, &error)) {
      std::fprintf(stderr, "qxfgen: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  // Without --driver-dir, --out is required together with --model or --corrupt.
  if (out.empty() || (model < 0 && corrupt.empty())) {
    usage(stderr);
    return 2;
  }
  qxfgen::Bytes bytes;
  // --corrupt wins over --model and always yields the LPR300 file; empty bytes mean the name
  // matched no case.
  if (!corrupt.empty()) {
    bytes = qxfgen::build_corrupt(corrupt, nullptr, variants);
    if (bytes.empty()) {
      std::fprintf(stderr, "qxfgen: unknown corruption '%s'\n", orlw::utf8::printable(corrupt).c_str());
      return 2;
    }
  } else {
    bytes = qxfgen::build_file(qxfgen::describe(model, variants));
  }
  // Status 1 marks a failed build or write, and status 2 a usage error.
  if (!qxfgen::write_file(out, bytes, &error)) {
    std::fprintf(stderr, "qxfgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
