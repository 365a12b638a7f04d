// Where the output goes: standard output, or a file written under a
// temporary name beside it and renamed into place only when the run
// succeeds, so that a failed or interrupted run leaves no partial file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qalamor::cli {

enum class WriteStatus {
    ok,
    interrupted,  // stopped at a line boundary after an interrupt
    closed,       // the reader closed the pipe (EPIPE)
    failed,       // any other error; see `error()`
};

class OutputSink {
  public:
    // Standard output.
    OutputSink();
    // A temporary file beside `path`; check `error()` before writing.
    explicit OutputSink(std::string path);
    ~OutputSink();  // removes the temporary file unless committed
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // Writes all of `data` (whole lines). When an interrupt arrives, stops at
    // the end of the line being written.
    WriteStatus write(std::string_view data);

    // Closes the temporary file and renames it to the final name.
    // False, with `error()` set, when that fails.
    bool commit();

    // Removes the temporary file (nothing for standard output).
    void discard() noexcept;

    // A message for the last failure ("cannot write out.jsonl: No space left
    // on device"), empty when there was none.
    const std::string& error() const noexcept { return error_; }

    std::string_view name() const noexcept { return name_; }

  private:
    int fd_ = 1;
    std::string name_ = "<stdout>";
    std::string path_;       // final name of a file output
    std::string temporary_;  // its temporary name while written
    std::string error_;
};

}  // namespace qalamor::cli
