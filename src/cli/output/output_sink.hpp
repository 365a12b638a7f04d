// Where the output goes: standard output, or a file written under no name
// (or, where the file system cannot do that, a hidden temporary name, locked
// while the run lives so that a later run can tell it is left over) in the
// folder of the file it replaces and put in place only when the run
// succeeds, so that a failed, interrupted or killed run leaves no partial
// file. A symbolic link is followed: the file it leads to is the one
// replaced. A device, a pipe or a descriptor (/dev/stdout) is written
// directly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qalamor::cli {

enum class WriteStatus {
    ok,
    interrupted,  // stopped after an interrupt
    closed,       // the reader closed the pipe (EPIPE)
    failed,       // any other error; see `error()`
};

class OutputSink {
  public:
    // Standard output.
    OutputSink();
    // The file `path`; check `error()` before writing.
    explicit OutputSink(std::string path);
    ~OutputSink();  // drops the new file unless committed
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // Writes all of `data` (whole lines). When an interrupt arrives, stops at
    // the end of the line being written if that can be done at once; on a
    // reader that does not read, the line is left cut short.
    WriteStatus write(std::string_view data);

    // Puts the new file in place of the old one.
    // False, with `error()` set, when that fails.
    bool commit();

    // Drops the new file (nothing for standard output or a device).
    void discard() noexcept;

    // A message for the last failure ("cannot write out.jsonl: No space left
    // on device"), empty when there was none.
    const std::string& error() const noexcept { return error_; }

    std::string_view name() const noexcept { return name_; }

  private:
    void open_directly(const std::string& path, bool regular);
    void create_beside(const std::string& target, std::optional<unsigned> mode);
    WriteStatus finish_line(std::string_view data, std::size_t done);

    int fd_ = 1;
    std::string name_ = "<stdout>";
    std::string path_;        // the file replaced, links followed
    bool replacing_ = false;  // fd_ is a new file to put in place at commit
    bool unnamed_ = false;    // made with O_TMPFILE: it has no name yet
    std::string temporary_;   // its temporary name otherwise
    std::string error_;
};

}  // namespace qalamor::cli
