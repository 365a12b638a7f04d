// The rule passes of the named-entity recognizer. Each pass walks the
// recognizer's token records (ner_token.hpp), whose facts were worked out from
// the same NerKnowledge it is given, left to right and labels their
// slots (see ner_slots.hpp); the driver runs them in this order, and earlier
// passes win because a pass only touches unlabelled slots, apart from the
// labels each pass states it may take over. Every pass throws InternalError
// when the slots and tokens differ in count.
#pragma once

#include <cstdint>
#include <span>

#include "ner/ner_resources.hpp"
#include "ner/ner_slots.hpp"
#include "ner/ner_token.hpp"

namespace qalamor {

// A title ("الحاج", "سيدي" ...) followed by one or two names (connectors "بن", "بنت",
// "عبد" between them) makes a PERSON, title 0.9, other words 0.8. Words after the
// title tagged TIME, DATE, ORDINAL, CARDINAL or FRACTION are taken over.
void title_person_rule(const NerKnowledge& ner, std::span<const NerToken> tokens,
                       std::span<NerSlot> slots, std::int32_t& next_group);

// A place noun followed by up to three words makes a LOC (0.85, then 0.75); an
// ADDRESS-tagged trigger and CARDINAL or DECIMAL followers are taken over.
void place_trigger_rule(const NerKnowledge& ner, std::span<const NerToken> tokens,
                        std::span<NerSlot> slots, std::int32_t& next_group);

// An organisation noun followed by up to two words makes an ORG (0.85, then 0.75).
void org_trigger_rule(const NerKnowledge& ner, std::span<const NerToken> tokens,
                      std::span<NerSlot> slots, std::int32_t& next_group);

// A facility or institution noun followed by up to two words makes a FACILITY
// (0.85, then 0.75), or an ORG when an institution is followed by a modifier such as
// "الوطنية". Without followers it stands alone only when affixed or after a
// location preposition.
void facility_rule(const NerKnowledge& ner, std::span<const NerToken> tokens,
                   std::span<NerSlot> slots, std::int32_t& next_group);

// An event noun followed by up to two words makes an EVENT (0.85, then 0.75).
void event_rule(const NerKnowledge& ner, std::span<const NerToken> tokens, std::span<NerSlot> slots,
                std::int32_t& next_group);

// A Gazetteer first name makes a PERSON (0.7); a second name right after it joins
// unless it begins with the conjunction "و".
void person_gazetteer_rule(const NerKnowledge& ner, std::span<const NerToken> tokens,
                           std::span<NerSlot> slots, std::int32_t& next_group);

// A Gazetteer place name makes a LOC (0.7): a single word first, otherwise a name of
// four, three or two tokens joined by single spaces.
void place_gazetteer_rule(const NerKnowledge& ner, std::span<const NerToken> tokens,
                          std::span<NerSlot> slots, std::int32_t& next_group);

// A taught organisation name makes an ORG (0.7): found as place names are, with up
// to six tokens. The standard knowledge has none, so the pass then finds nothing.
void org_gazetteer_rule(const NerKnowledge& ner, std::span<const NerToken> tokens,
                        std::span<NerSlot> slots, std::int32_t& next_group);

// Every nationality, language or religion word is a one-token MISC entity (0.8).
void norp_rule(const NerKnowledge& ner, std::span<const NerToken> tokens, std::span<NerSlot> slots,
               std::int32_t& next_group);

}  // namespace qalamor
