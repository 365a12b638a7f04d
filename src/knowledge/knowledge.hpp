// Knowledge: everything the stages read about words, as one read-only value:
// the lexicon, the Arabizi dictionary, the semantic vocabulary and the
// recognizer's lists and indexes. Every stage is given the knowledge (or the
// part it needs) by its caller; the standard knowledge is made from the
// documents embedded in the module, once per process, on first use.
#pragma once

#include <memory>

#include "ner/ner_resources.hpp"
#include "normalize/arabizi.hpp"
#include "resources/text_store.hpp"
#include "router/lexicon.hpp"
#include "semantics/vocabulary.hpp"

namespace qalamor {

struct Knowledge {
    // The knowledge this one was made on top of, when its parts view that
    // one's texts; null for the standard knowledge, which lives on.
    std::shared_ptr<const Knowledge> base;
    // The texts of knowledge made at run time, which the parts below view
    // (declared before them, so that it outlives them).
    TextStore texts;
    Lexicon lexicon;
    ArabiziDictionary arabizi;
    SemanticVocabulary vocabulary;
    NerKnowledge ner;
    // The reading of Arabizi words that are not in the dictionary, when it is
    // not the letter table (null for the standard knowledge).
    std::shared_ptr<const ArabiziReader> arabizi_reader;
};

// The knowledge of the embedded documents, made by the first call under a
// thread-safe one-time initialisation (a concurrent first caller waits for it;
// a failure is thrown to the caller and the next call tries again).
const Knowledge& standard_knowledge();

}  // namespace qalamor
