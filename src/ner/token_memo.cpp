#include "ner/token_memo.hpp"

#include <cstddef>

#include "knowledge/knowledge.hpp"
#include "ner/ner_resources.hpp"
#include "resources/word_map.hpp"
#include "router/word_analysis.hpp"
#include "semantics/shape.hpp"

namespace qalamor {

namespace {

// Places of the table: a power of two. A corpus meets most of its distinct
// words in a few tens of thousands of tokens; the table stays a few MiB.
constexpr std::size_t kSlots = std::size_t{1} << 15;

bool same_config(const NerConfig& a, const NerConfig& b) noexcept {
    return a.disable_lexicon == b.disable_lexicon && a.disable_morphology == b.disable_morphology &&
           a.disable_semantic == b.disable_semantic && a.disable_temporal == b.disable_temporal &&
           a.disable_ner_triggers == b.disable_ner_triggers;
}

}  // namespace

TokenMemo::TokenMemo(const Knowledge& knowledge, const NerConfig& config)
    : knowledge_(&knowledge), config_(config), slots_(kSlots) {}

bool TokenMemo::serves(const Knowledge& knowledge, const NerConfig& config) const noexcept {
    return &knowledge == knowledge_ && same_config(config, config_);
}

const TokenMemo::Word& TokenMemo::word(std::string_view text, std::string_view& variant) {
    const std::uint64_t hash = word_hash(text);
    Slot& slot = slots_[static_cast<std::size_t>(hash) & (kSlots - 1)];
    if (!slot.filled || slot.hash != hash || slot.text != text) {
        analyse(text, slot);
        slot.hash = hash;
    }
    if (slot.word.variant) variant = slot.variant;
    return slot.word;
}

void TokenMemo::analyse(std::string_view text, Slot& slot) {
    // What run_entity_recognition reads of a token, worked out as it does:
    // the stems are looked up only when the rule passes run.
    const Knowledge& knowledge = *knowledge_;
    const bool no_lexicon = config_.disable_lexicon || config_.disable_ner_triggers;
    const WordMatch match =
        match_word(knowledge.lexicon, text, no_lexicon, config_.disable_morphology, buffer_);
    Word word;
    std::string_view stem;
    if (match.how == WordMatch::How::first_pass || match.how == WordMatch::How::second_pass) {
        word.stemmed = true;
        stem = match.stem;
        // A stem is either part of the text or the variant just written into the buffer.
        if (match.stem.data() == buffer_.data()) {
            word.variant = true;
            slot.variant.assign(match.stem);
        } else {
            word.stem_begin = static_cast<std::uint32_t>(match.stem.data() - text.data());
            word.stem_size = static_cast<std::uint32_t>(match.stem.size());
        }
    }
    word.shape = classify_shape(text, knowledge.vocabulary);
    word.classes = knowledge.vocabulary.classes(text);
    if (!config_.disable_ner_triggers) {
        word.facts = token_facts(knowledge.ner, text, word.stemmed, stem);
    }
    slot.text.assign(text);
    slot.word = word;
    slot.filled = true;
}

}  // namespace qalamor
