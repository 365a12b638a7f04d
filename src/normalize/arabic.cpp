#include "normalize/arabic.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "unicode/char_classes.hpp"
#include "unicode/properties.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {
namespace {

constexpr bool is_diacritic(char32_t cp) noexcept {
    return cp >= 0x064B && cp <= 0x065F;
}

constexpr char32_t kTatweel = 0x0640;
constexpr char32_t kSuperscriptAlef = 0x0670;
constexpr char32_t kAlef = 0x0627;
constexpr char32_t kYeh = 0x064A;

// Arabic code points whose repeats collapse: not the marks, the tatweel or the
// Arabic-Indic digits U+0660..U+0669 (the Extended Arabic-Indic digits do collapse).
inline bool is_collapsible(char32_t cp) noexcept {
    return is_arabic_code_point(cp) && !is_diacritic(cp) && cp != kTatweel &&
           cp != kSuperscriptAlef && !is_arabic_indic_digit(cp);
}

}  // namespace

std::string collapse_repeats(std::u32string_view cps) {
    // Trimming first gives the same text as trimming the collapsed result:
    // collapsing never turns white space into anything else or the reverse.
    std::size_t first = 0;
    std::size_t last = cps.size();
    while (first < last && unicode::is_white_space(cps[first])) ++first;
    while (last > first && unicode::is_white_space(cps[last - 1])) --last;

    std::string out;
    out.reserve((last - first) * 2);
    std::size_t i = first;
    while (i < last) {
        const char32_t cp = cps[i];
        if (cp == U' ') {
            out.push_back(' ');
            while (i < last && cps[i] == U' ') ++i;
            continue;
        }
        unicode::append_utf8(out, cp);
        ++i;
        if (is_collapsible(cp)) {
            while (i < last && cps[i] == cp) ++i;
        }
    }
    return out;
}

namespace {

// What the mapping gives for each code point of the Arabic block
// U+0600..U+06FF: the code point written (0 when the character is dropped)
// and whether a repeat of it collapses.
struct BlockEntry {
    char16_t written;
    bool collapses;
};

constexpr std::array<BlockEntry, 256> make_arabic_block_table() {
    std::array<BlockEntry, 256> table{};
    for (char32_t cp = 0x0600; cp <= 0x06FF; ++cp) {
        char32_t mapped = cp;
        if (cp == 0x0622 || cp == 0x0623 || cp == 0x0625) mapped = kAlef;
        if (cp == 0x06CC) mapped = kYeh;
        if (cp == kTatweel || cp == kSuperscriptAlef || is_diacritic(cp)) mapped = 0;
        // Within the block every code point is Arabic; the flag is that of
        // the code point the mapping gives.
        const bool collapses = mapped != 0 && !(mapped >= 0x0660 && mapped <= 0x0669);
        table[cp - 0x0600] = {static_cast<char16_t>(mapped), collapses};
    }
    return table;
}

constexpr std::array<BlockEntry, 256> kArabicBlock = make_arabic_block_table();

constexpr bool is_ascii_white_space(unsigned char b) noexcept {
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
}

// Where the pass stands: units written, units up to the end of the last
// character that is not White_Space, and the last code point written.
struct Position {
    std::size_t written = 0;
    std::size_t kept = 0;
    char32_t last = 0;
};

inline void put_block_letter(char*& w, char32_t cp) noexcept {
    w[0] = static_cast<char>(0xC0 | (cp >> 6));
    w[1] = static_cast<char>(0x80 | (cp & 0x3F));
    w += 2;
}
inline void put_block_letter(char32_t*& w, char32_t cp) noexcept {
    *w++ = cp;
}

// The pass over ASCII and the Arabic block (two-byte sequences led by
// 0xD8..0xDB), from `p` until the end or the first other character, whose
// first byte it returns. Everything it writes takes as many bytes as it read
// or fewer, so it never outgrows a buffer of the input's size. The state is
// kept in locals so that it stays in registers while the loop runs.
template <typename Unit>
const unsigned char* normalize_common(const unsigned char* p, const unsigned char* end, Unit* out,
                                      Position& at) noexcept {
    Unit* w = out + at.written;
    Unit* kept = out + at.kept;
    char32_t last = at.last;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            if (b > ' ') {
                *w++ = static_cast<Unit>(b);
                kept = w;
            } else if (is_ascii_white_space(b)) {
                if (w == out || (b == ' ' && last == U' ')) continue;
                *w++ = static_cast<Unit>(b);
            } else {
                *w++ = static_cast<Unit>(b);
                kept = w;
            }
            last = b;
            continue;
        }
        if ((b & 0xFC) != 0xD8 || end - p < 2 || (p[1] & 0xC0) != 0x80) break;
        const BlockEntry entry = kArabicBlock[((b & 0x03u) << 6) | (p[1] & 0x3Fu)];
        p += 2;
        if (entry.written == 0) continue;
        const char32_t cp = entry.written;
        if (cp == last && entry.collapses) continue;
        put_block_letter(w, cp);
        kept = w;
        last = cp;
    }
    at.written = static_cast<std::size_t>(w - out);
    at.kept = static_cast<std::size_t>(kept - out);
    at.last = last;
    return p;
}

// Any other code point, or U+FFFD for a malformed byte: decides whether it
// is written, and returns it, or nothing. Advances `pos` past it.
inline std::optional<char32_t> other_character(std::string_view text, std::size_t& pos,
                                               const Position& at) {
    const char32_t cp = unicode::decode_next(text, pos);
    if (cp == at.last && is_collapsible(cp)) return std::nullopt;
    if (at.written == 0 && unicode::is_white_space(cp)) return std::nullopt;
    return cp;
}

}  // namespace

// Decoding, the per-character mapping, the collapse of repeats and the trim
// share one pass over the bytes. ASCII and the Arabic block are decoded in
// line (normalize_common); everything else goes through the general decoder.
//
// A repeat of the last code point written is dropped when it collapses.
// Nothing is written before the first character that is not White_Space
// (the leading trim), and the output is cut after the last such character
// (`kept`, the trailing trim).

std::string normalize_arabic(std::string_view text) {
    // Every valid sequence is written in as many bytes or fewer; only a
    // malformed byte grows (to U+FFFD, three bytes). The buffer always has
    // room for what is written so far plus the bytes not yet read, which is
    // all normalize_common counts on.
    std::string out(text.size(), '\0');
    Position at;
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = begin + text.size();
    const unsigned char* p = begin;
    while ((p = normalize_common(p, end, out.data(), at)) < end) {
        std::size_t pos = static_cast<std::size_t>(p - begin);
        const std::optional<char32_t> cp = other_character(text, pos, at);
        p = begin + pos;
        if (!cp) continue;
        std::string encoded;
        unicode::append_utf8(encoded, *cp);
        const std::size_t needed = at.written + encoded.size() + static_cast<std::size_t>(end - p);
        if (out.size() < needed) out.resize(std::max(out.size() * 2, needed));
        std::memcpy(out.data() + at.written, encoded.data(), encoded.size());
        at.written += encoded.size();
        if (!unicode::is_white_space(*cp)) at.kept = at.written;
        at.last = *cp;
    }
    out.resize(at.kept);
    return out;
}

std::size_t normalize_arabic(std::string_view text, char32_t* out) {
    Position at;
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = begin + text.size();
    const unsigned char* p = begin;
    while ((p = normalize_common(p, end, out, at)) < end) {
        std::size_t pos = static_cast<std::size_t>(p - begin);
        const std::optional<char32_t> cp = other_character(text, pos, at);
        p = begin + pos;
        if (!cp) continue;
        out[at.written++] = *cp;
        if (!unicode::is_white_space(*cp)) at.kept = at.written;
        at.last = *cp;
    }
    return at.kept;
}

}  // namespace qalamor
