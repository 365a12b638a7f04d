// Fuzz target: the named-entity recognizer, with the default configuration,
// with one more configuration and one label filter picked from the input.
// For any phrase there is one tag per token, in order; entities are in order
// and never overlap; each covers consecutive tokens whose tags carry its
// type, its text is their texts joined with one space, its start and end are
// the code-point bounds of those tokens inside the phrase, and its type is
// one the recognizer knows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/entity_type.hpp"
#include "ner/ner_driver.hpp"
#include "tokenizer/tokenizer.hpp"

namespace {

using namespace qalamor;

// The types copied from semantic tags come first in the enumeration.
bool copied_type(EntityType type) {
    return type <= EntityType::URL;
}

void check(const std::vector<Token>& tokens, std::size_t text_length, const NerConfig& config,
           const std::optional<std::vector<std::string>>& labels, const NerResult& result) {
    FUZZ_CHECK(result.tokens.size() == tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        FUZZ_CHECK(result.tokens[i].index == i);
        FUZZ_CHECK(result.tokens[i].token == tokens[i].text);
        if (const auto& label = result.tokens[i].label) {
            FUZZ_CHECK(static_cast<std::size_t>(*label) < kEntityTypeCount);
            if (labels) {
                FUZZ_CHECK(std::find(labels->begin(), labels->end(), to_text(*label)) !=
                           labels->end());
            }
            if (config.disable_ner_triggers) FUZZ_CHECK(copied_type(*label));
        }
    }
    std::size_t next_token = 0;
    for (const EntitySpan& span : result.entities) {
        FUZZ_CHECK(static_cast<std::size_t>(span.entity_type) < kEntityTypeCount);
        if (labels) {
            FUZZ_CHECK(std::find(labels->begin(), labels->end(), to_text(span.entity_type)) !=
                       labels->end());
        }
        FUZZ_CHECK(!span.token_indices.empty());
        const std::size_t first = span.token_indices.front();
        const std::size_t last = span.token_indices.back();
        FUZZ_CHECK(first >= next_token && last < tokens.size());
        for (std::size_t k = 0; k < span.token_indices.size(); ++k) {
            FUZZ_CHECK(span.token_indices[k] == first + k);
            FUZZ_CHECK(result.tokens[first + k].label == span.entity_type);
        }
        FUZZ_CHECK(span.start == tokens[first].char_offset);
        FUZZ_CHECK(span.end == tokens[last].char_offset + fuzz::code_points(tokens[last].text));
        FUZZ_CHECK(span.start < span.end && span.end <= text_length);
        FUZZ_CHECK(span.text ==
                   fuzz::joined(tokens, first, last, [](const Token& t) { return t.text; }));
        FUZZ_CHECK(span.confidence >= 0.0 && span.confidence <= 1.0);
        next_token = last + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string storage;
    const std::string_view phrase = fuzz::text_input(data, size, storage);
    const std::vector<Token> tokens = tokenize(phrase);
    const std::size_t length = fuzz::code_points(phrase);

    const std::optional<std::vector<std::string>> no_filter;
    check(tokens, length, NerConfig{}, no_filter,
          run_ner(phrase, standard_knowledge(), NerConfig{}, no_filter));

    unsigned pick = 0;
    for (std::size_t i = 0; i < size; ++i) pick = pick * 31u + data[i];
    NerConfig config;
    config.disable_lexicon = (pick & 1u) != 0;
    config.disable_morphology = (pick & 2u) != 0;
    config.disable_semantic = (pick & 4u) != 0;
    config.disable_temporal = (pick & 8u) != 0;
    config.disable_ner_triggers = (pick & 16u) != 0;
    std::vector<std::string> chosen;
    for (std::size_t t = 0; t < kEntityTypeCount; ++t) {
        if (((pick >> 5) + t * 7u) % 3u == 0) {
            chosen.emplace_back(to_text(static_cast<EntityType>(t)));
        }
    }
    const std::optional<std::vector<std::string>> labels(std::move(chosen));
    check(tokens, length, config, labels, run_ner(phrase, standard_knowledge(), config, labels));
    return 0;
}
