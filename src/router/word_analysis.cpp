// Word analysis: direct lookup, then one affix or the teh-marbuta variant,
// then prefix and suffix together or an affix with the variant.
#include "router/word_analysis.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "unicode/utf8.hpp"

namespace qalamor {
namespace {

// A clitic with its length in code points, counted once at compile time,
// and its bytes packed into one word (first byte lowest) for the comparisons.
struct Affix {
    std::string_view text;
    std::size_t chars;
    std::uint64_t packed;
};

constexpr std::size_t count_chars(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

constexpr std::uint64_t pack(std::string_view s) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        w |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    }
    return w;
}

constexpr Affix affix(std::string_view text) {
    return Affix{text, count_chars(text), pack(text)};
}

constexpr std::array<Affix, 13> kStripPrefixes = {
    affix("ال"), affix("لل"), affix("فال"), affix("بال"), affix("وال"), affix("كال"), affix("مال"),
    affix("و"),  affix("ف"),  affix("ب"),   affix("ل"),   affix("م"),   affix("ك"),
};

constexpr std::array<Affix, 5> kStripSuffixes = {
    affix("هم"), affix("ها"), affix("ش"), affix("ك"), affix("ي"),
};

// Which prefixes and suffixes a word has, one bit per table entry. Every
// affix is at most eight bytes, so the first and the last eight bytes of the
// word (zero-padded when shorter) decide each with one mask and compare.
struct AffixMatches {
    unsigned prefixes = 0;
    unsigned suffixes = 0;
};

AffixMatches affix_matches(std::string_view word) noexcept {
    static_assert(sizeof(std::uint64_t) == 8);
    std::uint64_t head = 0;
    std::uint64_t tail = 0;  // the last bytes, the last one highest
    if (word.size() >= 8) {
        // On a little-endian machine the first byte read is the lowest.
        std::memcpy(&head, word.data(), 8);
        std::memcpy(&tail, word.data() + word.size() - 8, 8);
    } else {
        const std::size_t n = word.size();
        for (std::size_t i = 0; i < n; ++i) {
            head |= static_cast<std::uint64_t>(static_cast<unsigned char>(word[i])) << (8 * i);
            tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(word[i]))
                    << (8 * (8 - n + i));
        }
    }
    AffixMatches m;
    for (std::size_t k = 0; k < kStripPrefixes.size(); ++k) {
        const std::size_t len = kStripPrefixes[k].text.size();
        const std::uint64_t mask = ~std::uint64_t{0} >> (64 - 8 * len);
        if (len <= word.size() && (head & mask) == kStripPrefixes[k].packed) m.prefixes |= 1u << k;
    }
    for (std::size_t k = 0; k < kStripSuffixes.size(); ++k) {
        const std::size_t len = kStripSuffixes[k].text.size();
        if (len <= word.size() && (tail >> (64 - 8 * len)) == kStripSuffixes[k].packed) {
            m.suffixes |= 1u << k;
        }
    }
    return m;
}

constexpr std::string_view kTehMarbuta = "\u0629";
constexpr std::string_view kHeh = "\u0647";

constexpr double kDirectConfidence = 1.0;
constexpr double kVariantConfidence = 0.95;
constexpr double kOneAffixConfidence = 0.85;
constexpr double kSecondPassConfidence = 0.7;

// A few bytes compared one by one, which stops at the first difference,
// rather than through a library comparison of the whole length.
inline bool bytes_equal(const char* a, const char* b, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

inline bool has_suffix(std::string_view s, std::string_view suffix) noexcept {
    return s.size() >= suffix.size() &&
           bytes_equal(s.data() + s.size() - suffix.size(), suffix.data(), suffix.size());
}

bool has_variant(std::string_view s) {
    return has_suffix(s, kTehMarbuta);
}

// The teh-marbuta variant of `s` (which ends with teh marbuta), written into
// `buffer`, which is reused from one candidate to the next.
std::string_view variant_into(std::string& buffer, std::string_view s) {
    buffer.assign(s.data(), s.size() - kTehMarbuta.size());
    buffer += kHeh;
    return buffer;
}

// Looks one candidate stem up; on a hit records it in `hit`.
bool probe(const Lexicon& lex, std::string_view stem, std::string_view prefix,
           std::string_view suffix, WordMatch& hit) {
    const auto entries = lexicon_find(lex, stem);
    if (!entries) return false;
    hit.entries = *entries;
    hit.stem = stem;
    hit.prefix = prefix;
    hit.suffix = suffix;
    return true;
}

// The first pass: the variant alone, then one prefix in table order, then one
// suffix in table order. Candidates are looked up as they are formed, which
// gives the same first hit as collecting them all first, without building
// any of those that come after it.
bool first_pass(const Lexicon& lex, std::string_view word, std::size_t chars,
                const AffixMatches& affixes, std::string& buffer, WordMatch& hit) {
    if (has_variant(word) && probe(lex, variant_into(buffer, word), {}, {}, hit)) return true;
    for (unsigned bits = affixes.prefixes; bits != 0; bits &= bits - 1) {
        const Affix& prefix = kStripPrefixes[std::countr_zero(bits)];
        if (chars - prefix.chars < 2) continue;
        if (probe(lex, word.substr(prefix.text.size()), prefix.text, {}, hit)) return true;
    }
    for (unsigned bits = affixes.suffixes; bits != 0; bits &= bits - 1) {
        const Affix& suffix = kStripSuffixes[std::countr_zero(bits)];
        if (chars - suffix.chars < 2) continue;
        const std::string_view before = word.substr(0, word.size() - suffix.text.size());
        if (probe(lex, before, {}, suffix.text, hit)) return true;
    }
    return false;
}

// The second pass: for each prefix in table order, the variant of the rest,
// then the rest less each suffix (stripped from the rest itself, not from its
// variant); then each suffix with the variant of what precedes it. The rest
// ends where the word does, so it ends with a suffix when the word does and
// is at least as long.
bool second_pass(const Lexicon& lex, std::string_view word, std::size_t chars,
                 const AffixMatches& affixes, std::string& buffer, WordMatch& hit) {
    for (unsigned prefixes = affixes.prefixes; prefixes != 0; prefixes &= prefixes - 1) {
        const Affix& prefix = kStripPrefixes[std::countr_zero(prefixes)];
        const std::size_t rest_chars = chars - prefix.chars;
        if (rest_chars < 3) continue;
        const std::string_view rest = word.substr(prefix.text.size());
        if (has_variant(rest) && probe(lex, variant_into(buffer, rest), prefix.text, {}, hit)) {
            return true;
        }
        for (unsigned bits = affixes.suffixes; bits != 0; bits &= bits - 1) {
            const Affix& suffix = kStripSuffixes[std::countr_zero(bits)];
            if (rest.size() < suffix.text.size() || rest_chars - suffix.chars < 2) continue;
            const std::string_view part = rest.substr(0, rest.size() - suffix.text.size());
            if (probe(lex, part, prefix.text, suffix.text, hit)) return true;
        }
    }
    for (unsigned bits = affixes.suffixes; bits != 0; bits &= bits - 1) {
        const Affix& suffix = kStripSuffixes[std::countr_zero(bits)];
        if (chars - suffix.chars < 3) continue;
        const std::string_view before = word.substr(0, word.size() - suffix.text.size());
        if (has_variant(before) && probe(lex, variant_into(buffer, before), {}, suffix.text, hit)) {
            return true;
        }
    }
    return false;
}

}  // namespace

WordMatch match_word(const Lexicon& lex, std::string_view word, bool disable_lexicon,
                     bool disable_morphology, std::string& buffer) {
    WordMatch match;
    if (disable_lexicon) return match;

    if (const auto entries = lexicon_find(lex, word)) {
        match.how = WordMatch::How::direct;
        match.entries = *entries;
        return match;
    }
    if (disable_morphology) return match;

    // Every affix is made of whole code points, so the length of what is left
    // after stripping one is the word's length less the affix's.
    const std::size_t chars = unicode::code_point_count(word);
    const AffixMatches affixes = affix_matches(word);
    if (first_pass(lex, word, chars, affixes, buffer, match)) {
        match.how = WordMatch::How::first_pass;
    } else if (second_pass(lex, word, chars, affixes, buffer, match)) {
        match.how = WordMatch::How::second_pass;
    }
    return match;
}

TokenAnalysis analyze_word(const Lexicon& lex, std::string_view word, bool disable_lexicon,
                           bool disable_morphology) {
    std::string buffer;  // the teh-marbuta variants, one after the other
    const WordMatch match = match_word(lex, word, disable_lexicon, disable_morphology, buffer);
    TokenAnalysis record;
    record.token = std::string(word);
    if (match.how == WordMatch::How::none) return record;
    record.entries.assign(match.entries.begin(), match.entries.end());
    if (match.how == WordMatch::How::direct) {
        record.confidence = kDirectConfidence;
        return record;
    }
    const bool first = match.how == WordMatch::How::first_pass;
    StemMatch stem;
    stem.matched_stem = std::string(match.stem);
    if (!match.prefix.empty()) stem.stripped_prefix = std::string(match.prefix);
    if (!match.suffix.empty()) stem.stripped_suffix = std::string(match.suffix);
    stem.normalized = first && match.prefix.empty() && match.suffix.empty();
    record.confidence = !first            ? kSecondPassConfidence
                        : stem.normalized ? kVariantConfidence
                                          : kOneAffixConfidence;
    record.stem = std::move(stem);
    return record;
}

}  // namespace qalamor
