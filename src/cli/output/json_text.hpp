// The pieces of JSON text the command-line tool writes: strings, integers
// and floats, each appended to an output buffer exactly as Python's
// json.dumps(..., ensure_ascii=False) writes them. Plain functions over
// std::string_view with no state, so that they can be fuzzed on their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/output/json_out.hpp"

namespace qalamor::cli {

// Appends `text` as a JSON string literal, quotes included. Non-ASCII text is
// written as UTF-8; `"`, `\` and the control characters below U+0020 are
// escaped as json.dumps escapes them (`\n`, `\u001f`...). A byte sequence
// that is not valid UTF-8 is written as U+FFFD, one per maximal invalid
// subpart, so the output is always valid JSON text.
void append_json_string(JsonOut& out, std::string_view text);

void append_json_uint(JsonOut& out, std::uint64_t value);

// Appends `value` as Python's repr(float) writes it: the shortest digits that
// read back to the same double, in fixed notation with at least one digit
// after the point ("100.0", "0.0001") when the decimal exponent is between
// -4 and 16, otherwise in exponent notation ("1e+16", "1.5e-05").
// Not-a-number and the infinities are written "NaN", "Infinity" and
// "-Infinity", as json.dumps writes them.
void append_json_double(JsonOut& out, double value);

// The same, appended to a string.
inline void append_json_string(std::string& out, std::string_view text) {
    JsonOut json(out);
    append_json_string(json, text);
}

inline void append_json_uint(std::string& out, std::uint64_t value) {
    JsonOut json(out);
    append_json_uint(json, value);
}

inline void append_json_double(std::string& out, double value) {
    JsonOut json(out);
    append_json_double(json, value);
}

}  // namespace qalamor::cli
