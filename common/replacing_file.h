// A file written whole or not at all. It is written under a name of its own beside the file it
// makes or replaces, "<name>.<program>-XXXXXX" (six random letters and digits), and takes the
// file's name only when it is complete; a write that fails, a program that fails and a signal
// that ends the program (see clean_up_on_ending_signals) leave the old file as it was and
// nothing beside it. Used by every program that writes files the user names.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace orlw {

// What stands at a path the user named for output.
struct OutputTarget {
  std::string path;     // the path once links are followed
  bool exists = false;  // something stands there: `status` tells what
  struct stat status {};
};

enum class Links {
  kFollow,  // a link (or a chain of links) is followed to the file it names, which is written
  kRefuse,  // a link is refused (ELOOP)
};

// Follows `path` as `links` says and looks at what stands there. Answers 0 or the system's error
// (ELOOP for a link refused or a chain of more than 40 links).
int find_output_target(const std::string& path, Links links, OutputTarget& target);

class ReplacingFile {
 public:
  // `program` names the temporary file: "<name>.<program>-XXXXXX".
  explicit ReplacingFile(const char* program) : program_(program) {}
  ~ReplacingFile() { discard(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes the temporary file for `target` (a regular file or a name not taken yet) in its
  // folder, open for writing. A file that is replaced gives the new one its permission bits,
  // and its owner and group where the process may give them; a new file gets `new_mode` less
  // the umask. Refused as opening the file for writing would be: an existing file the user
  // may not write (EACCES), a folder (EISDIR), anything else that is not a regular file
  // (EINVAL). The temporary name's stem is shortened where the target's name leaves no room
  // for the suffix, so every name that can be written can be replaced. Answers 0 or the
  // system's error.
  int create(const OutputTarget& target, mode_t new_mode = 0666);
  // The temporary file, open for writing; -1 when none is held.
  int fd() const { return fd_; }
  // Its name in the target's folder; empty when none is held.
  const std::string& temporary_name() const { return name_; }
  // Writes the file to the disk and gives it the target's name. Answers 0, or the system's
  // error after removing the file.
  int commit();
  // Removes the file, when what stands under its name is still the file made here, and
  // closes it; nothing when none is held.
  void discard();

 private:
  const char* program_;
  int folder_fd_ = -1;
  int fd_ = -1;
  int slot_ = -1;  // of the files the ending signals remove
  std::string name_, target_name_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// Writes all `size` bytes at `data` to `fd`; 0 or the system's error (EIO for a write of none).
int write_all(int fd, const void* data, size_t size);

// For the rest of the process: each signal that ends a process by default and can be caught
// (see ending_signals.h; the faults too) removes the temporary files of the ReplacingFiles that
// live, calls `also` (when given; it must be async-signal-safe) with the signal's number, and
// ends the process as the signal would have. A signal the process was started ignoring stays
// ignored, and one that already has a handler (a sanitizer's) keeps it.
void clean_up_on_ending_signals(void (*also)(int signal) = nullptr);

// Removes the temporary files of the ReplacingFiles that live, as a signal would: for a
// program an exception ends.
void remove_replacing_files();

}  // namespace orlw
