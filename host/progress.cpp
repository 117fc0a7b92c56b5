#include "host/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <string>
#include <vector>

#include "testing/afx_stub.h"
#include "win32/window_model.h"

namespace plothost {
namespace {

struct Bar {
  HWND window;
  long pos = 0, min = 0, max = 0;
};

const char* const kDrawing = "Drawing";
const char* const kImageProcessing = "Image Processing";  // the Print Status window's first bar
const char* const kPrintPages = "Print Pages";            // its second

struct Terminal {
  std::FILE* out = nullptr;  // null: not shown
  std::vector<Bar> bars;     // in creation order: Image Processing, Print Pages, Current Page
  const char* stage = nullptr;
  int figure = 0;    // the stage's permille shown, the most it has reached
  std::string text;  // the line as last written
};
Terminal terminal;
std::FILE* chosen_output = nullptr;
// The descriptor of the line while it is shown and not ended, for a signal handler.
volatile sig_atomic_t line_descriptor = -1;

int permille(const Bar& b) {
  const long range = b.max - b.min;
  if (range <= 0) return 0;
  return int(std::clamp(1000 * (b.pos - b.min) / range, 0L, 1000L));
}

// Shows a stage at a figure; within a stage the figure only grows.
void show(const char* stage, int value) {
  if (!terminal.out) return;
  if (stage == terminal.stage && value <= terminal.figure) return;
  terminal.stage = stage;
  terminal.figure = value;
  char line[96];
  std::snprintf(line, sizeof line, "\r[%-40.*s] %3d%% %-16s", value * 40 / 1000,
                "########################################", value / 10, stage);
  if (terminal.text == line) return;
  terminal.text = line;
  line_descriptor = fileno(terminal.out);
  std::fputs(line, terminal.out);
  std::fflush(terminal.out);
}

void follow(const winmodel::Event& e) {
  if (e.op == winmodel::Op::Create && e.class_name == L"msctls_progress32") {
    if (terminal.bars.size() == 3) terminal.bars.clear();
    terminal.bars.push_back(Bar{e.window});
    return;
  }
  if (e.op != winmodel::Op::Progress) return;
  for (size_t i = 0; i < terminal.bars.size(); ++i) {
    Bar& b = terminal.bars[i];
    if (b.window != e.window) continue;
    b.pos = e.a, b.min = e.b, b.max = e.c;
    // The window sets every bar's range as it opens; the second bar moves on its own only once
    // the rows are done and the job is being sent.
    if (i == 0 && terminal.stage != kPrintPages) show(kImageProcessing, permille(b));
    if (i == 1 && terminal.bars.size() == 3) show(kPrintPages, permille(b));
  }
}

}  // namespace

void set_progress_output(std::FILE* out) { chosen_output = out; }

void show_progress_on_terminal() {
  terminal = Terminal();
  terminal.out = chosen_output ? chosen_output : isatty(fileno(stderr)) ? stderr : nullptr;
  if (terminal.out) afx_stub::set_window_sink(&follow);
}

void show_drawing_progress(double done, double total) {
  if (!terminal.out || !(total > 0)) return;
  // done / total is exactly 1 at the end, where 1000 * done / total can round to just below 1000.
  show(kDrawing, int(std::clamp(std::floor(1000 * (done / total)), 0.0, 1000.0)));
}

void break_progress_line() {
  if (!terminal.out || terminal.text.empty()) return;
  line_descriptor = -1;
  std::fputc('\n', terminal.out);
  terminal.text.clear();
}

int progress_line_descriptor() { return line_descriptor; }

void end_progress_on_terminal() {
  line_descriptor = -1;
  if (terminal.out) afx_stub::set_window_sink(nullptr);
  if (terminal.out && !terminal.text.empty()) std::fputc('\n', terminal.out);
  terminal = Terminal();
}

}  // namespace plothost
