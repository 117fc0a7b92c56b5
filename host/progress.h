// plothost's status line on the terminal: its own drawing stage, then the plug-in's Print Status
// window, whose progress bars become the driver's stages. One stage shows at a time, labelled
// with its name, with a figure of its own that never goes back; the line is written again only
// when its text changes. Quiet when standard error is no terminal.
#pragma once

#include <cstdio>

namespace plothost {

// Where the status line goes: null (the default) is standard error when it is a terminal and
// nowhere else; any other stream takes it whatever it is (for tests).
void set_progress_output(std::FILE* out);

// Starts the status line and follows the plug-in's progress bars (through the window sink of
// the platform).
void show_progress_on_terminal();
// The drawing stage, as Renderer::render tells it; nothing while the status line is not shown.
void show_drawing_progress(double done, double total);
// Ends the line shown so far, so that a message written next starts a line of its own; the
// status line is written again at its next change.
void break_progress_line();
// The descriptor the status line is written to while a line is shown and not ended, -1
// otherwise: a signal handler ends the line there. Async-signal-safe.
int progress_line_descriptor();
// Ends the status line and stops following.
void end_progress_on_terminal();

}  // namespace plothost
