// The lexicon: Arabic-script words and expressions of Darija with their
// readings (language of origin, Latin source word, weight, category).
// Built once per process from the embedded lexicon document; read-only after.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "router/language.hpp"
#include "router/word_map.hpp"

namespace qalamor {

// One reading of a word. The strings point into embedded data that lives for
// the whole process.
struct Entry {
    LanguageLabel lang;
    std::optional<std::string_view> latin_word;
    double prob;
    std::string_view category;
};

// Keys (views whose bytes outlive the lexicon) with their readings, all
// readings kept in one array.
class Lexicon {
  public:
    void reserve(std::size_t keys, std::size_t readings);

    // Adds `key` with its readings; a key added again keeps its last readings.
    void add(std::string_view key, std::span<const Entry> readings);
    void add(std::string_view key, std::initializer_list<Entry> readings) {
        add(key, std::span<const Entry>(readings.begin(), readings.size()));
    }

    // The readings of `key` (exact bytes), or nullopt when it is not a key. A
    // key may have no readings.
    std::optional<std::span<const Entry>> find(std::string_view key) const noexcept;

  private:
    struct Readings {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    WordMap<Readings> keys_;
    std::vector<Entry> readings_;
};

// The process-wide lexicon, built on first use under a one-time initialisation.
const Lexicon& lexicon();

// The readings of `key` (exact bytes), or nullopt.
inline std::optional<std::span<const Entry>> lexicon_find(const Lexicon& lex,
                                                          std::string_view key) noexcept {
    return lex.find(key);
}

}  // namespace qalamor
