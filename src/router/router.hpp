// The token analysis pipeline: tokenizes a phrase, analyses every token
// against the lexicon, marks punctuation and merges the semantic tagger's
// labels into one record per token.
#pragma once

#include <string_view>
#include <vector>

#include "router/lexicon.hpp"
#include "router/records.hpp"

namespace qalamor {

std::vector<TokenAnalysis> route_phrase(std::string_view phrase, const Lexicon& lex,
                                        const NerConfig& config);

}  // namespace qalamor
