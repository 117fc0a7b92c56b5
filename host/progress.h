// The Print Status window of a plug-in drawn on the terminal: its progress bars become one
// status line on standard error, redrawn as they move. Quiet when standard error is no
// terminal.
#pragma once

namespace plothost {

// Starts following the plug-in's progress bars (through the window sink of the platform).
void show_progress_on_terminal();
// Ends the status line and stops following.
void end_progress_on_terminal();

}  // namespace plothost
