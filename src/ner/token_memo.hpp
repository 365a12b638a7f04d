// The recognizer's memory of the words it met: what it works out about a token
// from the token's text alone (the lexicon stem, the semantic tagger's shape
// label and word classes, the NerFact bits) kept for the words met last, so
// that a word met again is looked up once instead of analysed again. Running
// text repeats its words: most tokens of a corpus are found here.
//
// A memo serves one knowledge and one configuration, and one thread at a time;
// its owner keeps the knowledge alive while the memo lives. Every value it
// gives is the one the analysis itself gives for that text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ner/ner_slots.hpp"
#include "ner/ner_token.hpp"
#include "router/records.hpp"
#include "semantics/semantic_label.hpp"
#include "semantics/tagger.hpp"
#include "semantics/vocabulary.hpp"
#include "tokenizer/tokenizer.hpp"

namespace qalamor {

struct Knowledge;

class TokenMemo {
  public:
    // What is known of one token text.
    struct Word {
        std::optional<SemanticLabel> shape;  // classify_shape of the text
        bool stemmed = false;                // match_word found it after stripping
        // A stemmed word's stem is the text's bytes [stem_begin, stem_begin +
        // stem_size), or, when `variant`, those bytes with their final teh
        // marbuta read as heh.
        bool variant = false;
        WordClasses classes;      // its classes in the semantic vocabulary
        std::uint32_t facts = 0;  // token_facts; 0 when the triggers are off
        std::uint32_t stem_begin = 0;
        std::uint32_t stem_size = 0;
    };

    // The words of `knowledge`, analysed as run_entity_recognition does with `config`.
    TokenMemo(const Knowledge& knowledge, const NerConfig& config);

    // Whether this memo holds the analysis of run_entity_recognition with
    // `knowledge` and `config`.
    bool serves(const Knowledge& knowledge, const NerConfig& config) const noexcept;

    // The buffers of run_entity_recognition, kept from one text to the next
    // so that their memory is not asked for again for every text.
    struct Buffers {
        std::u32string code_points;
        std::vector<Token> tokens;
        std::vector<NerToken> records;
        SemanticLabels labels;
        std::vector<WordClasses> classes;
        std::vector<NerSlot> slots;
        std::string variants;  // the variant stems of one text, one after the other

        // Gives back the memory of buffers that a long text made large.
        void trim() noexcept;
    };
    Buffers& buffers() noexcept { return buffers_; }

    // What is known of `text`, worked out now when the memo does not hold it.
    // The stem of a stemmed word is given in `stem`, a view into `text` or
    // into the memo. Both are valid until the next call.
    const Word& word(std::string_view text, std::string_view& stem);

  private:
    // The longest text a slot holds; longer ones are analysed every time.
    static constexpr std::size_t kSlotText = 35;

    // A place of the table (token_memo.cpp), one cache line.
    struct alignas(64) Slot {
        std::uint64_t hash = 0;
        Word word;
        std::uint8_t size = 0;  // of the text; 0 for an empty place
        char text[kSlotText];
    };
    static_assert(sizeof(Slot) == 64);

    Word analyse(std::string_view text);

    const Knowledge* knowledge_;
    NerConfig config_;
    std::vector<Slot> slots_;
    Word spare_;          // the word of a text too long for a slot
    std::string buffer_;  // the teh-marbuta variants match_word tries
    std::string stem_;    // the stem of a variant, as `word` gives it
    Buffers buffers_;
};

}  // namespace qalamor
