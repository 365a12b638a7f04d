#include "normalize/arabic.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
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

// What the mapping does to each code point of the Arabic block U+0600..U+06FF,
// and whether a repeat of the (mapped) code point collapses.
enum : std::uint8_t {
    kKeep = 0,
    kDrop = 1,
    kToAlef = 2,
    kToYeh = 3,
    kActionMask = 3,
    kCollapses = 4,
};

constexpr std::array<std::uint8_t, 256> make_arabic_block_table() {
    std::array<std::uint8_t, 256> table{};
    for (char32_t cp = 0x0600; cp <= 0x06FF; ++cp) {
        std::uint8_t action = kKeep;
        if (cp == 0x0622 || cp == 0x0623 || cp == 0x0625) action = kToAlef;
        if (cp == 0x06CC) action = kToYeh;
        if (cp == kTatweel || cp == kSuperscriptAlef || is_diacritic(cp)) action = kDrop;
        // Within the block every code point is Arabic; the flag is that of
        // the code point the mapping gives.
        const char32_t mapped = action == kToAlef ? kAlef : action == kToYeh ? kYeh : cp;
        const bool collapses = !is_diacritic(mapped) && mapped != kTatweel &&
                               mapped != kSuperscriptAlef &&
                               !(mapped >= 0x0660 && mapped <= 0x0669);
        table[cp - 0x0600] = static_cast<std::uint8_t>(action | (collapses ? kCollapses : 0));
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kArabicBlock = make_arabic_block_table();

constexpr bool is_ascii_white_space(unsigned char b) noexcept {
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
}

}  // namespace

std::string normalize_arabic(std::string_view text) {
    // Decoding, the per-character mapping, the collapse of repeats and the
    // trim share one pass over the bytes. ASCII and the Arabic block (two-byte
    // sequences led by 0xD8..0xDB) are decoded inline; everything else goes
    // through the general decoder.
    //
    // `last` is the last code point kept: a repeat of it is dropped when it
    // collapses. Nothing is written before the first character that is not
    // White_Space (the leading trim), and the output is cut after the last
    // such character (`kept`, the trailing trim).
    //
    // Every valid sequence is written in as many bytes or fewer; only a
    // malformed byte grows (to U+FFFD, three bytes), which the general path
    // makes room for.
    std::string out(text.size(), '\0');
    char* w = out.data();
    char* kept = w;
    char32_t last = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();

    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            if (b > ' ') {
                *w++ = static_cast<char>(b);
                kept = w;
            } else if (is_ascii_white_space(b)) {
                if (w == out.data() || (b == ' ' && last == U' ')) continue;
                *w++ = static_cast<char>(b);
            } else {
                *w++ = static_cast<char>(b);
                kept = w;
            }
            last = b;
            continue;
        }
        if (b >= 0xD8 && b <= 0xDB && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            const unsigned low = (static_cast<unsigned>(b & 0x03) << 6) | (p[1] & 0x3F);
            p += 2;
            const std::uint8_t info = kArabicBlock[low];
            char32_t cp = 0x0600 + low;
            switch (info & kActionMask) {
                case kDrop:
                    continue;
                case kToAlef:
                    cp = kAlef;
                    break;
                case kToYeh:
                    cp = kYeh;
                    break;
                default:
                    break;
            }
            if (cp == last && (info & kCollapses) != 0) continue;
            *w++ = static_cast<char>(0xC0 | (cp >> 6));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
            kept = w;
            last = cp;
            continue;
        }
        // Any other code point, or U+FFFD for a malformed byte.
        std::size_t pos =
            static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(text.data()));
        const char32_t cp = unicode::decode_next(text, pos);
        p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
        if (cp == last && is_collapsible(cp)) continue;
        const bool white = unicode::is_white_space(cp);
        if (white && w == out.data()) continue;
        const std::size_t written = static_cast<std::size_t>(w - out.data());
        const std::size_t kept_at = static_cast<std::size_t>(kept - out.data());
        std::string encoded;
        unicode::append_utf8(encoded, cp);
        if (out.size() - written < encoded.size()) out.resize(out.size() * 2 + encoded.size());
        w = out.data() + written;
        kept = out.data() + kept_at;
        for (char c : encoded) *w++ = c;
        if (!white) kept = w;
        last = cp;
    }
    out.resize(static_cast<std::size_t>(kept - out.data()));
    return out;
}

}  // namespace qalamor
