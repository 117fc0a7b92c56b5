// Writing generated databases to disk, and the sample printer-driver directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/replacing_file.h"
#include "common/utf8.h"
#include "tools/qxfgen/qxfgen.h"

namespace qxfgen {
namespace {

using orlw::utf8::printable;

bool fail(std::string* error, const std::string& path, const std::string& why) {
  if (error) *error = printable(path) + ": " + why;
  return false;
}

bool fail(std::string* error, const std::string& path, int system_error) {
  return fail(error, path, std::strerror(system_error));
}

// What a link where qxfgen writes is told.
constexpr const char* kLinkRefused =
    "a link, which qxfgen does not write through in a printer-driver directory; remove it and run qxfgen again";

// A device or a FIFO, written as it is: a file renamed over it would replace the node.
bool write_in_place(const std::string& path, const Bytes& bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(error, path, errno);
  const int written = orlw::write_all(fd, bytes.data(), bytes.size());
  const int closed = ::close(fd) == 0 ? 0 : errno;
  if (written || closed) return fail(error, path, written ? written : closed);
  return true;
}

// What stands at `path`, links followed or refused as `links` says.
bool find_target(const std::string& path, orlw::Links links, orlw::OutputTarget& target, std::string* error) {
  if (const int e = orlw::find_output_target(path, links, target))
    return links == orlw::Links::kRefuse && e == ELOOP ? fail(error, path, kLinkRefused) : fail(error, path, e);
  return true;
}

// The temporary file of `target` (named `path`) with `bytes` in it, not yet given its name.
bool write_temporary(const std::string& path, const orlw::OutputTarget& target, const Bytes& bytes,
                     orlw::ReplacingFile& file, std::string* error) {
  if (const int e = file.create(target)) return fail(error, path, e);
  if (const int e = orlw::write_all(file.fd(), bytes.data(), bytes.size())) return fail(error, path, e);
  return true;
}

}  // namespace

bool write_file(const std::string& path, const Bytes& bytes, std::string* error) {
  orlw::OutputTarget target;
  if (!find_target(path, orlw::Links::kFollow, target, error)) return false;
  const mode_t mode = target.status.st_mode;
  if (target.exists && !S_ISREG(mode) && !S_ISDIR(mode)) {
    if (S_ISSOCK(mode)) return fail(error, path, ENXIO);
    return write_in_place(path, bytes, error);
  }
  orlw::ReplacingFile file("qxfgen");
  if (!write_temporary(path, target, bytes, file, error)) return false;
  if (const int e = file.commit()) return fail(error, path, e);
  return true;
}

bool write_driver_dir(const std::string& dir, std::string* error) {
  // "3" is the sub-folder of the printer-driver directory for the current OS version. It is
  // made when missing; a link there is refused like a link in place of a database.
  const std::string sub = (std::filesystem::path(dir) / "3").string();
  struct stat st {};
  if (::lstat(sub.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return fail(error, sub, kLinkRefused);
    if (!S_ISDIR(st.st_mode)) return fail(error, sub, ENOTDIR);
  } else if (errno != ENOENT) {
    return fail(error, sub, errno);
  } else {
    std::error_code ec;
    std::filesystem::create_directories(sub, ec);
    if (ec) return fail(error, sub, ec.value());
  }
  // Every database is written whole before any takes its name, so a write that fails leaves
  // the databases there were as they were.
  std::unique_ptr<orlw::ReplacingFile> files[kModels];
  std::string paths[kModels];
  for (int model = 0; model < kModels; ++model) {
    paths[model] = (std::filesystem::path(sub) / file_name(model)).string();
    files[model] = std::make_unique<orlw::ReplacingFile>("qxfgen");
    orlw::OutputTarget target;
    if (!find_target(paths[model], orlw::Links::kRefuse, target, error) ||
        !write_temporary(paths[model], target, build_file(describe(model)), *files[model], error))
      return false;
  }
  for (int model = 0; model < kModels; ++model)
    if (const int e = files[model]->commit()) return fail(error, paths[model], e);
  return true;
}

}  // namespace qxfgen
