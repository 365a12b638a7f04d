// The invariants of the recognizer's result, shared by the fuzz targets that
// run it: one tag per token, in order, each label one the recognizer knows
// (and one of `labels`, when given; a copied type, with the triggers off);
// entities in order and never overlapping, each on consecutive tokens whose
// tags carry its type, with their texts joined by one space as its text and
// their code-point bounds inside the phrase as its start and end (or, where
// the recognizer may leave part of a token out, bounds inside those and, on
// one token, the part of it they cut as its text).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "ner/entity_type.hpp"
#include "ner/ner_driver.hpp"
#include "tokenizer/tokenizer.hpp"

namespace qalamor::fuzz {

// The types copied from semantic tags come first in the enumeration.
inline bool copied_type(EntityType type) {
    return type <= EntityType::URL;
}

// Where an entity's bounds fall: on its tokens' own edges, or anywhere inside
// them (a recognizer that leaves a clitic or an article out of the name).
enum class Edges { tokens, inside_tokens };

inline void check_ner(const std::vector<Token>& tokens, std::size_t text_length,
                      const NerConfig& config,
                      const std::optional<std::vector<std::string>>& labels,
                      const NerResult& result, Edges edges = Edges::tokens) {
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
        const std::uint64_t tokens_end =
            tokens[last].char_offset + fuzz::code_points(tokens[last].text);
        FUZZ_CHECK(span.start < span.end && span.end <= text_length);
        if (edges == Edges::tokens) {
            FUZZ_CHECK(span.start == tokens[first].char_offset && span.end == tokens_end);
            FUZZ_CHECK(span.text ==
                       fuzz::joined(tokens, first, last, [](const Token& t) { return t.text; }));
        } else {
            FUZZ_CHECK(span.start >= tokens[first].char_offset && span.end <= tokens_end);
            FUZZ_CHECK(fuzz::valid_utf8(span.text));
            if (first == last) {
                // Inside one token, the text is the part of the token its bounds cut.
                std::u32string token;
                std::u32string text;
                FUZZ_CHECK(fuzz::decode_strict(tokens[first].text, &token));
                FUZZ_CHECK(fuzz::decode_strict(span.text, &text));
                FUZZ_CHECK(text == token.substr(span.start - tokens[first].char_offset,
                                                span.end - span.start));
            }
        }
        FUZZ_CHECK(span.confidence >= 0.0 && span.confidence <= 1.0);
        next_token = last + 1;
    }
}

}  // namespace qalamor::fuzz
