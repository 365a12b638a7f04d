// The lexicon: Arabic-script words and expressions of Darija with their
// readings (language of origin, Latin source word, weight, category).
// The process-wide one is made once per process from the embedded lexicon
// document, whose key hash table is generated at build time; read-only after.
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
// readings kept in one array. A lexicon made with add() indexes its keys in a
// WordMap; the process-wide one probes the embedded, generated hash table.
class Lexicon {
  public:
    Lexicon() = default;

    void reserve(std::size_t keys, std::size_t readings);

    // Adds `key` with its readings; a key added again keeps its last readings.
    // Not for the process-wide lexicon, which is const.
    void add(std::string_view key, std::span<const Entry> readings);
    void add(std::string_view key, std::initializer_list<Entry> readings) {
        add(key, std::span<const Entry>(readings.begin(), readings.size()));
    }

    // The readings of `key` (exact bytes), or nullopt when it is not a key. A
    // key may have no readings.
    std::optional<std::span<const Entry>> find(std::string_view key) const noexcept;

  private:
    friend const Lexicon& lexicon();
    struct EmbeddedDocument {};
    // The embedded document's lexicon: its readings converted in document
    // order, its keys left in the generated table.
    explicit Lexicon(EmbeddedDocument);

    std::optional<std::span<const Entry>> find_embedded(std::string_view key) const noexcept;

    struct Readings {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    WordMap<Readings> keys_;
    std::vector<Entry> readings_;
    bool embedded_ = false;
};

// The process-wide lexicon, made on first use under a one-time initialisation
// (which converts the readings only: the key table is constant data).
const Lexicon& lexicon();

// The readings of `key` (exact bytes), or nullopt.
inline std::optional<std::span<const Entry>> lexicon_find(const Lexicon& lex,
                                                          std::string_view key) noexcept {
    return lex.find(key);
}

}  // namespace qalamor
