#include "semantics/vocabulary.hpp"

#include <iterator>
#include <utility>

#include "resources/semantic_words_data.hpp"
#include "resources/word_map.hpp"

namespace qalamor {

namespace {

// The generator numbers the word lists in the order of the embedding command,
// which is the order of the bits of WordClasses: the thirteen tables, then
// the fixed lists. Some lists repeat a word ("هكتار" in the units, "تالتة" in
// the ordinals, two day-part phrases); entries with tanween, with a space,
// and the odd spellings ("التسعود", "ساعدين") are stored exactly as they stand.
static_assert(WordClasses::bit(SemanticTable::address_words) == 1u << 12);
static_assert(WordClasses::bit(FixedWordList::genitive_connectors) == 1u << 13);
static_assert(WordClasses::bit(FixedWordList::percent_words) == 1u << 19);

}  // namespace

SemanticVocabulary SemanticVocabulary::embedded_document() noexcept {
    SemanticVocabulary vocabulary;
    vocabulary.embedded_ = true;
    const embedded::StringList lists[] = {
        embedded::semantic_currency_words,     embedded::semantic_unit_words,
        embedded::semantic_duration_words,     embedded::semantic_day_part_words,
        embedded::semantic_day_part_phrases,   embedded::semantic_clock_hour_words,
        embedded::semantic_date_words,         embedded::semantic_period_words,
        embedded::semantic_weekday_words,      embedded::semantic_cardinal_words,
        embedded::semantic_ordinal_words,      embedded::semantic_fraction_words,
        embedded::semantic_address_words,      embedded::semantic_genitive_connectors,
        embedded::semantic_hour_nouns,         embedded::semantic_middle_word,
        embedded::semantic_night_day_nouns,    embedded::semantic_time_prepositions,
        embedded::semantic_and_fraction_words, embedded::semantic_percent_words,
    };
    static_assert(std::size(lists) == semantic_list_count);
    for (std::size_t k = 0; k < semantic_list_count; ++k) {
        vocabulary.lists_[k] = List(lists[k].items, lists[k].size);
    }
    return vocabulary;
}

SemanticVocabulary::SemanticVocabulary(
    std::array<std::vector<std::string_view>, semantic_list_count> lists)
    : owned_(std::move(lists)) {
    for (std::size_t k = 0; k < semantic_list_count; ++k) {
        lists_[k] = owned_[k];
        for (std::string_view word : owned_[k]) words_[word] |= std::uint32_t{1} << k;
    }
}

WordClasses SemanticVocabulary::classes(std::string_view word) const noexcept {
    if (!embedded_) {
        const std::uint32_t* bits = words_.find(word);
        return bits ? WordClasses{*bits} : WordClasses{};
    }
    const GeneratedTable table{embedded::semantic_index_slots, embedded::semantic_index_slots_size,
                               embedded::semantic_index_hashes};
    const std::uint32_t k = table.find(word, [](std::uint32_t i) {
        return embedded::text_of(embedded::semantic_index_text,
                                 embedded::semantic_index_words[i].word);
    });
    return k == GeneratedTable::npos ? WordClasses{}
                                     : WordClasses{embedded::semantic_index_words[k].bits};
}

}  // namespace qalamor
