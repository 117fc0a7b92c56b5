// jobinspect as a command: the line each mistake and refused file gets, the bounds of its input
// and of a preview, previews written whole or not at all (a failure, a signal, a rename that
// fails), standard streams that are closed or cannot be written, and a process out of memory.
#include "job_fixtures.h"
#include "run_program.h"
#include "test_env.h"
#include "tools/jobcheck/job_input.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

using namespace orlw::test;
namespace fs = std::filesystem;

namespace {

using testenv::names_in;
using testenv::read_text;

std::string jobinspect() { return (testenv::build_dir() / "tools" / "jobcheck" / "jobinspect").string(); }

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// A grey page of 300 dpi: `printed` rows of `row_bytes` (noise, or white packed into runs), then
// a skip of `skip` rows and one more printed row when `skip` is not 0.
std::vector<uint8_t> grey_page(uint32_t row_bytes, uint32_t printed, uint32_t skip, bool noise) {
  StreamBuilder s;
  s.esc("%-12345X")
      .text("@PJL\n@PJL RESET\n@PJL SET HRESOLUTION=300\n@PJL SET VRESOLUTION=300\n")
      .text("@PJL SET PAPER=ISO_A4\n@PJL SET PAPERORIENT=SHORTEDGE\n")
      .text("@PJL SET TOPMARGIN=30\n@PJL SET BOTTOMMARGIN=30\n@PJL SET LEFTMARGIN=30\n@PJL SET RIGHTMARGIN=30\n")
      .esc("%0A")
      .esc("E")
      .esc("&a1N")
      .esc("*v10W")
      .bytes("02 01 00 00 00 00 08 00 00 00")
      .esc("*t300R")
      .esc("*p0x0Y")
      .esc("*r1A")
      .esc("*b2M");
  uint32_t state = 2463534242u;
  auto row = [&] {
    std::vector<uint8_t> packed;
    for (uint32_t at = 0; at < row_bytes; at += 128) {
      const uint32_t n = std::min<uint32_t>(128, row_bytes - at);
      if (noise) {
        packed.push_back(uint8_t(n - 1));  // n bytes as they are
        for (uint32_t i = 0; i < n; ++i) {
          state ^= state << 13, state ^= state >> 17, state ^= state << 5;
          packed.push_back(uint8_t(state));
        }
      } else if (n == 1) {
        packed.insert(packed.end(), {0x00, 0xFF});
      } else {
        packed.insert(packed.end(), {uint8_t(257 - n), 0xFF});  // n bytes of white
      }
    }
    s.esc("*b" + std::to_string(packed.size()) + "W").raw(packed);
  };
  for (uint32_t i = 0; i < printed; ++i) row();
  if (skip) {
    s.esc("*b" + std::to_string(skip) + "Y");
    row();
  }
  return page_end(s).done();
}

// What the commands of a test run in: jobs/ holds the job files, out/ the pictures; commands
// run from the folder above, so that messages name "jobs/..." and "out/...".
class JobinspectFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(jobs());
    fs::create_directory(out());
    write_bytes(jobs() / "good.prn", wrap_job(colour_stream()));
  }
  fs::path root() const { return dir.path(); }
  fs::path jobs() const { return dir.path() / "jobs"; }
  fs::path out() const { return dir.path() / "out"; }
  // jobinspect's temporary files in out/.
  size_t temporaries() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(out()))
      if (e.path().filename().string().find(".jobinspect-") != std::string::npos) ++n;
    return n;
  }

  struct Run {
    int status = -1;  // exit status, or 1000 + the signal that ended it
    std::string output, errors;
  };
  // jobinspect with `args` (shell words), its standard output and error in files unless
  // `redirections` says otherwise; `limits` are shell commands run before it (ulimit).
  Run run(const std::string& args, const std::string& redirections = "", const std::string& limits = "") const {
    const fs::path output = root() / "stdout.txt", errors = root() / "stderr.txt";
    fs::remove(output);
    fs::remove(errors);
    const std::string command = "cd " + testenv::shell_quote(root().string()) + " && " + limits + " exec " +
                                testenv::shell_quote(jobinspect()) + " " + args + " >" +
                                testenv::shell_quote(output.string()) + " 2>" + testenv::shell_quote(errors.string()) +
                                " " + redirections;
    const int status = std::system(command.c_str());
    Run r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = read_text(output);
    r.errors = read_text(errors);
    return r;
  }

  testenv::TempDir dir;
};

// Each command: its status, the first line of its standard error and of its output, and what
// is left in out/. A failed command leaves nothing there (and what stood there as it was); the
// pictures of a good run stand there whole, the same bytes however the standard streams were
// left.
TEST_F(JobinspectFiles, EachCommandsStatusMessageAndWhatItLeaves) {
  write_bytes(jobs() / "notes.txt", {'h', 'i', '\t', '"', 0xC3, 0xA9, '\\', '\n'});
  write_bytes(jobs() / "empty.prn", {});
  // Starts as a job, one byte over the most a job file holds (sparse: no disk taken).
  {
    write_bytes(jobs() / "huge.prn", {0xCD, 0xCA, 0x10});
    fs::resize_file(jobs() / "huge.prn", jobinspect::kMaxJobFileBytes + 1);
  }
  // One row of 64 KiB, then a skip of 16 million rows: 1 TiB of planes in a few KiB.
  write_bytes(jobs() / "tall.prn", wrap_job(grey_page(65536, 1, 16000000, false)));
  // One row more than the preview's bound takes: 3 GiB + 64 KiB.
  write_bytes(jobs() / "bound.prn", wrap_job(grey_page(65536, 1, 49151, false)));
  write_bytes(jobs() / "noise.prn", wrap_job(grey_page(4096, 512, 0, true)));

  // The pictures of a plain run, which the runs with closed streams must give too.
  const Run plain = run("--png out/p jobs/good.prn");
  ASSERT_EQ(plain.status, 0) << plain.errors;
  ASSERT_EQ(names_in(out()), "p-plane0.png p-plane1.png p-plane2.png p.png");
  std::vector<std::string> pictures;
  for (const char* name : {"p.png", "p-plane0.png", "p-plane1.png", "p-plane2.png"})
    pictures.push_back(read_text(out() / name));
  fs::remove_all(out());

  const std::string kPictures = "p-plane0.png p-plane1.png p-plane2.png p.png";
  const std::string kNoJob = "not a job file: offset 0 holds ";
  const std::string kPreviewBound = "over the 3 GiB (3221225472 bytes) a preview decodes at most; no PNG written";
  const struct {
    std::string args, redirections, limits;
    int status;
    bool mistake;             // on the command line: "see jobinspect --help" follows the line
    std::string error_line;   // the first line of standard error
    std::string output_line;  // the first line of standard output
    std::string left;         // in out/
    std::function<void()> before = {};
    std::function<void()> after = {};
  } cases[] = {
      // Mistakes on the command line.
      {"--x jobs/good.prn", "", "", 2, true, "jobinspect: unknown option --x", "", ""},
      {"jobs/good.prn --png", "", "", 2, true, "jobinspect: --png needs a value", "", ""},
      {"--png '' jobs/good.prn", "", "", 2, true, "jobinspect: --png needs a value", "", ""},
      {"jobs/good.prn --scale", "", "", 2, true, "jobinspect: --scale needs a value", "", ""},
      {"--scale 2 jobs/good.prn", "", "", 2, true,
       "jobinspect: bad value for --scale: \"2\" (HxV, each a whole number 1 to 64)", "", ""},
      {"jobs/good.prn jobs/good.prn", "", "", 2, true,
       "jobinspect: unexpected argument \"jobs/good.prn\" (one job file at a time)", "", ""},
      {"--json", "", "", 2, true, "jobinspect: no job file given", "", ""},
      // Files that are no job, cannot be read or are too large.
      {"jobs/notes.txt", "", "", 2, false,
       "jobinspect: jobs/notes.txt: " + kNoJob +
           "\"hi\\x09\\x22\\xC3\\xA9\\x5C\\x0A\", where a job file starts with the packet signature CD CA 10",
       "", ""},
      {"jobs/empty.prn", "", "", 2, false, "jobinspect: jobs/empty.prn: not a job file: it is empty", "", ""},
      {"--png out/p /dev/zero", "", "", 2, false,
       "jobinspect: /dev/zero: " + kNoJob + "\"" + repeated("\\x00", 16) +
           "\"..., where a job file starts with the packet signature CD CA 10",
       "", ""},
      {"jobs/missing.prn", "", "", 2, false, "jobinspect: cannot read jobs/missing.prn: No such file or directory", "",
       ""},
      {"jobs", "", "", 2, false, "jobinspect: cannot read jobs: Is a directory", "", ""},
      {"jobs/huge.prn", "", "", 2, false,
       "jobinspect: jobs/huge.prn: 4294967297 bytes, over 4 GiB (4294967296 bytes), the most a job file holds", "", ""},
      // A file whose size says less than it holds (the kernel's files say 0): read as far as it goes.
      {"/proc/self/status", "", "", 2, false,
       "jobinspect: /proc/self/status: " + kNoJob +
           "\"Name:\\x09jobinspect\"..., where a job file starts with the packet signature CD CA 10",
       "", ""},
      // A path is shown with its control characters as codes: no line of its own.
      {"\"jobs/$(printf 'a\\nb')\"", "", "", 2, false,
       "jobinspect: cannot read jobs/a\\x0Ab: No such file or directory", "", ""},
      // Previews refused before any file is made.
      {"--png out/p jobs/tall.prn", "", "", 2, false,
       "jobinspect: the page decodes to 1048576131072 bytes (65536 a row x 16000002 rows x 1 planes), " + kPreviewBound,
       "job OK: ", ""},
      {"--png out/p jobs/bound.prn", "", "", 2, false,
       "jobinspect: the page decodes to 3221291008 bytes (65536 a row x 49153 rows x 1 planes), " + kPreviewBound,
       "job OK: ", ""},
      // Pictures that cannot be written: the system's reason, and nothing left.
      {"--png out/none/p jobs/good.prn", "", "", 2, false,
       "jobinspect: cannot write out/none/p.png: No such file or directory", "job OK: ", ""},
      {"--png out/p jobs/good.prn", "", "", 2, false, "jobinspect: cannot write out/p-plane2.png: Is a directory",
       "job OK: ", "p-plane2.png p.png",
       [&] {
         std::ofstream(out() / "p.png") << "old";
         fs::create_directory(out() / "p-plane2.png");
       },
       [&] { EXPECT_EQ(read_text(out() / "p.png"), "old"); }},
      {"--png \"out/$(printf 'a\\nb')/p\" jobs/good.prn", "", "", 2, false,
       "jobinspect: cannot write out/a\\x0Ab/p.png: No such file or directory", "job OK: ", ""},
      // A picture named as the job file checked, also through a link: refused, the job kept.
      {"--png out/j out/j.png", "", "", 2, false,
       "jobinspect: cannot write out/j.png: it is the job file being checked; give --png another prefix",
       "job OK: ", "j.png", [&] { fs::copy_file(jobs() / "good.prn", out() / "j.png"); },
       [&] { EXPECT_EQ(read_text(out() / "j.png"), read_text(jobs() / "good.prn")); }},
      {"--png out/q out/j.prn", "", "", 2, false,
       "jobinspect: cannot write out/q.png: it is the job file being checked; give --png another prefix",
       "job OK: ", "j.prn q.png",
       [&] {
         fs::copy_file(jobs() / "good.prn", out() / "j.prn");
         fs::create_symlink("j.prn", out() / "q.png");
       },
       [&] { EXPECT_EQ(read_text(out() / "j.prn"), read_text(jobs() / "good.prn")); }},
      {"--png out/p jobs/noise.prn", "", "ulimit -f 256;", 2, false,
       "jobinspect: cannot write out/p.png: File too large", "job OK: ", ""},
      // Standard output that cannot be written: the report is lost, so the run failed.
      {"--png out/p jobs/good.prn", ">/dev/full", "", 2, false, "jobinspect: standard output: No space left on device",
       "", ""},
      {"jobs/good.prn", ">/dev/full", "", 2, false, "jobinspect: standard output: No space left on device", "", ""},
      {"--help", ">/dev/full", "", 2, false, "jobinspect: standard output: No space left on device", "", ""},
      // Closed standard streams: no file takes their place.
      {"--png out/p jobs/good.prn", ">&-", "", 0, false, "", "", kPictures},
      {"--png out/p jobs/good.prn", ">&- 2>&-", "", 0, false, "", "", kPictures},
      {"--png out/p jobs/good.prn", "<&- >&- 2>&-", "", 0, false, "", "", kPictures},
      {"--png out/p jobs/good.prn", "2>&-", "", 0, false, "", "job OK: ", kPictures},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("jobinspect " + c.args + " " + c.redirections);
    fs::create_directory(out());
    if (c.before) c.before();
    const Run r = run(c.args, c.redirections, c.limits);
    EXPECT_EQ(r.status, c.status) << r.errors;
    EXPECT_EQ(first_line(r.errors), c.error_line);
    if (c.mistake) {
      EXPECT_EQ(r.errors, c.error_line + "\nsee jobinspect --help\n")
          << "a mistake on the command line: one line, and where the usage is";
    }
    EXPECT_EQ(first_line(r.output).substr(0, c.output_line.size()), c.output_line);
    EXPECT_EQ(names_in(out()), c.left);
    if (c.left == kPictures) {
      EXPECT_TRUE(read_text(out() / "p.png") == pictures[0] && read_text(out() / "p-plane0.png") == pictures[1] &&
                  read_text(out() / "p-plane1.png") == pictures[2] && read_text(out() / "p-plane2.png") == pictures[3])
          << "the pictures differ from a plain run's";
    }
    if (c.after) c.after();
    fs::remove_all(out());
  }
}

// jobinspect started with its standard output a pipe that is full: it blocks writing its report,
// after its pictures were written.
class BlockedRun {
 public:
  BlockedRun(const fs::path& cwd, const fs::path& errors, std::vector<std::string> args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    read_ = fds[0];
    // Fill the pipe without blocking.
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const std::string fill(4096, 'x');
    while (::write(fds[1], fill.data(), fill.size()) > 0) {
    }
    ::fcntl(fds[1], F_SETFL, 0);
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    args.insert(args.begin(), jobinspect());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(s, SIG_DFL);
      if (::chdir(cwd.c_str()) != 0) ::_exit(120);
      ::dup2(fds[1], 1);
      ::dup2(err, 2);
      ::execv(argv[0], argv.data());
      ::_exit(121);
    }
    ::close(fds[1]);
    if (err >= 0) ::close(err);
  }
  ~BlockedRun() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      finish();
    }
    if (read_ >= 0) ::close(read_);
  }
  pid_t pid() const { return pid_; }
  // Waits until jobinspect is held up writing its report to standard output (the kernel names
  // where it waits, or the system call it is in: write, 1, on descriptor 1); false when it
  // ended first.
  bool wait_until_blocked() {
    const std::string proc = "/proc/" + std::to_string(pid_);
    for (;;) {
      if (read_text(proc + "/wchan").find("pipe_write") != std::string::npos ||
          read_text(proc + "/syscall").rfind("1 0x1 ", 0) == 0)
        return true;
      int status;
      if (::waitpid(pid_, &status, WNOHANG) != 0) {
        waited_ = true;
        return false;
      }
      std::this_thread::yield();
    }
  }
  // Reads the pipe to its end (the report follows what filled it), then waits: the exit
  // status, or 1000 + the signal that ended it.
  int finish() {
    char buffer[4096];
    while (read_ >= 0 && ::read(read_, buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int read_ = -1;
  bool waited_ = false;
};

// SIGINT, SIGTERM and SIGHUP while the pictures are written: jobinspect ends as the signal
// would, its temporary files removed, and what stood under the pictures' names stays.
TEST_F(JobinspectFiles, EndingSignalsLeaveNoPictureBehind) {
  std::ofstream(out() / "p.png") << "old";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    BlockedRun child(root(), root() / "errors.txt", {"--png", "out/p", "jobs/good.prn"});
    ASSERT_TRUE(child.wait_until_blocked()) << read_text(root() / "errors.txt");
    ASSERT_EQ(temporaries(), 4u) << "the pictures are not renamed before the report is out: " << names_in(out());
    ASSERT_EQ(::kill(child.pid(), signal), 0);
    EXPECT_EQ(child.finish(), 1000 + signal) << read_text(root() / "errors.txt");
    EXPECT_EQ(names_in(out()), "p.png");
    EXPECT_EQ(read_text(out() / "p.png"), "old");
  }
}

// A picture whose rename fails after others of the run were renamed: the run fails naming it,
// and those renamed are removed too, so that none of the run's pictures is left.
TEST_F(JobinspectFiles, RenameThatFailsLeavesNoneOfTheRunsPictures) {
  BlockedRun child(root(), root() / "errors.txt", {"--png", "out/p", "jobs/good.prn"});
  ASSERT_TRUE(child.wait_until_blocked()) << read_text(root() / "errors.txt");
  ASSERT_EQ(temporaries(), 4u) << "the pictures are not renamed before the report is out: " << names_in(out());
  // The third picture's name taken by a folder once its temporary file was made.
  fs::create_directory(out() / "p-plane1.png");
  EXPECT_EQ(child.finish(), 2);
  EXPECT_EQ(read_text(root() / "errors.txt"), "jobinspect: cannot write out/p-plane1.png: Is a directory\n");
  EXPECT_EQ(names_in(out()), "p-plane1.png");
}

// An input that starts as a job and does not end, in a process whose memory runs out first:
// "out of memory" and jobinspect's error status, no abort.
TEST_F(JobinspectFiles, OutOfMemoryIsAMessageAndAnErrorStatus) {
#ifdef ORLW_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer cannot run with an address-space limit";
#endif
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const int err = ::open((root() / "errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::string program = jobinspect(), input = "/dev/stdin";
  char* argv[] = {program.data(), input.data(), nullptr};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[0], 0);
    ::dup2(err, 2);
    const rlimit limit = {rlim_t(256) << 20, rlim_t(256) << 20};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(120);
    ::execv(argv[0], argv);
    ::_exit(121);
  }
  ::close(fds[0]);
  ::close(err);
  // Written until jobinspect is gone; a broken pipe is no failure here.
  void (*before)(int) = ::signal(SIGPIPE, SIG_IGN);
  std::vector<uint8_t> bytes(1 << 20, 0);
  bytes[0] = 0xCD, bytes[1] = 0xCA, bytes[2] = 0x10;
  size_t written = 0;
  for (;;) {
    const ssize_t n = ::write(fds[1], bytes.data(), bytes.size());
    if (n <= 0) break;
    written += size_t(n);
    bytes[0] = bytes[1] = bytes[2] = 0;
  }
  ::close(fds[1]);
  ::signal(SIGPIPE, before);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(read_text(root() / "errors.txt"), "jobinspect: out of memory\n");
  EXPECT_LT(written, size_t(256) << 20);
}

// The input's bound, at its edge: a regular file is refused by its size before it is read, a
// pipe once it passes the bound; the first bytes of what is no job refuse it at once, however
// much follows.
TEST(JobInput, BoundAndFirstBytes) {
  testenv::TempDir dir;
  using Outcome = jobinspect::JobInput::Outcome;
  std::vector<uint8_t> job(100, 0x55);
  job[0] = 0xCD, job[1] = 0xCA, job[2] = 0x10;
  const fs::path file = dir.path() / "job.prn";
  write_bytes(file, job);
  jobinspect::JobInput in = jobinspect::read_job_input(file.string(), 100);
  EXPECT_EQ(in.outcome, Outcome::read) << in.message;
  EXPECT_EQ(in.bytes, job);
  in = jobinspect::read_job_input(file.string(), 99);
  EXPECT_EQ(in.outcome, Outcome::too_large);
  EXPECT_EQ(in.message, file.string() + ": 100 bytes, over 99 bytes, the most a job file holds");

  // Through a pipe: its size is known only once read.
  for (const uint64_t limit : {100, 99}) {
    SCOPED_TRACE(limit);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], job.data(), job.size()), ssize_t(job.size()));
    ::close(fds[1]);
    in = jobinspect::read_job_input("/dev/fd/" + std::to_string(fds[0]), limit);
    ::close(fds[0]);
    if (limit == 100) {
      EXPECT_EQ(in.outcome, Outcome::read) << in.message;
      EXPECT_EQ(in.bytes, job);
    } else {
      EXPECT_EQ(in.outcome, Outcome::too_large);
      EXPECT_NE(in.message.find(": over 99 bytes, the most a job file holds"), std::string::npos) << in.message;
    }
  }

  // Shorter than the signature: what there is decides.
  write_bytes(file, {0xCD, 0xCA});
  EXPECT_EQ(jobinspect::read_job_input(file.string()).outcome, Outcome::read);
  write_bytes(file, {0xCD, 0x00});
  in = jobinspect::read_job_input(file.string());
  EXPECT_EQ(in.outcome, Outcome::not_a_job);
  EXPECT_NE(in.message.find("offset 0 holds \"\\xCD\\x00\", where"), std::string::npos) << in.message;
}

}  // namespace
