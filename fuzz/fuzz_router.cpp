// Fuzz target: the token analysis pipeline, with all switches off and with
// one more combination of switches picked from the input. For any phrase
// there is one record per token, in order, carrying the token's text, index
// and offset; punctuation is tagged "PUNCT"; confidences are the pipeline's
// constants; and each switch leaves its mark.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "knowledge/knowledge.hpp"
#include "router/lexicon.hpp"
#include "router/router.hpp"
#include "tokenizer/tokenizer.hpp"

namespace {

using namespace qalamor;

void check(std::string_view phrase, const std::vector<Token>& tokens, const NerConfig& config) {
    const std::vector<TokenAnalysis> records =
        route_phrase(phrase, standard_knowledge().lexicon, standard_knowledge().vocabulary, config);
    FUZZ_CHECK(records.size() == tokens.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TokenAnalysis& r = records[i];
        FUZZ_CHECK(r.index == i);
        FUZZ_CHECK(r.char_offset == tokens[i].char_offset);
        FUZZ_CHECK(r.token == tokens[i].text);
        if (tokens[i].is_punct) FUZZ_CHECK(r.semantic == SemanticLabel::PUNCT);
        const double c = r.confidence;
        FUZZ_CHECK(c == 1.0 || c == 0.95 || c == 0.85 || c == 0.7 || c == 0.6 || c == 0.0);
        if (c == 0.6) FUZZ_CHECK(r.semantic.has_value() && r.entries.empty());
        if (config.disable_lexicon) FUZZ_CHECK(r.entries.empty() && !r.stem);
        if (config.disable_morphology) FUZZ_CHECK(!r.stem);
        if (config.disable_semantic && r.semantic) FUZZ_CHECK(*r.semantic == SemanticLabel::PUNCT);
        if (config.disable_temporal && r.semantic) {
            FUZZ_CHECK(*r.semantic != SemanticLabel::TIME && *r.semantic != SemanticLabel::DATE);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string storage;
    const std::string_view phrase = fuzz::text_input(data, size, storage);
    const std::vector<Token> tokens = tokenize(phrase);
    check(phrase, tokens, NerConfig{});
    unsigned pick = 0;
    for (std::size_t i = 0; i < size; ++i) pick += data[i];
    NerConfig config;
    config.disable_lexicon = (pick & 1u) != 0;
    config.disable_morphology = (pick & 2u) != 0;
    config.disable_semantic = (pick & 4u) != 0;
    config.disable_temporal = (pick & 8u) != 0;
    check(phrase, tokens, config);
    return 0;
}
