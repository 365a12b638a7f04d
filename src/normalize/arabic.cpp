#include "normalize/arabic.hpp"

#include <cstddef>

#include "unicode/char_classes.hpp"
#include "unicode/properties.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {
namespace {

inline bool is_diacritic(char32_t cp) noexcept {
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

std::string normalize_arabic(std::string_view text) {
    // Decoding and the per-character mapping share one pass.
    std::u32string mapped;
    mapped.reserve(unicode::code_point_count(text));
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = unicode::decode_next(text, pos);
        switch (cp) {
            case 0x0622:  // alef with madda above
            case 0x0623:  // alef with hamza above
            case 0x0625:  // alef with hamza below
                mapped.push_back(kAlef);
                break;
            case 0x06CC:  // Farsi yeh
                mapped.push_back(kYeh);
                break;
            case kTatweel:
            case kSuperscriptAlef:
                break;
            default:
                if (!is_diacritic(cp)) mapped.push_back(cp);
                break;
        }
    }
    return collapse_repeats(mapped);
}

}  // namespace qalamor
