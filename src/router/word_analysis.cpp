// Word analysis: direct lookup, then one affix or the teh-marbuta variant,
// then prefix and suffix together or an affix with the variant.
#include "router/word_analysis.hpp"

#include <array>
#include <string>

#include "unicode/utf8.hpp"

namespace qalamor {
namespace {

constexpr std::array<std::string_view, 13> kStripPrefixes = {
    "ال", "لل", "فال", "بال", "وال", "كال", "مال", "و", "ف", "ب", "ل", "م", "ك",
};

constexpr std::array<std::string_view, 5> kStripSuffixes = {"هم", "ها", "ش", "ك", "ي"};

constexpr std::string_view kTehMarbuta = "\u0629";
constexpr std::string_view kHeh = "\u0647";

constexpr double kDirectConfidence = 1.0;
constexpr double kVariantConfidence = 0.95;
constexpr double kOneAffixConfidence = 0.85;
constexpr double kSecondPassConfidence = 0.7;

struct StemCandidate {
    std::string stem;
    std::string_view prefix;  // empty: none stripped
    std::string_view suffix;  // empty: none stripped
};

bool has_variant(std::string_view s) {
    return s.ends_with(kTehMarbuta);
}

std::string variant_of(std::string_view s) {
    std::string v(s.substr(0, s.size() - kTehMarbuta.size()));
    v += kHeh;
    return v;
}

std::size_t chars(std::string_view s) {
    return unicode::code_point_count(s);
}

TokenAnalysis no_match(std::string_view word) {
    TokenAnalysis record;
    record.token = std::string(word);
    return record;
}

// Looks the candidates up in order; on the first hit returns the record.
std::optional<TokenAnalysis> first_hit(const Lexicon& lex, std::string_view word,
                                       std::vector<StemCandidate>& candidates, bool first_pass) {
    for (StemCandidate& candidate : candidates) {
        const std::vector<Entry>* entries = lexicon_find(lex, candidate.stem);
        if (entries == nullptr) continue;
        TokenAnalysis record;
        record.token = std::string(word);
        record.entries = *entries;
        const bool normalized = first_pass && candidate.prefix.empty() && candidate.suffix.empty();
        StemMatch stem;
        stem.matched_stem = std::move(candidate.stem);
        if (!candidate.prefix.empty()) stem.stripped_prefix = std::string(candidate.prefix);
        if (!candidate.suffix.empty()) stem.stripped_suffix = std::string(candidate.suffix);
        stem.normalized = normalized;
        record.stem = std::move(stem);
        record.confidence = !first_pass  ? kSecondPassConfidence
                            : normalized ? kVariantConfidence
                                         : kOneAffixConfidence;
        return record;
    }
    return std::nullopt;
}

}  // namespace

TokenAnalysis analyze_word(const Lexicon& lex, std::string_view word, bool disable_lexicon,
                           bool disable_morphology) {
    if (disable_lexicon) return no_match(word);

    if (const std::vector<Entry>* entries = lexicon_find(lex, word)) {
        TokenAnalysis record;
        record.token = std::string(word);
        record.entries = *entries;
        record.confidence = kDirectConfidence;
        return record;
    }
    if (disable_morphology) return no_match(word);

    std::vector<StemCandidate> candidates;
    candidates.reserve(kStripPrefixes.size() + kStripSuffixes.size() + 1);

    // First pass: the variant alone, then one prefix, then one suffix.
    if (has_variant(word)) candidates.push_back({variant_of(word), {}, {}});
    for (std::string_view prefix : kStripPrefixes) {
        if (!word.starts_with(prefix)) continue;
        const std::string_view rest = word.substr(prefix.size());
        if (chars(rest) >= 2) candidates.push_back({std::string(rest), prefix, {}});
    }
    for (std::string_view suffix : kStripSuffixes) {
        if (!word.ends_with(suffix)) continue;
        const std::string_view before = word.substr(0, word.size() - suffix.size());
        if (chars(before) >= 2) candidates.push_back({std::string(before), {}, suffix});
    }
    if (auto hit = first_hit(lex, word, candidates, true)) return std::move(*hit);

    // Second pass: prefix with variant, prefix with suffix, suffix with variant.
    candidates.clear();
    for (std::string_view prefix : kStripPrefixes) {
        if (!word.starts_with(prefix)) continue;
        const std::string_view rest = word.substr(prefix.size());
        if (chars(rest) < 3) continue;
        if (has_variant(rest)) candidates.push_back({variant_of(rest), prefix, {}});
        for (std::string_view suffix : kStripSuffixes) {
            if (!rest.ends_with(suffix)) continue;
            const std::string_view part = rest.substr(0, rest.size() - suffix.size());
            if (chars(part) >= 2) candidates.push_back({std::string(part), prefix, suffix});
        }
    }
    for (std::string_view suffix : kStripSuffixes) {
        if (!word.ends_with(suffix)) continue;
        const std::string_view before = word.substr(0, word.size() - suffix.size());
        if (chars(before) >= 3 && has_variant(before)) {
            candidates.push_back({variant_of(before), {}, suffix});
        }
    }
    if (auto hit = first_hit(lex, word, candidates, false)) return std::move(*hit);

    return no_match(word);
}

}  // namespace qalamor
