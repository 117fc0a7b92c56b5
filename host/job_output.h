// plothost's job file: a regular output is written to a file of the job's own beside it
// (orlw::ReplacingFile), which takes the output's name only when the job is complete; the
// signals that end plothost during a print remove that file and the job folders the process
// holds, and say that the print was interrupted.
#pragma once

namespace plothost {

// For the rest of the process (plothost's print): SIGPIPE and SIGXFSZ are ignored, so a write
// to a FIFO whose reader went away or past the file-size limit fails (EPIPE, EFBIG) and is
// reported as any failed write. Every other signal that ends a process, unless ignored or
// handled already, removes the temporary output and the job folders the process holds, then
// ends plothost as the signal would. Until print_done(), it also ends the progress line and
// tells on standard error, in one line, which signal interrupted the print and that no job
// was written.
void handle_print_signals();
// The print's output is a device or a FIFO written as it is: a signal tells that what reached
// it is not a whole job.
void print_writes_in_place();
// The job is written (or the print failed and has said why): a signal tells nothing more.
void print_done();

// Removes what those signals remove, for a print an exception cut short.
void remove_print_leftovers();

}  // namespace plothost
