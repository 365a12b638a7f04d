// UTF-8 decoding and encoding for text that is already known to be valid
// UTF-8 (it always comes from a Python str or from an earlier stage of this
// module), plus code-point counting and a quick test for runs of two-byte
// characters.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qalamor::unicode {

// decode_next for the characters it does not decide in line.
char32_t decode_next_slow(std::string_view text, std::size_t& pos) noexcept;

// Decodes one code point starting at byte `pos`; advances `pos` past it.
// Malformed bytes (never produced by our callers) decode as U+FFFD, one byte.
// ASCII and the two-byte characters (the Arabic block among them) are
// decoded in line; the rest by decode_next_slow.
inline char32_t decode_next(std::string_view text, std::size_t& pos) noexcept {
    const std::size_t size = text.size();
    if (pos < size) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80) {
            ++pos;
            return lead;
        }
        if (lead >= 0xC2 && lead <= 0xDF && pos + 1 < size) {
            const auto next = static_cast<unsigned char>(text[pos + 1]);
            if ((next & 0xC0) == 0x80) {
                pos += 2;
                return (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
            }
        }
    }
    return decode_next_slow(text, pos);
}

// Whether the eight bytes at `p` are all ASCII.
inline bool eight_ascii_bytes(const char* p) noexcept {
    std::uint64_t block;
    std::memcpy(&block, p, 8);
    return (block & 0x8080808080808080ull) == 0;
}

// Whether the eight bytes at `p` are four valid two-byte sequences: lead
// bytes 0xC2 to 0xDF, each followed by a continuation byte. A run of Arabic
// letters is made of these, so a scan that stands at the start of a
// sequence can step over such a block at once.
inline bool four_two_byte_sequences(const char* p) noexcept {
    if constexpr (std::endian::native != std::endian::little) {
        return false;
    } else {
        std::uint64_t block;
        std::memcpy(&block, p, 8);
        // In memory order, lead bytes (110xxxxx) at even offsets and
        // continuation bytes (10xxxxxx) at odd ones.
        if ((block & 0xC0E0C0E0C0E0C0E0ull) != 0x80C080C080C080C0ull) return false;
        // A lead byte 0xC0 or 0xC1 (an overlong form) has bits 1 to 4 clear;
        // adding 0x7F to those bits carries into bit 7 unless they are.
        constexpr std::uint64_t kLeadBits = 0x001E001E001E001Eull;
        constexpr std::uint64_t kLeadHigh = 0x0080008000800080ull;
        return (((block & kLeadBits) + 0x007F007F007F007Full) & kLeadHigh) == kLeadHigh;
    }
}

// Appends the UTF-8 form of `cp` to `out`.
void append_utf8(std::string& out, char32_t cp);

// Encodes a code-point sequence as UTF-8.
std::string encode(std::u32string_view cps);

// Number of code points in a valid UTF-8 text.
std::size_t code_point_count(std::string_view text) noexcept;

}  // namespace qalamor::unicode
