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
#include "ner_checks.hpp"
#include "tokenizer/tokenizer.hpp"

using namespace qalamor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string storage;
    const std::string_view phrase = fuzz::text_input(data, size, storage);
    const std::vector<Token> tokens = tokenize(phrase);
    const std::size_t length = fuzz::code_points(phrase);

    const std::optional<std::vector<std::string>> no_filter;
    fuzz::check_ner(tokens, length, NerConfig{}, no_filter,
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
    fuzz::check_ner(tokens, length, config, labels,
                    run_ner(phrase, standard_knowledge(), config, labels));
    return 0;
}
