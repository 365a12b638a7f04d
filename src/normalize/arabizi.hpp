// Arabizi transliteration: Darija written in Latin letters and digits,
// rewritten in Arabic script through a dictionary of known words and a
// letter-by-letter table.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qalamor {

// Arabizi word -> Arabic-script form, read from the embedded dictionary and
// its hash table generated at build time. Views point into embedded data.
class ArabiziDictionary {
  public:
    std::size_t size() const noexcept;
    // The Arabic-script form of `word` (exact bytes), or nullopt.
    std::optional<std::string_view> find(std::string_view word) const noexcept;
};

// The process-wide dictionary (it holds nothing of its own).
const ArabiziDictionary& arabizi_dictionary();

// Letter-by-letter rewriting of one (lowercased) token.
std::string transliterate_word(std::string_view token);

std::string arabizi_to_arabic(std::string_view text);

}  // namespace qalamor
