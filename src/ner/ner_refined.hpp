// The refined recognizer: what the extended knowledge adds to the rule passes.
// It runs only for a NerKnowledge whose lists are marked refined (the standard
// knowledge never is), so that the standard recognizer stays exactly as it is.
//
// It adds, around the standard passes:
// - before them, facts from its own word lists (RefinedFact), Latin-script names
//   looked up without regard to case, and corrections of the standard facts: a
//   first name reached only through the article ("الهند") is no name, a first
//   name that is also a common word needs support from its context, a title that
//   is also a common word needs a known name after it;
// - seed corrections (ordinal adverbs, plural nouns read as decades, unit words
//   without a number), numbers with their units (MONEY, TIME, DATE), number words,
//   years after "عام", centuries and eras, "day" + weekday, named events, and
//   organisation heads (جامعة, حزب ...) with the name after them;
// - after them, Latin-script names, groups and events; trigger spans cut before a
//   follower that begins with the conjunction; generic descriptors (مدينة, شركة)
//   left outside a known name; a person's family name joined to the first name.
//
// Words are compared byte for byte, Latin letters after folding ASCII to lower
// case. Arabizi words are read here through the Latin-script lists; a
// transliterated reading can later be added as one more source of facts.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ner/ner_slots.hpp"
#include "ner/ner_token.hpp"
#include "resources/word_map.hpp"

namespace qalamor {

struct NerLists;
class NerKnowledge;
struct EntitySpan;

// One bit per question the refined passes ask about a token.
enum RefinedFact : std::uint32_t {
    kEventNameFact = 1u << 0,         // a one-word event name
    kEventHeadFact = 1u << 1,         // begins a multi-word event name
    kLatinPersonFact = 1u << 2,       // a Latin-script first name (any case)
    kLatinPlaceFact = 1u << 3,        // a Latin-script place (any case, "l" attached)
    kLatinOrgFact = 1u << 4,          // a Latin-script organisation
    kLatinGroupFact = 1u << 5,        // a Latin-script nationality, language or religion word
    kLatinNameHeadFact = 1u << 6,     // begins a multi-word Latin place or organisation
    kAmbiguousNameFact = 1u << 7,     // a first name that is also a common word
    kPersonCueFact = 1u << 8,         // supports a name right after it
    kWeakTitleFact = 1u << 9,         // a title that is also a common word
    kOrgHeadFact = 1u << 10,          // begins an organisation name
    kOrgDescriptorFact = 1u << 11,    // a generic company noun
    kPlaceDescriptorFact = 1u << 12,  // a generic place noun
    kNumberWordFact = 1u << 13,       // a cardinal number word
    kNumberOfFact = 1u << 14,         // makes "one" before it a count
    kMoneyUnitFact = 1u << 15,
    kTimeUnitFact = 1u << 16,
    kDateUnitFact = 1u << 17,
    kDayWordFact = 1u << 18,
    kWeekdayFact = 1u << 19,
    kYearWordFact = 1u << 20,
    kPeriodWordFact = 1u << 21,
    kPeriodModifierFact = 1u << 22,
    kPeriodAdjectiveFact = 1u << 23,
    kNotEntityFact = 1u << 24,
    kDigitsFact = 1u << 25,         // holds a digit
    kLatinFact = 1u << 26,          // begins with an ASCII letter
    kCapitalFact = 1u << 27,        // begins with an ASCII capital
    kOneFact = 1u << 28,            // "one" (واحد, وحدة, wahda)
    kConjunctionWordFact = 1u << 29,  // the conjunction standing alone (و, w, o)
    kClockFractionFact = 1u << 30,    // half, quarter, third of an hour
    kArticleFact = 1u << 31,          // begins with the article "ال"
};

inline bool has_refined(const NerToken& token, RefinedFact fact) noexcept {
    return (token.refined & fact) != 0;
}

// The refined recognizer's words, each with its RefinedFact bits, and the
// Latin-script names folded to lower case.
class RefinedIndex {
  public:
    explicit RefinedIndex(const NerLists& lists);

    // The RefinedFact bits of a token text.
    std::uint32_t facts_of(std::string_view text) const;
    // Whether the words joined by single spaces (Latin folded) are a multi-word
    // event, Latin place or Latin organisation name, and which.
    std::uint32_t multi_word_facts(std::string_view joined) const;

  private:
    std::uint32_t lookup(std::string_view word) const;
    void add(std::string_view word, std::uint32_t bits);
    std::string_view fold(std::string_view word);

    WordMap<std::uint32_t> words_;
    WordMap<std::uint32_t> multi_;
    std::deque<std::string> folded_;  // the folded texts the maps view
};

// Adds the refined facts to the token records and corrects their standard facts.
void refine_token_facts(const NerKnowledge& ner, std::span<NerToken> tokens);

// The passes that run before the standard ones, and those that run after them.
void refined_passes_before(const NerKnowledge& ner, std::span<const NerToken> tokens,
                           std::span<NerSlot> slots, std::int32_t& next_group);
void refined_passes_after(std::span<const NerToken> tokens, std::span<NerSlot> slots,
                          std::int32_t& next_group);

// Moves the start of each span past an attached conjunction or preposition
// ("و", "ب", "ل", "ف", "ك", "لل") when what follows it is itself a known word.
void trim_span_clitics(const NerKnowledge& ner, std::span<const NerToken> tokens,
                       std::vector<EntitySpan>& spans);

}  // namespace qalamor
