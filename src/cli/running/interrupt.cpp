// Signal handling for the command-line tool.
#include "cli/running/interrupt.hpp"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace qalamor::cli {
namespace {

// Holds 0 until a signal arrives, then the number of the latest one. The handler writes it and
// interrupted() reads it; volatile sig_atomic_t is the type a handler may write.
volatile std::sig_atomic_t g_signal = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The time the program gets to stop at a safe point after a signal.
constexpr long kGraceNanoseconds = 250'000'000;
// The timer's signal. The alarm() fallback raises the same SIGALRM, so end_now handles both.
constexpr int kWatchdogSignal = SIGALRM;
timer_t g_timer;
bool g_timer_made = false;
// The handler reads this pointer. The static_assert requires a lock-free atomic, because a signal
// handler must not wait on a lock.
std::atomic<const char*> g_removal{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

// Only the first signal arms the watchdog: a one-shot timer 250 ms ahead when timer_create
// succeeded, otherwise alarm(1), a whole second. A second Ctrl-C only replaces the recorded number
// and does not restart the countdown.
extern "C" void record_signal(int signal) {
    const bool first = g_signal == 0;
    g_signal = signal;
    if (!first) return;
    if (g_timer_made) {
        itimerspec when{};
        when.it_value.tv_nsec = kGraceNanoseconds;
        timer_settime(g_timer, 0, &when, nullptr);
    } else {
        alarm(1);
    }
}

// The grace time is over: only async-signal-safe calls from here on.
extern "C" void end_now(int) {
    if (g_signal == 0) return;  // not our timer's doing
    if (const char* path = g_removal.load()) unlink(path);
    const int signal = static_cast<int>(g_signal);
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    // The recorded signal is blocked while end_now runs, since its mask holds all three. So the
    // default action is restored and the signal unblocked before raise, letting it end the process
    // as the signal would. _exit gives 128 + signal (130 for SIGINT) only if raise returns.
    sigaction(signal, &fallback, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

sigset_t interrupt_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    // Also blocks the watchdog signal in threads that use BlockedInterrupts, so only a thread that
    // has not blocked it takes the timer's signal.
    sigaddset(&set, kWatchdogSignal);
    return set;
}

static_assert(sizeof(sigset_t) <= 128);

}  // namespace

void install_interrupt_handlers() {
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = kWatchdogSignal;
    g_timer_made = timer_create(CLOCK_MONOTONIC, &event, &g_timer) == 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = end_now;
    sigemptyset(&action.sa_mask);
    // While end_now runs, the three interrupt signals are held back, so record_signal cannot run
    // in the middle of it.
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    sigaction(kWatchdogSignal, &action, nullptr);

    action.sa_handler = record_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: blocking calls return EINTR
    for (int signal : kSignals) {
        struct sigaction previous;
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

void set_emergency_removal(const char* path) noexcept {
    g_removal.store(path);
}

bool interrupted() noexcept {
    return g_signal != 0;
}

BlockedInterrupts::BlockedInterrupts() {
    const sigset_t set = interrupt_set();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &set, &previous);
    // saved_ is raw storage. The static_assert above keeps sigset_t within its 128 bytes, so the
    // copy both ways fits.
    std::memcpy(saved_, &previous, sizeof previous);
}

BlockedInterrupts::~BlockedInterrupts() {
    sigset_t previous;
    std::memcpy(&previous, saved_, sizeof previous);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void die_of_interrupt() {
    // With no recorded signal, the process dies as from SIGINT, and exit status 130 results if
    // raise returns.
    const int signal = g_signal != 0 ? static_cast<int>(g_signal) : SIGINT;
    std::signal(signal, SIG_DFL);
    const sigset_t set = interrupt_set();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace qalamor::cli
