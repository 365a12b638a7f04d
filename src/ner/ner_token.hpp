// What the rule passes read of one token: its text, its lookup form, its place in
// the phrase, its semantic tag, and every yes/no fact the passes ask about it,
// worked out once per token before the passes (see token_facts in ner_resources.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "semantics/semantic_label.hpp"

namespace qalamor {

// One bit per question; the predicate each bit answers is named beside it.
enum NerFact : std::uint32_t {
    kBoundaryFact = 1u << 0,             // is_boundary_word(text)
    kTitleFact = 1u << 1,                // is_title_token
    kNameConnectorFact = 1u << 2,        // text is one of name_connectors
    kPlaceTriggerFact = 1u << 3,         // is_place_trigger
    kOrgTriggerFact = 1u << 4,           // is_org_trigger
    kFacilityFact = 1u << 5,             // is_facility_token
    kInstitutionFact = 1u << 6,          // is_institution_word of text or lookup form
    kEventFact = 1u << 7,                // is_event_token
    kLocationPrepositionFact = 1u << 8,  // text is one of location_prepositions
    kPersonNameFact = 1u << 9,           // is_person_name(text, lookup form)
    kPlaceNameFact = 1u << 10,           // is_place_name of text or lookup form
    kPlaceNameHeadFact = 1u << 11,       // text begins some multi-word place name
    kNorpFact = 1u << 12,                // is_norp_word of text or lookup form
    kAffixedFact = 1u << 13,             // has a stem that differs from the text
    kConjunctionStartFact = 1u << 14,    // text begins with the conjunction "و"
    kOrgNameFact = 1u << 15,             // an organisation name, as places are found
    kOrgNameHeadFact = 1u << 16,         // text begins some multi-word organisation name
};

struct NerToken {
    std::string_view text;
    std::string_view form;  // the lookup form: the stem when there is one, else the text
    std::optional<SemanticLabel> semantic;
    std::uint64_t index = 0;
    std::uint64_t char_offset = 0;
    std::uint32_t facts = 0;  // NerFact bits
    // The refined recognizer's RefinedFact bits (ner_refined.hpp); zero otherwise.
    std::uint64_t refined = 0;
    bool stemmed = false;  // the word was found in the lexicon

    bool has(NerFact fact) const noexcept { return (facts & fact) != 0; }
};

}  // namespace qalamor
