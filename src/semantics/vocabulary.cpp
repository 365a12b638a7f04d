#include "semantics/vocabulary.hpp"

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
    return vocabulary;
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
