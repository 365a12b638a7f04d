// The vocabulary of the semantic tagger: one index, generated at build time
// from the word lists of data/semantic_words.json, that tells for any word
// which of the thirteen word tables (currencies, units, durations, day parts,
// clock hours, dates, periods, weekdays, number words, ordinals, fractions,
// address nouns) and of the short fixed lists hold it. All lookups are
// byte-exact: nothing is normalised, trimmed or folded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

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

inline constexpr std::size_t fixed_word_list_count = 7;
// Every list of the vocabulary: the thirteen tables, then the fixed lists.
inline constexpr std::size_t semantic_list_count = semantic_table_count + fixed_word_list_count;

// The word index of the tagger: for every word of the thirteen tables and the
// fixed lists, the classes it belongs to (a word listed twice, in one list or
// in several, has one entry holding all its classes), and the lists
// themselves. The embedded index is constant data laid out by the resource
// generator, so there is nothing to build; another vocabulary indexes the
// lists it is made from.
class SemanticVocabulary {
  public:
    using List = std::span<const std::string_view>;

    SemanticVocabulary() = default;

    // The embedded index and lists (it holds nothing of its own).
    static SemanticVocabulary embedded_document() noexcept;

    // A vocabulary of these lists (the views must outlive it), in the order of
    // SemanticTable, then of FixedWordList.
    explicit SemanticVocabulary(
        std::array<std::vector<std::string_view>, semantic_list_count> lists);

    // The tables and fixed lists that hold `word`; empty for any other word.
    WordClasses classes(std::string_view word) const noexcept;

    List list(SemanticTable table) const noexcept {
        return lists_[static_cast<std::size_t>(table)];
    }
    List list(FixedWordList fixed) const noexcept {
        return lists_[semantic_table_count + static_cast<std::size_t>(fixed)];
    }

  private:
    std::array<std::vector<std::string_view>, semantic_list_count> owned_;
    std::array<List, semantic_list_count> lists_{};
    WordMap<std::uint32_t> words_;
    bool embedded_ = false;
};

}  // namespace qalamor
