// UTF-8 decoding and encoding for text that is already known to be valid
// UTF-8 (it always comes from a Python str or from an earlier stage of this
// module), plus code-point counting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qalamor::unicode {

// Decodes one code point starting at byte `pos`; advances `pos` past it.
// Malformed bytes (never produced by our callers) decode as U+FFFD, one byte.
char32_t decode_next(std::string_view text, std::size_t& pos) noexcept;

// Appends the UTF-8 form of `cp` to `out`.
void append_utf8(std::string& out, char32_t cp);

// Encodes a code-point sequence as UTF-8.
std::string encode(std::u32string_view cps);

// Number of code points in a valid UTF-8 text.
std::size_t code_point_count(std::string_view text) noexcept;

}  // namespace qalamor::unicode
