// The lexicon: Arabic-script words and expressions of Darija with their
// readings (language of origin, Latin source word, weight, category).
// Built once per process from the embedded lexicon document; read-only after.
#pragma once

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "router/language.hpp"

namespace qalamor {

// One reading of a word. The strings point into embedded data that lives for
// the whole process.
struct Entry {
    LanguageLabel lang;
    std::optional<std::string_view> latin_word;
    double prob;
    std::string_view category;
};

struct Lexicon {
    std::unordered_map<std::string_view, std::vector<Entry>> words;
};

// The process-wide lexicon, built on first use under a one-time initialisation.
const Lexicon& lexicon();

// The readings of `key` (exact bytes), or nullptr.
const std::vector<Entry>* lexicon_find(const Lexicon& lex, std::string_view key);

}  // namespace qalamor
