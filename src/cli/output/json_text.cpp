// JSON text pieces written byte for byte like Python's json.dumps.
#include "cli/output/json_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "unicode/utf8_check.hpp"

namespace qalamor::cli {

using unicode::four_two_byte_sequences;
using unicode::invalid_sequence_length;
using unicode::sequence_length;
namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

void append_json_string(JsonOut& out, std::string_view text) {
    out.push_back('"');
    std::size_t pos = 0;
    std::size_t run = 0;  // start of the bytes copied as they are
    // Plain bytes are not copied one by one. Each escape or replacement first flushes the pending
    // run from `run` to `end`, then moves `run` past the bytes it handled.
    const auto flush = [&](std::size_t end) {
        out.append(std::string_view(text.data() + run, end - run));
    };
    const std::size_t size = text.size();
    while (pos < size) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            // In a run of plain ASCII, eight bytes at a time while none of
            // them needs a look: no byte above 0x7F, below 0x20, nor a quote
            // or a backslash. (Tried only after a plain byte, so that text in
            // another script does not pay for it at every character.)
            ++pos;
            // Each test leaves a high bit set in every lane it flags. `block` itself flags bytes
            // at or above 0x80. `block & 0xE0` is zero only for bytes below 0x20. The XORs are
            // zero only at a quote or a backslash. has_zero may also flag lanes next to a real
            // zero lane, but only when one exists, so the any-flag test is exact. For "ab\"cdefg"
            // the quote stops the block, and the outer loop then takes it byte by byte.
            while (pos + 8 <= size) {
                std::uint64_t block;
                std::memcpy(&block, text.data() + pos, 8);
                constexpr std::uint64_t kOnes = 0x0101010101010101ull;
                constexpr std::uint64_t kHigh = 0x8080808080808080ull;
                const auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
                const std::uint64_t special =
                    (block | has_zero(block & 0xE0E0E0E0E0E0E0E0ull) |
                     has_zero(block ^ (kOnes * '"')) | has_zero(block ^ (kOnes * '\\'))) &
                    kHigh;
                if (special != 0) break;
                pos += 8;
            }
            continue;
        }
        if (c >= 0x80) {
            // When the helper accepts the eight bytes at `pos`, they are skipped whole and stay in
            // the pending run.
            if (pos + 8 <= size && four_two_byte_sequences(text.data() + pos)) {
                pos += 8;
                continue;
            }
            // A valid sequence is copied as it is; zero means the bytes at `pos` do not start one.
            const std::size_t n = sequence_length(text, pos);
            if (n != 0) {
                pos += n;
                continue;
            }
            flush(pos);
            out.append("\xEF\xBF\xBD");
            // The three bytes above are U+FFFD in UTF-8, written once for the span
            // invalid_sequence_length gives. The run restarts after that span.
            pos += invalid_sequence_length(text, pos);
            run = pos;
            continue;
        }
        // Only control bytes below 0x20, the quote and the backslash reach here.
        flush(pos);
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            default: {
                const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                out.append(std::string_view(escape, sizeof escape));
            }
        }
        run = ++pos;
    }
    // Copies the trailing plain bytes; empty text gives just the two quotes.
    flush(pos);
    out.push_back('"');
}

void append_json_uint(JsonOut& out, std::uint64_t value) {
    // The largest uint64_t, 18446744073709551615, has 20 digits, so to_chars always fits and
    // `advance` covers only the digits written.
    constexpr std::size_t kMaxDigits = 20;
    char* const start = out.reserve(kMaxDigits);
    const auto result = std::to_chars(start, start + kMaxDigits, value);
    out.advance(static_cast<std::size_t>(result.ptr - start));
}

void append_json_double(JsonOut& out, double value) {
    if (std::isnan(value)) {
        out.append("NaN");
        return;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? "-Infinity" : "Infinity");
        return;
    }
    // The shortest round-trip digits in scientific form, "d.ddde±XX", are
    // the digits Python's repr chooses; only the layout differs.
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
    // A finite value in scientific form always has an 'e', so `e` is a valid position.
    const std::size_t e = sci.find('e');
    std::string_view mantissa = sci.substr(0, e);
    if (!mantissa.empty() && mantissa.front() == '-') {
        out.push_back('-');
        mantissa.remove_prefix(1);
    }
    char digits[24];
    std::size_t ndigits = 0;
    for (char c : mantissa) {
        // The shortest round-trip form of a double has at most 17 significant digits, which
        // `digits` holds.
        if (c != '.') digits[ndigits++] = c;
    }
    int exponent = 0;
    // A leading '+' is skipped because from_chars does not accept one; a '-' is kept.
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                    exponent);
    // The value is 0.d1d2d3... times ten to the power `point`.
    const int point = exponent + 1;
    // With 1.5e+02: digits "15", point 3, giving "150.0". With 1e-04: point -3, giving "0.0001".
    // 1e-05 (point -4) and 1e+16 (point 17) take the exponent form. Negative zero gives "-0.0".
    if (point > -4 && point <= 16) {
        if (point <= 0) {
            out.append("0.");
            out.append(static_cast<std::size_t>(-point), '0');
            out.append(std::string_view(digits, ndigits));
        } else if (static_cast<std::size_t>(point) >= ndigits) {
            out.append(std::string_view(digits, ndigits));
            out.append(static_cast<std::size_t>(point) - ndigits, '0');
            out.append(".0");
        } else {
            out.append(std::string_view(digits, static_cast<std::size_t>(point)));
            out.push_back('.');
            out.append(std::string_view(digits + point, ndigits - static_cast<std::size_t>(point)));
        }
        return;
    }
    // With 1.5e-05 this writes "1", ".5", "e", "-", then "05". A single digit such as 1e+16 gets
    // no point.
    out.push_back(digits[0]);
    if (ndigits > 1) {
        out.push_back('.');
        out.append(std::string_view(digits + 1, ndigits - 1));
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // The exponent has at least two digits, as Python writes it; 300 stays "300".
    if (magnitude < 10) out.push_back('0');
    append_json_uint(out, static_cast<std::uint64_t>(magnitude));
}

}  // namespace qalamor::cli
