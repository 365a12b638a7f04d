// The progress report on standard error: one line updated in place on a
// terminal (or a plain line now and then when asked for elsewhere), and a
// one-line summary at the end. Also the one way to write other messages to
// standard error, so that they never land inside the progress line.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qalamor::cli {

struct ProgressCounts {
    std::uint64_t lines = 0;
    std::uint64_t tokens = 0;
    std::uint64_t errors = 0;
    std::uint64_t bytes = 0;  // input bytes read so far
};

class Progress {
  public:
    // `live`: update a line in place (standard error is a terminal);
    // `periodic`: write a plain line every few seconds; `summary`: write the
    // summary at the end. `total_bytes`: the input size when known.
    Progress(bool live, bool periodic, bool summary, std::optional<std::uint64_t> total_bytes,
             bool counts_tokens);

    // Shows `counts` if the last update is old enough.
    void update(const ProgressCounts& counts);

    // Writes a message line to standard error (prefixed "qalamor: ").
    void message(std::string_view text);

    // Removes the progress line, then writes the summary if asked for.
    void finish(const ProgressCounts& counts);

    // Removes the progress line (before the process ends abruptly).
    void clear();

  private:
    std::string status_line(const ProgressCounts& counts, double seconds) const;
    void write_stderr(std::string_view text);

    bool live_;
    bool periodic_;
    bool summary_;
    std::optional<std::uint64_t> total_;
    bool counts_tokens_;
    bool shown_ = false;  // a live line is on the terminal
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace qalamor::cli
