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

#include "resources/semantic_words_data.hpp"
#include "resources/word_map.hpp"

namespace qalamor {

// The word lists are those of data/semantic_words.json, named by SemanticList
// (generated from the document): the thirteen tables (currency_words ...
// address_words), then the fixed lists the rules compare against.

// Every table and fixed list a word belongs to, as one bit set: one hash
// lookup answers all the membership questions the tagger asks about a token.
class WordClasses {
  public:
    constexpr WordClasses() = default;
    constexpr explicit WordClasses(std::uint32_t bits) : bits_(bits) {}

    static constexpr std::uint32_t bit(SemanticList list) {
        return std::uint32_t{1} << static_cast<unsigned>(list);
    }

    constexpr bool has(SemanticList list) const { return (bits_ & bit(list)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }

    constexpr void add(std::uint32_t bits) { bits_ |= bits; }

  private:
    std::uint32_t bits_ = 0;
};

static_assert(semantic_list_count <= 32, "one bit per list in a 32-bit set");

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
    // A made vocabulary's lists view its own vectors: it moves, it is not copied.
    SemanticVocabulary(SemanticVocabulary&&) = default;
    SemanticVocabulary& operator=(SemanticVocabulary&&) = default;
    SemanticVocabulary(const SemanticVocabulary&) = delete;
    SemanticVocabulary& operator=(const SemanticVocabulary&) = delete;

    // The embedded index and lists (it holds nothing of its own).
    static SemanticVocabulary embedded_document() noexcept;

    // A vocabulary of these lists (the views must outlive it), in the order of
    // SemanticList.
    explicit SemanticVocabulary(
        std::array<std::vector<std::string_view>, semantic_list_count> lists);

    // The tables and fixed lists that hold `word`; empty for any other word.
    WordClasses classes(std::string_view word) const noexcept;

    List list(SemanticList list) const noexcept { return lists_[static_cast<std::size_t>(list)]; }

    // True for the embedded index.
    bool embedded() const noexcept { return embedded_; }

  private:
    std::array<std::vector<std::string_view>, semantic_list_count> owned_;
    std::array<List, semantic_list_count> lists_{};
    WordMap<std::uint32_t> words_;
    bool embedded_ = false;
};

}  // namespace qalamor
