// Shared pieces of the fuzz targets: the raw input made into valid UTF-8
// (the core is only ever given valid UTF-8, as a Python str yields), strict
// UTF-8 checking, code-point helpers, and the check that stops a run on a
// broken invariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace qalamor::fuzz {

// Stops the run with the failed condition; libFuzzer then saves the input.
[[noreturn]] inline void fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : ::qalamor::fuzz::fail(#condition, __FILE__, __LINE__))

// Decodes strictly: shortest forms only, no surrogates, nothing above
// U+10FFFF. Returns false for any malformed text.
inline bool decode_strict(std::string_view text, std::u32string* out = nullptr) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        std::size_t len = 0;
        if (b0 < 0x80) {
            cp = b0;
            len = 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            cp = b0 & 0x1Fu;
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            cp = b0 & 0x0Fu;
            len = 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            cp = b0 & 0x07u;
            len = 4;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0u) != 0x80u) return false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        if (out != nullptr) out->push_back(cp);
        i += len;
    }
    return true;
}

inline bool valid_utf8(std::string_view text) {
    return decode_strict(text);
}

inline std::size_t code_points(std::string_view text) {
    std::u32string cps;
    FUZZ_CHECK(decode_strict(text, &cps));
    return cps.size();
}

// The fuzzer's bytes as text. The core is only ever given valid UTF-8, so
// bytes that are not are repaired rather than thrown away: each byte that
// does not start a valid sequence becomes U+FFFD, and every run still
// reaches the stage.
inline std::string_view text_input(const std::uint8_t* data, std::size_t size,
                                   std::string& storage) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    if (valid_utf8(raw)) return raw;
    storage.clear();
    std::size_t i = 0;
    while (i < size) {
        std::size_t len = 1;
        for (std::size_t k = 4; k >= 1; --k) {
            if (i + k <= size && decode_strict(raw.substr(i, k))) {
                len = k;
                break;
            }
        }
        if (len == 1 && static_cast<unsigned char>(raw[i]) >= 0x80) {
            storage += "\xEF\xBF\xBD";
        } else {
            storage.append(raw.substr(i, len));
        }
        i += len;
    }
    return storage;
}

// The given texts joined with one space, as entity and span texts are built.
template <typename Range, typename Text>
std::string joined(const Range& items, std::size_t first, std::size_t last, Text&& text_of) {
    std::string out;
    for (std::size_t i = first; i <= last; ++i) {
        if (i > first) out += ' ';
        out += text_of(items[i]);
    }
    return out;
}

}  // namespace qalamor::fuzz
