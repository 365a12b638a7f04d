// Fuzz target: the command-line tool's JSON writer. Any bytes written as a
// string give a valid JSON string literal in valid UTF-8, which the tool's
// own reader decodes back to the same text when the bytes were valid UTF-8.
// Any 64-bit integer and any double (taken from the input's bytes) give a
// JSON number that reads back to the same value, or NaN/Infinity/-Infinity.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/input/line_decode.hpp"
#include "cli/output/json_text.hpp"
#include "fuzz_support.hpp"

namespace {

// A JSON string literal (RFC 8259) and nothing else.
bool is_json_string(std::string_view s) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == '"') return false;
        if (c != '\\') continue;
        if (++i + 1 >= s.size()) return false;
        switch (s[i]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                break;
            case 'u':
                if (i + 5 >= s.size()) return false;
                for (std::size_t k = 1; k <= 4; ++k) {
                    if (std::strchr("0123456789abcdefABCDEF", s[i + k]) == nullptr) return false;
                }
                i += 4;
                break;
            default:
                return false;
        }
    }
    return true;
}

// A JSON number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view s) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i > from;
    };
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == s.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qalamor;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::string literal;
    cli::append_json_string(literal, bytes);
    FUZZ_CHECK(fuzz::valid_utf8(literal));
    FUZZ_CHECK(is_json_string(literal));
    std::string decoded;
    FUZZ_CHECK(!cli::decode_json_string(literal, decoded).has_value());
    if (fuzz::valid_utf8(bytes)) FUZZ_CHECK(decoded == bytes);

    if (size >= 8) {
        std::uint64_t u = 0;
        std::memcpy(&u, data, 8);
        std::string text;
        cli::append_json_uint(text, u);
        FUZZ_CHECK(is_json_number(text) && text.find_first_of(".eE-") == std::string::npos);
        FUZZ_CHECK(std::strtoull(text.c_str(), nullptr, 10) == u);

        double d = 0.0;
        std::memcpy(&d, data, 8);
        text.clear();
        cli::append_json_double(text, d);
        if (std::isnan(d)) {
            FUZZ_CHECK(text == "NaN");
        } else if (std::isinf(d)) {
            FUZZ_CHECK(text == (d > 0 ? "Infinity" : "-Infinity"));
        } else {
            FUZZ_CHECK(is_json_number(text));
            const double back = std::strtod(text.c_str(), nullptr);
            FUZZ_CHECK(back == d && std::signbit(back) == std::signbit(d));
        }
    }
    return 0;
}
