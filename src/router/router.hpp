// The token analysis pipeline: tokenizes a phrase, analyses every token
// against the lexicon, marks punctuation and merges the semantic tagger's
// labels (from the word tables of the vocabulary) into one record per token.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "router/lexicon.hpp"
#include "router/records.hpp"
#include "semantics/semantic_label.hpp"
#include "tokenizer/tokenizer.hpp"

namespace qalamor {

class SemanticVocabulary;

std::vector<TokenAnalysis> route_phrase(std::string_view phrase, const Lexicon& lex,
                                        const SemanticVocabulary& vocab, const NerConfig& config);

// The same over the tokens of a phrase, already cut by tokenize(). When
// `known` is given (one value per token), a token whose value is 0 is taken as
// one the lexicon lookup does not find, and is not looked up again.
std::vector<TokenAnalysis> route_tokens(const std::vector<Token>& tokens, const Lexicon& lex,
                                        const SemanticVocabulary& vocab, const NerConfig& config,
                                        std::span<const std::uint8_t> known = {});

// The same pipeline reduced to what the named-entity recognizer reads: each
// token with its stem and semantic label, without the lexicon readings or the
// affixes of route_phrase's records. Stem and label are those route_phrase
// gives the token.
struct RoutedWord {
    std::string_view stem;  // the matched stem when `stemmed`: a view into the
                            // token's text or into `variant_stems`
    bool stemmed = false;
    std::optional<SemanticLabel> semantic;
};

// Moving one keeps the stems valid (vectors move their elements' storage);
// a copy's stems would still point into the original.
struct RoutedPhrase {
    std::vector<Token> tokens;
    std::vector<RoutedWord> words;  // one per token
    // The stems that are teh-marbuta variants, which no token text contains;
    // reserved before the first one is added, so it never reallocates.
    std::vector<std::string> variant_stems;
};

RoutedPhrase route_phrase_stems(std::string_view phrase, const Lexicon& lex,
                                const SemanticVocabulary& vocab, const NerConfig& config);

// Whether the semantic tagger's `label` is kept under `config`: every label
// but TIME and DATE when temporal tags are off.
inline bool keeps_semantic_label(SemanticLabel label, const NerConfig& config) noexcept {
    return !(config.disable_temporal &&
             (label == SemanticLabel::TIME || label == SemanticLabel::DATE));
}

}  // namespace qalamor
