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

#include <array>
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
enum RefinedFact : std::uint64_t {
    kEventNameFact = std::uint64_t{1} << 0,    // a one-word event name
    kEventHeadFact = std::uint64_t{1} << 1,    // begins a multi-word event name
    kLatinPersonFact = std::uint64_t{1} << 2,  // a Latin-script first name (any case)
    kLatinPlaceFact = std::uint64_t{1} << 3,   // a Latin-script place (any case, "l" attached)
    kLatinOrgFact = std::uint64_t{1} << 4,     // a Latin-script organisation
    kLatinGroupFact = std::uint64_t{1}
                      << 5,  // a Latin-script nationality, language or religion word
    kLatinNameHeadFact = std::uint64_t{1} << 6,   // begins a multi-word Latin place or organisation
    kAmbiguousNameFact = std::uint64_t{1} << 7,   // a first name that is also a common word
    kPersonCueFact = std::uint64_t{1} << 8,       // supports a name right after it
    kWeakTitleFact = std::uint64_t{1} << 9,       // a title that is also a common word
    kOrgHeadFact = std::uint64_t{1} << 10,        // begins an organisation name
    kOrgDescriptorFact = std::uint64_t{1} << 11,  // a generic company noun
    kPlaceDescriptorFact = std::uint64_t{1} << 12,  // a generic place noun
    kNumberWordFact = std::uint64_t{1} << 13,       // a cardinal number word
    kNumberOfFact = std::uint64_t{1} << 14,         // makes "one" before it a count
    kMoneyUnitFact = std::uint64_t{1} << 15,
    kTimeUnitFact = std::uint64_t{1} << 16,
    kDateUnitFact = std::uint64_t{1} << 17,
    kDayWordFact = std::uint64_t{1} << 18,
    kWeekdayFact = std::uint64_t{1} << 19,
    kYearWordFact = std::uint64_t{1} << 20,
    kPeriodWordFact = std::uint64_t{1} << 21,
    kPeriodModifierFact = std::uint64_t{1} << 22,
    kPeriodAdjectiveFact = std::uint64_t{1} << 23,
    kNotEntityFact = std::uint64_t{1} << 24,
    kDigitsFact = std::uint64_t{1} << 25,           // holds a digit
    kLatinFact = std::uint64_t{1} << 26,            // begins with an ASCII letter
    kCapitalFact = std::uint64_t{1} << 27,          // begins with an ASCII capital
    kOneFact = std::uint64_t{1} << 28,              // "one" (واحد, وحدة, wahda)
    kConjunctionWordFact = std::uint64_t{1} << 29,  // the conjunction standing alone (و, w, o)
    kClockFractionFact = std::uint64_t{1} << 30,    // half, quarter, third of an hour
    kArticleFact = std::uint64_t{1} << 31,          // begins with the article "ال"
    kAmbiguousPlaceFact = std::uint64_t{1} << 32,   // a place that is also a common word
    kEarthCueFact = std::uint64_t{1} << 33,
    kEarthNameFact = std::uint64_t{1} << 34,
    kFirstNameFact = std::uint64_t{1} << 35,       // a first name (not a family name)
    kPersonAfterCueFact = std::uint64_t{1} << 36,  // supports a name right before it
    kCuePrepositionFact = std::uint64_t{1} << 37,  // may stand between a cue and a name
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
    std::uint64_t facts_of(std::string_view text) const;
    // Whether the words joined by single spaces (Latin folded) are a multi-word
    // event, Latin place or Latin organisation name, and which.
    std::uint64_t multi_word_facts(std::string_view joined) const;

  private:
    std::uint64_t lookup(std::string_view word) const;
    void add(std::string_view word, std::uint64_t bits);
    std::string_view fold(std::string_view word);
    static std::size_t filter_bit(std::string_view word) noexcept;

    // One bit per (length, first bytes) class of the words, so that most words
    // looked up, which are in no list, are turned away before any hashing.
    static constexpr std::size_t kFilterBits = std::size_t{1} << 16;
    std::array<std::uint64_t, kFilterBits / 64> filter_{};
    WordMap<std::uint64_t> words_;
    WordMap<std::uint64_t> multi_;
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
