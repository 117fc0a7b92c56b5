#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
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

std::string plothost() { return (testenv::build_dir() / "host" / "plothost").string(); }

TEST(Plothost, HostErrorIsShownWithItsTextsAndFailsTheRun) {
  auto r = testenv::run_program(plothost(), {"print", testenv::module_path('e').string(), "--fail-creator",
                                             "HD_Create_Plotter_IO"});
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
  }
  std::filesystem::path drivers() const { return dir.path() / "drivers"; }
  std::filesystem::path temp_folder() const { return dir.path() / ("orlw-" + std::to_string(geteuid())); }
  testenv::ProgramResult print(std::vector<std::string> options) const { return print_to(job(), options); }
  testenv::ProgramResult print_to(const std::filesystem::path& out, std::vector<std::string> options = kPlot) const {
    return testenv::run_program(plothost(), print_args(out, options));
  }
  std::vector<std::string> print_args(const std::filesystem::path& out, std::vector<std::string> options) const {
    std::vector<std::string> args = {"print", testenv::module_path('e').string(), "--driver-dir", drivers().string(),
                                     "--out", out.string()};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }
  std::filesystem::path job() const { return dir.path() / "job.prn"; }
  static std::string partial(const std::filesystem::path& out) { return out.string() + ".partial"; }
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
  EXPECT_TRUE(std::filesystem::exists(temp_folder() / "csc1.tbl")) << "the job's tables were prepared";
  EXPECT_FALSE(std::filesystem::exists(job().string() + ".partial"));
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
      {{"--set", "QuixID=0x0100", "--set", "ColorMatch=7"},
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
    EXPECT_FALSE(std::filesystem::exists(job().string() + ".partial"));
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
  EXPECT_NE(r.output.find("plothost: " + full.string() + ": " + std::strerror(ENOSPC)), std::string::npos)
      << r.output;
  EXPECT_TRUE(is_character_device(full));
  EXPECT_FALSE(std::filesystem::exists(partial(full)));

  // A regular file on a disk that fills up: a file system of 32 KiB (the job is larger) in a
  // mount namespace of the run; what is left on it is listed before the namespace goes.
  const std::filesystem::path disk = dir.path() / "disk";
  std::filesystem::create_directory(disk);
  const std::string unshare = ::geteuid() == 0 ? "-m" : "-rm";
  const std::string mount = "mount -t tmpfs -o size=32k tmpfs \"$0\"";
  if (testenv::run_program("unshare", {unshare, "sh", "-c", mount, disk.string()}).status != 0)
    GTEST_SKIP() << "no file system could be mounted for the run";
  std::vector<std::string> args = print_args(disk / "job.prn", kPlot);
  const std::string run = mount + " || exit 9; \"$@\"; s=$?; echo \"left: [$(ls -A \"$0\")]\"; exit $s";
  args.insert(args.begin(), {unshare, "sh", "-c", run, disk.string(), plothost()});
  r = testenv::run_program("unshare", args);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("plothost: " + (disk / "job.prn").string() + ": " + std::strerror(ENOSPC)),
            std::string::npos)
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
  EXPECT_FALSE(std::filesystem::exists(partial(job())));

  const std::filesystem::path null = device_node("null", dir.path());
  if (null.empty()) GTEST_SKIP() << "no node of /dev/null could be made";
  r = print_to(null);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(is_character_device(null));
  EXPECT_FALSE(std::filesystem::exists(partial(null)));
}

TEST_F(PlothostPrint, FifoWhoseReaderGoesAwayFailsTheRun) {
  Fifo fifo(job());
  ASSERT_TRUE(fifo.made());
  // The reader takes nothing: the job (far more than a pipe holds) meets a broken pipe.
  fifo.read(0);
  auto r = print_to(job());
  fifo.finish();
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("plothost: " + job().string() + ": " + std::strerror(EPIPE)), std::string::npos)
      << r.output;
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
  EXPECT_FALSE(std::filesystem::exists(partial(folder)));
}

TEST_F(PlothostPrint, FailedRenameLeavesNoPartialFile) {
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
  EXPECT_NE(r.output.find("plothost: " + job().string() + ": " + std::strerror(EISDIR)), std::string::npos)
      << r.output;
  EXPECT_TRUE(std::filesystem::is_directory(job() / "kept"));
  EXPECT_FALSE(std::filesystem::exists(partial(job())));
}

}  // namespace
