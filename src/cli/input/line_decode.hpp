// Turns one raw input line into the text a command works on: checks that it
// is valid UTF-8 and, for JSON input, decodes the JSON string literal it
// holds. Plain functions over std::string_view with no state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qalamor::cli {

// What is wrong with a line, and at which byte of it (0-based).
struct LineFault {
    std::size_t offset;
    std::string what;
};

// The position of the first byte at or after `pos` that is not JSON
// whitespace (space, tab, line feed, carriage return).
std::size_t skip_json_space(std::string_view text, std::size_t pos) noexcept;

// Reads the JSON string literal that starts at `text[pos]` into `out`
// (replaced) and moves `pos` past its closing quote. `text` must be valid
// UTF-8. The faults are those of decode_json_string below.
std::optional<LineFault> read_json_string(std::string_view text, std::size_t& pos,
                                          std::string& out);

// Decodes a line holding exactly one JSON string literal, with optional JSON
// whitespace around it, into `out` (replaced). `line` must be valid UTF-8.
// Fails on anything json.loads would not read as a string, and on a string
// holding a lone surrogate (\ud800 not followed by a low surrogate, or a low
// surrogate alone), which is not text.
std::optional<LineFault> decode_json_string(std::string_view line, std::string& out);

// The text of one raw line (line end and byte-order mark already removed):
// the line itself when it is valid UTF-8, or the decoded JSON string when
// `json_input` is set, in which case the text lives in `scratch`.
struct DecodedLine {
    std::string_view text;           // valid when `fault` is empty
    std::optional<LineFault> fault;  // what is wrong with the line
};

DecodedLine decode_line(std::string_view raw, bool json_input, std::string& scratch);

}  // namespace qalamor::cli
