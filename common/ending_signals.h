// The signals that end a process unless it catches them, and holding them off while a program
// makes, renames or removes a file that a signal's clean-up must find whole.
#pragma once

#include <signal.h>

namespace orlw {

// Whether signal `s` ends the process by default and may be caught: every such signal but the
// faults a program raises on itself (a bad address, an illegal instruction, abort), which
// `with_faults` adds.
inline bool is_ending_signal(int s, bool with_faults) {
  switch (s) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGUSR1:
    case SIGUSR2:
    case SIGPIPE:
    case SIGALRM:
    case SIGTERM:
    case SIGSTKFLT:
    case SIGXCPU:
    case SIGXFSZ:
    case SIGVTALRM:
    case SIGPROF:
    case SIGIO:
    case SIGPWR: return true;
    case SIGILL:
    case SIGTRAP:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGSEGV:
    case SIGSYS: return with_faults;
    default: return s >= SIGRTMIN && s <= SIGRTMAX;
  }
}

// The ending signals (without the faults, which cannot be held off).
inline sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s = 1; s < NSIG; ++s)
    if (is_ending_signal(s, false)) sigaddset(&set, s);
  return set;
}

// Holds the ending signals for the life of the object; one that arrives meanwhile is taken
// when the object goes.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    const sigset_t set = ending_signals();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

}  // namespace orlw
