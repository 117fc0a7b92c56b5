// Reading the file jobinspect checks: whole, up to the most a job file holds, and refused as
// soon as its first bytes show it is no job file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jobinspect {

// The most a job file holds. The largest page the driver prints has 2^30 pixels (its page
// raster takes at most 4 GiB at 4 bytes a pixel): 3 GiB in three planes. Packed (PackBits adds
// at most one byte to 64), with a command before each plane of each of at most 2^24 rows, its
// tables and its packet heads, one copy of it stays under 4 GiB.
inline constexpr uint64_t kMaxJobFileBytes = uint64_t(4) << 30;

struct JobInput {
  enum class Outcome {
    read,         // `bytes` holds the file
    cannot_read,  // the system's error is in the message
    not_a_job,    // it does not start as a job file does
    too_large,    // over the limit
  };
  Outcome outcome = Outcome::cannot_read;
  std::vector<uint8_t> bytes;
  std::string message;  // why the file was refused, naming it
  // The file read, known by device and inode, so that no picture is written over it.
  dev_t device = 0;
  ino_t inode = 0;
};

// Reads the file at `path` (a regular file, a pipe or a device), at most `limit` bytes: a
// regular file larger than that is refused before it is read, any other input once it passes
// it. An input that does not start with the packet signature CD CA 10 is refused after its
// first bytes, quoting them. Running out of memory throws std::bad_alloc.
JobInput read_job_input(const std::string& path, uint64_t limit = kMaxJobFileBytes);

// A size as a message tells it: "4 GiB (4294967296 bytes)" for whole GiB, "99 bytes" else.
std::string size_text(uint64_t bytes);

// Bytes as a message shows them: printable ASCII as it is, every other byte (and " and \) as
// \xNN.
std::string printable(std::string_view bytes);

}  // namespace jobinspect
