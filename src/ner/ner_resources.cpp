#include "ner/ner_resources.hpp"

#include "resources/gazetteer_data.hpp"
#include "unicode/char_classes.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {

namespace {

constexpr std::string_view kArticle = "ال";
constexpr std::string_view kConjunction = "و";
constexpr std::string_view kTehMarbuta = "ة";

void insert_all(NameSet& set, embedded::StringList list) {
    set.reserve(list.size);
    for (std::size_t k = 0; k < list.size; ++k) set.insert(list.items[k]);
}

// A bare first name, or one after a single clitic.
bool is_name_form(const NameSet& persons, std::string_view word) {
    if (persons.contains(word)) return true;
    for (std::string_view prefix : ner_words::name_clitics) {
        if (word.starts_with(prefix) && persons.contains(word.substr(prefix.size()))) return true;
    }
    return false;
}

// `word` equals `prefix` followed by `entry`, without building the concatenation.
bool is_prefixed(std::string_view word, std::string_view prefix, std::string_view entry) noexcept {
    return word.size() == prefix.size() + entry.size() && word.starts_with(prefix) &&
           word.ends_with(entry);
}

}  // namespace

GazetteerNames build_gazetteer_names(embedded::StringList persons, embedded::StringList places) {
    GazetteerNames names;
    insert_all(names.person_names, persons);
    insert_all(names.place_names, places);
    for (std::string_view place : names.place_names) {
        if (place.starts_with(kArticle)) {
            names.place_names_without_article.insert(place.substr(kArticle.size()));
        }
        for (std::size_t space = place.find(' '); space != std::string_view::npos;
             space = place.find(' ', space + 1)) {
            names.place_name_heads.insert(place.substr(0, space));
        }
    }
    return names;
}

GazetteerGroups build_gazetteer_groups(embedded::StringList nationalities,
                                       embedded::StringList languages,
                                       embedded::StringList religions) {
    GazetteerGroups groups;
    insert_all(groups.nationalities, nationalities);
    insert_all(groups.languages, languages);
    insert_all(groups.religions, religions);
    groups.any_group.reserve(nationalities.size + languages.size + religions.size);
    for (const NameSet* set : {&groups.nationalities, &groups.languages, &groups.religions}) {
        groups.any_group.insert(set->begin(), set->end());
    }
    return groups;
}

const GazetteerNames& gazetteer_names() {
    static const GazetteerNames names =
        build_gazetteer_names(embedded::person_names, embedded::place_names);
    return names;
}

const GazetteerGroups& gazetteer_groups() {
    static const GazetteerGroups groups = build_gazetteer_groups(
        embedded::ner_nationalities, embedded::ner_languages, embedded::ner_religions);
    return groups;
}

bool word_is_one_of(std::string_view word, ner_words::Table table) noexcept {
    for (std::string_view entry : table) {
        if (word == entry) return true;
    }
    return false;
}

bool word_in_list(std::string_view word, ner_words::Table table) noexcept {
    for (std::string_view entry : table) {
        if (word == entry || is_prefixed(word, kArticle, entry) ||
            is_prefixed(word, kConjunction, entry) || is_prefixed(entry, kArticle, word)) {
            return true;
        }
    }
    return false;
}

bool token_in_list(const TokenAnalysis& token, ner_words::Table table) noexcept {
    return word_in_list(token.token, table) ||
           (token.stem && word_is_one_of(token.stem->matched_stem, table));
}

bool is_boundary_word(std::string_view text) noexcept {
    if (word_is_one_of(text, ner_words::boundary_words)) return true;
    if (text == "أو" || text == kConjunction) return true;
    if (text.empty()) return false;
    std::size_t pos = 0;
    return is_punctuation(unicode::decode_next(text, pos));
}

bool is_title_token(const TokenAnalysis& token) noexcept {
    return token_in_list(token, ner_words::title_words);
}

bool is_place_trigger(const TokenAnalysis& token) noexcept {
    return word_in_list(token.token, ner_words::place_trigger_words) ||
           word_in_list(token.token, ner_words::building_words) ||
           (token.stem && word_is_one_of(token.stem->matched_stem, ner_words::place_trigger_words));
}

bool is_org_trigger(const TokenAnalysis& token) noexcept {
    return token_in_list(token, ner_words::org_trigger_words);
}

bool is_institution_word(std::string_view word) noexcept {
    return word_in_list(word, ner_words::institution_words);
}

bool is_facility_token(const TokenAnalysis& token) noexcept {
    return token_in_list(token, ner_words::facility_words) ||
           token_in_list(token, ner_words::institution_words);
}

bool is_event_token(const TokenAnalysis& token) noexcept {
    return token_in_list(token, ner_words::event_words);
}

bool is_org_modifier(std::string_view word) noexcept {
    using ner_words::org_modifier_words;
    if (word_is_one_of(word, org_modifier_words)) return true;
    std::string_view s = word;
    if (s.ends_with(kTehMarbuta)) s.remove_suffix(kTehMarbuta.size());
    if (word_is_one_of(s, org_modifier_words)) return true;
    if (s.starts_with(kArticle) && word_is_one_of(s.substr(kArticle.size()), org_modifier_words)) {
        return true;
    }
    for (std::string_view entry : org_modifier_words) {
        if (is_prefixed(entry, kArticle, s)) return true;
    }
    return false;
}

bool is_person_name(std::string_view text, std::string_view form) {
    const NameSet& persons = gazetteer_names().person_names;
    return is_name_form(persons, text) || (form != text && is_name_form(persons, form));
}

bool is_place_name(std::string_view word) {
    const GazetteerNames& names = gazetteer_names();
    if (names.place_names.contains(word)) return true;
    for (std::string_view prefix : ner_words::place_prefixes) {
        if (!word.starts_with(prefix)) continue;
        const std::string_view rest = word.substr(prefix.size());
        // "ال" + rest is a place name exactly when rest is one without its article.
        if (names.place_names.contains(rest) || names.place_names_without_article.contains(rest)) {
            return true;
        }
    }
    return false;
}

bool is_norp_word(std::string_view word) {
    const NameSet& words = gazetteer_groups().any_group;
    if (words.contains(word)) return true;
    for (std::string_view prefix : ner_words::norp_prefixes) {
        if (word.starts_with(prefix) && words.contains(word.substr(prefix.size()))) return true;
    }
    return false;
}

bool follows_location_preposition(std::span<const TokenAnalysis> tokens, std::size_t i) noexcept {
    return i != 0 && i <= tokens.size() &&
           word_is_one_of(tokens[i - 1].token, ner_words::location_prepositions);
}

}  // namespace qalamor
