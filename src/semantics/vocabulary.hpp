// The vocabulary of the semantic tagger: one index, generated at build time
// from the word lists of data/semantic_words.json, that tells for any word
// which of the thirteen word tables (currencies, units, durations, day parts,
// clock hours, dates, periods, weekdays, number words, ordinals, fractions,
// address nouns) and of the short fixed lists hold it. All lookups are
// byte-exact: nothing is normalised, trimmed or folded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resources/word_map.hpp"

namespace qalamor {

// The thirteen tables.
enum class SemanticTable : std::uint8_t {
    currency_words,
    unit_words,
    duration_words,
    day_part_words,
    day_part_phrases,
    clock_hour_words,
    date_words,
    period_words,
    weekday_words,
    cardinal_words,
    ordinal_words,
    fraction_words,
    address_words,
};

inline constexpr std::size_t semantic_table_count = 13;

// The fixed word lists the rules compare against.
enum class FixedWordList : std::uint8_t {
    genitive_connectors,
    hour_nouns,
    middle_word,
    night_day_nouns,
    time_prepositions,
    and_fraction_words,
    percent_words,
};

// Every table and fixed list a word belongs to, as one bit set: one hash
// lookup answers all the membership questions the tagger asks about a token.
class WordClasses {
  public:
    constexpr WordClasses() = default;
    constexpr explicit WordClasses(std::uint32_t bits) : bits_(bits) {}

    static constexpr std::uint32_t bit(SemanticTable table) {
        return std::uint32_t{1} << static_cast<unsigned>(table);
    }
    static constexpr std::uint32_t bit(FixedWordList list) {
        return std::uint32_t{1} << (semantic_table_count + static_cast<unsigned>(list));
    }

    constexpr bool has(SemanticTable table) const { return (bits_ & bit(table)) != 0; }
    constexpr bool has(FixedWordList list) const { return (bits_ & bit(list)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }

    constexpr void add(std::uint32_t bits) { bits_ |= bits; }

  private:
    std::uint32_t bits_ = 0;
};

// The word index of the tagger: for every word of the thirteen tables and the
// fixed lists, the classes it belongs to (a word listed twice, in one list or
// in several, has one entry holding all its classes). The embedded index is
// constant data laid out by the resource generator, so there is nothing to
// build; another vocabulary is filled with add().
class SemanticVocabulary {
  public:
    SemanticVocabulary() = default;

    // The embedded index (it holds nothing of its own).
    static SemanticVocabulary embedded_document() noexcept;

    // Adds the classes `bits` (WordClasses::bit values) to `word`. Not for
    // the embedded index.
    void add(std::string_view word, std::uint32_t bits) { words_[word] |= bits; }

    // The tables and fixed lists that hold `word`; empty for any other word.
    WordClasses classes(std::string_view word) const noexcept;

  private:
    WordMap<std::uint32_t> words_;
    bool embedded_ = false;
};

}  // namespace qalamor
