// Word analysis: the lexicon readings of one word, found directly or after
// stripping Darija clitics and trying the teh-marbuta variant.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "router/lexicon.hpp"
#include "router/records.hpp"

namespace qalamor {

// How a word was found in the lexicon and under which stem. The views point
// into the word, into static affix text, into the lexicon's readings and, for
// a teh-marbuta variant, into the caller's buffer: valid while all of these are.
struct WordMatch {
    enum class How : std::uint8_t {
        none,         // not found (or the lexicon is disabled)
        direct,       // the word itself is a key; no stem
        first_pass,   // the variant alone, or one affix stripped
        second_pass,  // a prefix with the variant or a suffix, or a suffix with the variant
    };
    How how = How::none;
    std::span<const Entry> entries;  // the readings of the key found
    std::string_view stem;           // the key found, when stripped or a variant
    std::string_view prefix;         // empty: none stripped
    std::string_view suffix;         // empty: none stripped
};

// The lexicon lookup behind analyze_word, without building a record: the
// teh-marbuta variants are written into `buffer`.
WordMatch match_word(const Lexicon& lex, std::string_view word, bool disable_lexicon,
                     bool disable_morphology, std::string& buffer);

TokenAnalysis analyze_word(const Lexicon& lex, std::string_view word, bool disable_lexicon,
                           bool disable_morphology);

}  // namespace qalamor
