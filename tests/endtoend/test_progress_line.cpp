// plothost's status line as a terminal receives it, from a whole print through the English
// plug-in: the drawing stage comes before the driver's, a stage's figure never goes back, and a
// line is written only when its text changes. Nothing is written where standard error is no
// terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/drawing.h"
#include "host/plot_setup.h"
#include "host/png_image.h"
#include "host/print_job.h"
#include "host/progress.h"
#include "test_env.h"
#include "testing/hoststub.h"
#include "tools/qxfgen/qxfgen.h"
#include "win32/text.h"

namespace {

namespace fs = std::filesystem;

// One state of the status line: its text, bar, percentage and stage.
struct Frame {
  std::string text;
  int filled = 0;
  int percent = -1;
  std::string stage;
};

// The frames of what was written: each starts with a carriage return, the last is ended by a
// newline.
std::vector<Frame> frames_of(const std::string& written) {
  std::vector<Frame> frames;
  size_t at = 0;
  while (at < written.size() && written[at] == '\r') {
    size_t end = written.find_first_of("\r\n", at + 1);
    if (end == std::string::npos) end = written.size();
    Frame f;
    f.text = written.substr(at + 1, end - at - 1);
    const size_t close = f.text.find(']');
    if (f.text.size() > 1 && f.text[0] == '[' && close != std::string::npos) {
      f.filled = int(f.text.find_first_not_of('#', 1) - 1);
      f.percent = std::atoi(f.text.c_str() + close + 1);
      const size_t name = f.text.find("% ", close);
      if (name != std::string::npos) f.stage = f.text.substr(name + 2, f.text.find_last_not_of(' ') - name - 1);
    }
    frames.push_back(f);
    at = end;
  }
  return frames;
}

std::string read_all(std::FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  return text;
}

class ProgressLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qxfgen::write_driver_dir((dir.path() / "drivers").string()));
    // A drawing with a picture among lines and fills, on an A4 page.
    plothost::RgbaImage image{4, 4, std::vector<uint8_t>(64, 200)};
    std::string error;
    ASSERT_TRUE(plothost::save_png((dir.path() / "pic.png").string(), image, error)) << error;
    ASSERT_TRUE(
        plothost::parse_drawing("drawing 1\n"
                                "line 0 0 150 200\n"
                                "colour 0 90 200\n"
                                "rect 10 10 40 30\n"
                                "image 20 50 120 150 pic.png\n"
                                "text 10 5 8 \"PLAN\"\n"
                                "line 0 200 150 0\n",
                                drawing, error))
        << error;
    drawing.folder = dir.path();
    setup.size_name = L"ISO_A4_(210.00_x_297.00_MM)";
    setup.printable_area = HT_Printable_Area{5.0f, 30.0f, 5.0f, 17.0f};
    setup.long_values = {{L"QuixID", 0x0100}};
  }
  void TearDown() override {
    plothost::set_progress_output(nullptr);
    hoststub::reset();
  }
  // Prints the drawing in-process; the exit status of the print.
  int print() {
    hoststub::reset();
    hoststub::set_printer_driver_directory(wintext::from_utf8((dir.path() / "drivers").string()));
    hoststub::set_temp_root(dir.path().string());
    hoststub::set_system_time(951782400);
    plothost::JobOutput output;
    if (!plothost::plan_job_output((dir.path() / "job.prn").string(), output, stdout)) return -1;
    return plothost::print_drawing(testenv::module_path('e').string(), setup, drawing, "drawing", output, stdout);
  }

  testenv::TempDir dir;
  plothost::Drawing drawing;
  plothost::PlotSetup setup;
};

TEST_F(ProgressLine, StagesInOrderEachGoingForwardWithoutRepeatedLines) {
  std::FILE* terminal = std::tmpfile();
  ASSERT_NE(terminal, nullptr);
  plothost::set_progress_output(terminal);
  ASSERT_EQ(print(), 0);
  const std::string written = read_all(terminal);
  std::fclose(terminal);

  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), '\n') << "the line is ended";
  const std::vector<Frame> frames = frames_of(written);
  ASSERT_FALSE(frames.empty()) << written;
  const std::vector<std::string> stages = {"Drawing", "Image Processing", "Print Pages"};
  size_t stage = 0;
  std::vector<int> last_percent(stages.size(), -1);
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    SCOPED_TRACE("frame " + std::to_string(i) + ": \"" + f.text + "\"");
    ASSERT_GE(f.percent, 0) << "a bar, a percentage and a stage";
    if (i > 0) {
      EXPECT_NE(f.text, frames[i - 1].text) << "written again unchanged";
    }
    while (stage < stages.size() && f.stage != stages[stage]) ++stage;
    ASSERT_LT(stage, stages.size()) << "a stage out of order: " << f.stage;
    if (i > 0 && frames[i - 1].stage == f.stage) {
      EXPECT_GE(f.percent, frames[i - 1].percent) << "the figure went back";
      EXPECT_GE(f.filled, frames[i - 1].filled) << "the bar went back";
    }
    last_percent[stage] = f.percent;
  }
  for (size_t s = 0; s < stages.size(); ++s) EXPECT_EQ(last_percent[s], 100) << stages[s] << " shown and ended";
  EXPECT_EQ(frames.front().stage, "Drawing");
}

TEST_F(ProgressLine, NothingIsWrittenWhereStandardErrorIsNoTerminal) {
  // Standard error made a file for the print.
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fflush(stderr);
  const int saved = dup(fileno(stderr));
  ASSERT_GE(saved, 0);
  ASSERT_GE(dup2(fileno(file), fileno(stderr)), 0);
  const int status = print();
  std::fflush(stderr);
  dup2(saved, fileno(stderr));
  close(saved);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_all(file), "");
  std::fclose(file);
}

// A message written while the line is shown (a box of the plug-in) starts a line of its own, and
// the status line goes on below it.
TEST_F(ProgressLine, AMessageWhileTheLineIsShownStandsOnItsOwnLine) {
  std::FILE* terminal = std::tmpfile();
  ASSERT_NE(terminal, nullptr);
  plothost::set_progress_output(terminal);
  plothost::show_progress_on_terminal();
  plothost::show_drawing_progress(1, 2);
  plothost::break_progress_line();
  std::fputs("[Debug] message\n", terminal);
  plothost::show_drawing_progress(2, 2);
  plothost::end_progress_on_terminal();
  const std::string written = read_all(terminal);
  std::fclose(terminal);
  const std::string bar = "########################################";
  EXPECT_EQ(written, "\r[" + bar.substr(0, 20) + std::string(20, ' ') +
                         "]  50% Drawing         \n[Debug] message\n\r[" + bar + "] 100% Drawing         \n");
}

}  // namespace
