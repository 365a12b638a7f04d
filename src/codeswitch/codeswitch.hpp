// Code-switching analysis: labels every token of a phrase with its language
// (Darija, French, English, Spanish, numbers, punctuation, other, unknown),
// groups consecutive tokens of one language into spans and reports each
// language's share. A phrase in Latin letters is also read through its
// Arabizi transliteration, and the reading the lexicon knows better is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "router/language.hpp"
#include "router/lexicon.hpp"
#include "router/records.hpp"

namespace qalamor {

struct Knowledge;

// One analysed token. `lang` is one of the eight languages or an entry's
// unlisted language; `latin` is an entry's Latin word. Both may view the
// lexicon's data, which outlives every result for the process-wide lexicon.
struct CodeSwitchToken {
    std::string token;
    std::uint64_t index = 0;
    LanguageLabel lang;
    std::optional<std::string_view> latin;
    double confidence = 0.0;
};

// A maximal run of consecutive tokens with the same `lang`. `start` and
// `end` (exclusive) are code-point offsets into the analysed text.
struct CodeSwitchSpan {
    std::string text;  // the run's token texts joined with single spaces
    LanguageLabel lang;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// Percentage of the tokens per language, two decimals; unlisted languages
// count under `unknown`.
struct CodeSwitchStats {
    double darija = 0.0;
    double fr = 0.0;
    double en = 0.0;
    double es = 0.0;
    double num = 0.0;
    double punct = 0.0;
    double other = 0.0;
    double unknown = 0.0;
};

// Offsets and texts refer to the text finally analysed: the phrase itself or
// its Arabizi transliteration.
struct CodeSwitchResult {
    std::vector<CodeSwitchSpan> spans;
    std::vector<CodeSwitchToken> tokens;
    CodeSwitchStats stats;
};

// True when the text holds at least one Arabic code point.
bool has_arabic(std::string_view text) noexcept;

// Share of records with at least one lexicon entry; 0 for no records.
double known_ratio(std::span<const TokenAnalysis> records) noexcept;

// Language, Latin word and confidence of one analysed token.
CodeSwitchToken token_language(const TokenAnalysis& record);

// Tokens, spans and statistics of the chosen records (their token texts are
// moved into the result).
CodeSwitchResult codeswitch_result(std::vector<TokenAnalysis>&& records);

// The analysis with `knowledge`'s lexicon, used both for the phrase as written
// and for its transliteration (by `knowledge`'s Arabizi dictionary). Views in
// the result point into the lexicon's entries.
CodeSwitchResult analyze_codeswitch(std::string_view phrase, const Knowledge& knowledge);

}  // namespace qalamor
