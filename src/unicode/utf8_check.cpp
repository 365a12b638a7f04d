// Strict UTF-8 checking with a description of the first fault.
#include "unicode/utf8_check.hpp"

#include "unicode/utf8.hpp"

namespace qalamor::unicode {
namespace {

// The range the byte after `lead` must lie in (the others are 0x80..0xBF).
struct Range {
    unsigned low;
    unsigned high;
};

// The narrower ranges rule out what the lead byte alone cannot: E0 80..9F would be overlong
// three-byte forms, ED A0..BF surrogates, F0 80..8F overlong four-byte forms, and F4 90..BF code
// points above U+10FFFF.
Range second_byte_range(unsigned lead) noexcept {
    if (lead == 0xE0) return {0xA0, 0xBF};
    if (lead == 0xED) return {0x80, 0x9F};
    if (lead == 0xF0) return {0x90, 0xBF};
    if (lead == 0xF4) return {0x80, 0x8F};
    return {0x80, 0xBF};
}

// Continuation bytes a lead byte announces; 0 for a byte that leads nothing.
std::size_t continuation_count(unsigned lead) noexcept {
    // Leads C0, C1 and F5 and above announce none, so overlong two-byte forms and over-range
    // four-byte leads are never counted as sequences.
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}

unsigned byte_at(std::string_view text, std::size_t pos) noexcept {
    return static_cast<unsigned char>(text[pos]);
}

// Bytes after `pos` that continue the sequence led by text[pos] correctly.
std::size_t matching_continuations(std::string_view text, std::size_t pos) noexcept {
    const unsigned lead = byte_at(text, pos);
    const std::size_t expected = continuation_count(lead);
    std::size_t n = 0;
    // Stops at the first byte out of range or at the end of the text, so the count can fall short
    // of what the lead announces.
    while (n < expected && pos + 1 + n < text.size()) {
        const unsigned b = byte_at(text, pos + 1 + n);
        const Range range = n == 0 ? second_byte_range(lead) : Range{0x80, 0xBF};
        if (b < range.low || b > range.high) break;
        ++n;
    }
    return n;
}

// Called only where sequence_length gave 0. Checks on the lead byte alone come first. Then a
// second byte that is a continuation byte but lies outside the lead's range names the rule broken:
// E0 9F is overlong, ED A0 a surrogate, F4 90 too large. Any other failure, including a lead at
// the very end of the text, counts as incomplete.
Utf8Problem classify(std::string_view text, std::size_t pos) noexcept {
    const unsigned lead = byte_at(text, pos);
    if (lead >= 0x80 && lead <= 0xBF) return Utf8Problem::stray_continuation;
    if (lead == 0xC0 || lead == 0xC1) return Utf8Problem::overlong;
    if (lead >= 0xF5 && lead <= 0xF7) return Utf8Problem::too_large;
    if (lead >= 0xF8) return Utf8Problem::invalid_byte;
    // A lead byte whose second byte is a continuation byte outside the
    // allowed range: the range tells which rule it breaks.
    if (pos + 1 < text.size()) {
        const unsigned second = byte_at(text, pos + 1);
        const Range range = second_byte_range(lead);
        if (second >= 0x80 && second <= 0xBF && (second < range.low || second > range.high)) {
            if (lead == 0xED) return Utf8Problem::surrogate;
            if (lead == 0xF4) return Utf8Problem::too_large;
            return Utf8Problem::overlong;
        }
    }
    return Utf8Problem::incomplete;
}

}  // namespace

// A lead that announces no continuations gives 0, and so does any shortfall; this covers ASCII and
// stray continuation bytes.
std::size_t valid_sequence_length(std::string_view text, std::size_t pos) noexcept {
    const std::size_t expected = continuation_count(byte_at(text, pos));
    if (expected == 0 || matching_continuations(text, pos) != expected) return 0;
    return expected + 1;
}

// Example: E2 82 41 gives 1 + 1 = 2, so the 0x41 stays to be read again as its own character.
std::size_t invalid_sequence_length(std::string_view text, std::size_t pos) noexcept {
    return 1 + matching_continuations(text, pos);
}

// Offsets count from the start of `text`. The eight-byte block tests run only at a sequence start,
// which holds because pos moves by whole sequences. Runs of ASCII or two-byte letters thus skip
// sequence_length entirely.
std::optional<Utf8Error> find_utf8_error(std::string_view text) noexcept {
    std::size_t pos = 0;
    const std::size_t size = text.size();
    while (pos < size) {
        // Eight ASCII bytes at a time while there are any.
        if (pos + 8 <= size && unicode::eight_ascii_bytes(text.data() + pos)) {
            pos += 8;
            continue;
        }
        if (byte_at(text, pos) < 0x80) {
            ++pos;
            continue;
        }
        if (pos + 8 <= size && four_two_byte_sequences(text.data() + pos)) {
            pos += 8;
            continue;
        }
        const std::size_t n = sequence_length(text, pos);
        if (n == 0) {
            return Utf8Error{pos, classify(text, pos), static_cast<unsigned char>(text[pos])};
        }
        pos += n;
    }
    return std::nullopt;
}

std::string describe(const Utf8Error& error) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Example: byte 0xC0 takes kHex[12] and kHex[0], giving "(byte 0xC0)".
    const char byte[] = {'0', 'x', kHex[error.byte >> 4], kHex[error.byte & 0xF]};
    std::string text = "not valid UTF-8: ";
    switch (error.problem) {
        case Utf8Problem::stray_continuation:
            text += "a continuation byte without a lead byte";
            break;
        case Utf8Problem::overlong:
            text += "an overlong encoding";
            break;
        case Utf8Problem::surrogate:
            text += "an encoded surrogate (U+D800 to U+DFFF)";
            break;
        case Utf8Problem::too_large:
            text += "a code point above U+10FFFF";
            break;
        case Utf8Problem::incomplete:
            text += "an incomplete sequence";
            break;
        case Utf8Problem::invalid_byte:
            text += "a byte that never appears in UTF-8";
            break;
    }
    text += " (byte ";
    text.append(byte, sizeof byte);
    text += ")";
    return text;
}

// The reserve is only a first guess, since a replacement can be longer than the bytes it stands
// for.
std::string with_replacement_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    // Each search runs on the rest of the text, so the offset it finds is relative to pos and is
    // added to it. Example: 61 E2 82 62 copies "a", replaces E2 82 (length 2 from
    // invalid_sequence_length), then copies "b".
    while (const auto error = find_utf8_error(text.substr(pos))) {
        out.append(text.substr(pos, error->offset));
        out.append("\xEF\xBF\xBD");
        pos += error->offset + invalid_sequence_length(text, pos + error->offset);
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace qalamor::unicode
