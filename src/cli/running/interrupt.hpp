// Ctrl-C and termination requests: the signal handlers only record the
// signal; the program polls `interrupted()` and stops at a safe point. Should
// it not have ended a moment later (a write blocked on a reader that does not
// read, one very long line being analysed), a timer ends the process from the
// signal handler, removing a registered temporary file first.
#pragma once

namespace qalamor::cli {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP (without SA_RESTART,
// so that a blocking read or wait returns early) and ignores SIGPIPE, so
// that a closed pipe shows up as EPIPE from write. A signal that was ignored
// when the program started (nohup, a shell's background job) stays ignored.
void install_interrupt_handlers();

// The name of a temporary file to remove should the process have to end
// from the signal handler; nullptr when there is none. The text must live
// until it is replaced.
void set_emergency_removal(const char* path) noexcept;

// True once one of those signals has arrived.
bool interrupted() noexcept;

// Blocks those signals, and the timer's, in the calling thread (worker threads start this
// way, so that the signals reach the main thread and interrupt its calls).
// The mask is restored when the object goes.
class BlockedInterrupts {
  public:
    BlockedInterrupts();
    ~BlockedInterrupts();
    BlockedInterrupts(const BlockedInterrupts&) = delete;
    BlockedInterrupts& operator=(const BlockedInterrupts&) = delete;

  private:
    unsigned char saved_[128];  // the previous sigset_t
};

// Ends the process the way the signal received would have ended it: the
// default action of that signal is restored and the signal raised again.
[[noreturn]] void die_of_interrupt();

}  // namespace qalamor::cli
