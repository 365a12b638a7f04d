// What the named-entity recognizer knows about words: the Gazetteer (person and
// place names, nationality/language/religion words), the fixed word tables of the
// rule passes, and the yes/no predicates the passes ask. Every comparison is
// byte-exact; the only variants accepted are the prefix forms each predicate names.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "ner/ner_token.hpp"
#include "resources/embedded.hpp"
#include "resources/ner_words_data.hpp"
#include "router/records.hpp"
#include "router/word_map.hpp"

namespace qalamor {

using NameSet = WordSet;

// Gazetteer resource one: first names and place names. The views point into the
// embedded name lists, which live for the whole process.
struct GazetteerNames {
    NameSet person_names;
    NameSet place_names;
    // Lookup aids derived from place_names so that no predicate has to build a string:
    // every place name that begins with the article "ال", without the article...
    NameSet place_names_without_article;
    // ...and every leading part of a multi-word place name that ends right before one
    // of its spaces ("الفقيه", "الفقيه بن"), the necessary start of a multi-token match.
    NameSet place_name_heads;
};

// Gazetteer resource two: nationality, language and religion words.
struct GazetteerGroups {
    NameSet nationalities;
    NameSet languages;
    NameSet religions;
    // The union of the three, so that "in one of the three sets" is a single probe.
    NameSet any_group;
};

// Builders, exposed so that tests can use other lists; a repeated name is stored once.
GazetteerNames build_gazetteer_names(embedded::StringList persons, embedded::StringList places);
GazetteerGroups build_gazetteer_groups(embedded::StringList nationalities,
                                       embedded::StringList languages,
                                       embedded::StringList religions);

// The process-wide resources, each built from the embedded lists by the first call of
// its own accessor and read-only afterwards.
const GazetteerNames& gazetteer_names();
const GazetteerGroups& gazetteer_groups();

// The fixed word tables (data/ner_words.json). The order of a table is the
// order in which a predicate tries its entries.
namespace ner_words {

using Table = embedded::StringList;

inline constexpr const Table& boundary_words = embedded::ner_boundary_words;
inline constexpr const Table& title_words = embedded::ner_title_words;
inline constexpr const Table& place_trigger_words = embedded::ner_place_trigger_words;
inline constexpr const Table& building_words = embedded::ner_building_words;
inline constexpr const Table& org_trigger_words = embedded::ner_org_trigger_words;
inline constexpr const Table& institution_words = embedded::ner_institution_words;
inline constexpr const Table& facility_words = embedded::ner_facility_words;
inline constexpr const Table& event_words = embedded::ner_event_words;
inline constexpr const Table& name_clitics = embedded::ner_name_clitics;
inline constexpr const Table& norp_prefixes = embedded::ner_norp_prefixes;
inline constexpr const Table& place_prefixes = embedded::ner_place_prefixes;
inline constexpr const Table& org_modifier_words = embedded::ner_org_modifier_words;
inline constexpr const Table& name_connectors = embedded::ner_name_connectors;
inline constexpr const Table& location_prepositions = embedded::ner_location_prepositions;

}  // namespace ner_words

// The form a token is looked up under: the stem found by affix stripping when there
// is one, otherwise the token text.
inline std::string_view lookup_form(const TokenAnalysis& token) noexcept {
    return token.stem ? std::string_view(token.stem->matched_stem) : std::string_view(token.token);
}

// True when `word` is exactly one of `table`'s entries.
bool word_is_one_of(std::string_view word, ner_words::Table table);

// True when `word` matches an entry e as e, "ال"+e, "و"+e, or when e is "ال"+word.
bool word_in_list(std::string_view word, ner_words::Table table);

// word_in_list on the token text, or the token's stem equal to an entry.
bool token_in_list(const TokenAnalysis& token, ner_words::Table table);

// A word or punctuation mark that ends the words taken after a trigger.
bool is_boundary_word(std::string_view text);

bool is_title_token(const TokenAnalysis& token);
// Text in the place-trigger or building table, or stem in the place-trigger table.
bool is_place_trigger(const TokenAnalysis& token);
bool is_org_trigger(const TokenAnalysis& token);
bool is_institution_word(std::string_view word);
bool is_facility_token(const TokenAnalysis& token);
bool is_event_token(const TokenAnalysis& token);
// An organisation adjective, also in its feminine form and with or without article.
bool is_org_modifier(std::string_view word);

// A first name, as text or lookup form, bare or after one of `name_clitics`. When the
// form is the text itself (no stem), the text is tested once.
bool is_person_name(std::string_view text, std::string_view form);

// A single-word place name, bare or after one of `place_prefixes` (the article may be
// put back after the prefix).
bool is_place_name(std::string_view word);

// A nationality, language or religion word, bare or after one of `norp_prefixes`.
bool is_norp_word(std::string_view word);

// The NerFact bits of a token with this text and, when `stemmed`, this stem:
// each bit the answer of the predicate NerFact names, worked out with one probe
// of the word index per word form.
std::uint32_t token_facts(std::string_view text, bool stemmed, std::string_view stem);

// The recognizer's records of analysed tokens, facts included; their views point
// into `tokens`.
std::vector<NerToken> ner_tokens(std::span<const TokenAnalysis> tokens);

// True when token i-1 exists and its text is exactly one of `location_prepositions`.
bool follows_location_preposition(std::span<const TokenAnalysis> tokens, std::size_t i);

}  // namespace qalamor
