/*
 * Implements the rule passes, which share one pattern: check that tokens and slots match in count,
 * scan left to right, label a starting token with a confidence and the current value of
 * next_group, extend over the following tokens, then either keep the entity by advancing
 * next_group or clear what was labelled. The tokens' precomputed NerFact bits answer almost every
 * question, so most passes ignore the knowledge; facility_rule asks is_org_modifier, and the two
 * name passes probe a name set for multi-token candidates. The slots and the group counter are the
 * only state the passes share, so the order in which the driver calls them decides which label
 * wins.
 */
#include "ner/ner_rules.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "errors/internal_error.hpp"
#include "ner/ner_resources.hpp"

namespace qalamor {

namespace {

using Tokens = std::span<const NerToken>;
using Slots = std::span<NerSlot>;

// The word that starts an entity gets 0.85; the words a trigger pass adds after it get 0.75.
constexpr double kTriggerConfidence = 0.85;
constexpr double kFollowerConfidence = 0.75;
constexpr double kTitleConfidence = 0.9;
constexpr double kTitleNameConfidence = 0.8;
constexpr double kGazetteerPersonConfidence = 0.7;
constexpr double kGazetteerConfidence = 0.7;
constexpr double kNorpConfidence = 0.8;

// Words after a title: at most four. Words after a place noun: at most three.
constexpr std::size_t kTitleWindow = 4;
constexpr std::size_t kPlaceFollowers = 3;
// Longest multi-token place and organisation names, in tokens.
constexpr std::size_t kLongestPlaceName = 4;
constexpr std::size_t kLongestOrgName = 6;
// Sizes the ends array in gazetteer_names_rule, so it must be at least as large as every `longest`
// passed to that function.
constexpr std::size_t kLongestName = std::max(kLongestPlaceName, kLongestOrgName);

// Every pass indexes slots by token position, so mismatched spans would read out of range; the
// pass name goes into the message.
void check_sizes(Tokens tokens, Slots slots, const char* pass) {
    if (tokens.size() != slots.size()) {
        throw InternalError(std::string("NER pass ") + pass +
                            ": slot count differs from token count");
    }
}

// The labels that title_person_rule overwrites after a title, so a name a number or time pass
// already tagged can still join the person.
bool is_title_takeover_label(const NerSlot& slot) noexcept {
    return has_label(slot, EntityType::TIME) || has_label(slot, EntityType::DATE) ||
           has_label(slot, EntityType::ORDINAL) || has_label(slot, EntityType::CARDINAL) ||
           has_label(slot, EntityType::FRACTION);
}

// Clears the slots [from, to) that belong to `group`.
void clear_group(Slots slots, std::size_t from, std::size_t to, std::int32_t group) noexcept {
    // Slots in the range that carry another group are left as they are.
    for (std::size_t k = from; k < to; ++k) {
        if (slots[k].group == group) clear_slot(slots[k]);
    }
}

// The organisation and event passes: trigger at i, followers i+1 and i+2 when not a
// boundary, not labelled and not themselves triggers; no follower gives the trigger up.
void trigger_with_followers(Tokens tokens, Slots slots, std::int32_t& next_group, NerFact trigger,
                            EntityType label) {
    const std::size_t n = tokens.size();
    // A follower must be in range, not a boundary, still unlabelled and not itself a trigger,
    // which would start its own entity.
    auto takes = [&](std::size_t j) {
        return j < n && !tokens[j].has(kBoundaryFact) && is_unlabelled(slots[j]) &&
               !tokens[j].has(trigger);
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_unlabelled(slots[i]) || !tokens[i].has(trigger)) continue;
        // The counter is read but not advanced until a follower is accepted, so a trigger that is
        // given up uses no group number.
        const std::int32_t g = next_group;
        label_slot(slots[i], label, kTriggerConfidence, g);
        // A trigger with no acceptable follower, for example the last token, is cleared and is not
        // an entity on its own.
        if (!takes(i + 1)) {
            clear_slot(slots[i]);
            continue;
        }
        label_slot(slots[i + 1], label, kFollowerConfidence, g);
        if (takes(i + 2)) label_slot(slots[i + 2], label, kFollowerConfidence, g);
        ++next_group;
    }
}

}  // namespace

void title_person_rule(const NerKnowledge& /*ner*/, Tokens tokens, Slots slots,
                       std::int32_t& next_group) {
    check_sizes(tokens, slots, "title_person_rule");
    const std::size_t n = tokens.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_unlabelled(slots[i]) || !tokens[i].has(kTitleFact)) continue;
        const std::int32_t g = next_group;
        label_slot(slots[i], EntityType::PERSON, kTitleConfidence, g);
        // A title as the last token has no name after it.
        if (i + 1 == n) {
            clear_slot(slots[i]);
            continue;
        }

        // names counts non-connector words; last_name is the index of the latest one, so trailing
        // connectors can be trimmed.
        int names = 0;
        std::size_t last_name = i;
        // The window covers at most kTitleWindow tokens after the title and stops at the end of
        // the phrase.
        const std::size_t limit = std::min(i + 1 + kTitleWindow, n);
        std::size_t j = i + 1;
        while (j < limit) {
            // A boundary or a second title ends the window, and so does a slot labelled anything
            // other than a takeover label.
            if (tokens[j].has(kBoundaryFact) || tokens[j].has(kTitleFact)) break;
            if (!is_unlabelled(slots[j]) && !is_title_takeover_label(slots[j])) break;
            label_slot(slots[j], EntityType::PERSON, kTitleNameConfidence, g);
            // Connectors are labelled but not counted. For "سيدي محمد بن علي", محمد makes names 1,
            // بن is a connector, and علي makes names 2 and stops the loop with end = i+4.
            const bool connector = tokens[j].has(kNameConnectorFact);
            ++j;
            if (!connector) {
                ++names;
                last_name = j - 1;
                if (names == 2) break;
            }
        }
        const std::size_t end = j;

        // Nothing but connectors or no word at all followed the title, so the title and every word
        // labelled in this group are undone.
        if (names == 0) {
            clear_slot(slots[i]);
            clear_group(slots, i + 1, end, g);
            continue;
        }
        // For "الحاج محمد بن" at the window's end, last_name is i+1, so the next line clears بن at
        // i+2.
        ++next_group;
        // Connectors after the last name do not stay in the entity.
        clear_group(slots, last_name + 1, end, g);
    }
}

void place_trigger_rule(const NerKnowledge& /*ner*/, Tokens tokens, Slots slots,
                        std::int32_t& next_group) {
    check_sizes(tokens, slots, "place_trigger_rule");
    const std::size_t n = tokens.size();
    // House and street numbers after the trigger join the place.
    auto takes = [&](std::size_t j) {
        // House and street numbers may join, but a boundary or another place trigger never does.
        if (j >= n || tokens[j].has(kBoundaryFact) || tokens[j].has(kPlaceTriggerFact)) {
            return false;
        }
        const NerSlot& slot = slots[j];
        return is_unlabelled(slot) || has_label(slot, EntityType::CARDINAL) ||
               has_label(slot, EntityType::DECIMAL);
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!tokens[i].has(kPlaceTriggerFact)) continue;
        NerSlot& trigger = slots[i];
        std::int32_t g;
        // An unlabelled trigger opens a new group. An ADDRESS trigger is relabelled LOC in its own
        // group. A LOC trigger keeps its label and group. Any other label skips the token.
        if (is_unlabelled(trigger)) {
            g = next_group;
            label_slot(trigger, EntityType::LOC, kTriggerConfidence, g);
        } else if (has_label(trigger, EntityType::ADDRESS)) {
            // A place word the semantic tagger marked keeps its seeded group.
            g = trigger.group;
            label_slot(trigger, EntityType::LOC, kTriggerConfidence, g);
        } else if (has_label(trigger, EntityType::LOC)) {
            g = trigger.group;
        } else {
            continue;
        }

        // Without a follower the trigger is cleared, whichever of the three cases it came from.
        if (!takes(i + 1)) {
            clear_slot(trigger);
            continue;
        }
        label_slot(slots[i + 1], EntityType::LOC, kFollowerConfidence, g);
        // Followers run from i+1 to i+3. With i = 5 and n = 20, limit is 9, so j checks 7 and 8
        // after i+1 = 6.
        const std::size_t limit = std::min(i + 1 + kPlaceFollowers, n);
        // The first refused token ends the run, so a refused word is never skipped over.
        for (std::size_t j = i + 2; j < limit && takes(j); ++j) {
            label_slot(slots[j], EntityType::LOC, kFollowerConfidence, g);
        }
        ++next_group;
    }
}

void org_trigger_rule(const NerKnowledge& /*ner*/, Tokens tokens, Slots slots,
                      std::int32_t& next_group) {
    check_sizes(tokens, slots, "org_trigger_rule");
    trigger_with_followers(tokens, slots, next_group, kOrgTriggerFact, EntityType::ORG);
}

void event_rule(const NerKnowledge& /*ner*/, Tokens tokens, Slots slots, std::int32_t& next_group) {
    check_sizes(tokens, slots, "event_rule");
    trigger_with_followers(tokens, slots, next_group, kEventFact, EntityType::EVENT);
}

void facility_rule(const NerKnowledge& ner, Tokens tokens, Slots slots, std::int32_t& next_group) {
    check_sizes(tokens, slots, "facility_rule");
    const std::size_t n = tokens.size();
    // Followers are refused by the organisation test, not the facility test.
    auto takes = [&](std::size_t j) {
        return j < n && !tokens[j].has(kBoundaryFact) && is_unlabelled(slots[j]) &&
               !tokens[j].has(kOrgTriggerFact);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const NerToken& token = tokens[i];
        if (!is_unlabelled(slots[i]) || !token.has(kFacilityFact)) continue;
        // Read before labelling, because a lone noun and the ORG switch both depend on these
        // facts.
        const bool institution = token.has(kInstitutionFact);
        const bool affixed = token.has(kAffixedFact);
        const std::int32_t g = next_group;
        label_slot(slots[i], EntityType::FACILITY, kTriggerConfidence, g);

        if (!takes(i + 1)) {
            // A lone facility noun stands only when affixed ("فالسبيطار") or after a
            // location preposition ("في سبيطار").
            if (affixed || (i != 0 && tokens[i - 1].has(kLocationPrepositionFact))) {
                ++next_group;
            } else {
                clear_slot(slots[i]);
            }
            continue;
        }
        label_slot(slots[i + 1], EntityType::FACILITY, kFollowerConfidence, g);
        // last is the index of the final follower, so the modifier scan covers one or two
        // followers.
        std::size_t last = i + 1;
        if (takes(i + 2)) {
            label_slot(slots[i + 2], EntityType::FACILITY, kFollowerConfidence, g);
            last = i + 2;
        }

        // If any follower, by text or lookup form, is an organisation modifier, the whole group
        // becomes ORG. Only the label changes; the confidences and the group stay.
        if (institution) {
            for (std::size_t k = i + 1; k <= last; ++k) {
                if (is_org_modifier(ner, tokens[k].text) || is_org_modifier(ner, tokens[k].form)) {
                    for (std::size_t m = i; m <= last; ++m) {
                        if (slots[m].group == g) slots[m].label = EntityType::ORG;
                    }
                    break;
                }
            }
        }
        ++next_group;
    }
}

void person_gazetteer_rule(const NerKnowledge& /*ner*/, Tokens tokens, Slots slots,
                           std::int32_t& next_group) {
    check_sizes(tokens, slots, "person_gazetteer_rule");
    const std::size_t n = tokens.size();
    std::size_t i = 0;
    while (i < n) {
        if (!is_unlabelled(slots[i]) || !tokens[i].has(kPersonNameFact)) {
            ++i;
            continue;
        }
        const std::int32_t g = next_group;
        label_slot(slots[i], EntityType::PERSON, kGazetteerPersonConfidence, g);
        // step skips a second name joined to this person. For names "أحمد علي وخالد", أحمد and علي
        // share a group, and وخالد starts the next person at i = 2.
        std::size_t step = 1;
        if (i + 1 < n) {
            const NerToken& second = tokens[i + 1];
            // A name starting with the conjunction starts a new person.
            if (is_unlabelled(slots[i + 1]) && second.has(kPersonNameFact) &&
                !second.has(kConjunctionStartFact)) {
                label_slot(slots[i + 1], EntityType::PERSON, kGazetteerPersonConfidence, g);
                step = 2;
            }
        }
        ++next_group;
        i += step;
    }
}

namespace {

// A name of the Gazetteer makes an entity `label` (confidence 0.7): a single word
// whose token has `name_fact` first, otherwise a name of up to `longest` tokens
// joined by single spaces, the longest first, starting at a token with `head_fact`.
void gazetteer_names_rule(Tokens tokens, Slots slots, std::int32_t& next_group, NerFact name_fact,
                          NerFact head_fact, const NameSet& names, EntityType label,
                          std::size_t longest) {
    const std::size_t n = tokens.size();
    // The candidate strings are built here, so the name sets are probed with views into this
    // buffer.
    std::string joined;  // reused for every multi-token candidate
    std::size_t i = 0;
    while (i < n) {
        const NerToken& token = tokens[i];
        if (!is_unlabelled(slots[i])) {
            ++i;
            continue;
        }
        // A single-word match wins before any longer name. A token that is both a name and the
        // head of a longer name is labelled alone.
        if (token.has(name_fact)) {
            label_slot(slots[i], label, kGazetteerConfidence, next_group);
            ++next_group;
            ++i;
            continue;
        }

        std::size_t taken = 0;
        // The count is limited by the longest name and by the tokens left; n - i is at least 1
        // because i < n.
        const std::size_t available = std::min(longest, n - i);
        // Only a token that begins some multi-word name can start a match.
        if (available >= 2 && token.has(head_fact)) {
            // ends[m] is the byte length of the first m texts joined with spaces.
            std::array<std::size_t, kLongestName + 1> ends{};
            // ends[m] lets each shorter candidate be a prefix view of the same buffer. For
            // example, texts of 3, 2 and 4 bytes give ends 3, 6 and 11.
            joined.assign(token.text);
            ends[1] = joined.size();
            for (std::size_t m = 2; m <= available; ++m) {
                joined.push_back(' ');
                joined.append(tokens[i + m - 1].text);
                ends[m] = joined.size();
            }
            // Longest first, so a four-token name is preferred over a two-token name that starts
            // it; the loop stops once m would fall below 2.
            for (std::size_t m = available; m >= 2; --m) {
                const std::string_view candidate(joined.data(), ends[m]);
                if (!names.contains(candidate)) continue;
                // A candidate that covers any labelled slot is skipped, and the next shorter one
                // is tried.
                const bool free = std::all_of(slots.begin() + i, slots.begin() + i + m,
                                              [](const NerSlot& s) { return is_unlabelled(s); });
                if (!free) continue;
                for (std::size_t k = i; k < i + m; ++k) {
                    label_slot(slots[k], label, kGazetteerConfidence, next_group);
                }
                ++next_group;
                taken = m;
                break;
            }
        }
        // After a match the scan resumes after the whole name; otherwise it moves on one token.
        i += taken == 0 ? 1 : taken;
    }
}

}  // namespace

void place_gazetteer_rule(const NerKnowledge& ner, Tokens tokens, Slots slots,
                          std::int32_t& next_group) {
    check_sizes(tokens, slots, "place_gazetteer_rule");
    gazetteer_names_rule(tokens, slots, next_group, kPlaceNameFact, kPlaceNameHeadFact,
                         ner.names().place_names, EntityType::LOC, kLongestPlaceName);
}

void org_gazetteer_rule(const NerKnowledge& ner, Tokens tokens, Slots slots,
                        std::int32_t& next_group) {
    check_sizes(tokens, slots, "org_gazetteer_rule");
    // Uses the six-token limit; with no organisation names in the knowledge, no token has these
    // facts and nothing is labelled.
    gazetteer_names_rule(tokens, slots, next_group, kOrgNameFact, kOrgNameHeadFact,
                         ner.names().organisations.names, EntityType::ORG, kLongestOrgName);
}

void norp_rule(const NerKnowledge& /*ner*/, Tokens tokens, Slots slots, std::int32_t& next_group) {
    check_sizes(tokens, slots, "norp_rule");
    // Each word makes its own entity, so two adjacent group words get two group numbers.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!is_unlabelled(slots[i])) continue;
        if (tokens[i].has(kNorpFact)) {
            label_slot(slots[i], EntityType::MISC, kNorpConfidence, next_group);
            ++next_group;
        }
    }
}

}  // namespace qalamor
