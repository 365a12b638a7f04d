// The word lists of the semantic tagger: thirteen read-only word sets
// (currencies, units, durations, day parts, clock hours, dates, periods,
// weekdays, number words, ordinals, fractions, address nouns) built once per
// process, plus the short fixed word lists the tagger compares against
// directly. All lookups are byte-exact: nothing is normalised, trimmed or
// folded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace qalamor {

// The thirteen tables, in the order they are built.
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

// The fixed word lists, for the combined class lookup below.
enum class FixedWordList : std::uint8_t {
    genitive_connectors,
    hour_nouns,
    middle_word,
    night_day_nouns,
    time_prepositions,
    and_fraction_words,
    percent_words,
};

namespace semantic_words {

// The day-part phrases in source order, duplicates included; the shape rule
// for "8دالصباح" walks them as suffixes in this order.
inline constexpr std::array<std::string_view, 10> day_part_phrase_list{
    "دالليل", "دلليل",   "دالصباح", "دصباح",  "دالعشية",
    "دلعشية", "دالنهار", "دنهار",   "دالليل", "دلليل",
};

// "of": number + connector + day part, and a clock hour followed by it.
inline constexpr std::array<std::string_view, 2> genitive_connectors{"د", "ديال"};

// "the hour", followed by a number.
inline constexpr std::array<std::string_view, 2> hour_nouns{"الساعة", "الساعه"};

// "middle", followed by one of night_day_nouns.
inline constexpr std::string_view middle_word = "منتصف";
inline constexpr std::array<std::string_view, 3> night_day_nouns{"ليلة", "الليل", "النهار"};

// Prepositions that introduce a clock hour ("فـ" and "لـ" end in a tatweel).
inline constexpr std::array<std::string_view, 8> time_prepositions{
    "ف", "مع", "من", "في", "فـ", "لـ", "إلى", "حتى",
};

// "and a half / a quarter / a third / two thirds" after an hour.
inline constexpr std::array<std::string_view, 6> and_fraction_words{
    "ونص", "وربع", "وثلث", "وتلت", "وقسمين", "وونص",
};

// A whole token meaning "per cent" ("بالميت" ends in teh, not teh marbuta).
inline constexpr std::array<std::string_view, 2> percent_words{"بالمئة", "بالميت"};

}  // namespace semantic_words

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
    constexpr std::uint32_t bits() const { return bits_; }

    constexpr void add(std::uint32_t bits) { bits_ |= bits; }

  private:
    std::uint32_t bits_ = 0;
};

class SemanticVocabulary {
  public:
    using WordSet = std::unordered_set<std::string_view>;

    // Builds the thirteen sets from the constant source lists (a word listed
    // twice is stored once) and the combined class index.
    SemanticVocabulary();

    const WordSet& table(SemanticTable table) const {
        return tables_[static_cast<std::size_t>(table)];
    }

    // Exact byte-wise membership of `word` in one table.
    bool contains(SemanticTable table, std::string_view word) const {
        const WordSet& set = this->table(table);
        return set.find(word) != set.end();
    }

    // The tables and fixed lists that hold `word`; empty for any other word.
    WordClasses classes(std::string_view word) const {
        auto it = classes_.find(word);
        return it == classes_.end() ? WordClasses{} : it->second;
    }

  private:
    std::array<WordSet, semantic_table_count> tables_;
    std::unordered_map<std::string_view, WordClasses> classes_;
};

// The process-wide vocabulary, built on the first call (thread-safe) and
// read without locking afterwards.
const SemanticVocabulary& vocabulary();

}  // namespace qalamor
