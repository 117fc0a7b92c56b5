// plothost's job file: a regular output is written to a file of the job's own beside it, which
// takes the output's name only when the job is complete; the signals that end plothost
// during a print remove that file and the job folders the process holds.
#pragma once

#include <sys/types.h>

#include <string>

namespace plothost {

// A file made under a unique name beside the job file, "<name>.plothost-XXXXXX" (six random
// letters and digits, created with O_EXCL), in the job file's folder so that the rename to the
// job file's name stays within one file system. While it lives it is the file the signals
// below remove; it is removed when the object goes, unless it took the job file's name. Only
// the file made here is ever removed.
class TemporaryOutput {
 public:
  TemporaryOutput() = default;
  ~TemporaryOutput() { discard(); }
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;

  // Makes the file beside `target`, a name that is no link. Answers 0, or the system's error
  // (the folder is missing, not a folder, closed to the user, no descriptor is left, ...).
  int create(const std::string& target);
  // The file, open for writing; -1 when none is held.
  int fd() const { return fd_; }
  // Gives the file the target's name. Answers 0, or the system's error of the rename after
  // removing the file.
  int commit();
  // Removes the file, when what stands under its name is still the file made here, and
  // closes it; nothing when none is held.
  void discard();

 private:
  int folder_fd_ = -1;
  int fd_ = -1;
  std::string name_, target_name_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// For the rest of the process (plothost's print): SIGPIPE and SIGXFSZ are ignored, so a write
// to a FIFO whose reader went away or past the file-size limit fails (EPIPE, EFBIG) and is
// reported as any failed write. SIGINT, SIGTERM and SIGHUP, unless ignored already, remove the
// temporary output and the job folders the process holds, then end plothost with status
// 128 + the signal number.
void handle_print_signals();

// Removes what those signals remove, for a print an exception cut short.
void remove_print_leftovers();

}  // namespace plothost
