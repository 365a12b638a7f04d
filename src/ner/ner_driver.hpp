// The named-entity recognizer driver and its native entry: runs the token analysis
// pipeline over a phrase, turns numeric and temporal semantic tags into one-token
// entities, runs the rule passes (ner_rules.hpp) and joins runs of equally
// labelled slots of one group into entity spans, with character offsets.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ner/ner_resources.hpp"
#include "ner/ner_slots.hpp"
#include "ner/ner_token.hpp"
#include "router/records.hpp"
#include "router/router.hpp"

namespace qalamor {

struct Knowledge;
class TokenMemo;

struct EntitySpan {
    std::string text;  // token texts joined with one space
    EntityType entity_type = EntityType::MISC;
    std::vector<std::uint64_t> token_indices;  // consecutive, ascending
    std::uint64_t start = 0;                   // code-point offset of the first token
    std::uint64_t end = 0;                     // one past the last token's last code point
    double confidence = 0.0;                   // largest confidence among the entity's slots
};

struct NerTokenTag {
    std::string token;
    std::optional<EntityType> label;  // absent when none
    std::uint64_t index = 0;
};

struct NerResult {
    std::vector<EntitySpan> entities;  // ordered by position, never overlapping
    std::vector<NerTokenTag> tokens;   // one per token, in token order
};

// Labels the slots of tokens whose semantic tag is one of the thirteen copied entity
// types (confidence 0.95, one new group each), then gives each slot whose label
// equals its left neighbour's the neighbour's group.
void seed_semantic_entities(std::span<const NerToken> tokens, std::span<NerSlot> slots,
                            std::int32_t& next_group);

// Runs the rule passes in their fixed order: the eight passes, and the organisation
// names pass (after the event pass) when `ner` knows organisations; with refined
// lists (ner_refined.hpp), the refined passes before and after them.
void run_rule_passes(const NerKnowledge& ner, std::span<const NerToken> tokens,
                     std::span<NerSlot> slots, std::int32_t& next_group);

// Joins maximal runs of slots with the same label and group into spans.
std::vector<EntitySpan> build_spans(std::span<const NerToken> tokens,
                                    std::span<const NerSlot> slots);

// The recognizer's token records of a routed phrase, facts included unless the rule
// passes are off. Their texts are views into `routed`'s tokens.
std::vector<NerToken> ner_tokens(const NerKnowledge& ner, const RoutedPhrase& routed,
                                 const NerConfig& config);

// The recognizer over its token records; reads only `disable_ner_triggers` of
// `config`. The token tags take their texts from `texts` (moved out), one per record.
NerResult recognize_entities(const NerKnowledge& ner, std::span<const NerToken> tokens,
                             const NerConfig& config, std::span<Token> texts);

// Routes `phrase` through the token analysis pipeline with `knowledge` and
// `config`, then recognizes entities. Never fails on any phrase.
NerResult run_entity_recognition(std::string_view phrase, const Knowledge& knowledge,
                                 const NerConfig& config);

// The same, with what it works out about each token alone taken from `memo`
// when the memo serves this knowledge and configuration (it is filled as it
// goes); the result is the same with it as without.
NerResult run_entity_recognition(std::string_view phrase, const Knowledge& knowledge,
                                 const NerConfig& config, TokenMemo* memo);

// Keeps only the entities whose type is one of `labels` and removes every token label
// that is not; an empty `labels` removes all of them.
void filter_ner_result(NerResult& result, std::span<const std::string> labels);

// The native run_ner entry: run_entity_recognition, then filter_ner_result when
// `labels` is given (absent: no filter), with `memo` as above when given.
NerResult run_ner(std::string_view phrase, const Knowledge& knowledge, const NerConfig& config,
                  const std::optional<std::vector<std::string>>& labels, TokenMemo* memo = nullptr);

}  // namespace qalamor
