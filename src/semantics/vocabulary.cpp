/*
 * Tells which word lists hold a word, in one of two ways chosen by embedded_. The embedded
 * vocabulary views the generated lists and searches the generated hash table. A vocabulary made
 * from lists keeps them in owned_ and fills words_ with one bit per list. Either way, classes()
 * returns a bit set where bit k stands for list k.
 */
#include "semantics/vocabulary.hpp"

#include <iterator>
#include <utility>

#include "resources/semantic_words_data.hpp"
#include "resources/word_map.hpp"

namespace qalamor {

SemanticVocabulary SemanticVocabulary::embedded_document() noexcept {
    SemanticVocabulary vocabulary;
    // This flag makes classes() search the generated table, because words_ stays empty here.
    vocabulary.embedded_ = true;
    for (std::size_t k = 0; k < semantic_list_count; ++k) {
        const embedded::StringList& list = embedded::semantic_words_lists[k];
        vocabulary.lists_[k] = List(list.items, list.size);
    }
    return vocabulary;
}

SemanticVocabulary::SemanticVocabulary(
    std::array<std::vector<std::string_view>, semantic_list_count> lists)
    : owned_(std::move(lists)) {
    for (std::size_t k = 0; k < semantic_list_count; ++k) {
        // The span views the vector held in owned_, which the initializer has already filled.
        lists_[k] = owned_[k];
        // A repeated word keeps one map entry that gathers its bits, so a word in lists 0 and 3
        // holds 0b1001.
        for (std::string_view word : owned_[k]) words_[word] |= std::uint32_t{1} << k;
    }
}

WordClasses SemanticVocabulary::classes(std::string_view word) const noexcept {
    if (!embedded_) {
        const std::uint32_t* bits = words_.find(word);
        return bits ? WordClasses{*bits} : WordClasses{};
    }
    const GeneratedTable table{embedded::semantic_words_index_slots,
                               embedded::semantic_words_index_slots_size,
                               embedded::semantic_words_index_hashes};
    // The lambda gives the text of entry i so the table can check a candidate against word; npos
    // means no match.
    const std::uint32_t k = table.find(word, [](std::uint32_t i) {
        return embedded::text_of(embedded::semantic_words_index_text,
                                 embedded::semantic_words_index_words[i].word);
    });
    return k == GeneratedTable::npos ? WordClasses{}
                                     : WordClasses{embedded::semantic_words_index_words[k].bits};
}

}  // namespace qalamor
