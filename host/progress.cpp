#include "host/progress.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "testing/afx_stub.h"
#include "win32/window_model.h"

namespace plothost {
namespace {

struct Bar {
  HWND window;
  long pos = 0, min = 0, max = 0;
};

struct Terminal {
  std::vector<Bar> bars;  // in creation order: Image Processing, Print Pages, Current Page
  int shown = -1;         // the last permille drawn
  bool line_open = false;
};
Terminal terminal;

const char* const kNames[] = {"Image Processing", "Print Pages", "Current Page"};

int permille(const Bar& b) {
  const long range = b.max - b.min;
  if (range <= 0) return 0;
  return int(1000 * (b.pos - b.min) / range);
}

void draw() {
  // One figure that only grows while the job runs: rows first, then the chunks sent.
  int value = 0;
  if (!terminal.bars.empty()) value = permille(terminal.bars[0]) / 2;
  if (terminal.bars.size() > 1 && terminal.bars[1].max > 0) value = 500 + permille(terminal.bars[1]) / 2;
  if (value == terminal.shown) return;
  terminal.shown = value;
  const int filled = value * 40 / 1000;
  const char* stage = terminal.bars.size() > 1 && terminal.bars[1].max > 0 ? kNames[1] : kNames[0];
  std::fprintf(stderr, "\r[%-40.*s] %3d%% %-16s", filled, "########################################", value / 10,
               stage);
  std::fflush(stderr);
  terminal.line_open = true;
}

void follow(const winmodel::Event& e) {
  if (e.op == winmodel::Op::Create && e.class_name == L"msctls_progress32") {
    if (terminal.bars.size() == 3) terminal = Terminal();
    terminal.bars.push_back(Bar{e.window});
    return;
  }
  if (e.op != winmodel::Op::Progress) return;
  for (Bar& b : terminal.bars)
    if (b.window == e.window) {
      b.pos = e.a, b.min = e.b, b.max = e.c;
      draw();
    }
}

}  // namespace

void show_progress_on_terminal() {
  if (!isatty(fileno(stderr))) return;
  afx_stub::set_window_sink(&follow);
}

void end_progress_on_terminal() {
  afx_stub::set_window_sink(nullptr);
  if (terminal.line_open) std::fputc('\n', stderr);
  terminal = Terminal();
}

}  // namespace plothost
