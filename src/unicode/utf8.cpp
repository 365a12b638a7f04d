/*
 * Turns UTF-8 bytes into code points and back, and counts code points. decode_next_slow takes the
 * sequences the inline decoder leaves to it. On any malformed, truncated, overlong, surrogate or
 * out-of-range sequence it consumes exactly one byte and yields U+FFFD, so a scan always moves
 * forward. The encoding side first passes every value through encodable, which keeps
 * encoded_length and append_utf8 in agreement and lets encode size its output once before writing.
 * code_point_count takes the input as valid and counts bytes that are not continuation bytes
 * instead of decoding.
 */
#include "unicode/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace qalamor::unicode {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

inline bool is_continuation(unsigned char b) noexcept {
    return (b & 0xC0) == 0x80;
}

// Values that UTF-8 cannot carry (surrogates, past U+10FFFF) are written as
// U+FFFD so that the output is always valid UTF-8.
inline char32_t encodable(char32_t cp) noexcept {
    return (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ? kReplacement : cp;
}

inline std::size_t encoded_length(char32_t cp) noexcept {
    cp = encodable(cp);
    if (cp < 0x80) return 1;
    if (cp < 0x800) return 2;
    if (cp < 0x10000) return 3;
    return 4;
}

}  // namespace

// Past the end, pos is pinned to the text size and U+FFFD is returned. Example: E2 82 AC takes the
// three-byte branch with cp = 2, then 0x82, then 0x20AC; this passes the 0x800 minimum, and pos
// advances by 3.
char32_t decode_next_slow(std::string_view text, std::size_t& pos) noexcept {
    const std::size_t size = text.size();
    if (pos >= size) {
        pos = size;
        return kReplacement;
    }
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }

    std::size_t length;
    char32_t cp;
    char32_t min_value;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
        min_value = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
        min_value = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
        min_value = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    // A sequence cut short by the end of the text costs only its lead byte, so the bytes after it
    // are decoded on their own.
    if (size - pos < length) {
        ++pos;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[pos + k]);
        if (!is_continuation(b)) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if (cp < min_value || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return cp;
}

// Example: U+0628 gives 0xC0 | 0x18 = 0xD8 and 0x80 | 0x28 = 0xA8.
void append_utf8(std::string& out, char32_t cp) {
    cp = encodable(cp);
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        const char bytes[2] = {static_cast<char>(0xC0 | (cp >> 6)),
                               static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, 2);
    } else if (cp < 0x10000) {
        const char bytes[3] = {static_cast<char>(0xE0 | (cp >> 12)),
                               static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                               static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, 3);
    } else {
        const char bytes[4] = {
            static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        out.append(bytes, 4);
    }
}

std::string encode(std::u32string_view cps) {
    std::size_t bytes = 0;
    for (char32_t cp : cps) bytes += encoded_length(cp);
    std::string out;
    out.reserve(bytes);
    for (char32_t cp : cps) append_utf8(out, cp);
    return out;
}

std::size_t code_point_count(std::string_view text) noexcept {
    // Every byte that is not a continuation byte (10xxxxxx) starts a code
    // point. Eight bytes at a time: bit 7 set and bit 6 clear marks one.
    constexpr std::uint64_t kLowBits = 0x0101010101010101ull;
    std::size_t continuations = 0;
    std::size_t i = 0;
    // Shifting by 7 and by 6 brings bits 7 and 6 of each byte down to bit 0 of that same byte.
    // Each byte adds at most 1, so a sum of at most 8 fits in the top byte. Example: D8 A8 four
    // times gives 4 continuations.
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        // One 0/1 per byte, summed into the top byte by the multiplication.
        continuations +=
            static_cast<std::size_t>((((w >> 7) & ~(w >> 6) & kLowBits) * kLowBits) >> 56);
    }
    for (; i < text.size(); ++i)
        continuations += is_continuation(static_cast<unsigned char>(text[i]));
    return text.size() - continuations;
}

}  // namespace qalamor::unicode
