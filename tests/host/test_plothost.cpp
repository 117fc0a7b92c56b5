#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "test_env.h"

namespace {

using testenv::read_text;

std::string plothost() { return (testenv::build_dir() / "host" / "plothost").string(); }

TEST(Plothost, HostErrorIsShownWithItsTextsAndFailsTheRun) {
  auto r = testenv::run_program(
      plothost(), {"print", testenv::module_path('e').string(), "--fail-creator", "HD_Create_Plotter_IO"});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Error 100: INTERNAL ERROR - Memory allocation"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("m_plotter_io"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("$Workfile: raster $ $Revision: 37 $"), std::string::npos) << r.output;
}

TEST(Plothost, ModuleWithoutItsResourceLibraryIsNotLoaded) {
  testenv::TempDir dir;
  std::filesystem::copy_file(testenv::module_path('e'), dir.path() / "orlw10e10_10.hdi");
  auto r = testenv::run_program(plothost(), {"print", (dir.path() / "orlw10e10_10.hdi").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("DLL not found: orlw10e10Res.dll"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("start-up failed"), std::string::npos) << r.output;
}

// An installation with the models' databases; the plots' temporary files go to a folder of
// the test.
class PlothostPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    auto qxfgen = testenv::build_dir() / "tools" / "qxfgen" / "qxfgen";
    ASSERT_EQ(testenv::run_program(qxfgen.string(), {"--driver-dir", drivers().string()}).status, 0);
    setenv("TMPDIR", dir.path().c_str(), 1);
    // A fixed clock, so that jobs of the same plot come out the same.
    setenv("SOURCE_DATE_EPOCH", "1714608000", 1);
  }
  std::filesystem::path drivers() const { return dir.path() / "drivers"; }
  std::filesystem::path temp_folder() const { return dir.path() / ("orlw-" + std::to_string(geteuid())); }
  testenv::ProgramResult print(std::vector<std::string> options, const std::filesystem::path& out = {}) const {
    return testenv::run_program(plothost(), print_args(std::move(options), out));
  }
  testenv::ProgramResult print_to(const std::filesystem::path& out, std::vector<std::string> options = kPlot) const {
    return print(std::move(options), out);
  }
  std::vector<std::string> print_args(std::vector<std::string> options, const std::filesystem::path& out = {}) const {
    std::vector<std::string> args = {"print", testenv::module_path('e').string(),  "--driver-dir", drivers().string(),
                                     "--out", (out.empty() ? job() : out).string()};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }
  std::filesystem::path job() const { return dir.path() / "job.prn"; }
  // What jobs left in the user's temporary folder besides the lock file they share.
  std::string left_in_temp_folder() const { return left_in(temp_folder()); }
  static std::string left_in(const std::filesystem::path& folder) {
    std::string left;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      if (e.path().filename() != "jobs.lock") left += e.path().filename().string() + " ";
    return left;
  }
  // The temporary files of jobs left beside a job file ("<name>.plothost-XXXXXX").
  static std::string left_beside(const std::filesystem::path& out) {
    std::string left;
    std::error_code ec;
    const std::string prefix = out.filename().string() + ".plothost-";
    for (const auto& e : std::filesystem::directory_iterator(out.parent_path(), ec))
      if (e.path().filename().string().starts_with(prefix)) left += e.path().filename().string() + " ";
    return left;
  }
  // The job of a plot printed to a regular file.
  std::string normal_job() const {
    EXPECT_EQ(print(kPlot).status, 0);
    std::ifstream in(job(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A plot the device prints.
  static inline const std::vector<std::string> kPlot = {"--set", "QuixID=0x0100"};

  testenv::TempDir dir;
};

TEST_F(PlothostPrint, RunsAPictureThroughTheDevice) {
  auto r = print({"--set", "QuixID=0x0100"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find('['), std::string::npos) << "no message box: " << r.output;
  EXPECT_TRUE(std::filesystem::exists(job()));
  EXPECT_EQ(left_in_temp_folder(), "") << "the job's folder goes with the job";
  EXPECT_EQ(left_beside(job()), "");
  auto bad = testenv::run_program(plothost(), {"print"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(print({"--set", "QuixID"}).status, 2);
  EXPECT_EQ(print({"--set", "QuixID=1x"}).status, 2);
}

TEST_F(PlothostPrint, RefusedPlotsShowTheBoxFailAndWriteNoJob) {
  const struct {
    std::vector<std::string> options;
    const char* box;
  } refusals[] = {
      {{"--set", "QuixID=0x0100", "--set", "SelectedColor=0", "--set", "ColorMatch=7"},
       "[Illegal print setting] The print setting ColorMatch holds a value that is none of its choices."},
      {{"--set", "QuixID=0x0100", "--set", "Device_ID=3"}, "[Illegal print setting] The print setting Device_ID"},
      {{"--set", "QuixID=0x7777"},
       "[Illegal print setting] Media Type is not specified. Open Custom Properties and specify the Media type."},
      // The Image mode of the LPR300 prints method 4 at 600 dpi only; the plot is at 300.
      {{"--set", "QuixID=0x0100", "--set", "QuixOptMode=4", "--set", "QuixPrintMethod=4"},
       "[Illegal print setting] Printing cannot be performed on the specified media with the current selections for "
       "resolution and the number of colors."},
  };
  for (const auto& refusal : refusals) {
    auto r = print(refusal.options);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(refusal.box), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(job()));
    EXPECT_EQ(left_beside(job()), "");
  }

  std::filesystem::remove(drivers() / "3" / "ORLP300M.QXF");
  auto r = print({"--set", "QuixID=0x0100"});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("[Printing failed.] The largoPRINT Printer Driver for LPR300 is either not installed "
                          "correctly or not installed at all. Please install."),
            std::string::npos)
      << r.output;
  EXPECT_FALSE(std::filesystem::exists(job()));
}

// Plots of one user printed at the same moment: each job keeps its files in a folder of its
// own, so every job comes out as it does printed alone.
TEST_F(PlothostPrint, PlotsPrintedAtOnceComeOutAsPrintedAlone) {
  const std::string floor_plan = (testenv::source_dir() / "examples" / "floor_plan.drw").string();
  const std::string poster = (testenv::source_dir() / "examples" / "poster.drw").string();
  const std::vector<std::vector<std::string>> plots = {
      {"--drawing", floor_plan, "--resolution", "0", "--colour", "0", "--set", "QuixID=0x0100", "--set",
       "QuixOptMode=2", "--set", "SelectedColor=1"},
      {"--drawing", poster, "--resolution", "1", "--colour", "0", "--set", "QuixID=0x0400", "--set", "QuixOptMode=4",
       "--set", "SelectedColor=0"},
      {"--drawing", floor_plan, "--resolution", "1", "--colour", "2", "--set", "QuixID=0x0100"},
      {"--drawing", poster, "--resolution", "0", "--colour", "4", "--set", "QuixID=0x0400"},
  };
  std::vector<std::string> alone;
  for (size_t p = 0; p < plots.size(); ++p) {
    const auto out = dir.path() / ("alone-" + std::to_string(p) + ".prn");
    auto r = print(plots[p], out);
    ASSERT_EQ(r.status, 0) << p << ": " << r.output;
    alone.push_back(read_text(out));
  }
  for (size_t p = 1; p < alone.size(); ++p) ASSERT_NE(alone[p], alone[p - 1]) << "the plots differ";

  // Three of each plot at once.
  constexpr int kEach = 3;
  std::vector<std::filesystem::path> outs;
  std::vector<std::vector<std::string>> args;
  for (size_t i = 0; i < plots.size() * kEach; ++i) {
    outs.push_back(dir.path() / ("at-once-" + std::to_string(i) + ".prn"));
    args.push_back(print_args(plots[i % plots.size()], outs[i]));
  }
  std::vector<testenv::ProgramResult> results(outs.size());
  std::vector<std::thread> runs;
  for (size_t i = 0; i < results.size(); ++i)
    runs.emplace_back([&, i] { results[i] = testenv::run_program(plothost(), args[i]); });
  for (std::thread& t : runs) t.join();
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].status, 0) << i << ": " << results[i].output;
    EXPECT_TRUE(read_text(outs[i]) == alone[i % plots.size()]) << "job " << i << " is not plot " << i % plots.size();
  }
  EXPECT_EQ(left_in_temp_folder(), "");
}

// A job folder whose process is gone is held by nobody: the next job removes it, and never a
// folder a live job holds.
TEST_F(PlothostPrint, NextJobRemovesTheFoldersOfGoneJobsOnly) {
  std::filesystem::create_directories(temp_folder());
  std::filesystem::permissions(temp_folder(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  const auto victim = dir.path() / "victim";
  std::ofstream(victim) << "keep";
  // A process that holds a job folder as a job does; it exits, or waits to be killed.
  auto holder = [](const std::filesystem::path& folder, bool stays) {
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "Zemo.dat") << "rows";
    std::ofstream(folder / "sub" / "csc1.tbl") << "table";
    int ready[2];
    if (pipe(ready) != 0) return pid_t(-1);
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      const char held = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      if (write(ready[1], &held, 1) != 1 || !stays) _exit(0);
      for (;;) pause();
    }
    char held = 'n';
    if (pid < 0 || read(ready[0], &held, 1) != 1 || held != 'y') ADD_FAILURE() << "no holder of " << folder;
    close(ready[0]);
    close(ready[1]);
    if (!stays && pid > 0) waitpid(pid, nullptr, 0);
    return pid;
  };
  const auto gone = temp_folder() / "job-gone00", live = temp_folder() / "job-live00";
  holder(gone, false);
  std::filesystem::create_symlink(victim, gone / "MRTA.dat");
  const pid_t live_pid = holder(live, true);
  ASSERT_GT(live_pid, 0);

  auto r = print({"--set", "QuixID=0x0100"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_TRUE(std::filesystem::exists(live / "sub" / "csc1.tbl")) << "a live job's folder stays whole";
  EXPECT_EQ(read_text(victim), "keep") << "a link is removed, not followed";

  kill(live_pid, SIGKILL);
  waitpid(live_pid, nullptr, 0);
  r = print({"--set", "QuixID=0x0100"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(left_in_temp_folder(), "") << "the killed job's folder is removed by the next job";
}

// A table file that cannot be written whole refuses the job at its start, and the job keeps
// nothing: neither its table files nor an empty job stream.
TEST_F(PlothostPrint, FilesThatCannotBeWrittenRefuseTheJobAndStayNot) {
  const std::vector<std::string> args = print_args({"--set", "QuixID=0x0100"});
  std::vector<std::string> shell = {"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"", plothost()};
  shell.insert(shell.end(), args.begin(), args.end());
  auto r = testenv::run_program("/bin/sh", shell);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("[Printing failed.] A printer driver error has occurred."), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Debug"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(job()));
  EXPECT_EQ(left_in_temp_folder(), "");
}

// Paths are bytes: a temporary folder whose name is not UTF-8 takes the job as any other.
TEST_F(PlothostPrint, TemporaryFolderWhoseNameIsNotUtf8PrintsTheSameJob) {
  auto r = print({"--set", "QuixID=0x0100"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string plain = read_text(job());
  ASSERT_FALSE(plain.empty());

  const auto odd = dir.path() / "temp\xFF";
  std::filesystem::create_directories(odd);
  setenv("TMPDIR", odd.c_str(), 1);
  const auto out = dir.path() / "odd.prn";
  r = print({"--set", "QuixID=0x0100"}, out);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(read_text(out) == plain) << "the same job";
  EXPECT_TRUE(std::filesystem::exists(odd / ("orlw-" + std::to_string(geteuid())) / "jobs.lock"));
  EXPECT_EQ(left_in(odd / ("orlw-" + std::to_string(geteuid()))), "");
}

// A FIFO in the test's folder whose other end a thread serves: it reads (all that comes, or
// up to a limit and then goes away), or writes a text. finish() waits for the thread, first
// releasing it if it still waits for the program to open the FIFO (a program that never did,
// or that replaced the FIFO with a file: the FIFO is reached through a second name of its own).
class Fifo {
 public:
  explicit Fifo(std::filesystem::path path) : path_(std::move(path)), other_name_(path_.string() + ".same-fifo") {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0 && ::link(path_.c_str(), other_name_.c_str()) == 0;
  }
  ~Fifo() {
    if (thread_.joinable()) finish();
  }
  const std::filesystem::path& path() const { return path_; }
  bool made() const { return made_; }

  void read(size_t limit = SIZE_MAX) {
    reader_ = true;
    thread_ = std::thread([this, limit] {
      const int fd = ::open(other_name_.c_str(), O_RDONLY | O_CLOEXEC);
      char buffer[65536];
      while (fd >= 0 && text_.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - text_.size()));
        if (n == 0 || (n < 0 && errno != EINTR)) break;
        if (n > 0) text_.append(buffer, size_t(n));
      }
      if (fd >= 0) ::close(fd);
      done_ = true;
    });
  }
  // Writes the text once the program opened the FIFO, after calling `when_open`.
  void write(std::string text, std::function<void()> when_open = {}) {
    reader_ = false;
    text_ = std::move(text);
    thread_ = std::thread([this, when_open] {
      const int fd = ::open(other_name_.c_str(), O_WRONLY | O_CLOEXEC);
      if (when_open) when_open();
      if (fd >= 0) {
        EXPECT_EQ(::write(fd, text_.data(), text_.size()), ssize_t(text_.size()));
        ::close(fd);
      }
      done_ = true;
    });
  }
  // What was read.
  std::string finish() {
    // A reader waiting to open is released by a writer that opens and closes at once: it sees
    // the end of the data. A writer is released by a reader that stays open until the writer
    // is done, so its text goes into the pipe and meets no broken pipe.
    int held = -1;
    while (!done_) {
      if (held < 0) held = ::open(other_name_.c_str(), (reader_ ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
      if (held >= 0 && reader_) {
        ::close(held);
        held = -1;
      }
      std::this_thread::yield();
    }
    thread_.join();
    if (held >= 0) ::close(held);
    return text_;
  }

 private:
  std::filesystem::path path_;
  std::string other_name_;
  bool made_ = false;
  bool reader_ = true;
  std::thread thread_;
  std::atomic<bool> done_{false};
  std::string text_;
};

// A node of the system's device `name` (/dev/null, /dev/full) to print to. As root it is a new
// node of the same device in the folder, since a plothost that replaced its output would
// replace the system's node; any other user gets the system's own, which it cannot replace.
// Empty when no node could be made.
std::filesystem::path device_node(const std::string& name, const std::filesystem::path& folder) {
  const std::filesystem::path system = "/dev/" + name;
  if (::geteuid() != 0) return system;
  struct stat st;
  const std::filesystem::path node = folder / name;
  if (::stat(system.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return {};
  if (::mknod(node.c_str(), S_IFCHR | 0666, st.st_rdev) != 0) return {};
  return node;
}

bool is_character_device(const std::filesystem::path& path) {
  return std::filesystem::is_character_file(std::filesystem::symlink_status(path));
}

TEST_F(PlothostPrint, FullOutputFailsTheRunNamingTheErrorAndLeavesNoJob) {
  // A device on which every write fails for want of space.
  const std::filesystem::path full = device_node("full", dir.path());
  if (full.empty()) GTEST_SKIP() << "no node of /dev/full could be made";
  auto r = print_to(full);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("plothost: " + full.string() + ": " + std::strerror(ENOSPC)), std::string::npos) << r.output;
  EXPECT_TRUE(is_character_device(full));
  EXPECT_EQ(left_beside(full), "");

  // A regular file on a disk that fills up: a file system of 32 KiB (the job is larger) in a
  // mount namespace of the run; what is left on it is listed before the namespace goes.
  const std::filesystem::path disk = dir.path() / "disk";
  std::filesystem::create_directory(disk);
  const std::string unshare = ::geteuid() == 0 ? "-m" : "-rm";
  const std::string mount = "mount -t tmpfs -o size=32k tmpfs \"$0\"";
  if (testenv::run_program("unshare", {unshare, "sh", "-c", mount, disk.string()}).status != 0)
    GTEST_SKIP() << "no file system could be mounted for the run";
  std::vector<std::string> args = print_args(kPlot, disk / "job.prn");
  const std::string run = mount + " || exit 9; \"$@\"; s=$?; echo \"left: [$(ls -A \"$0\")]\"; exit $s";
  args.insert(args.begin(), {unshare, "sh", "-c", run, disk.string(), plothost()});
  r = testenv::run_program("unshare", args);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("plothost: " + (disk / "job.prn").string() + ": " + std::strerror(ENOSPC)), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("left: []"), std::string::npos) << r.output;
}

TEST_F(PlothostPrint, DeviceOrFifoIsWrittenAsItIs) {
  setenv("SOURCE_DATE_EPOCH", "1714608000", 1);  // the same job in every run
  const std::string expected = normal_job();
  ASSERT_GT(expected.size(), 0u);
  std::filesystem::remove(job());

  Fifo fifo(job());
  ASSERT_TRUE(fifo.made());
  fifo.read();
  auto r = print_to(job());
  const std::string read = fifo.finish();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(read == expected) << "read " << read.size() << " bytes of a " << expected.size() << "-byte job";
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(job())));
  EXPECT_EQ(left_beside(job()), "");

  const std::filesystem::path null = device_node("null", dir.path());
  if (null.empty()) GTEST_SKIP() << "no node of /dev/null could be made";
  r = print_to(null);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(is_character_device(null));
  EXPECT_EQ(left_beside(null), "");
}

TEST_F(PlothostPrint, FifoWhoseReaderGoesAwayFailsTheRun) {
  Fifo fifo(job());
  ASSERT_TRUE(fifo.made());
  // The reader takes nothing: the job (far more than a pipe holds) meets a broken pipe.
  fifo.read(0);
  auto r = print_to(job());
  fifo.finish();
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("plothost: " + job().string() + ": " + std::strerror(EPIPE)), std::string::npos) << r.output;
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(job())));
}

TEST_F(PlothostPrint, FolderIsRefused) {
  const std::filesystem::path folder = dir.path() / "jobs";
  std::filesystem::create_directory(folder);
  auto r = print_to(folder);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("plothost: " + folder.string() + ": " + std::strerror(EISDIR)), std::string::npos)
      << r.output;
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_EQ(left_beside(folder), "");
}

TEST_F(PlothostPrint, FailedRenameLeavesNoTemporaryFile) {
  // The drawing comes through a FIFO, which plothost reads after it chose how to write the job
  // and before it renames the job: a folder made under the job's name in between makes the
  // rename fail.
  Fifo drawing(dir.path() / "drawing.drw");
  ASSERT_TRUE(drawing.made());
  drawing.write("drawing 1\nline 10 10 100 100\n", [this] { std::filesystem::create_directories(job() / "kept"); });
  std::vector<std::string> options = kPlot;
  options.insert(options.end(), {"--drawing", drawing.path().string()});
  auto r = print_to(job(), options);
  drawing.finish();
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("plothost: " + job().string() + ": " + std::strerror(EISDIR)), std::string::npos) << r.output;
  EXPECT_TRUE(std::filesystem::is_directory(job() / "kept"));
  EXPECT_EQ(left_beside(job()), "");
}

}  // namespace
