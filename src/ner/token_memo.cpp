#include "ner/token_memo.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "errors/internal_error.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/ner_resources.hpp"
#include "router/word_analysis.hpp"
#include "semantics/shape.hpp"

namespace qalamor {

namespace {

// The table: sets of four places, a power of two of them, each set holding
// the four words of its hash values used last. A corpus meets most of its
// distinct words in a few tens of thousands of tokens; the table takes 1 MiB.
constexpr std::size_t kWays = 4;
constexpr std::size_t kSets = std::size_t{1} << 12;

// The hash of a word for the table (not word_hash, which other tables fix):
// its first and last eight bytes (fewer for a shorter word) and its length,
// read without a loop over the bytes.
std::uint64_t slot_hash(std::string_view text) noexcept {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (n >= 8) {
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + n - 8, 8);
    } else if (n >= 4) {
        std::uint32_t a;
        std::uint32_t b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        head = a;
        tail = b;
    } else if (n > 0) {
        head = static_cast<unsigned char>(p[0]) |
               (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) |
               (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16);
    }
    std::uint64_t h = (head ^ (n * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31) ^ tail) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

constexpr std::string_view kTehMarbuta = "\u0629";
constexpr std::string_view kHeh = "\u0647";

bool same_config(const NerConfig& a, const NerConfig& b) noexcept {
    return a.disable_lexicon == b.disable_lexicon && a.disable_morphology == b.disable_morphology &&
           a.disable_semantic == b.disable_semantic && a.disable_temporal == b.disable_temporal &&
           a.disable_ner_triggers == b.disable_ner_triggers;
}

}  // namespace

void TokenMemo::Buffers::trim() noexcept {
    // Past this many tokens (or code points), a buffer is freed after use.
    constexpr std::size_t kKept = 4096;
    const auto trim_one = [](auto& buffer, std::size_t kept) {
        if (buffer.capacity() > kept) std::remove_reference_t<decltype(buffer)>().swap(buffer);
    };
    trim_one(code_points, 16 * kKept);
    trim_one(tokens, kKept);
    trim_one(records, kKept);
    trim_one(labels, kKept);
    trim_one(classes, kKept);
    trim_one(slots, kKept);
    trim_one(variants, 16 * kKept);
}

TokenMemo::TokenMemo(const Knowledge& knowledge, const NerConfig& config)
    : knowledge_(&knowledge), config_(config), slots_(kWays * kSets) {}

bool TokenMemo::serves(const Knowledge& knowledge, const NerConfig& config) const noexcept {
    return &knowledge == knowledge_ && same_config(config, config_);
}

const TokenMemo::Word& TokenMemo::word(std::string_view text, std::string_view& stem) {
    const Word* word = &spare_;
    if (text.empty() || text.size() > kSlotText) {
        spare_ = analyse(text);
    } else {
        const std::uint64_t hash = slot_hash(text);
        Slot* set = slots_.data() + (static_cast<std::size_t>(hash) & (kSets - 1)) * kWays;
        std::size_t way = 0;
        while (way < kWays && !(set[way].hash == hash && set[way].size == text.size() &&
                                std::memcmp(set[way].text, text.data(), text.size()) == 0)) {
            ++way;
        }
        if (way == kWays) {
            // The word used longest ago leaves; the new one comes first.
            std::rotate(set, set + kWays - 1, set + kWays);
            Slot& slot = set[0];
            slot.word = analyse(text);
            slot.hash = hash;
            slot.size = static_cast<std::uint8_t>(text.size());
            std::memcpy(slot.text, text.data(), text.size());
        } else if (way != 0) {
            // The words of a set stay in the order they were last used.
            std::rotate(set, set + way, set + way + 1);
        }
        word = &set[0].word;
    }
    if (word->stemmed) {
        stem = text.substr(word->stem_begin, word->stem_size);
        if (word->variant) {
            stem_.assign(stem.substr(0, stem.size() - kTehMarbuta.size())).append(kHeh);
            stem = stem_;
        }
    }
    return *word;
}

TokenMemo::Word TokenMemo::analyse(std::string_view text) {
    // What run_entity_recognition reads of a token, worked out as it does:
    // the stems are looked up only when the rule passes run.
    const Knowledge& knowledge = *knowledge_;
    const bool no_lexicon = config_.disable_lexicon || config_.disable_ner_triggers;
    const WordMatch match =
        match_word(knowledge.lexicon, text, no_lexicon, config_.disable_morphology, buffer_);
    Word word;
    if (match.how == WordMatch::How::first_pass || match.how == WordMatch::How::second_pass) {
        // The stem is what is left of the text between the stripped affixes,
        // or that with its teh marbuta read as heh, written into the buffer.
        word.stemmed = true;
        word.variant = match.stem.data() == buffer_.data();
        word.stem_begin = static_cast<std::uint32_t>(match.prefix.size());
        word.stem_size =
            static_cast<std::uint32_t>(text.size() - match.prefix.size() - match.suffix.size());
        const std::string_view kept = text.substr(word.stem_begin, word.stem_size);
        const bool same =
            word.variant
                ? kept.ends_with(kTehMarbuta) &&
                      match.stem.starts_with(kept.substr(0, kept.size() - kTehMarbuta.size())) &&
                      match.stem.size() == kept.size() && match.stem.ends_with(kHeh)
                : match.stem.data() == kept.data() && match.stem.size() == kept.size();
        if (!same) throw InternalError("a stem is not the text between its affixes");
    }
    word.shape = classify_shape(text, knowledge.vocabulary);
    word.classes = knowledge.vocabulary.classes(text);
    if (!config_.disable_ner_triggers) {
        const std::string_view stem = word.stemmed ? match.stem : std::string_view();
        word.facts = token_facts(knowledge.ner, text, word.stemmed, stem);
    }
    return word;
}

}  // namespace qalamor
