// Signal handling for the command-line tool.
#include "cli/running/interrupt.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace qalamor::cli {
namespace {

volatile std::sig_atomic_t g_signal = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void record_signal(int signal) {
    g_signal = signal;
}

sigset_t interrupt_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    return set;
}

static_assert(sizeof(sigset_t) <= 128);

}  // namespace

void install_interrupt_handlers() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = record_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: blocking calls return EINTR
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

bool interrupted() noexcept {
    return g_signal != 0;
}

BlockedInterrupts::BlockedInterrupts() {
    const sigset_t set = interrupt_set();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &set, &previous);
    std::memcpy(saved_, &previous, sizeof previous);
}

BlockedInterrupts::~BlockedInterrupts() {
    sigset_t previous;
    std::memcpy(&previous, saved_, sizeof previous);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void die_of_interrupt() {
    const int signal = g_signal != 0 ? static_cast<int>(g_signal) : SIGINT;
    std::signal(signal, SIG_DFL);
    const sigset_t set = interrupt_set();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace qalamor::cli
