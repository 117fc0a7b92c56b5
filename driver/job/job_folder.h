// A print job's own folder inside the user's private temporary folder, so that jobs printed
// at the same moment never share their table files, job stream or job file.
//
// The job holds an exclusive flock on its folder for as long as it lives; a folder nobody
// holds is one whose process is gone, and the next job of the user removes it. Making a job
// folder and sweeping the stale ones both happen under an exclusive flock of one lock file in
// the private folder, so a sweeper never takes a folder that is being made.
#pragma once

#include <string>

namespace orlw {

class JobFolder {
 public:
  JobFolder() = default;
  ~JobFolder() { release(); }
  JobFolder(const JobFolder&) = delete;
  JobFolder& operator=(const JobFolder&) = delete;

  // Removes the job folders of `parent` that no job holds, then makes a new folder
  // "job-XXXXXX" there, closed to everyone else, and holds it. `parent` is the user's private
  // folder (with or without the trailing '/'). A folder held before is released first. False
  // when no folder could be made and held.
  bool create(const std::string& parent);
  // Removes the folder with everything in it and lets go of it; nothing when none is held.
  void release();

  bool held() const { return fd_ >= 0; }
  // The folder, ending in '/'; empty when none is held.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace orlw
