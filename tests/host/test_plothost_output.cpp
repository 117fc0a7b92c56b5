// plothost's job file: the temporary file of each job beside it, what a failed or interrupted
// job leaves (nothing), links, outputs that cannot be written, and a process out of memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "test_env.h"

namespace {

using testenv::names_in;
using testenv::read_text;

namespace fs = std::filesystem;

std::string plothost() { return (testenv::build_dir() / "host" / "plothost").string(); }

// Signals that end a process by default, as a test sends them, and their names.
const struct {
  int number;
  const char* name;
} kEndingSignals[] = {{SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},  {SIGQUIT, "SIGQUIT"},
                      {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}};

// plothost run in a child of its own, so that a test can signal it and limit it. Its standard
// output and error go to a file; signals the test process may ignore are reset, no core file
// is written, and `limit` (a resource and its value) applies to the child alone. `prepare`
// runs in the child just before plothost starts (its standard streams set, other descriptors
// still open); it may make only system calls.
class Child {
 public:
  Child(const fs::path& log, std::vector<std::string> args, int resource = -1, rlim_t limit = 0,
        const std::function<void()>& prepare = {})
      : log_(log) {
    args.insert(args.begin(), plothost());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
      for (const auto& s : kEndingSignals) ::signal(s.number, SIG_DFL);
      for (int s : {SIGPIPE, SIGXFSZ}) ::signal(s, SIG_DFL);
      const rlimit no_core = {0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::dup2(out, 1);
      ::dup2(out, 2);
      if (prepare) prepare();
      ::close_range(3, ~0u, 0);
      const rlimit r = {limit, limit};
      if (resource >= 0 && ::setrlimit(resource, &r) != 0) ::_exit(120);
      ::execv(argv[0], argv.data());
      ::_exit(121);
    }
    if (out >= 0) ::close(out);
  }
  ~Child() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      finish();
    }
  }
  pid_t pid() const { return pid_; }
  // Waits for the child: its exit status, or kKilledBy + the signal that ended it.
  static constexpr int kKilledBy = 1000;
  int finish() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? kKilledBy + WTERMSIG(status) : -1;
  }
  std::string output() const { return read_text(log_); }

 private:
  fs::path log_;
  pid_t pid_ = -1;
  bool waited_ = false;
};

// A FIFO the test writes a drawing into once plothost opened it, first calling `when_open`
// (plothost has planned its output by then and has not started the job). finish() lets a
// writer go whose plothost never opened the FIFO.
class DrawingFifo {
 public:
  explicit DrawingFifo(fs::path path) : path_(std::move(path)) { made_ = ::mkfifo(path_.c_str(), 0600) == 0; }
  ~DrawingFifo() {
    finish();
    ::unlink(path_.c_str());
  }
  bool made() const { return made_; }
  const fs::path& path() const { return path_; }
  void serve(std::string text, std::function<void()> when_open) {
    thread_ = std::thread([this, text = std::move(text), when_open = std::move(when_open)] {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      if (!released_) {
        when_open();
        // The reader may be gone (a signal ended it): a broken pipe is no failure here.
        ::signal(SIGPIPE, SIG_IGN);
        [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
      }
      ::close(fd);
    });
  }
  void finish() {
    if (!thread_.joinable()) return;
    released_ = true;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    thread_.join();
    if (fd >= 0) ::close(fd);
  }

 private:
  fs::path path_;
  bool made_ = false;
  std::atomic<bool> released_{false};
  std::thread thread_;
};

// An installation with the models' databases; jobs go to `out_folder`, the plots' temporary
// files to a folder of the test.
class PlothostOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    auto qxfgen = testenv::build_dir() / "tools" / "qxfgen" / "qxfgen";
    ASSERT_EQ(testenv::run_program(qxfgen.string(), {"--driver-dir", drivers().string()}).status, 0);
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir) old_tmpdir = tmpdir;
    setenv("TMPDIR", dir.path().c_str(), 1);
    setenv("SOURCE_DATE_EPOCH", "1714608000", 1);
    fs::create_directory(out_folder());
  }
  // The next test's folder is made where this test's was.
  void TearDown() override {
    if (old_tmpdir) setenv("TMPDIR", old_tmpdir->c_str(), 1);
    else unsetenv("TMPDIR");
  }
  fs::path drivers() const { return dir.path() / "drivers"; }
  fs::path out_folder() const { return dir.path() / "out"; }
  fs::path job() const { return out_folder() / "job.prn"; }
  fs::path temp_folder() const { return dir.path() / ("orlw-" + std::to_string(geteuid())); }
  // What jobs left in the user's temporary folder besides the lock file they share.
  std::string left_in_temp_folder() const { return names_in(temp_folder(), "jobs.lock"); }
  std::vector<std::string> args(const fs::path& out, std::vector<std::string> options = kPlot) const {
    std::vector<std::string> a = {
        "print", testenv::module_path('e').string(), "--driver-dir", drivers().string(), "--out", out.string()};
    a.insert(a.end(), options.begin(), options.end());
    return a;
  }
  testenv::ProgramResult print(const fs::path& out, std::vector<std::string> options = kPlot) const {
    return testenv::run_program(plothost(), args(out, std::move(options)));
  }
  // The job of a plot printed alone to a name of its own.
  std::string alone(std::vector<std::string> options = kPlot) const {
    const fs::path out = dir.path() / "alone.prn";
    auto r = print(out, std::move(options));
    EXPECT_EQ(r.status, 0) << r.output;
    std::string bytes = read_text(out);
    fs::remove(out);
    return bytes;
  }
  fs::path log(const std::string& name) const { return dir.path() / (name + ".log"); }

  // A plot the device prints.
  static inline const std::vector<std::string> kPlot = {"--set", "QuixID=0x0100"};
  static inline const std::string kDrawing = "drawing 1\nline 10 10 100 100\n";

  testenv::TempDir dir;
  std::optional<std::string> old_tmpdir;
};

// Whether the process has a file of `folder` open.
bool has_file_open_in(pid_t pid, const fs::path& folder) {
  std::error_code ec;
  const std::string prefix = fs::canonical(folder).string() + "/";
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code link_ec;
    if (fs::read_symlink(e.path(), link_ec).string().starts_with(prefix)) return true;
  }
  return false;
}

// Two jobs printed to one name at once each write a file of their own: the first is stopped
// once it has its output open, the second prints whole meanwhile, then the first goes on. Both
// succeed, the name holds the job that finished last, whole, and nothing else is left.
TEST_F(PlothostOutput, OverlappingPrintsToOneNameLeaveOneWholeJob) {
  const std::string floor_plan = (testenv::source_dir() / "examples" / "floor_plan.drw").string();
  // The job stopped is the shorter: written over the longer, it would leave the longer's tail.
  const std::vector<std::string> first = {"--set", "QuixID=0x0100", "--drawing", floor_plan, "--colour", "4"};
  const std::vector<std::string> second = {"--set", "QuixID=0x0100", "--drawing", floor_plan, "--colour",
                                           "2",     "--resolution",  "1"};
  const std::string first_job = alone(first), second_job = alone(second);
  ASSERT_FALSE(first_job.empty());
  ASSERT_LT(first_job.size(), second_job.size());

  Child stopped(log("first"), args(job(), first));
  bool open = false;
  while (!(open = has_file_open_in(stopped.pid(), out_folder()))) {
    int status;
    if (::waitpid(stopped.pid(), &status, WNOHANG) != 0) break;
    std::this_thread::yield();
  }
  ASSERT_TRUE(open) << "the first job never had its output open";
  ASSERT_EQ(::kill(stopped.pid(), SIGSTOP), 0);
  Child meanwhile(log("second"), args(job(), second));
  EXPECT_EQ(meanwhile.finish(), 0) << meanwhile.output();
  ASSERT_EQ(::kill(stopped.pid(), SIGCONT), 0);
  EXPECT_EQ(stopped.finish(), 0) << stopped.output();
  EXPECT_TRUE(read_text(job()) == first_job) << "a job of " << read_text(job()).size() << " bytes is not the "
                                             << first_job.size() << "-byte job that finished last";
  EXPECT_EQ(names_in(out_folder()), "job.prn");
  EXPECT_EQ(left_in_temp_folder(), "");
}

// What stands beside the output under another name is no job's: a job that fails leaves it
// as it is, and the output is not made.
TEST_F(PlothostOutput, FailedJobLeavesWhatStandsBesideTheOutputAlone) {
  const fs::path victim = dir.path() / "victim";
  std::ofstream(victim) << "keep";
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
  } things[] = {
      {"job.prn.partial", [](const fs::path& p) { std::ofstream(p) << "user's"; }},
      {"job.prn.partial", [](const fs::path& p) { fs::create_directory(p); }},
      {"job.prn.partial", [&](const fs::path& p) { fs::create_symlink(victim, p); }},
      {"job.prn.plothost-AAAAAA", [](const fs::path& p) { std::ofstream(p) << "user's"; }},
  };
  for (const auto& thing : things) {
    const fs::path path = out_folder() / thing.name;
    thing.make(path);
    const auto type = fs::symlink_status(path).type();
    // The device refuses the plot: an unknown medium.
    auto r = print(job(), {"--set", "QuixID=0x7777"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(names_in(out_folder()), thing.name) << "nothing made, nothing removed";
    EXPECT_EQ(fs::symlink_status(path).type(), type) << thing.name;
    if (type == fs::file_type::regular) {
      EXPECT_EQ(read_text(path), "user's");
    }
    EXPECT_EQ(read_text(victim), "keep");
    fs::remove(path);
  }
}

// The job file's folder removed, or the job's temporary file deleted, while the job runs: the
// rename fails and the run fails naming the job file and the system's error.
TEST_F(PlothostOutput, OutputThatGoesAwayDuringTheJobFailsTheRun) {
  const struct {
    const char* what;
    std::function<void()> remove;
  } cases[] = {
      {"the folder", [this] { fs::remove_all(out_folder()); }},
      {"the temporary file",
       [this] {
         for (const auto& e : fs::directory_iterator(out_folder())) fs::remove(e.path());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(out_folder());
    DrawingFifo fifo(dir.path() / "drawing.drw");
    ASSERT_TRUE(fifo.made());
    fifo.serve(kDrawing, c.remove);
    std::vector<std::string> options = kPlot;
    options.insert(options.end(), {"--drawing", fifo.path().string()});
    auto r = print(job(), options);
    fifo.finish();
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("plothost: " + job().string() + ": " + std::strerror(ENOENT)), std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(job()));
    EXPECT_EQ(left_in_temp_folder(), "");
  }
}

// A process holding a job folder as a live job does, until the object goes.
class LiveJob {
 public:
  explicit LiveJob(const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "Zemo.dat") << "rows";
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
  }
  ~LiveJob() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// Every signal that ends a process by default (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, ...)
// ends plothost as the signal would, removing the job's temporary output and its job folder,
// and nothing else: another job's folder and the user's files stay. One line tells that the
// print was interrupted. The signal comes while plothost reads its drawing (the temporary
// output made, no job folder yet: no job written) or while it opens its output, a FIFO (the
// job folder full: what reached the FIFO is no whole job).
TEST_F(PlothostOutput, EndingSignalsRemoveTheJobsFilesAndEndPlothostAsTheSignalWould) {
  fs::create_directories(temp_folder());
  fs::permissions(temp_folder(), fs::perms::owner_all, fs::perm_options::replace);
  // The test process holds it, as another job's plothost would; its flock is not plothost's.
  LiveJob other(temp_folder() / "job-other0");
  ASSERT_TRUE(other.held());
  std::ofstream(out_folder() / "job.prn.plothost-user00") << "user's";
  const std::string before_out = names_in(out_folder());

  for (const auto& [signal, name] : kEndingSignals) {
    SCOPED_TRACE(name);
    {
      // Reading the drawing: the temporary output stands beside the job file.
      DrawingFifo fifo(dir.path() / "drawing.drw");
      ASSERT_TRUE(fifo.made());
      std::vector<std::string> options = kPlot;
      options.insert(options.end(), {"--drawing", fifo.path().string()});
      Child child(log("drawing"), args(job(), options));
      std::string during;
      fifo.serve(kDrawing, [&, signal = signal] {
        during = names_in(out_folder());
        ::kill(child.pid(), signal);
      });
      EXPECT_EQ(child.finish(), Child::kKilledBy + signal) << child.output();
      fifo.finish();
      EXPECT_NE(during, before_out) << "the temporary output was made";
      EXPECT_EQ(names_in(out_folder()), before_out);
      EXPECT_EQ(left_in_temp_folder(), "job-other0");
      EXPECT_EQ(child.output(), "plothost: " + std::string(name) + " interrupted the print; no job was written\n");
    }
    {
      // Opening the output: the job folder holds the job's files.
      const fs::path fifo = dir.path() / "fifo.prn";
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      Child child(log("fifo"), args(fifo));
      const int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      const std::string during = names_in(temp_folder());
      ::kill(child.pid(), signal);
      EXPECT_EQ(child.finish(), Child::kKilledBy + signal) << child.output();
      ::close(reader);
      fs::remove(fifo);
      EXPECT_NE(during.find("job-", during.find("job-") + 1), std::string::npos) << "the job's folder: " << during;
      EXPECT_EQ(left_in_temp_folder(), "job-other0");
      EXPECT_TRUE(fs::exists(temp_folder() / "job-other0" / "Zemo.dat"));
      EXPECT_EQ(child.output(), "plothost: " + std::string(name) +
                                    " interrupted the print; what reached the output is not a whole job\n");
    }
  }
  EXPECT_EQ(read_text(out_folder() / "job.prn.plothost-user00"), "user's");
}

// A job file that passes the file-size limit fails as a full disk does, and leaves nothing.
TEST_F(PlothostOutput, FileSizeLimitFailsTheWriteNamingTheError) {
  const std::string one = alone();
  ASSERT_FALSE(one.empty());
  // Three copies go out; the limit lets the job's own files (about one job each) through and
  // stops the job file within its second copy.
  std::vector<std::string> options = kPlot;
  options.insert(options.end(), {"--copies", "3"});
  Child child(log("limit"), args(job(), options), RLIMIT_FSIZE, 2 * one.size());
  EXPECT_EQ(child.finish(), 1) << child.output();
  EXPECT_NE(child.output().find("plothost: " + job().string() + ": " + std::strerror(EFBIG)), std::string::npos)
      << child.output();
  EXPECT_EQ(names_in(out_folder()), "");
  EXPECT_EQ(left_in_temp_folder(), "");
}

// An allocation that fails (a picture larger than the address space lets the process have)
// fails the run with "out of memory" and leaves nothing.
TEST_F(PlothostOutput, OutOfMemoryFailsTheRunAndLeavesNothing) {
#ifdef ORLW_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer cannot run with an address-space limit";
#endif
  fs::copy_file(testenv::source_dir() / "examples" / "lake.png", dir.path() / "lake.png");
  // 300 mm square at 600 dpi: about 50 Mi pixels, 200 MiB in memory.
  std::ofstream(dir.path() / "big.drw") << "drawing 1\nsize 841 1189\nimage 10 10 300 300 lake.png\n";
  const std::vector<std::string> options = {"--set",        "QuixID=0x0100",
                                            "--size",       "ISO_A0_(841.00_x_1189.00_MM)",
                                            "--resolution", "1",
                                            "--drawing",    (dir.path() / "big.drw").string()};
  Child child(log("memory"), args(job(), options), RLIMIT_AS, rlim_t(256) << 20);
  EXPECT_EQ(child.finish(), 1) << child.output();
  EXPECT_NE(child.output().find("plothost: out of memory"), std::string::npos) << child.output();
  EXPECT_EQ(names_in(out_folder()), "");
  EXPECT_EQ(left_in_temp_folder(), "");
}

// A link is followed: the file it names gets the job (through a temporary file in that file's
// folder) and the link stays a link.
TEST_F(PlothostOutput, LinkToARegularFileKeepsTheLinkAndWritesItsTarget) {
  const std::string expected = alone();
  ASSERT_FALSE(expected.empty());
  const fs::path targets = dir.path() / "targets";
  fs::create_directory(targets);
  std::ofstream(targets / "job.prn") << "old job";
  const struct {
    const char* what;
    std::function<void()> make;
  } links[] = {
      {"a link to the file in another folder", [&] { fs::create_symlink(targets / "job.prn", job()); }},
      {"a relative link to a relative link",
       [&] {
         fs::create_symlink("../targets/job.prn", out_folder() / "step.prn");
         fs::create_symlink("step.prn", job());
       }},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.what);
    link.make();
    const std::string out_names = names_in(out_folder());
    auto r = print(job());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_symlink(job()));
    EXPECT_TRUE(read_text(targets / "job.prn") == expected);
    EXPECT_EQ(names_in(targets), "job.prn");
    EXPECT_EQ(names_in(out_folder()), out_names);
    for (const auto& e : fs::directory_iterator(out_folder())) fs::remove(e.path());
    std::ofstream(targets / "job.prn") << "old job";
  }
}

// An output that cannot be written is refused before the job with the path and the system's
// error, never as the device's failure to load its file writer.
TEST_F(PlothostOutput, OutputThatCannotBeOpenedNamesThePathAndTheError) {
  const fs::path socket_path = out_folder() / "socket";
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << socket_path;
  std::ofstream(out_folder() / "file") << "a file";

  const struct {
    fs::path out;
    int error;
    int resource;  // limited for the run (-1: none) to 4: standard input, output, error and one more
  } cases[] = {
      {dir.path() / "missing" / "job.prn", ENOENT, -1},
      {out_folder() / "file" / "job.prn", ENOTDIR, -1},
      {socket_path, ENXIO, -1},
      {job(), EMFILE, RLIMIT_NOFILE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    Child child(log("open"), args(c.out), c.resource, 4);
    EXPECT_EQ(child.finish(), 1) << child.output();
    const std::string output = child.output();
    EXPECT_NE(output.find("plothost: " + c.out.string() + ": " + std::strerror(c.error)), std::string::npos) << output;
    EXPECT_EQ(output.find("Error 104"), std::string::npos) << output;
    EXPECT_EQ(output.find('['), std::string::npos) << "no message box: " << output;
    EXPECT_EQ(names_in(out_folder()), "file socket");
    EXPECT_EQ(left_in_temp_folder(), "");
  }
  ::close(s);
}

// A plot refused for want of a medium is followed by a line on how to choose one; a plot with
// a medium set is not, whatever the device refused.
TEST_F(PlothostOutput, PlotWithoutMediumTellsHowToChooseOne) {
  const struct {
    std::vector<std::string> options;
    bool hint;
  } plots[] = {
      {{}, true},
      {{"--set", "QuixID=0"}, true},
      {{"--set", "QuixID=0x7777"}, false},
      {{"--set", "QuixID=0x0100", "--set", "Device_ID=3"}, false},
      {{"--set", "QuixID=0x0100"}, false},
  };
  for (const auto& plot : plots) {
    auto r = print(job(), plot.options);
    SCOPED_TRACE(r.output);
    const size_t hint = r.output.find("plothost: no medium is chosen: give one with --set QuixID=<id>");
    EXPECT_EQ(hint != std::string::npos, plot.hint);
    if (!plot.hint) continue;
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(r.output.find("[Illegal print setting] Media Type is not specified."), hint) << "after the box";
    EXPECT_NE(r.output.find("plothost properties", hint), std::string::npos);
    EXPECT_NE(r.output.find("plothost caps", hint), std::string::npos);
  }
}

// Everything readable from `fd` until its other end is closed.
std::string read_to_end(int fd) {
  std::string bytes;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    bytes.append(buffer, size_t(n));
  }
  return bytes;
}

// --out naming a file the print reads, by its own name, a link or another hard link, is a
// mistake on the command line: refused before the plug-in loads, naming both; every file
// stays as it was and nothing is left beside it.
TEST_F(PlothostOutput, OutputThatIsAFileThePrintReadsIsRefusedNamingBoth) {
  // The print's inputs, copies of the test's own: the module with its companions, a settings
  // file, a drawing with a picture, the databases of both database folders.
  const fs::path modules = dir.path() / "module";
  fs::create_directory(modules);
  for (const char* file : {"orlw10e10_10.hdi", "orlw10e10_10Res.dll", "orlw10e10_10.DRC"})
    fs::copy_file(testenv::build_dir() / "modules" / file, modules / file);
  const fs::path module = modules / "orlw10e10_10.hdi", settings = dir.path() / "my.settings";
  const fs::path drawing = dir.path() / "picture.drw", picture = dir.path() / "lake.png";
  std::ofstream(settings) << "QuixID=256\n";
  std::ofstream(drawing) << "drawing 1\nimage 10 10 50 50 lake.png\n";
  fs::copy_file(testenv::source_dir() / "examples" / "lake.png", picture);
  fs::create_directory(drivers() / "2");
  fs::copy_file(drivers() / "3" / "ORLP300M.QXF", drivers() / "2" / "ORLP300M.QXF");
  fs::create_symlink(drawing, out_folder() / "drawing-link.prn");
  fs::create_hard_link(settings, out_folder() / "settings-link.prn");
  const std::string database = "a parameter database of the printer-driver directory";

  const struct {
    fs::path out;
    const char* what;
    fs::path input;
  } cases[] = {
      {module, "the plug-in module", module},
      {modules / "orlw10e10_10Res.dll", "the plug-in's resource library", modules / "orlw10e10_10Res.dll"},
      {modules / "orlw10e10_10.DRC", "the plug-in's property file", modules / "orlw10e10_10.DRC"},
      {settings, "the settings file", settings},
      {out_folder() / "settings-link.prn", "the settings file", settings},
      {drawing, "the drawing", drawing},
      {out_folder() / "drawing-link.prn", "the drawing", drawing},
      {picture, "a picture of the drawing", picture},
      {drivers() / "3" / "ORLP200M.QXF", database.c_str(), drivers() / "3" / "ORLP200M.QXF"},
      {drivers() / "2" / "ORLP300M.QXF", database.c_str(), drivers() / "2" / "ORLP300M.QXF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const std::string before = read_text(c.input), names = names_in(c.out.parent_path());
    auto r =
        testenv::run_program(plothost(), {"print", module.string(), "--driver-dir", drivers().string(), "--settings",
                                          settings.string(), "--drawing", drawing.string(), "--out", c.out.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "plothost: --out " + c.out.string() + " is the same file as " + c.what + " " +
                            c.input.string() + ": give the job file another name\nsee plothost --help\n");
    EXPECT_TRUE(read_text(c.input) == before) << "the input is as it was";
    EXPECT_EQ(names_in(c.out.parent_path()), names);
    EXPECT_EQ(left_in_temp_folder(), "");
  }
}

// A job file the user may not write is refused as opening it for writing was, and stays as it
// was: one of the user's of mode 0444, and another user's in a folder both may write. Run as
// an ordinary user (the tests may run as root, who may write any file).
TEST_F(PlothostOutput, JobFileTheUserMayNotWriteIsRefused) {
  const bool root = ::geteuid() == 0;
  const uid_t user = root ? 65534 : ::geteuid();
  const gid_t group = root ? 65534 : ::getegid();
  const fs::path shared = dir.path() / "shared", temporary = dir.path() / "temporary";
  fs::create_directory(shared);
  fs::create_directory(temporary);
  fs::permissions(dir.path(), fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));
  fs::permissions(shared, fs::perms::all);
  // A temporary folder the user may use, so that the print, were it not refused, would succeed.
  fs::permissions(temporary, fs::perms::all);
  setenv("TMPDIR", temporary.c_str(), 1);
  struct Case {
    const char* what;
    fs::path out;
    uid_t owner;
    mode_t mode;
  };
  std::vector<Case> cases = {{"the user's file of mode 0444", shared / "read-only.prn", user, 0444}};
  if (root) cases.push_back({"another user's file", shared / "others.prn", 0, 0644});
  for (const Case& c : cases) {
    std::ofstream(c.out) << "old job";
    ASSERT_EQ(::chown(c.out.c_str(), c.owner, c.owner == user ? group : 0), 0);
    ASSERT_EQ(::chmod(c.out.c_str(), c.mode), 0);
  }
  const std::string names = names_in(shared);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child child(log("refused"), args(c.out), -1, 0, [root, user, group] {
      if (root && (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)) ::_exit(122);
    });
    EXPECT_EQ(child.finish(), 1);
    EXPECT_EQ(child.output(), "plothost: " + c.out.string() + ": " + std::strerror(EACCES) + "\n");
    EXPECT_EQ(read_text(c.out), "old job");
    EXPECT_EQ(names_in(shared), names);
  }
}

// A job file that is replaced keeps its permission bits; a hard link to it keeps the old job.
TEST_F(PlothostOutput, ReplacedJobFileKeepsItsPermissionBitsAndAHardLinkTheOldJob) {
  const std::string expected = alone();
  ASSERT_FALSE(expected.empty());
  for (const mode_t mode : {0600, 0640, 0664}) {
    SCOPED_TRACE(mode);
    std::ofstream(job()) << "old job";
    ASSERT_EQ(::chmod(job().c_str(), mode), 0);
    fs::create_hard_link(job(), out_folder() / "kept.prn");
    auto r = print(job());
    EXPECT_EQ(r.status, 0) << r.output;
    struct stat st;
    ASSERT_EQ(::stat(job().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_TRUE(read_text(job()) == expected);
    EXPECT_EQ(read_text(out_folder() / "kept.prn"), "old job");
    EXPECT_EQ(names_in(out_folder()), "job.prn kept.prn");
    for (const auto& e : fs::directory_iterator(out_folder())) fs::remove(e.path());
  }
}

// Started with standard output and error closed (and input too), plothost opens no file in
// their place: the warning of a drawing larger than the sheet goes nowhere, not into the job.
TEST_F(PlothostOutput, ClosedStandardStreamsTakeNeitherTheJobNorItsMessages) {
  const fs::path large = dir.path() / "large.drw";
  std::ofstream(large) << "drawing 1\nsize 297 420\nline 10 10 100 100\n";
  std::vector<std::string> options = kPlot;
  options.insert(options.end(), {"--drawing", large.string()});
  const std::string expected = alone(options);
  ASSERT_FALSE(expected.empty());
  const struct {
    const char* what;
    std::vector<int> closed;
  } cases[] = {{"output and error", {1, 2}}, {"input, output and error", {0, 1, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int>& closed = c.closed;
    Child child(log("closed"), args(job(), options), -1, 0, [&closed] {
      for (int fd : closed) ::close(fd);
    });
    EXPECT_EQ(child.finish(), 0);
    EXPECT_TRUE(read_text(job()) == expected)
        << "a job of " << read_text(job()).size() << " bytes, not " << expected.size();
    EXPECT_EQ(names_in(out_folder()), "job.prn");
    fs::remove(job());
  }
}

// Every name a file can have can be printed to: the temporary file's name is cut to fit. A
// name one byte longer is refused as the system refuses it.
TEST_F(PlothostOutput, EveryNameAFileCanHaveCanBePrintedTo) {
  const std::string expected = alone();
  ASSERT_FALSE(expected.empty());
  for (const size_t length : {240, 249, 255}) {
    const std::string name = std::string(length - 4, 'j') + ".prn";
    auto r = print(out_folder() / name);
    EXPECT_EQ(r.status, 0) << length << ": " << r.output;
    EXPECT_TRUE(read_text(out_folder() / name) == expected) << length;
    EXPECT_EQ(names_in(out_folder()), name);
    fs::remove(out_folder() / name);
  }
  const fs::path too_long = out_folder() / (std::string(252, 'j') + ".prn");
  auto r = print(too_long);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "plothost: " + too_long.string() + ": " + std::strerror(ENAMETOOLONG) + "\n");
  EXPECT_EQ(names_in(out_folder()), "");
}

// An empty --out is a mistake on the command line; a print without --out makes the job and says
// that it was not written.
TEST_F(PlothostOutput, EmptyOutIsAMistakeAndNoOutSaysTheJobWasNotWritten) {
  auto r = print("");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, "plothost: --out names no file: give the job file's name\nsee plothost --help\n");
  EXPECT_EQ(left_in_temp_folder(), "");

  r = testenv::run_program(plothost(), {"print", testenv::module_path('e').string(), "--driver-dir", drivers().string(),
                                        "--set", "QuixID=0x0100"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "plothost: the job was made and not written: no --out names a job file\n");
  EXPECT_EQ(left_in_temp_folder(), "");
}

// A link of the system that names a pipe or a socket (/dev/stdout, /proc/self/fd/N) is written
// as it is: the reader gets the job.
TEST_F(PlothostOutput, LinkToAPipeOrASocketIsWrittenAsItIs) {
  const std::string expected = alone();
  ASSERT_FALSE(expected.empty());
  const struct {
    const char* what;
    const char* out;
    bool socket;
  } cases[] = {
      {"/dev/stdout into a pipe", "/dev/stdout", false},
      {"/proc/self/fd/1 into a pipe", "/proc/self/fd/1", false},
      {"/dev/stdout into a socket", "/dev/stdout", true},
      {"/proc/self/fd/1 into a socket", "/proc/self/fd/1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int ends[2];
    ASSERT_EQ(c.socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) : ::pipe2(ends, O_CLOEXEC), 0);
    const int reader = ends[0], writer = ends[1];
    Child child(log("pipe"), args(c.out), -1, 0, [writer] { ::dup2(writer, 1); });
    ::close(writer);
    const std::string job = read_to_end(reader);
    ::close(reader);
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(child.output(), "");
    EXPECT_TRUE(job == expected) << "a job of " << job.size() << " bytes, not " << expected.size();
  }
}

// On a terminal, a signal during the print ends the progress line, and the line that tells of
// the signal starts a line of its own.
TEST_F(PlothostOutput, SignalDuringThePrintEndsTheProgressLine) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  termios mode;
  ASSERT_EQ(::tcgetattr(terminal, &mode), 0);
  ::cfmakeraw(&mode);  // the bytes as plothost writes them
  ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &mode), 0);
  std::string screen;
  std::thread reading([&] { screen = read_to_end(master); });

  // The job's output is a FIFO: plothost opens it once the drawing is drawn, with the progress
  // line shown.
  const fs::path fifo = dir.path() / "fifo.prn", drawing = dir.path() / "drawing.drw";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(drawing) << kDrawing;
  std::vector<std::string> options = kPlot;
  options.insert(options.end(), {"--drawing", drawing.string()});
  Child child(log("terminal"), args(fifo, options), -1, 0, [terminal] { ::dup2(terminal, 2); });
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ::kill(child.pid(), SIGINT);
  EXPECT_EQ(child.finish(), Child::kKilledBy + SIGINT);
  ::close(reader);
  ::close(terminal);  // the reading thread sees the terminal's end
  reading.join();
  ::close(master);

  const size_t progress = screen.rfind("\r[");
  const size_t told = screen.find("plothost: SIGINT interrupted the print");
  ASSERT_NE(progress, std::string::npos) << screen;
  ASSERT_NE(told, std::string::npos) << screen;
  ASSERT_LT(progress, told);
  EXPECT_EQ(screen.substr(told - 1),
            "\nplothost: SIGINT interrupted the print; what reached the output is not a "
            "whole job\n");
  EXPECT_EQ(screen.find('\n', progress), told - 1) << "the progress line ends once, right before the message";
}

}  // namespace
