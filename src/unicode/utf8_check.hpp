// Strict UTF-8 checking for text read from outside (the tool's input lines,
// knowledge documents): which sequences are valid, and what is wrong with the
// first one that is not. Plain functions over std::string_view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "unicode/utf8.hpp"

namespace qalamor::unicode {

// Length (2 to 4) of the valid multi-byte sequence starting at `text[pos]`,
// or 0 when the bytes there do not form one. Overlong forms, encoded
// surrogates and code points above U+10FFFF are not valid.
std::size_t valid_sequence_length(std::string_view text, std::size_t pos) noexcept;

// valid_sequence_length, with the common two- and three-byte sequences
// (Arabic letters, most other scripts and symbols) decided inline: a lead
// byte whose following bytes need no range check beyond being continuation
// bytes. Everything else goes to valid_sequence_length.
inline std::size_t sequence_length(std::string_view text, std::size_t pos) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(pos);
    if (lead >= 0xC2 && lead <= 0xDF) {
        return pos + 1 < text.size() && (byte(pos + 1) & 0xC0u) == 0x80u ? 2 : 0;
    }
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && pos + 2 < text.size() &&
        (byte(pos + 1) & 0xC0u) == 0x80u && (byte(pos + 2) & 0xC0u) == 0x80u) {
        return 3;
    }
    return valid_sequence_length(text, pos);
}

// Number of bytes, at least 1, of the invalid sequence starting at
// `text[pos]`: its lead byte and the continuation bytes that could still have
// completed it (what one U+FFFD replaces).
std::size_t invalid_sequence_length(std::string_view text, std::size_t pos) noexcept;

enum class Utf8Problem : std::uint8_t {
    stray_continuation,  // a continuation byte with no lead byte
    overlong,            // a longer encoding than the code point needs
    surrogate,           // U+D800..U+DFFF encoded
    too_large,           // above U+10FFFF
    incomplete,          // a lead byte without all its continuation bytes
    invalid_byte,        // 0xF8..0xFF, never in UTF-8
};

struct Utf8Error {
    std::size_t offset;  // byte offset of the invalid sequence
    Utf8Problem problem;
    unsigned char byte;  // the byte at `offset`
};

// The first invalid sequence of `text`, if any.
std::optional<Utf8Error> find_utf8_error(std::string_view text) noexcept;

// "not valid UTF-8: an overlong encoding (byte 0xC0)" and the like.
std::string describe(const Utf8Error& error);

// `text` with each invalid sequence replaced by U+FFFD, one per maximal
// invalid subpart, as the JSON writer replaces them: valid UTF-8 always.
std::string with_replacement_characters(std::string_view text);

}  // namespace qalamor::unicode
