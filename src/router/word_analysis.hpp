// Word analysis: the lexicon readings of one word, found directly or after
// stripping Darija clitics and trying the teh-marbuta variant.
#pragma once

#include <string_view>

#include "router/lexicon.hpp"
#include "router/records.hpp"

namespace qalamor {

TokenAnalysis analyze_word(const Lexicon& lex, std::string_view word, bool disable_lexicon,
                           bool disable_morphology);

}  // namespace qalamor
