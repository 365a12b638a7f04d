/*
 * Builds the standard knowledge once per process from the embedded documents, with no base
 * knowledge and no run-time texts.
 */
#include "knowledge/knowledge.hpp"

namespace qalamor {

namespace {

Knowledge embedded_knowledge() {
    // The null reader leaves Arabizi words missing from the dictionary to the letter table.
    return Knowledge{
        nullptr,
        TextStore{},
        Lexicon::embedded_document(),
        ArabiziDictionary::embedded_document(),
        SemanticVocabulary::embedded_document(),
        NerKnowledge(embedded_ner_lists()),
        nullptr,
    };
}

}  // namespace

const Knowledge& standard_knowledge() {
    // Function-local static: a thread-safe one-time initialisation.
    static const Knowledge knowledge = embedded_knowledge();
    return knowledge;
}

}  // namespace qalamor
