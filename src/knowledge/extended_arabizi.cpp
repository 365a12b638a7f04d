#include "knowledge/extended_arabizi.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <span>
#include <utility>

#include "normalize/arabic.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {

namespace {

// ------------------------------------------------------------- the letters

// One letter of the word as read: a lower-case ASCII letter or digit, and
// whether it was written as a capital.
struct Letter {
    char ch;
    bool upper;
};

constexpr std::array<bool, 128> kVowels = [] {
    std::array<bool, 128> vowels{};
    for (char ch : {'a', 'e', 'i', 'o', 'u', 'E'}) vowels[static_cast<std::size_t>(ch)] = true;
    return vowels;
}();

// The letters are lower-case ASCII letters, digits and 'E'.
bool is_vowel(char ch) noexcept {
    return kVowels[static_cast<unsigned char>(ch) & 0x7f];
}

// The letters of `token`, accented Latin vowels and ç read as their plain
// letters ('E' stands for é, è and ê, read as a long vowel at the end of a
// word); false when the token holds anything else outside ASCII.
bool read_letters(std::string_view token, std::vector<Letter>& out) {
    out.clear();
    for (std::size_t pos = 0; pos < token.size();) {
        const auto byte = static_cast<unsigned char>(token[pos]);
        if (byte < 0x80) {
            ++pos;
            char ch = static_cast<char>(byte);
            const bool upper = ch >= 'A' && ch <= 'Z';
            if (upper) ch = static_cast<char>(ch - 'A' + 'a');
            if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
                out.push_back({ch, upper});
            } else if (ch != '\'' && ch != '-') {
                return false;
            }
            continue;
        }
        const char32_t cp = unicode::decode_next(token, pos);
        char plain = 0;
        switch (cp) {
            case U'é':
            case U'è':
            case U'ê':
            case U'ë':
            case U'É':
            case U'È':
                plain = 'E';
                break;
            case U'à':
            case U'â':
            case U'À':
            case U'Â':
                plain = 'a';
                break;
            case U'î':
            case U'ï':
                plain = 'i';
                break;
            case U'ô':
            case U'ö':
                plain = 'o';
                break;
            case U'ù':
            case U'û':
            case U'ü':
                plain = 'u';
                break;
            case U'ç':
            case U'Ç':
                plain = 's';
                break;
            default:
                return false;
        }
        out.push_back({plain, false});
    }
    return !out.empty();
}

// ------------------------------------------------------------- the units

// The class of an Arabic letter in the skeleton: letters that Arabizi writes
// alike share a class; 0 for the letters that have no place in it.
constexpr char32_t letter_class(char32_t cp) noexcept {
    switch (cp) {
        case U'ا':
        case U'أ':
        case U'إ':
        case U'آ':
        case U'ء':
        case U'ؤ':
        case U'ئ':
        case U'و':
        case U'ي':
        case U'ى':
        case U'ة':
        case U'ع':
            return 0;
        case U'ط':
        case U'ث':
            return U'ت';
        case U'ض':
        case U'ذ':
        case U'ظ':
            return U'د';
        case U'ص':
            return U'س';
        case U'ح':
            return U'ه';
        case U'ڭ':
        case U'گ':
            return U'ق';
        default:
            break;
    }
    // Diacritics and the tatweel.
    if ((cp >= 0x064B && cp <= 0x0652) || cp == 0x0640 || cp == 0x0670) return 0;
    return cp;
}

// A letter of the skeleton in six bits (1 to 44), or 0 for one outside the
// table; skeletons of up to kPackedClasses such letters pack into 64 bits.
constexpr std::size_t kPackedClasses = 10;
constexpr std::uint64_t skeleton_code(char32_t cp) noexcept {
    if (cp >= 0x0621 && cp <= 0x064A) return cp - 0x0620;
    if (cp == U'ڤ') return 43;
    if (cp == U'پ') return 44;
    return 0;
}

// One spelling of a unit as the search compares it: its one or two letters
// in the low and high 16 bits, and the bits that count.
struct Packed {
    std::uint32_t letters = 0;
    std::uint32_t mask = 0;
    std::uint8_t size = 0;
};

// One sound of the word with the Arabic spellings it may have, the usual one
// first. A unit whose spellings are all vowel letters or hamzas has no place
// in the consonant skeleton. Each unit is a constant of its own (the
// QALAMOR_UNIT macro below); a word's units are pointers to them.
struct Unit {
    const std::u32string_view* spellings = nullptr;  // a static table
    const Packed* packed = nullptr;                  // the same spellings, packed
    std::uint8_t count = 0;
    bool vowel = false;
    bool cheap = false;  // another spelling costs the least
    // The fewest and most letters of the skeleton (consonants) and outside
    // it (vowel letters, hamzas, ain) that the unit writes, a consonant
    // written twice included.
    std::uint8_t fewest_consonants = 0;
    std::uint8_t most_consonants = 0;
    std::uint8_t fewest_others = 0;
    std::uint8_t most_others = 0;
    // Its shortest spelling, and its longest (a consonant written twice).
    std::uint8_t shortest = 0;
    std::uint8_t longest = 0;
    std::uint64_t letters = 0;  // the letters of its spellings (letter_bit)
    // The first and the last letters of its spellings, and whether one of
    // them is empty.
    std::uint64_t firsts = 0;
    std::uint64_t lasts = 0;
    bool can_vanish = false;
    char32_t klass = 0;  // a consonant unit's class in the skeleton, or 0
};

struct LetterCounts {
    std::uint8_t fewest_consonants = 0xff;
    std::uint8_t most_consonants = 0;
    std::uint8_t fewest_others = 0xff;
    std::uint8_t most_others = 0;
    std::uint8_t shortest = 0xff;
    std::uint8_t longest = 0;
};

template <std::size_t N>
constexpr LetterCounts letter_counts(const std::u32string_view (&spellings)[N],
                                     bool vowel) noexcept {
    LetterCounts counts;
    for (std::u32string_view s : spellings) {
        std::uint8_t consonants = 0;
        std::uint8_t others = 0;
        for (char32_t cp : s) ++(letter_class(cp) != 0 ? consonants : others);
        counts.fewest_consonants = std::min(counts.fewest_consonants, consonants);
        counts.fewest_others = std::min(counts.fewest_others, others);
        // A consonant unit's one-letter spelling may be written twice.
        if (!vowel && s.size() == 1) ++(letter_class(s[0]) != 0 ? consonants : others);
        counts.most_consonants = std::max(counts.most_consonants, consonants);
        counts.most_others = std::max(counts.most_others, others);
        const auto size = static_cast<std::uint8_t>(s.size());
        counts.shortest = std::min(counts.shortest, size);
        counts.longest =
            std::max(counts.longest, static_cast<std::uint8_t>(vowel ? size : size + 1));
    }
    return counts;
}

// A bit for each Arabic letter, for quick tests of which letters a word
// holds; the letters outside the table share the last bit.
constexpr std::uint64_t letter_bit(char32_t cp) noexcept {
    if (cp >= 0x0621 && cp <= 0x064A) return std::uint64_t{1} << (cp - 0x0621);
    switch (cp) {
        case U'ڭ':
            return std::uint64_t{1} << 42;
        case U'گ':
            return std::uint64_t{1} << 43;
        case U'ڤ':
            return std::uint64_t{1} << 44;
        case U'پ':
            return std::uint64_t{1} << 45;
        default:
            return std::uint64_t{1} << 63;
    }
}

constexpr std::uint64_t letter_set(std::u32string_view letters) noexcept {
    std::uint64_t set = 0;
    for (char32_t cp : letters) set |= letter_bit(cp);
    return set;
}

template <std::size_t N>
constexpr std::uint64_t letter_set(const std::u32string_view (&spellings)[N]) noexcept {
    std::uint64_t set = 0;
    for (std::u32string_view s : spellings) set |= letter_set(s);
    return set;
}

// Whether the spellings pack: one or two letters of the Basic Multilingual
// Plane each (or none), and a consonant unit's usual spelling one letter.
template <std::size_t N>
constexpr bool spellings_pack(const std::u32string_view (&spellings)[N], bool vowel) noexcept {
    for (std::u32string_view s : spellings) {
        if (s.size() > 2) return false;
        for (char32_t cp : s) {
            if (cp == 0 || cp > 0xFFFF) return false;
        }
    }
    return vowel || spellings[0].size() == 1;
}

template <std::size_t N>
constexpr std::array<Packed, N> packed_spellings(
    const std::u32string_view (&spellings)[N]) noexcept {
    std::array<Packed, N> out{};
    for (std::size_t k = 0; k < N; ++k) {
        const std::u32string_view s = spellings[k];
        out[k].size = static_cast<std::uint8_t>(s.size());
        for (std::size_t c = 0; c < s.size(); ++c) {
            out[k].letters |= static_cast<std::uint32_t>(s[c]) << (16 * c);
            out[k].mask |= std::uint32_t{0xFFFF} << (16 * c);
        }
    }
    return out;
}

template <std::size_t N>
constexpr Unit make_unit(const std::u32string_view (&spellings)[N], const Packed* packed,
                         bool vowel, bool cheap) noexcept {
    const LetterCounts counts = letter_counts(spellings, vowel);
    Unit unit;
    unit.spellings = spellings;
    unit.packed = packed;
    unit.count = static_cast<std::uint8_t>(N);
    unit.vowel = vowel;
    unit.cheap = cheap;
    unit.fewest_consonants = counts.fewest_consonants;
    unit.most_consonants = counts.most_consonants;
    unit.fewest_others = counts.fewest_others;
    unit.most_others = counts.most_others;
    unit.shortest = counts.shortest;
    unit.longest = counts.longest;
    unit.letters = letter_set(spellings);
    for (std::u32string_view s : spellings) {
        if (s.empty()) {
            unit.can_vanish = true;
        } else {
            unit.firsts |= letter_bit(s.front());
            unit.lasts |= letter_bit(s.back());
        }
    }
    unit.klass = vowel ? 0 : letter_class(spellings[0][0]);
    return unit;
}

// A unit of the spellings given, kept with them in constants of their own.
#define QALAMOR_UNIT(vowel_unit, cheap_unit, ...)                                                 \
    ([]() noexcept -> const Unit* {                                                               \
        static constexpr std::u32string_view spellings[] = {__VA_ARGS__};                         \
        static_assert(spellings_pack(spellings, vowel_unit));                                     \
        static constexpr std::array packed = packed_spellings(spellings);                         \
        static constexpr Unit unit = make_unit(spellings, packed.data(), vowel_unit, cheap_unit); \
        return &unit;                                                                             \
    }())
#define VOWEL(...) QALAMOR_UNIT(true, false, __VA_ARGS__)
#define CONSONANT(...) QALAMOR_UNIT(false, false, __VA_ARGS__)

// Strips diacritics and the tatweel from an Arabic-script word.
void plain_letters(std::string_view text, bool spaces, std::u32string& out) {
    out.clear();
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = unicode::decode_next(text, pos);
        if ((cp >= 0x064B && cp <= 0x0652) || cp == 0x0640 || cp == 0x0670) continue;
        if (cp == U' ' && !spaces) continue;
        out.push_back(cp);
    }
}

void skeleton_of(std::u32string_view letters, std::u32string& out) {
    out.clear();
    for (char32_t cp : letters) {
        const char32_t c = letter_class(cp);
        if (c != 0 && (out.empty() || out.back() != c)) out.push_back(c);
    }
}

bool is_sun(char ch) noexcept {
    switch (ch) {
        case 't':
        case 'd':
        case 'r':
        case 'z':
        case 's':
        case 'n':
        case 'l':
        case 'c':
        case 'x':
        case 'j':
            return true;
        default:
            return false;
    }
}

// The length of the consonant written by letters[i...]: 2 for kh, gh, ch, sh,
// 1 otherwise.
std::size_t consonant_length(const std::vector<Letter>& w, std::size_t i, std::size_t end) {
    if (i + 1 < end && w[i + 1].ch == 'h') {
        const char c = w[i].ch;
        if (c == 'k' || c == 'g' || c == 'c' || c == 's' || c == 'p') return 2;
    }
    return 1;
}

bool same_consonant(const std::vector<Letter>& w, std::size_t a, std::size_t b, std::size_t length,
                    std::size_t end) {
    if (b + length > end) return false;
    for (std::size_t k = 0; k < length; ++k) {
        if (w[a + k].ch != w[b + k].ch || w[a + k].upper != w[b + k].upper) return false;
    }
    return true;
}

// Whether the vowel before letters[at] stands in a closed syllable: two
// consonants (or one written twice) follow it, the second not at the end.
bool closed(const std::vector<Letter>& w, std::size_t at, std::size_t end) {
    if (at >= end || is_vowel(w[at].ch)) return false;
    const std::size_t second = at + consonant_length(w, at, end);
    return second + 1 < end && !is_vowel(w[second].ch);
}

// The unit of a consonant letter (w and y being vowel units) whatever its
// neighbours and case, or null for c, d, s, t and z, which depend on them.
const Unit* plain_consonant(char c) noexcept {
    static const std::array<const Unit*, 128> table = [] {
        std::array<const Unit*, 128> units{};
        const std::pair<std::string_view, const Unit*> letters[] = {
            {"bp", CONSONANT(U"ب")},       {"fv", CONSONANT(U"ف")}, {"g", CONSONANT(U"ڭ", U"ق")},
            {"h8", CONSONANT(U"ه", U"ح")}, {"j", CONSONANT(U"ج")},  {"k", CONSONANT(U"ك")},
            {"l", CONSONANT(U"ل")},        {"m", CONSONANT(U"م")},  {"n", CONSONANT(U"ن")},
            {"q9", CONSONANT(U"ق", U"ڭ")}, {"r", CONSONANT(U"ر")},  {"w", VOWEL(U"و")},
            {"x", CONSONANT(U"ش")},        {"y", VOWEL(U"ي")},      {"3", CONSONANT(U"ع")},
            {"4", CONSONANT(U"ض", U"ظ")},  {"5", CONSONANT(U"خ")},  {"6", CONSONANT(U"ط")},
            {"7", CONSONANT(U"ح")},        {"0", CONSONANT(U"0")},  {"1", CONSONANT(U"1")}};
        for (const auto& [spelt, unit] : letters) {
            for (char letter : spelt) units[static_cast<unsigned char>(letter)] = unit;
        }
        return units;
    }();
    return table[static_cast<unsigned char>(c) & 0x7f];
}

// The units of letters [begin, end) of `w`. `verb` says the word carries a
// verb prefix (its final "a" is then alef). `cased` that the word mixes
// capitals and small letters (capital t s d z are then emphatic).
void make_units(const std::vector<Letter>& w, std::size_t begin, std::size_t end, bool verb,
                bool cased, std::vector<const Unit*>& units) {
    units.clear();
    // Whether the word has a vowel before its last letter: a word without
    // one (mcha, bgha, hna) ends in alef.
    const auto inner_vowel = [&] {
        for (std::size_t i = begin; i + 1 < end; ++i) {
            if (is_vowel(w[i].ch)) return true;
        }
        return false;
    };
    for (std::size_t i = begin; i < end;) {
        const Letter l = w[i];
        const bool first = i == begin;
        const char c = l.ch;
        if (is_vowel(c)) {
            // A run of one vowel letter reads as one vowel (aa, ee, ii, oo, ou).
            std::size_t j = i + 1;
            if (c == 'o' && j < end && w[j].ch == 'u') ++j;
            while (j < end && w[j].ch == c) ++j;
            const bool long_run = j - i > 1 && !(c == 'o' && j - i == 2 && w[i + 1].ch == 'u');
            const bool last = j == end;
            switch (c) {
                case 'a':
                    if (first) {
                        units.push_back(VOWEL(U"ا", U"أ", U"آ", U"ع", U"عا"));
                    } else if (last && !long_run) {
                        const char before = w[i - 1].ch;
                        const char before2 = i >= begin + 2 ? w[i - 2].ch : 0;
                        bool plain = verb || !inner_vowel();
                        plain = plain || ((before == 'h' || before == 'n') && !is_vowel(before2) &&
                                          before2 != 'c' && before2 != 's' && before2 != 'k' &&
                                          before2 != 'g');
                        plain = plain || (before == 'y' && before2 != 'i' && !is_vowel(before2) &&
                                          before2 != 0);
                        plain = plain || before == 'w' || before == 'i' || before == 'o' ||
                                before == 'u';
                        if (plain) {
                            units.push_back(VOWEL(U"ا", U"ى", U"ة"));
                        } else {
                            units.push_back(VOWEL(U"ة", U"ا", U"ى"));
                        }
                    } else if (long_run && last) {
                        units.push_back(VOWEL(U"ا", U"اء", U"ة", U"ع"));
                    } else if (long_run || (!closed(w, j, end) && !verb)) {
                        units.push_back(VOWEL(U"ا", U"", U"ع", U"عا"));
                    } else {
                        units.push_back(VOWEL(U"", U"ا", U"ع", U"عا"));
                    }
                    break;
                case 'e':
                    if (long_run) {
                        units.push_back(VOWEL(U"ي", U""));
                    } else if (first) {
                        units.push_back(VOWEL(U"", U"ا", U"إ", U"أ"));
                    } else if (last) {
                        units.push_back(VOWEL(U"", U"ة", U"ي", U"ا", U"ء"));
                    } else {
                        units.push_back(VOWEL(U"", U"ي", U"ا"));
                    }
                    break;
                case 'E':
                    if (last) {
                        units.push_back(VOWEL(U"ي", U""));
                    } else {
                        units.push_back(VOWEL(U"", U"ي", U"ا"));
                    }
                    break;
                case 'i':
                    if (first) {
                        // i before two consonants is the verb prefix y- (imken).
                        const bool cluster = j + 1 < end && !is_vowel(w[j].ch) &&
                                             !is_vowel(w[j + consonant_length(w, j, end)].ch);
                        if (cluster) {
                            units.push_back(VOWEL(U"ي", U"إ", U"ا"));
                        } else {
                            units.push_back(VOWEL(U"إ", U"ي", U"ا"));
                        }
                    } else if (last) {
                        units.push_back(VOWEL(U"ي", U"ى"));
                    } else {
                        units.push_back(VOWEL(U"ي", U""));
                    }
                    break;
                default:  // o, u, ou
                    if (first) {
                        units.push_back(VOWEL(U"و", U"أو", U"أ", U"ع", U"عو"));
                    } else if (last) {
                        units.push_back(VOWEL(U"و"));
                    } else if (j - i == 1 && closed(w, j, end)) {
                        units.push_back(VOWEL(U"", U"و"));
                    } else {
                        units.push_back(VOWEL(U"و", U""));
                    }
                    break;
            }
            i = j;
            continue;
        }
        if (c == '2') {
            const char next = i + 1 < end ? w[i + 1].ch : 0;
            const char prev = first ? 0 : w[i - 1].ch;
            if (first) {
                units.push_back(VOWEL(U"أ", U"إ", U"ا", U""));
            } else if (i + 1 == end) {
                units.push_back(VOWEL(U"ء", U"ئ", U"أ", U""));
            } else if (next == 'o' || next == 'u') {
                units.push_back(VOWEL(U"ؤ", U"ء", U"أ", U"ئ", U""));
            } else if (next == 'i' || next == 'e' || prev == 'i') {
                units.push_back(VOWEL(U"ئ", U"ء", U"أ", U"إ", U""));
            } else {
                units.push_back(VOWEL(U"أ", U"ء", U"ئ", U"ؤ", U"ا", U""));
            }
            ++i;
            continue;
        }
        // A consonant, written once however often it is repeated.
        const std::size_t length = consonant_length(w, i, end);
        std::size_t j = i + length;
        bool upper = l.upper;
        while (same_consonant(w, i, j, length, end)) {
            upper = upper || w[j].upper;
            j += length;
        }
        const bool doubled = j - i > length;
        // A capital is emphatic inside a word that mixes cases, or written
        // twice; a capital only at the start may be either.
        const bool emphatic = upper && (doubled || (cased && i > 0));
        if (first && doubled && (is_sun(c) || length == 2) && c != 'l' && end - j >= 1) {
            // The article before a sun letter: ddar, chchems, nnas.
            units.push_back(VOWEL(U"ال", U""));
        } else if (first && doubled && c == 'l') {
            units.push_back(VOWEL(U"ال", U""));
        }
        if (length == 2) {
            switch (c) {
                case 'k':
                    units.push_back(CONSONANT(U"خ"));
                    break;
                case 'g':
                    units.push_back(CONSONANT(U"غ"));
                    break;
                case 'p':
                    units.push_back(CONSONANT(U"ف"));
                    break;
                default:
                    units.push_back(CONSONANT(U"ش"));
                    break;
            }
            i = j;
            continue;
        }
        if (const Unit* plain = plain_consonant(c)) {
            units.push_back(plain);
            i = j;
            continue;
        }
        switch (c) {
            case 'c': {
                const char next = j < end ? w[j].ch : 0;
                if (next == 'e' || next == 'i' || next == 'E') {
                    units.push_back(CONSONANT(U"س", U"ص"));
                } else {  // c before another letter is k
                    units.push_back(CONSONANT(U"ك"));
                }
                break;
            }
            case 'd':
                if (emphatic) {
                    units.push_back(CONSONANT(U"ض", U"ظ", U"د"));
                } else if (upper && first) {
                    units.push_back(CONSONANT(U"د", U"ض", U"ظ", U"ذ"));
                } else {
                    units.push_back(CONSONANT(U"د", U"ض", U"ذ", U"ظ"));
                }
                break;
            case 's':
                units.push_back(emphatic ? CONSONANT(U"ص", U"س") : CONSONANT(U"س", U"ص"));
                break;
            case 't':
                units.push_back(emphatic ? CONSONANT(U"ط", U"ت") : CONSONANT(U"ت", U"ط", U"ث"));
                break;
            default:  // z
                units.push_back(emphatic ? CONSONANT(U"ظ", U"ض") : CONSONANT(U"ز"));
                break;
        }
        i = j;
    }
}

void units_skeleton(const std::vector<const Unit*>& units, std::u32string& out) {
    out.clear();
    for (const Unit* u : units) {
        if (u->vowel) continue;
        for (char32_t cp : u->spellings[0]) {
            const char32_t c = letter_class(cp);
            if (c != 0 && (out.empty() || out.back() != c)) out.push_back(c);
        }
    }
}

void append_default(const std::vector<const Unit*>& units, std::u32string& out) {
    for (const Unit* u : units) out.append(u->spellings[0]);
}

constexpr unsigned kNoMatch = std::numeric_limits<unsigned>::max();

// The most words the reader keeps the reading of, in twice as many slots,
// and the most bytes of their text.
constexpr std::size_t kCacheSize = 1 << 15;
constexpr std::size_t kCacheSlots = 2 * kCacheSize;
constexpr std::size_t kCacheText = std::size_t{16} << 20;
// Longer tokens (and readings) are read each time.
constexpr std::size_t kCachedToken = 256;

// The fewest departures from the usual spellings with which `units` spell
// `word`, or kNoMatch. A consonant written twice in the word (with or
// without a shadda) may stand for one unit. The two letters after the word
// must be readable (the known words' letters end with two zeros).
unsigned match_cost(const std::vector<const Unit*>& units, std::u16string_view word,
                    unsigned limit) {
    const std::size_t n = word.size();
    std::array<unsigned, 40> cost;
    std::array<unsigned, 40> next;
    if (n + 1 > cost.size()) return kNoMatch;
    cost[0] = 0;
    // The positions reached, one bit each.
    std::uint64_t reached = 1;
    for (const Unit* u : units) {
        std::uint64_t reached_next = 0;
        for (std::uint64_t bits = reached; bits != 0; bits &= bits - 1) {
            const auto pos = static_cast<std::size_t>(std::countr_zero(bits));
            if (cost[pos] >= limit) continue;
            const std::uint32_t pair =
                word.data()[pos] | (static_cast<std::uint32_t>(word.data()[pos + 1]) << 16);
            for (std::uint8_t k = 0; k < u->count; ++k) {
                const Packed& spelling = u->packed[k];
                if ((pair & spelling.mask) != spelling.letters) continue;
                const std::size_t size = spelling.size;
                if (size > n - pos) continue;
                // Another vowel costs less than another consonant.
                const unsigned c = cost[pos] + (k == 0 ? 0 : u->cheap ? 1 : u->vowel ? 2 : 4);
                if (c >= limit) continue;
                const std::size_t end = pos + size;
                const std::uint64_t bit = std::uint64_t{1} << end;
                if (!(reached_next & bit) || c < next[end]) next[end] = c;
                reached_next |= bit;
                // A doubled consonant letter.
                if (!u->vowel && size == 1 && end < n && word[end] == (pair & 0xFFFF)) {
                    const std::uint64_t after = bit << 1;
                    if (!(reached_next & after) || c < next[end + 1]) next[end + 1] = c;
                    reached_next |= after;
                }
            }
        }
        if (reached_next == 0) return kNoMatch;
        for (std::uint64_t bits = reached_next; bits != 0; bits &= bits - 1) {
            const auto pos = static_cast<std::size_t>(std::countr_zero(bits));
            cost[pos] = next[pos];
        }
        reached = reached_next;
    }
    return (reached >> n) & 1 ? cost[n] : kNoMatch;
}

struct Affix {
    std::string_view latin;
    std::u32string_view arabic;
};

// Proclitics, tried in this order at each stage.
constexpr Affix kConjunctions[] = {{"w", U"و"}, {"ou", U"و"}, {"o", U"و"}};
constexpr Affix kPrepositions[] = {{"fe", U"ف"}, {"f", U"ف"}, {"be", U"ب"},
                                   {"b", U"ب"},  {"d", U"د"}, {"ke", U"ك"}};
constexpr Affix kNegations[] = {{"ma", U"ما"}, {"m", U"ما"}};
constexpr Affix kArticles[] = {{"el", U"ال"}, {"al", U"ال"}, {"l", U"ال"}};
constexpr Affix kVerbPrefixes[] = {{"ka", U"ك"},  {"ta", U"ت"}, {"k", U"ك"}, {"t", U"ت"},
                                   {"gha", U"غ"}, {"gh", U"غ"}, {"a", U"ا"}};
// The letters that start (or end) any of the affixes, one bit each.
constexpr std::uint32_t latin_bit(char ch) noexcept {
    return ch >= 'a' && ch <= 'z' ? std::uint32_t{1} << (ch - 'a') : 0;
}
constexpr std::uint32_t first_letters(std::span<const Affix> affixes) noexcept {
    std::uint32_t set = 0;
    for (const Affix& affix : affixes) set |= latin_bit(affix.latin.front());
    return set;
}
// Enclitics, tried longest first.
constexpr Affix kSuffixes[] = {{"hom", U"هم"},  {"hum", U"هم"},   {"kom", U"كم"},   {"ha", U"ها"},
                               {"na", U"نا"},   {"ni", U"ني"},    {"ek", U"ك"},     {"ak", U"ك"},
                               {"ik", U"يك"},   {"lia", U"ليا"},  {"liya", U"ليا"}, {"lik", U"ليك"},
                               {"lha", U"لها"}, {"lhom", U"لهم"}, {"li", U"لي"},    {"lo", U"لو"},
                               {"ia", U"يا"},   {"k", U"ك"},      {"h", U"ه"},      {"o", U"و"},
                               {"ou", U"و"}};
constexpr std::uint32_t kSuffixLasts = [] {
    std::uint32_t set = 0;
    for (const Affix& affix : kSuffixes) set |= latin_bit(affix.latin.back());
    return set;
}();

bool starts_with(const std::vector<Letter>& w, std::size_t at, std::size_t end,
                 std::string_view text) {
    if (at + text.size() > end) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (w[at + k].ch != text[k]) return false;
    }
    return true;
}

bool ends_with(const std::vector<Letter>& w, std::size_t begin, std::size_t end,
               std::string_view text) {
    return end - begin >= text.size() && starts_with(w, end - text.size(), end, text);
}

// A word being read: its letters and the search for the best reading.
// The buffers of the search, kept from one word to the next (a thread's own)
// so that reading a word allocates little.
struct ReadingBuffers {
    std::vector<Letter> letters;
    std::vector<const Unit*> units;
    std::u32string skeleton;
    std::u32string best;
    std::u32string prefix;
};

ReadingBuffers& reading_buffers() {
    thread_local ReadingBuffers buffers;
    return buffers;
}

class WordReading {
  public:
    // Reads the letters in `buffers`, which the reading uses as its own.
    WordReading(const ExtendedArabizi& reader, ReadingBuffers& buffers, bool cased)
        : reader_(reader),
          w_(buffers.letters),
          cased_(cased),
          units_(buffers.units),
          skeleton_(buffers.skeleton),
          best_(buffers.best),
          prefix_(buffers.prefix) {
        best_.clear();
        prefix_.clear();
    }

    // The best reading: a known word with its clitics, or the rules' own.
    std::string read() {
        const std::size_t n = w_.size();
        find(0, n, false, prefix_, 0);
        if (best_cost_ != kNoMatch) return unicode::encode(best_);
        return unicode::encode(fallback());
    }

  private:
    // Looks letters [begin, end) up as a known word, then with the remaining
    // stages of proclitics (0 conjunction, 1 preposition, 2 negation,
    // 3 article, 4 verb prefix) and then an enclitic. On success best_ holds
    // `prefix` and the reading.
    bool find(std::size_t begin, std::size_t end, bool verb, std::u32string& prefix, int stage) {
        if (end - begin < 2) return false;
        if (best_cost_ != kNoMatch && affixes_ >= best_cost_) return false;
        // A doubled sun letter at the start is the article (nnas, ddar).
        const std::size_t first_length = consonant_length(w_, begin, end);
        const bool article = stage <= 3 && !is_vowel(w_[begin].ch) && is_sun(w_[begin].ch) &&
                             begin + 2 * first_length < end &&
                             same_consonant(w_, begin, begin + first_length, first_length, end);
        if (article) {
            const std::size_t size = prefix.size();
            prefix.append(U"ال");
            ++affixes_;
            const bool done = find(begin + first_length, end, verb, prefix, 4);
            --affixes_;
            if (done) return true;
            prefix.resize(size);
        } else if (lookup(begin, end, verb, prefix, U"")) {
            return true;
        }
        const auto stage_affixes = [&](int s) -> std::span<const Affix> {
            switch (s) {
                case 0:
                    return kConjunctions;
                case 1:
                    return kPrepositions;
                case 2:
                    return kNegations;
                case 3:
                    return kArticles;
                default:
                    return kVerbPrefixes;
            }
        };
        static constexpr std::uint32_t kStageFirsts[] = {
            first_letters(kConjunctions), first_letters(kPrepositions), first_letters(kNegations),
            first_letters(kArticles), first_letters(kVerbPrefixes)};
        const std::uint32_t begins_with = latin_bit(w_[begin].ch);
        for (int s = stage; s < 5; ++s) {
            if ((kStageFirsts[s] & begins_with) == 0) continue;
            for (const Affix& affix : stage_affixes(s)) {
                if (affix.latin[0] != w_[begin].ch || !starts_with(w_, begin, end, affix.latin)) {
                    continue;
                }
                const std::size_t rest = begin + affix.latin.size();
                if (end - rest < 2) continue;
                if (s == 4) {
                    // A verb prefix stands before n, t or y (not before the
                    // same letter: tt, kk start other words).
                    const char c = w_[rest].ch;
                    if (c != 'n' && c != 't' && c != 'y') continue;
                    if (affix.latin.size() == 1 && c == affix.latin[0]) continue;
                }
                if (s == 0 && is_vowel(w_[rest].ch) && affix.latin != "w") continue;
                // The article stands before a consonant (l2 being the hamza).
                if (s == 3 && is_vowel(w_[rest].ch)) continue;
                std::size_t stop = end;
                std::u32string_view tail;
                if (s == 2) {
                    // The negation closes with ch (or sh, x), which is often left out.
                    if (ends_with(w_, rest, end, "ch") || ends_with(w_, rest, end, "sh")) {
                        stop = end - 2;
                        tail = U"ش";
                    } else if (ends_with(w_, rest, end, "x")) {
                        stop = end - 1;
                        tail = U"ش";
                    } else if (affix.latin == "m") {
                        continue;
                    }
                }
                const std::size_t size = prefix.size();
                prefix.append(affix.arabic);
                ++affixes_;
                const bool found = tail.empty() ? find(rest, stop, verb || s >= 2, prefix, s + 1)
                                                : find_tail(rest, stop, prefix, s + 1, tail);
                --affixes_;
                if (found) return true;
                prefix.resize(size);
            }
        }
        // An enclitic on a word found bare.
        if ((kSuffixLasts & latin_bit(w_[end - 1].ch)) == 0) return false;
        for (const Affix& suffix : kSuffixes) {
            if (suffix.latin.back() != w_[end - 1].ch || !ends_with(w_, begin, end, suffix.latin)) {
                continue;
            }
            const std::size_t stop = end - suffix.latin.size();
            if (stop - begin < 2) continue;
            if (lookup(begin, stop, verb, prefix, suffix.arabic)) return true;
        }
        return false;
    }

    bool find_tail(std::size_t begin, std::size_t end, std::u32string& prefix, int stage,
                   std::u32string_view tail) {
        if (end - begin < 2) return false;
        if (lookup(begin, end, true, prefix, tail)) return true;
        // A verb prefix inside the negation: makaydirch.
        for (const Affix& affix : kVerbPrefixes) {
            if (stage > 4 || !starts_with(w_, begin, end, affix.latin)) continue;
            const std::size_t rest = begin + affix.latin.size();
            if (end - rest < 2) continue;
            const char c = w_[rest].ch;
            if (c != 'n' && c != 't' && c != 'y') continue;
            const std::size_t size = prefix.size();
            prefix.append(affix.arabic);
            ++affixes_;
            const bool done = lookup(rest, end, true, prefix, tail);
            --affixes_;
            if (done) return true;
            prefix.resize(size);
        }
        return false;
    }

    bool lookup(std::size_t begin, std::size_t end, bool verb, const std::u32string& prefix,
                std::u32string_view suffix) {
        // The clitics alone cost as much as the best reading so far.
        if (best_cost_ != kNoMatch && affixes_ + (suffix.empty() ? 0u : 1u) >= best_cost_) {
            return false;
        }
        make_units(w_, begin, end, verb, cased_, units_);
        // The consonant skeleton, packed as the table keeps it where it packs.
        std::uint64_t key = 0;
        std::size_t classes = 0;
        char32_t last_class = 0;
        bool packs = true;
        for (const Unit* u : units_) {
            const char32_t c = u->klass;
            if (c == 0 || c == last_class) continue;
            last_class = c;
            const std::uint64_t code = skeleton_code(c);
            packs = packs && code != 0 && ++classes <= kPackedClasses;
            key = (key << 6) | code;
        }
        if (last_class == 0) return false;
        std::span<const ExtendedArabizi::Candidate> bucket;
        if (packs) {
            bucket = reader_.with_packed_skeleton(key);
        } else {
            units_skeleton(units_, skeleton_);
            bucket = reader_.with_skeleton(skeleton_);
        }
        if (bucket.empty()) return false;
        if (!units_.front()->vowel) {
            // An alef the Latin spelling leaves out before a first consonant
            // cluster (Brahim, Mbarek).
            units_.insert(units_.begin(), QALAMOR_UNIT(true, true, U"", U"ا", U"إ", U"أ"));
        }
        // The shortest and longest spellings the units can make, the letters
        // any unit can write, and how many of each kind: a word of another
        // length, with another letter, or too few or too many, does not fit.
        std::size_t shortest = 0;
        std::size_t longest = 0;
        std::uint64_t writable = 0;
        unsigned fewest_consonants = 0;
        unsigned most_consonants = 0;
        unsigned fewest_others = 0;
        unsigned most_others = 0;
        // The letters a spelling can start and end with: those of a unit's
        // spellings, and of the next unit's where it may be left out.
        std::uint64_t first_letters = 0;
        for (auto u = units_.begin(); u != units_.end(); ++u) {
            first_letters |= (*u)->firsts;
            if (!(*u)->can_vanish) break;
        }
        std::uint64_t last_letters = 0;
        for (auto u = units_.rbegin(); u != units_.rend(); ++u) {
            last_letters |= (*u)->lasts;
            if (!(*u)->can_vanish) break;
        }
        for (const Unit* u : units_) {
            shortest += u->shortest;
            longest += u->longest;
            writable |= u->letters;
            fewest_consonants += u->fewest_consonants;
            most_consonants += u->most_consonants;
            fewest_others += u->fewest_others;
            most_others += u->most_others;
        }
        unsigned best = kNoMatch;
        const ExtendedArabizi::Candidate* best_word = nullptr;
        // Nothing worse than the best reading so far can replace it.
        const unsigned spent = affixes_ + (suffix.empty() ? 0 : 1);
        const unsigned limit =
            best_cost_ == kNoMatch ? kNoMatch : best_cost_ - std::min(best_cost_, spent);
        for (const ExtendedArabizi::Candidate& candidate : bucket) {
            if ((candidate.letter_set & ~writable) != 0) continue;
            if (candidate.size < shortest || candidate.size > longest) continue;
            const unsigned others = candidate.size - candidate.consonants;
            if (candidate.consonants < fewest_consonants ||
                candidate.consonants > most_consonants || others < fewest_others ||
                others > most_others) {
                continue;
            }
            if (((first_letters >> candidate.first) & 1) == 0 ||
                ((last_letters >> candidate.last) & 1) == 0) {
                continue;
            }
            const unsigned cost =
                match_cost(units_, reader_.letters_of(candidate), std::min(best, limit));
            if (cost < best) {
                best = cost;
                best_word = &candidate;
            }
        }
        if (best == kNoMatch) return false;
        // Each clitic split off costs a little, so that of two equal
        // readings the one with fewer clitics is kept.
        best += affixes_ + (suffix.empty() ? 0 : 1);
        if (best < best_cost_) {
            best_cost_ = best;
            best_ = prefix;
            reader_.append_text(*best_word, best_);
            best_.append(suffix);
        }
        return best_cost_ == 0;
    }

    // The rules' reading when no known word fits.
    std::u32string fallback() {
        const std::size_t n = w_.size();
        std::u32string out;
        std::size_t begin = 0;
        std::size_t end = n;
        bool verb = false;
        std::u32string_view tail;
        const auto consonant = [&](std::size_t at) { return at < end && !is_vowel(w_[at].ch); };
        // A conjunction or preposition before the article: wl, fl, bl, fel.
        for (std::string_view clitic : {"w", "f", "b", "o"}) {
            if (end - begin >= 5 && starts_with(w_, begin, end, clitic)) {
                std::size_t at = begin + 1;
                if (w_[at].ch == 'e') ++at;
                if (at < end && w_[at].ch == 'l' && consonant(at + 1) && w_[at + 1].ch != 'l') {
                    out.append(clitic == "f" ? U"فال" : clitic == "b" ? U"بال" : U"وال");
                    begin = at + 1;
                }
                break;
            }
        }
        if (begin == 0 && end - begin >= 4) {
            if (w_[0].ch == 'l' && consonant(1) && w_[1].ch != 'l' && w_[1].ch != 'y') {
                out.append(U"ال");
                begin = 1;
            } else if ((starts_with(w_, 0, end, "el") || starts_with(w_, 0, end, "al")) &&
                       consonant(2) && w_[2].ch != 'l' && end >= 5) {
                out.append(U"ال");
                begin = 2;
            }
        }
        if (begin == 0 && end - begin >= 5 && starts_with(w_, 0, end, "ma") &&
            (ends_with(w_, 0, end, "ch") || ends_with(w_, 0, end, "sh"))) {
            out.append(U"ما");
            begin = 2;
            end -= 2;
            tail = U"ش";
            verb = true;
        }
        for (std::string_view p : {"ka", "ta"}) {
            if (end - begin >= 5 && starts_with(w_, begin, end, p)) {
                const char c = w_[begin + 2].ch;
                if ((c == 'n' || c == 't' || c == 'y') &&
                    (consonant(begin + 3) || w_[begin + 3].ch == 'e')) {
                    out.push_back(p == "ka" ? U'ك' : U'ت');
                    begin += 2;
                    verb = true;
                }
                break;
            }
        }
        if (!verb && end - begin >= 5 && starts_with(w_, begin, end, "gha")) {
            const char c = w_[begin + 3].ch;
            if (c == 'n' || c == 't' || c == 'y') {
                out.push_back(U'غ');
                begin += 3;
                verb = true;
            }
        }
        if (!verb && begin < end) {
            // Verb endings of the imperfect and the past: n-/t-/y- ... -o, -i.
            const char c = w_[begin].ch;
            verb = (c == 'n' || c == 't' || c == 'y') && consonant(begin + 1);
        }
        // An object pronoun with its vowel: -hom, -kom.
        std::u32string_view pronoun;
        if (end - begin >= 5 &&
            (ends_with(w_, begin, end, "hom") || ends_with(w_, begin, end, "hum"))) {
            pronoun = U"هم";
            end -= 3;
        } else if (end - begin >= 5 && ends_with(w_, begin, end, "kom")) {
            pronoun = U"كم";
            end -= 3;
        }
        make_units(w_, begin, end, verb, cased_, units_);
        append_default(units_, out);
        out.append(pronoun);
        out.append(tail);
        return out;
    }

    const ExtendedArabizi& reader_;
    const std::vector<Letter>& w_;
    bool cased_;
    std::vector<const Unit*>& units_;
    std::u32string& skeleton_;
    std::u32string& best_;
    std::u32string& prefix_;
    unsigned best_cost_ = kNoMatch;
    unsigned affixes_ = 0;  // the proclitics split off on the way to the current split
};

// A skeleton of up to kPackedClasses letters packed six bits a letter, or 0
// when it has more letters or one from outside the table.
std::uint64_t packed_skeleton(std::u32string_view skeleton) noexcept {
    if (skeleton.size() > kPackedClasses) return 0;
    std::uint64_t key = 0;
    for (char32_t cp : skeleton) {
        const std::uint64_t code = skeleton_code(cp);
        if (code == 0) return 0;
        key = (key << 6) | code;
    }
    return key;
}

std::size_t skeleton_slot(std::uint64_t key, int shift) noexcept {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> shift);
}

}  // namespace

void ExtendedArabizi::append_text(const Candidate& candidate, std::u32string& out) const {
    const std::u16string_view letters = letters_of(candidate);
    const auto k = static_cast<std::uint32_t>(&candidate - candidates_.data());
    const auto spaced = std::lower_bound(spaces_.begin(), spaces_.end(), k,
                                         [](const std::pair<std::uint32_t, std::uint32_t>& entry,
                                            std::uint32_t key) { return entry.first < key; });
    const std::size_t space =
        spaced != spaces_.end() && spaced->first == k ? spaced->second : std::u32string::npos;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i == space) out.push_back(U' ');
        out.push_back(letters[i]);
    }
    if (space == letters.size()) out.push_back(U' ');
}

std::span<const ExtendedArabizi::Candidate> ExtendedArabizi::with_packed_skeleton(
    std::uint64_t key) const {
    const std::size_t mask = skeleton_slots_.size() - 1;
    for (std::size_t at = skeleton_slot(key, skeleton_shift_);; at = (at + 1) & mask) {
        const SkeletonSlot& slot = skeleton_slots_[at];
        if (slot.key == 0) return {};
        if (slot.key == key) {
            return std::span<const Candidate>(candidates_.data() + slot.first,
                                              slot.last - slot.first);
        }
    }
}

std::span<const ExtendedArabizi::Candidate> ExtendedArabizi::with_skeleton(
    std::u32string_view skeleton) const {
    if (const std::uint64_t key = packed_skeleton(skeleton); key != 0) {
        return with_packed_skeleton(key);
    }
    const auto found = skeletons_.find(skeleton);
    if (found == skeletons_.end()) return {};
    const auto [first, last] = found->second;
    return std::span<const Candidate>(candidates_.data() + first, last - first);
}

ExtendedArabizi::ExtendedArabizi(const ExtendedArabiziLists& lists) {
    // The words in list order first, each with the number of its skeleton
    // (held in skeletons_ until the ranges are known); then laid out one
    // skeleton after another, in list order within each.
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    struct Word {
        std::uint32_t skeleton;
        std::uint32_t offset;  // into `pool`
        std::uint32_t size;
        std::uint32_t space;   // where a name's space stands among its letters, or kNone
        std::uint32_t before;  // the word before it with its skeleton, or kNone
    };
    std::vector<Word> words;
    std::vector<std::uint32_t> last;  // each skeleton's last word, or kNone
    std::u32string pool;
    std::u32string letters;
    std::u32string skeleton;
    std::u32string text;
    words.reserve(lists.known_words.size());
    const auto letters_of_word = [&](const Word& w) {
        return std::u32string_view(pool.data() + w.offset, w.size);
    };
    for (std::string_view word : lists.known_words) {
        if (std::count(word.begin(), word.end(), ' ') > 1) continue;
        plain_letters(word, false, letters);
        if (letters.empty() || letters.size() > 38) continue;
        // No spelling writes a letter outside the Basic Multilingual Plane.
        if (std::any_of(letters.begin(), letters.end(), [](char32_t cp) { return cp > 0xFFFF; })) {
            continue;
        }
        skeleton_of(letters, skeleton);
        if (skeleton.empty()) continue;
        auto at = skeletons_.find(std::u32string_view(skeleton));
        if (at == skeletons_.end()) {
            at =
                skeletons_.emplace(skeleton, std::pair{static_cast<std::uint32_t>(last.size()), 0u})
                    .first;
            last.push_back(kNone);
        }
        const std::uint32_t s = at->second.first;
        bool seen = false;
        for (std::uint32_t k = last[s]; k != kNone && !seen; k = words[k].before) {
            seen = letters_of_word(words[k]) == letters;
        }
        if (seen) continue;
        // The word as written is its letters with the space, if it has one.
        plain_letters(word, true, text);
        const std::size_t space = text.find(U' ');
        words.push_back(
            {s, static_cast<std::uint32_t>(pool.size()), static_cast<std::uint32_t>(letters.size()),
             space == std::u32string::npos ? kNone : static_cast<std::uint32_t>(space), last[s]});
        last[s] = static_cast<std::uint32_t>(words.size() - 1);
        pool.append(letters);
    }
    // Where each skeleton's words start, then the words in their places.
    std::vector<std::uint32_t> start(last.size() + 1, 0);
    for (const Word& w : words) ++start[w.skeleton + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<std::uint32_t> place(start.begin(), start.end() - 1);
    std::vector<Word*> laid_out(words.size());
    for (Word& w : words) laid_out[place[w.skeleton]++] = &w;
    letters_.reserve(pool.size() + 2);
    candidates_.reserve(words.size());
    const auto bit_number = [](char32_t cp) {
        return static_cast<std::uint8_t>(std::countr_zero(letter_bit(cp)));
    };
    for (Word* w : laid_out) {
        const std::u32string_view word_letters = letters_of_word(*w);
        std::uint8_t consonants = 0;
        for (char32_t cp : word_letters) consonants += letter_class(cp) != 0 ? 1 : 0;
        candidates_.push_back({letter_set(word_letters),
                               static_cast<std::uint32_t>(letters_.size()),
                               static_cast<std::uint8_t>(w->size), consonants,
                               bit_number(word_letters.front()), bit_number(word_letters.back())});
        for (char32_t cp : word_letters) letters_.push_back(static_cast<char16_t>(cp));
        if (w->space != kNone) {
            spaces_.emplace_back(static_cast<std::uint32_t>(candidates_.size() - 1), w->space);
        }
    }
    // The search reads two letters at a time, past the last word's end too.
    letters_.append(2, u'\0');
    for (auto& [key, range] : skeletons_) range = {start[range.first], start[range.first + 1]};
    // The packable skeletons move to the table, at most half full.
    std::size_t slots = 16;
    while (slots < 2 * skeletons_.size()) slots *= 2;
    skeleton_slots_.assign(slots, SkeletonSlot{});
    skeleton_shift_ = 64 - std::countr_zero(slots);
    for (auto it = skeletons_.begin(); it != skeletons_.end();) {
        const std::uint64_t key = packed_skeleton(it->first);
        if (key == 0) {
            ++it;
            continue;
        }
        std::size_t at = skeleton_slot(key, skeleton_shift_);
        while (skeleton_slots_[at].key != 0) at = (at + 1) & (slots - 1);
        skeleton_slots_[at] = {key, it->second.first, it->second.second};
        it = skeletons_.erase(it);
    }
    // The words in lower case, one after another, then the map of views
    // into them (the text no longer grows once they are taken).
    std::vector<std::pair<std::size_t, Language>> ends;
    for (const auto& [list, language] :
         {std::pair{&lists.french, Language::fr}, std::pair{&lists.english, Language::en},
          std::pair{&lists.spanish, Language::es}}) {
        for (std::string_view word : *list) {
            for (char ch : word) {
                if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
                foreign_text_.push_back(ch);
            }
            ends.emplace_back(foreign_text_.size(), language);
        }
    }
    foreign_.reserve(ends.size());
    std::size_t begin = 0;
    for (const auto& [end, language] : ends) {
        const std::string_view key = std::string_view(foreign_text_).substr(begin, end - begin);
        begin = end;
        if (!foreign_.contains(key)) foreign_[key] = language;
    }
}

bool ExtendedArabizi::knows(std::string_view word) const {
    std::u32string letters;
    std::u32string skeleton;
    plain_letters(word, false, letters);
    skeleton_of(letters, skeleton);
    for (const Candidate& candidate : with_skeleton(skeleton)) {
        const std::u16string_view known = letters_of(candidate);
        if (std::equal(known.begin(), known.end(), letters.begin(), letters.end())) return true;
    }
    return false;
}

std::uint64_t ReadingCache::hash(std::string_view token) noexcept {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (char ch : token) h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001b3u;
    return h ^ (h >> 32);
}

std::size_t ReadingCache::probe(std::string_view token, std::uint64_t hash) const noexcept {
    const auto short_hash = static_cast<std::uint32_t>(hash);
    for (std::size_t at = hash & (kCacheSlots - 1);; at = (at + 1) & (kCacheSlots - 1)) {
        const Slot& slot = slots_[at];
        if (slot.token_size == 0) return at;
        if (slot.hash == short_hash && slot.token_size == token.size() &&
            std::string_view(text_).substr(slot.offset, slot.token_size) == token) {
            return at;
        }
    }
}

std::optional<std::string_view> ReadingCache::find(std::string_view token,
                                                   std::uint64_t hash) const {
    if (slots_.empty()) return std::nullopt;
    const Slot& slot = slots_[probe(token, hash)];
    if (slot.token_size == 0) return std::nullopt;
    return std::string_view(text_).substr(slot.offset + slot.token_size, slot.reading_size);
}

void ReadingCache::insert(std::string_view token, std::uint64_t hash, std::string_view reading) {
    if (token.empty() || token.size() > kCachedToken || reading.size() > 4 * kCachedToken) return;
    std::size_t at = 0;
    if (!slots_.empty()) {
        at = probe(token, hash);
        if (slots_[at].token_size != 0) return;
    }
    if (slots_.empty() || size_ >= kCacheSize ||
        text_.size() + token.size() + reading.size() > kCacheText) {
        slots_.assign(kCacheSlots, Slot{});
        text_.clear();
        size_ = 0;
        at = hash & (kCacheSlots - 1);
    }
    slots_[at] = {static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(text_.size()),
                  static_cast<std::uint16_t>(token.size()),
                  static_cast<std::uint16_t>(reading.size())};
    text_.append(token);
    text_.append(reading);
    ++size_;
}

Language ExtendedArabizi::read(std::string_view token, std::string& out) const {
    const std::uint64_t hash = ReadingCache::hash(token);
    {
        // A word read before is no foreign word: it is recalled first.
        const std::lock_guard<std::mutex> lock(cache_mutex_);
        if (const auto found = cache_.find(token, hash)) {
            out.assign(*found);
            return Language::unknown;
        }
    }
    if (const Language language = foreign(token); language != Language::unknown) {
        return language;
    }
    out = read_word(token);
    const std::lock_guard<std::mutex> lock(cache_mutex_);
    cache_.insert(token, hash, out);
    return Language::unknown;
}

std::string ExtendedArabizi::read_word(std::string_view token) const {
    ReadingBuffers& buffers = reading_buffers();
    std::vector<Letter>& letters = buffers.letters;
    if (!read_letters(token, letters)) {
        std::string lowered(token);
        for (char& ch : lowered) {
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        }
        return transliterate_word(lowered);
    }
    bool upper = false;
    bool lower = false;
    for (const Letter& l : letters) {
        if (l.ch >= 'a' && l.ch <= 'z') (l.upper ? upper : lower) = true;
    }
    WordReading reading(*this, buffers, upper && lower);
    return reading.read();
}

Language ExtendedArabizi::foreign(std::string_view token) const {
    // The lists' words are short: a longer token is none of them.
    std::array<char, 32> key;
    if (token.size() < 3 || token.size() > key.size()) return Language::unknown;
    for (std::size_t i = 0; i < token.size(); ++i) {
        char ch = token[i];
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (ch >= '0' && ch <= '9') return Language::unknown;
        key[i] = ch;
    }
    const Language* language = foreign_.find(std::string_view(key.data(), token.size()));
    return language == nullptr ? Language::unknown : *language;
}

}  // namespace qalamor
