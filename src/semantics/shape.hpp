// The first stage of the semantic tagger: labels one token from its form
// alone (punctuation, e-mail and web addresses, phone numbers, percentages,
// years and year ranges, decimals, whole numbers, clock times, decades, and
// numbers fused with a day part such as "8دالصباح").
#pragma once

#include <optional>
#include <string_view>

#include "semantics/semantic_label.hpp"

namespace qalamor {

class SemanticVocabulary;

// Tries the shape rules in a fixed order and returns the label of the first
// that matches, or no label; the percent words and day-part phrases are those
// of `vocab`. Pure; never fails. Digits are ASCII 0-9 and the Arabic-Indic
// digits U+0660-U+0669.
std::optional<SemanticLabel> classify_shape(std::string_view text, const SemanticVocabulary& vocab);

}  // namespace qalamor
