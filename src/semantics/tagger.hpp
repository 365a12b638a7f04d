// The semantic tagging pass: gives each token of a phrase at most one
// semantic label. Every token is first classified by its shape; then one
// left-to-right pass labels the remaining tokens from the word tables and
// relabels neighbouring numbers so a whole expression carries one label
// ("5 دراهم" -> MONEY MONEY, "10 د الصباح" -> TIME TIME TIME).
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "semantics/semantic_label.hpp"
#include "semantics/vocabulary.hpp"

namespace qalamor {

using SemanticLabels = std::vector<std::optional<SemanticLabel>>;

// Returns exactly one entry per token text, in order; entry i belongs to
// token i. The word rules read the word tables of `vocab`.
SemanticLabels tag_semantics(std::span<const std::string_view> tokens,
                             const SemanticVocabulary& vocab);

// The same from what the tagger works out about each token alone, given
// beforehand: `shapes[i]` is classify_shape of token i and `classes[i]` its
// word classes in the vocabulary (both of the same length).
SemanticLabels tag_semantics(SemanticLabels shapes, std::span<const WordClasses> classes);

}  // namespace qalamor
