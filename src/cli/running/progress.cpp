// Progress line and summary on standard error.
#include "cli/running/progress.hpp"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace qalamor::cli {
namespace {

using Clock = std::chrono::steady_clock;

// Minimum gap between two shown updates: at most five live redraws a second on a terminal, or one
// plain line every five seconds elsewhere.
constexpr auto kLiveInterval = std::chrono::milliseconds(200);
constexpr auto kPeriodicInterval = std::chrono::seconds(5);

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Rounds to whole seconds, then shows hours only when needed: 3725.4 gives 3725, shown as
// "1:02:05", and 65.6 gives 66, shown as "1:06".
std::string duration_text(double seconds) {
    const auto total = static_cast<unsigned long long>(seconds + 0.5);
    char buffer[48];
    if (total >= 3600) {
        std::snprintf(buffer, sizeof buffer, "%llu:%02llu:%02llu", total / 3600, total / 60 % 60,
                      total % 60);
    } else {
        std::snprintf(buffer, sizeof buffer, "%llu:%02llu", total / 60, total % 60);
    }
    return buffer;
}

}  // namespace

Progress::Progress(bool live, bool periodic, bool summary, std::optional<std::uint64_t> total_bytes,
                   bool counts_tokens)
    : live_(live),
      periodic_(periodic),
      summary_(summary),
      total_(total_bytes),
      counts_tokens_(counts_tokens),
      start_(Clock::now()),
      last_(start_) {}

std::string Progress::status_line(const ProgressCounts& counts, double seconds) const {
    char buffer[160];
    // A rate of zero when no time has passed keeps the division by zero out.
    const double rate = seconds > 0 ? static_cast<double>(counts.lines) / seconds : 0.0;
    int n = std::snprintf(buffer, sizeof buffer, "%llu lines, %.0f lines/s",
                          static_cast<unsigned long long>(counts.lines), rate);
    std::string line(buffer, static_cast<std::size_t>(n));
    // The percentage and time left appear only when the size is known and some bytes were read, so
    // done is above zero. For example, 10 s elapsed at 25% gives left = 10 × 0.75 / 0.25 = 30 s,
    // shown as "0:30 left". The percentage is floored, so 99.9% shows 99 until done reaches 1.
    if (total_ && *total_ > 0 && counts.bytes > 0) {
        const double done = static_cast<double>(counts.bytes) / static_cast<double>(*total_);
        const double left = seconds * (1.0 - done) / done;
        n = std::snprintf(buffer, sizeof buffer, ", %.0f%%, %s left",
                          done >= 1.0 ? 100.0 : std::floor(done * 100.0),
                          duration_text(left).c_str());
        line.append(buffer, static_cast<std::size_t>(n));
    }
    return line;
}

void Progress::update(const ProgressCounts& counts) {
    if (!live_ && !periodic_) return;
    const auto now = Clock::now();
    // last_ starts at start_, so the first line appears only one interval after construction;
    // calls in between are dropped, not queued.
    if (now - last_ < (live_ ? kLiveInterval : kPeriodicInterval)) return;
    last_ = now;
    const std::string line = "qalamor: " + status_line(counts, seconds_between(start_, now));
    if (live_) {
        // "\r" returns to the start of the line and "\x1b[K" erases what a longer earlier line
        // left to the right.
        write_stderr("\r" + line + "\x1b[K");
        shown_ = true;
    } else {
        write_stderr(line + "\n");
    }
}

void Progress::clear() {
    // Only a live line needs erasing; periodic lines already ended with a newline.
    if (!shown_) return;
    write_stderr("\r\x1b[K");
    shown_ = false;
}

void Progress::message(std::string_view text) {
    // Clearing first stops the message from landing inside the progress line; the next update
    // redraws it below.
    clear();
    std::string line = "qalamor: ";
    line.append(text);
    line.push_back('\n');
    write_stderr(line);
}

void Progress::finish(const ProgressCounts& counts) {
    clear();
    if (!summary_) return;
    const double seconds = seconds_between(start_, Clock::now());
    char buffer[200];
    int n;
    if (counts_tokens_) {
        n = std::snprintf(buffer, sizeof buffer,
                          "qalamor: %llu lines, %llu tokens, %.2f s, %llu errors\n",
                          static_cast<unsigned long long>(counts.lines),
                          static_cast<unsigned long long>(counts.tokens), seconds,
                          static_cast<unsigned long long>(counts.errors));
    } else {
        n = std::snprintf(buffer, sizeof buffer, "qalamor: %llu lines, %.2f s, %llu errors\n",
                          static_cast<unsigned long long>(counts.lines), seconds,
                          static_cast<unsigned long long>(counts.errors));
    }
    write_stderr(std::string_view(buffer, static_cast<std::size_t>(n)));
}

void Progress::write_stderr(std::string_view text) {
    while (!text.empty()) {
        // write may take only part of the text, so the loop writes the rest. An EINTR interruption
        // retries, and any other error drops what is left.
        const ssize_t n = ::write(2, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere left to report to
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace qalamor::cli
