#include "tools/jobcheck/job_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/utf8.h"

namespace jobinspect {
namespace {

constexpr uint8_t kSignature[] = {0xCD, 0xCA, 0x10};
// Bytes quoted from the start of a file that is no job file.
constexpr size_t kQuoted = 16;
// The most one read asks for: the first bytes are looked at before much more is read.
constexpr size_t kReadStep = size_t(16) << 20;

bool starts_as_a_job(const std::vector<uint8_t>& bytes, size_t have) {
  return have > 0 && std::memcmp(bytes.data(), kSignature, std::min(have, sizeof kSignature)) == 0;
}

}  // namespace

std::string size_text(uint64_t bytes) {
  if (bytes == 0 || bytes % (uint64_t(1) << 30) != 0) return std::to_string(bytes) + " bytes";
  return std::to_string(bytes >> 30) + " GiB (" + std::to_string(bytes) + " bytes)";
}

std::string printable(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      shown += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(uint8_t(c)));
      shown += escaped;
    }
  }
  return shown;
}

JobInput read_job_input(const std::string& path, uint64_t limit) {
  JobInput in;
  auto refuse = [&](JobInput::Outcome outcome, const std::string& why) {
    in.outcome = outcome;
    in.message =
        (outcome == JobInput::Outcome::cannot_read ? "cannot read " : "") + orlw::utf8::printable(path) + ": " + why;
    return std::move(in);
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return refuse(JobInput::Outcome::cannot_read, std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return refuse(JobInput::Outcome::cannot_read, std::strerror(errno));
  in.device = st.st_dev, in.inode = st.st_ino;
  const bool regular = S_ISREG(st.st_mode);
  const std::string over = "over " + size_text(limit) + ", the most a job file holds";
  if (regular && uint64_t(st.st_size) > limit)
    return refuse(JobInput::Outcome::too_large, std::to_string(st.st_size) + " bytes, " + over);

  std::vector<uint8_t>& bytes = in.bytes;
  // A regular file is read into room for its size and one byte more, which shows that it grew;
  // any other input into room that doubles.
  size_t room = regular ? size_t(st.st_size) + 1 : size_t(64) << 10;
  size_t have = 0;
  bool looked = false;
  while (true) {
    if (have == bytes.size()) {
      // Room for more whenever it is full (a file's size can be less than it holds, or grow), and
      // for what a refusal quotes; until the first bytes are looked at, no more than a read's worth.
      const size_t wanted = std::max({room, have * 2, kQuoted + 1});
      bytes.resize(size_t(std::min<uint64_t>(looked ? wanted : std::min(wanted, kReadStep), limit + 1)));
    }
    const size_t want = std::min(bytes.size() - have, kReadStep);
    const ssize_t n = ::read(fd, bytes.data() + have, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return refuse(JobInput::Outcome::cannot_read, std::strerror(errno));
    have += size_t(n);
    if (!looked && (have >= sizeof kSignature || n == 0)) {
      looked = true;
      if (!starts_as_a_job(bytes, have)) {
        if (have == 0) return refuse(JobInput::Outcome::not_a_job, "not a job file: it is empty");
        const size_t shown = std::min(have, kQuoted);
        return refuse(JobInput::Outcome::not_a_job,
                      "not a job file: offset 0 holds \"" +
                          printable(std::string_view(reinterpret_cast<const char*>(bytes.data()), shown)) + "\"" +
                          (have > shown ? "..." : "") + ", where a job file starts with the packet signature CD CA 10");
      }
    }
    if (n == 0) break;
    if (have > limit) return refuse(JobInput::Outcome::too_large, over);
  }
  bytes.resize(have);
  in.outcome = JobInput::Outcome::read;
  return in;
}

}  // namespace jobinspect
