// plothost's clean-up of job folders when a signal ends a print, against the driver's own job
// folder. Each case runs in a child process, which the signal ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "common/job_folder_names.h"
#include "driver/job/job_folder.h"
#include "host/job_output.h"
#include "test_env.h"
#include "testing/hoststub.h"

namespace {

namespace fs = std::filesystem;

// Runs `body` in a child with plothost's print signals handled (their message going nowhere);
// answers the signal that ended the child, or 0 when it ended otherwise.
int signal_ending(const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    plothost::handle_print_signals();
    body();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// The user's private folder in a folder of the test, as the platform makes it.
class PrintSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(private_folder());
    fs::permissions(private_folder(), fs::perms::owner_all, fs::perm_options::replace);
  }
  fs::path private_folder() const { return dir.path() / orlw::private_folder_name(::geteuid()); }

  testenv::TempDir dir;
};

// A signal that comes after the driver made its job folder and before it holds it waits until
// the folder is held, and the clean-up then removes it: nothing is left.
TEST_F(PrintSignals, SignalWhileTheJobFolderIsMadeLeavesNothing) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    const int ended_by = signal_ending([&] {
      hoststub::on_job_folder_made([signal] { ::raise(signal); });
      orlw::JobFolder folder;
      folder.create(private_folder().string());
    });
    EXPECT_EQ(ended_by, signal);
    EXPECT_EQ(testenv::names_in(private_folder(), orlw::kJobsLockFile), "");
  }
}

// The clean-up removes the job folder the driver made and holds, and no other folder the
// process holds, however like a job folder its name looks.
TEST_F(PrintSignals, CleanUpRemovesOnlyTheDriversJobFolders) {
  const std::string uid = std::to_string(::geteuid());
  const fs::path others[] = {
      private_folder() / "job-notes",                     // not a name mkdtemp makes
      private_folder() / "job-abcdefg",                   // one letter too many
      dir.path() / ("orlw-" + uid + "0") / "job-abcdef",  // another user's private folder
      dir.path() / "orlw-backup" / "job-abcdef",
  };
  for (const fs::path& folder : others) {
    fs::create_directories(folder);
    std::ofstream(folder / "Zemo.dat") << "keep";
  }
  const int ended_by = signal_ending([&] {
    // Held as a job holds its folder.
    for (const fs::path& folder : others) {
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(3);
    }
    orlw::JobFolder job;
    if (!job.create(private_folder().string())) ::_exit(4);
    std::ofstream(job.path() + "Zemo.dat") << "rows";
    ::raise(SIGTERM);
  });
  EXPECT_EQ(ended_by, SIGTERM);
  EXPECT_EQ(testenv::names_in(private_folder(), orlw::kJobsLockFile), "job-abcdefg job-notes");
  for (const fs::path& folder : others) EXPECT_TRUE(fs::exists(folder / "Zemo.dat")) << folder;
}

}  // namespace
