// Arabizi transliteration: Darija written in Latin letters and digits,
// rewritten in Arabic script through a dictionary of known words and a
// letter-by-letter table.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace qalamor {

// Arabizi word -> Arabic-script form. Views point into embedded data.
using ArabiziDictionary = std::unordered_map<std::string_view, std::string_view>;

// The process-wide dictionary, built on first use.
const ArabiziDictionary& arabizi_dictionary();

// Letter-by-letter rewriting of one (lowercased) token.
std::string transliterate_word(std::string_view token);

std::string arabizi_to_arabic(std::string_view text);

}  // namespace qalamor
