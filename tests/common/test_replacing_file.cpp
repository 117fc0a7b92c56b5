// Files written whole or not at all: the temporary file beside the target, what it takes from
// the file it replaces, what it refuses, and the signals that clean it up.
#include "common/replacing_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "common/standard_streams.h"
#include "test_env.h"

namespace {

using testenv::names_in;
using testenv::read_text;

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Writes `text` to `path` through a ReplacingFile; 0 or the error of the step that failed.
int replace(const fs::path& path, const std::string& text, orlw::Links links = orlw::Links::kFollow) {
  orlw::OutputTarget target;
  if (const int error = orlw::find_output_target(path.string(), links, target)) return error;
  orlw::ReplacingFile file("test");
  if (const int error = file.create(target)) return error;
  if (::write(file.fd(), text.data(), text.size()) != ssize_t(text.size())) return errno;
  return file.commit();
}

// Runs `body` in a child process, as an ordinary user when the tests run as root (whose writes
// no permission bit refuses); its exit status, or 128 + the signal that ended it.
template <class F>
int in_child(F body, bool as_ordinary_user = false) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit no_core = {0, 0};  // a signal that dumps core leaves none in the test's folder
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (as_ordinary_user && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(120);
    ::_exit(body());
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ReplacingFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_umask_ = ::umask(022);
    // Open to an ordinary user, for the cases run as one.
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::replace);
  }
  void TearDown() override { ::umask(old_umask_); }
  testenv::TempDir dir;
  mode_t old_umask_ = 0;
};

TEST_F(ReplacingFileTest, TheNewFileTakesTheNameWhenCommittedAndThePermissionBitsOfTheFileItReplaces) {
  const fs::path job = dir.path() / "job.prn";
  ASSERT_EQ(replace(job, "new"), 0);
  EXPECT_EQ(read_text(job), "new");
  EXPECT_EQ(mode_of(job), 0644u) << "a new file: 0666 less the umask";
  for (const mode_t bits : {0600u, 0640u, 0666u, 0604u}) {
    ASSERT_EQ(::chmod(job.c_str(), bits), 0);
    ASSERT_EQ(replace(job, "again"), 0);
    EXPECT_EQ(mode_of(job), bits) << std::oct << bits << ": kept, whatever the umask";
  }
  EXPECT_EQ(names_in(dir.path()), "job.prn");
}

TEST_F(ReplacingFileTest, AFileDiscardedOrNotCommittedLeavesTheOldFileAndNothingBesideIt) {
  const fs::path job = dir.path() / "job.prn";
  std::ofstream(job) << "old";
  orlw::OutputTarget target;
  ASSERT_EQ(orlw::find_output_target(job.string(), orlw::Links::kFollow, target), 0);
  {
    orlw::ReplacingFile file("plothost");
    ASSERT_EQ(file.create(target), 0);
    EXPECT_EQ(file.temporary_name().rfind("job.prn.plothost-", 0), 0u) << file.temporary_name();
    EXPECT_EQ(file.temporary_name().size(), std::string("job.prn.plothost-").size() + 6);
    ASSERT_EQ(::write(file.fd(), "cut", 3), 3);
    EXPECT_EQ(names_in(dir.path()), "job.prn " + file.temporary_name());
  }
  EXPECT_EQ(read_text(job), "old");
  EXPECT_EQ(names_in(dir.path()), "job.prn");
}

// A temporary name is at most NAME_MAX bytes: a long target name gives up the end of its stem
// (not within a UTF-8 character), so every name that can be written can be replaced.
TEST_F(ReplacingFileTest, EveryNameThatCanBeWrittenCanBeReplaced) {
  for (const std::string& name :
       {std::string(NAME_MAX, 'n'), std::string(240, 'n'), std::string(NAME_MAX - 2, 'n') + "\xC3\xA9",
        std::string(238, 'n') + "\xE2\x82\xAC"}) {
    SCOPED_TRACE(name.size());
    const fs::path path = dir.path() / name;
    orlw::OutputTarget target;
    ASSERT_EQ(orlw::find_output_target(path.string(), orlw::Links::kFollow, target), 0);
    orlw::ReplacingFile file("plothost");
    ASSERT_EQ(file.create(target), 0);
    const std::string& made = file.temporary_name();
    EXPECT_LE(made.size(), size_t(NAME_MAX));
    const std::string stem = made.substr(0, made.find(".plothost-"));
    EXPECT_EQ(name.compare(0, stem.size(), stem), 0) << "a beginning of the name";
    EXPECT_NE((static_cast<unsigned char>(name[stem.size() < name.size() ? stem.size() : 0]) & 0xC0), 0x80u)
        << "cut between characters";
    ASSERT_EQ(file.commit(), 0);
    EXPECT_TRUE(fs::exists(path));
    fs::remove(path);
  }
}

TEST_F(ReplacingFileTest, WhatCannotBeReplacedIsRefusedWithTheSystemsError) {
  const fs::path file = dir.path() / "file", folder = dir.path() / "folder", fifo = dir.path() / "fifo",
                 link = dir.path() / "link";
  std::ofstream(file) << "kept";
  fs::create_directory(folder);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("file", link);
  const struct {
    fs::path path;
    orlw::Links links;
    int error;
  } cases[] = {
      {folder, orlw::Links::kFollow, EISDIR},
      {fifo, orlw::Links::kFollow, EINVAL},
      {link, orlw::Links::kRefuse, ELOOP},
      {dir.path() / "missing" / "job.prn", orlw::Links::kFollow, ENOENT},
  };
  for (const auto& c : cases) EXPECT_EQ(replace(c.path, "x", c.links), c.error) << c.path;
  EXPECT_EQ(read_text(file), "kept");
  EXPECT_EQ(names_in(dir.path()), "fifo file folder link");
  // Followed, a link writes the file it names and stays a link.
  ASSERT_EQ(replace(link, "through", orlw::Links::kFollow), 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_text(file), "through");
}

// A file the user may not write is refused as opening it for writing would be, though its
// folder is open to the user.
TEST_F(ReplacingFileTest, AFileTheUserMayNotWriteIsRefused) {
  const fs::path mine = dir.path() / "read-only.prn", theirs = dir.path() / "theirs.prn";
  std::ofstream(mine) << "kept";
  std::ofstream(theirs) << "kept";
  ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
  const bool root = ::geteuid() == 0;
  // As root, the file of user 0 is another user's to the ordinary user the child runs as.
  if (!root) GTEST_SKIP() << "another user's file needs a second user";
  ASSERT_EQ(in_child([&] { return replace(theirs, "replaced"); }, true), EACCES);
  ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(mine.c_str(), 0444), 0);
  EXPECT_EQ(in_child([&] { return replace(mine, "replaced"); }, true), EACCES);
  EXPECT_EQ(read_text(mine), "kept");
  EXPECT_EQ(read_text(theirs), "kept");
  EXPECT_EQ(names_in(dir.path()), "read-only.prn theirs.prn");
  // The owner keeps the file where the process may give it away (root does).
  ASSERT_EQ(::chmod(mine.c_str(), 0640), 0);
  ASSERT_EQ(replace(mine, "replaced"), 0);
  struct stat st {};
  ASSERT_EQ(::stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Every signal that ends a process and can be caught removes the temporary files and ends the
// process as the signal would; one the process was started ignoring stays ignored.
TEST_F(ReplacingFileTest, EndingSignalsRemoveTheTemporaryFilesAndEndTheProcessAsTheSignalWould) {
  const fs::path job = dir.path() / "job.prn";
  std::ofstream(job) << "old";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPROF, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(signal));
    const int status = in_child([&] {
      orlw::clean_up_on_ending_signals();
      orlw::OutputTarget target;
      orlw::ReplacingFile file("test");
      if (orlw::find_output_target(job.string(), orlw::Links::kFollow, target) || file.create(target)) return 1;
      if (names_in(dir.path()).find(file.temporary_name()) == std::string::npos) return 2;
      ::raise(signal);
      return 3;
    });
    EXPECT_EQ(status, 128 + signal);
    EXPECT_EQ(names_in(dir.path()), "job.prn");
    EXPECT_EQ(read_text(job), "old");
  }
  // Ignored from the start (nohup): the process goes on, its file with it.
  const int status = in_child([&] {
    ::signal(SIGHUP, SIG_IGN);
    orlw::clean_up_on_ending_signals();
    orlw::OutputTarget target;
    orlw::ReplacingFile file("test");
    if (orlw::find_output_target(job.string(), orlw::Links::kFollow, target) || file.create(target)) return 1;
    ::raise(SIGHUP);
    if (::write(file.fd(), "new", 3) != 3) return 2;
    return file.commit() == 0 ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_text(job), "new");
}

// The hook runs in the handler with the signal's number.
TEST_F(ReplacingFileTest, TheHandlerCallsItsHookWithTheSignal) {
  const fs::path mark = dir.path() / "mark";
  static const char* mark_path = nullptr;
  const std::string path = mark.string();
  mark_path = path.c_str();
  const int status = in_child([] {
    orlw::clean_up_on_ending_signals([](int s) {
      const int fd = ::open(mark_path, O_WRONLY | O_CREAT, 0600);
      const char digit = char('0' + s % 10);
      if (fd >= 0 && ::write(fd, &digit, 1) == 1) ::close(fd);
    });
    ::raise(SIGUSR2);
    return 0;
  });
  EXPECT_EQ(status, 128 + SIGUSR2);
  EXPECT_EQ(read_text(mark), std::string(1, char('0' + SIGUSR2 % 10)));
}

// Closed standard descriptors are taken by /dev/null, so a file opened next cannot become
// standard error; standard output that cannot be written is told.
TEST(StandardStreams, ClosedDescriptorsAreTakenAndAnUnwritableStandardOutputIsTold) {
  testenv::TempDir dir;
  const fs::path errors = dir.path() / "errors";
  const int status = in_child([&] {
    ::close(0), ::close(1), ::close(2);
    orlw::open_closed_standard_descriptors();
    struct stat st {};
    for (int fd = 0; fd <= 2; ++fd)
      if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 10 + fd;
    const int next = ::open(errors.c_str(), O_WRONLY | O_CREAT, 0600);
    return next > 2 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  const int full = in_child([&] {
    const int out = ::open("/dev/full", O_WRONLY);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) != 1 || ::dup2(err, 2) != 2) return 9;
    std::printf("settings\n");
    return orlw::close_standard_output("prog") ? 0 : 1;
  });
  EXPECT_EQ(full, 1);
  EXPECT_EQ(read_text(errors), std::string("prog: standard output: ") + std::strerror(ENOSPC) + "\n");
}

}  // namespace
