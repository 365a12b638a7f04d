// The seam between running a command and writing what it returns: every
// output format (JSON Lines, the HTML view) is one OutputFormat. A format
// object is immutable once made and is used from every worker thread at
// once; each call appends to the caller's buffer. `line` is the position of
// an input line among all input lines, from 0, whatever thread handles it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cli/running/commands.hpp"

namespace qalamor::cli {

class OutputFormat {
  public:
    virtual ~OutputFormat() = default;

    // Written once before the first line and once after the last; `lines`
    // is the number of input lines handled.
    virtual void begin(std::string&) const {}
    virtual void end(std::string&, std::uint64_t /*lines*/) const {}

    // The output for one input line: `outcome` is what the command returned
    // for the line's text `text`.
    virtual void result(std::string& out, std::uint64_t line, std::string_view text,
                        const Outcome& outcome) const = 0;

    // The output for one input line that could not be read as text;
    // `message` says what is wrong and where.
    virtual void fault(std::string& out, std::uint64_t line, std::string_view message) const = 0;
};

// One JSON document per line: the JSON form of the Python result, written as
// json.dumps(result, ensure_ascii=False) writes it, or {"error": message}.
std::unique_ptr<OutputFormat> json_lines_format();

}  // namespace qalamor::cli
