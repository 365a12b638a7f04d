// Line checking and JSON string-literal decoding for the command-line tool.
#include "cli/input/line_decode.hpp"

#include "unicode/utf8.hpp"
#include "unicode/utf8_check.hpp"

namespace qalamor::cli {

using unicode::describe;
using unicode::find_utf8_error;
namespace {

// The value of one hex digit, either case, or -1 for any other byte.
int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits of a \u escape whose 'u' is at `pos`, or -1.
long read_hex4(std::string_view line, std::size_t pos) noexcept {
    if (pos + 4 >= line.size()) return -1;
    long value = 0;
    for (std::size_t i = 1; i <= 4; ++i) {
        const int digit = hex_value(line[pos + i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

std::string hex4_text(long value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) text.push_back(kHex[(value >> shift) & 0xF]);
    return text;
}

// Every fault from the helpers of this file carries the same "not a JSON string: " prefix.
LineFault fault(std::size_t offset, std::string what) {
    return LineFault{offset, "not a JSON string: " + std::move(what)};
}

}  // namespace

std::size_t skip_json_space(std::string_view text, std::size_t pos) noexcept {
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
        ++pos;
    }
    return pos;
}

std::optional<LineFault> read_json_string(std::string_view text, std::size_t& pos,
                                          std::string& out) {
    // `out` is cleared first, so after a fault it holds whatever was decoded before the failing
    // byte.
    out.clear();
    if (pos >= text.size() || text[pos] != '"') {
        return fault(pos, "a JSON string literal starts with '\"'");
    }
    const std::size_t opening = pos++;
    for (;;) {
        if (pos >= text.size()) return fault(opening, "the string is not closed");
        const char c = text[pos];
        if (c == '"') break;
        // The unsigned cast keeps UTF-8 bytes of 0x80 and above, negative as a signed char, from
        // counting as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            return fault(pos, "a control character must be written as an escape");
        }
        if (c != '\\') {
            // Copy the run up to the next quote, backslash or control byte.
            std::size_t end = pos + 1;
            // A whole plain run is copied in one append, and multi-byte UTF-8 sequences pass
            // through untouched, since the line was checked beforehand.
            while (end < text.size() && text[end] != '"' && text[end] != '\\' &&
                   static_cast<unsigned char>(text[end]) >= 0x20) {
                ++end;
            }
            out.append(text.data() + pos, end - pos);
            pos = end;
            continue;
        }
        const std::size_t escape = pos;
        // A backslash as the last byte is reported at the opening quote, like any unclosed string.
        if (pos + 1 >= text.size()) return fault(opening, "the string is not closed");
        const char kind = text[pos + 1];
        pos += 2;
        switch (kind) {
            case '"':
            case '\\':
            case '/':
                out.push_back(kind);
                continue;
            case 'b':
                out.push_back('\b');
                continue;
            case 'f':
                out.push_back('\f');
                continue;
            case 'n':
                out.push_back('\n');
                continue;
            case 'r':
                out.push_back('\r');
                continue;
            case 't':
                out.push_back('\t');
                continue;
            case 'u':
                break;
            default:
                return fault(escape, "an invalid escape");
        }
        // The digits are read from the 'u' at escape + 1, and `pos` is then set six bytes past the
        // backslash.
        const long unit = read_hex4(text, escape + 1);
        if (unit < 0) return fault(escape, "\\u must be followed by four hex digits");
        pos = escape + 6;
        char32_t cp = static_cast<char32_t>(unit);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && pos + 1 < text.size() && text[pos] == '\\' && text[pos + 1] == 'u') {
            const long next = read_hex4(text, pos + 1);
            // When the next escape is not a low surrogate, or not four hex digits (-1), `pos`
            // stays put and the high surrogate falls through to the lone-surrogate fault.
            if (next >= 0xDC00 && next <= 0xDFFF) {
                cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                     (static_cast<char32_t>(next) - 0xDC00);
                pos += 6;
                unicode::append_utf8(out, cp);
                continue;
            }
        }
        if (high || low) {
            return LineFault{escape, "the string holds a lone surrogate " + hex4_text(unit) +
                                         ", which is not text"};
        }
        unicode::append_utf8(out, cp);
    }
    // The loop leaves only on a closing quote, so this steps past it.
    ++pos;  // the closing quote
    return std::nullopt;
}

std::optional<LineFault> decode_json_string(std::string_view line, std::string& out) {
    std::size_t pos = skip_json_space(line, 0);
    // A line of only whitespace counts as empty, with the offset at its end.
    if (pos == line.size()) return fault(pos, "the line is empty");
    if (auto problem = read_json_string(line, pos, out)) return problem;
    pos = skip_json_space(line, pos);
    if (pos != line.size()) return fault(pos, "there is more after the string");
    return std::nullopt;
}

DecodedLine decode_line(std::string_view raw, bool json_input, std::string& scratch) {
    // UTF-8 is checked before any JSON decoding, which relies on valid input; for non-JSON input
    // the returned view points into `raw`, and for JSON input into `scratch`, valid until
    // `scratch` changes.
    if (const auto error = find_utf8_error(raw)) {
        return DecodedLine{{}, LineFault{error->offset, describe(*error)}};
    }
    if (!json_input) return DecodedLine{raw, std::nullopt};
    if (auto problem = decode_json_string(raw, scratch)) return DecodedLine{{}, std::move(problem)};
    return DecodedLine{scratch, std::nullopt};
}

}  // namespace qalamor::cli
