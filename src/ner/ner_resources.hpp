// What the named-entity recognizer knows about words: the Gazetteer (person and
// place names, nationality/language/religion words) and the fixed word tables of
// the rule passes, held in one NerKnowledge, with the word index that answers
// every yes/no question the passes ask about a token. Every comparison is
// byte-exact; the only variants accepted are the prefix forms each question names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ner/ner_token.hpp"
#include "resources/ner_words_data.hpp"
#include "resources/word_map.hpp"

namespace qalamor {

class RefinedIndex;

using NameSet = WordSet;
using WordList = std::vector<std::string_view>;

// The word lists of the refined recognizer (ner_refined.hpp), which only the
// extended knowledge has; in this order in its document.
enum class RefinedList : std::uint8_t {
    events,                   // named events, up to six words, either script
    latin_groups,             // nationality, language and religion words in Latin script
    ambiguous_person_names,   // first names that are also common words
    person_cues,              // words before a name that support it
    weak_titles,              // titles that are also common words
    org_heads,                // heads that begin an organisation's name (جامعة, حزب)
    org_descriptors,          // generic company nouns, outside the name (شركة)
    place_descriptors,        // generic place nouns, outside the name (مدينة)
    number_words,             // cardinal number words that count on their own
    number_of_words,          // words after "one" that make it a count (من)
    money_units,              // currency words after a number
    time_units,               // clock durations after a number
    date_units,               // calendar durations after a number
    day_words,                // "day" before a weekday
    weekdays,                 // weekday names
    year_words,               // "year" before a year number
    period_words,             // century and era nouns
    period_modifiers,         // words before a period noun that join it
    period_adjectives,        // ordinals and adjectives after a period noun
    not_entities,             // words a semantic tag marks that stand for no entity
    ambiguous_places,         // places that are also common words (الجديدة)
    earth_cues,               // words before "الأرض" that make it the planet
    earth_names,              // the planet's name
    person_after_cues,        // words after a name that support it (a person's verb)
    person_cue_prepositions,  // prepositions between a cue and a name
    first_names,              // first names, after which a family name may follow
};
inline constexpr std::size_t kRefinedListCount = 26;
// The name of each list in the document that holds them.
inline constexpr std::array<std::string_view, kRefinedListCount> kRefinedListNames = {
    "events",
    "latin_groups",
    "ambiguous_person_names",
    "person_cues",
    "weak_titles",
    "org_heads",
    "org_descriptors",
    "place_descriptors",
    "number_words",
    "number_of_words",
    "money_units",
    "time_units",
    "date_units",
    "day_words",
    "weekdays",
    "year_words",
    "period_words",
    "period_modifiers",
    "period_adjectives",
    "not_entities",
    "ambiguous_places",
    "earth_cues",
    "earth_names",
    "person_after_cues",
    "person_cue_prepositions",
    "first_names",
};

// The fixed word tables of the rule passes are the lists of data/ner_words.json,
// named by NerTable (generated from the document). The order of a table is the
// order in which the recognizer tries its entries.

// Everything a NerKnowledge is made from; the views must outlive it.
struct NerLists {
    WordList person_names;
    WordList place_names;
    WordList nationalities;
    WordList languages;
    WordList religions;
    // Organisation names: none in the standard knowledge; taught ones are found
    // as place names are (after the same prefixes, several words joined by spaces).
    WordList organisations;
    std::array<WordList, ner_table_count> tables;
    // The refined recognizer's lists; it runs only when `refined` is set, which
    // the standard knowledge never is.
    bool refined = false;
    std::array<WordList, kRefinedListCount> refined_lists;

    WordList& refined_list(RefinedList l) { return refined_lists[static_cast<std::size_t>(l)]; }
    const WordList& refined_list(RefinedList l) const {
        return refined_lists[static_cast<std::size_t>(l)];
    }

    WordList& table(NerTable t) { return tables[static_cast<std::size_t>(t)]; }
    const WordList& table(NerTable t) const { return tables[static_cast<std::size_t>(t)]; }
};

// The lists compiled into the module.
NerLists embedded_ner_lists();

// A set of names that may hold several words, with the lookup aids derived from
// it so that no predicate has to build a string: every name that begins with the
// article "ال", without the article, and every leading part of a multi-word name
// that ends right before one of its spaces ("الفقيه", "الفقيه بن"), the necessary
// start of a multi-token match.
struct MultiWordNames {
    NameSet names;
    NameSet without_article;
    NameSet heads;
};

// Gazetteer resource one: first names and place names, and organisation names.
struct GazetteerNames {
    NameSet person_names;
    NameSet place_names;
    // Lookup aids derived from place_names so that no predicate has to build a string:
    // every place name that begins with the article "ال", without the article...
    NameSet place_names_without_article;
    // ...and every leading part of a multi-word place name that ends right before one
    // of its spaces ("الفقيه", "الفقيه بن"), the necessary start of a multi-token match.
    NameSet place_name_heads;
    MultiWordNames organisations;
};

// Gazetteer resource two: nationality, language and religion words.
struct GazetteerGroups {
    NameSet nationalities;
    NameSet languages;
    NameSet religions;
    // The union of the three, so that "in one of the three sets" is a single probe.
    NameSet any_group;
};

// The recognizer's knowledge: the lists, the Gazetteer sets made from them (a
// repeated name is stored once) and the word index over both. Read-only once made.
class NerKnowledge {
  public:
    NerKnowledge();  // knows no word at all
    explicit NerKnowledge(NerLists lists);
    NerKnowledge(NerKnowledge&&) noexcept;
    NerKnowledge& operator=(NerKnowledge&&) noexcept;
    ~NerKnowledge();

    const NerLists& lists() const noexcept { return lists_; }
    const GazetteerNames& names() const noexcept { return names_; }
    const GazetteerGroups& groups() const noexcept { return groups_; }

    struct Index;  // the word and prefix index of ner_resources.cpp
    const Index& index() const noexcept { return *index_; }

    // The refined recognizer's index (ner_refined.hpp), or null when the lists
    // do not ask for it.
    const RefinedIndex* refined() const noexcept { return refined_.get(); }

  private:
    NerLists lists_;
    GazetteerNames names_;
    GazetteerGroups groups_;
    std::unique_ptr<const Index> index_;
    std::unique_ptr<const RefinedIndex> refined_;
};

// The NerFact bits of a token with this text and, when `stemmed`, this stem:
// each bit the answer of the question NerFact names, worked out with one probe
// of the word index per word form.
std::uint32_t token_facts(const NerKnowledge& ner, std::string_view text, bool stemmed,
                          std::string_view stem);

// An organisation adjective, also in its feminine form and with or without article.
bool is_org_modifier(const NerKnowledge& ner, std::string_view word);

}  // namespace qalamor
