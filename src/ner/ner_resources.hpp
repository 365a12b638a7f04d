// What the named-entity recognizer knows about words: the Gazetteer (person and
// place names, nationality/language/religion words), the fixed word tables of the
// rule passes, and the yes/no predicates the passes ask. Every comparison is
// byte-exact; the only variants accepted are the prefix forms each predicate names.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <unordered_set>

#include "resources/embedded.hpp"
#include "router/records.hpp"

namespace qalamor {

using NameSet = std::unordered_set<std::string_view>;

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

// The fixed word tables. The order is the order in which a predicate tries them.
namespace ner_words {

using Table = std::span<const std::string_view>;

inline constexpr std::array<std::string_view, 38> boundary_words = {
    "في",   "من",    "على",   "مع",    "إلى",    "ب",    "ل",    "ف",     "اللي", "حيت",
    "غير",  "بلا",   "حتى",   "إلا",   "واش",    "علاش", "فين",  "كيفاش", "كان",  "غادي",
    "باش",  "هاد",   "داك",   "ديك",   "لا",     "ما",   "ماشي", "هو",    "هي",   "هما",
    "ديال", "ديالي", "ديالك", "ديالو", "ديالها", "أن",   "إن",   "ثم"};
inline constexpr std::array<std::string_view, 22> title_words = {
    "سيدي",   "سيدتي", "لالة",   "الأستاذ", "الأستاذة", "الدوكتور", "الدكتورة", "الحاج",
    "الحاجة", "الشيخ", "الشيخة", "مولاي",   "لالا",     "حاج",      "حاجة",     "شيخ",
    "شيخة",   "معلم",  "قائد",   "باشا",    "عمي",      "خالي"};
inline constexpr std::array<std::string_view, 8> place_trigger_words = {
    "زنقة", "شارع", "حي", "منطقة", "مدينة", "بلاصة", "دوار", "بلاد"};
inline constexpr std::array<std::string_view, 3> building_words = {"عمارة", "باب", "رقم"};
inline constexpr std::array<std::string_view, 7> org_trigger_words = {
    "شركة", "مؤسسة", "بنك", "منظمة", "هيئة", "وزارة", "إدارة"};
inline constexpr std::array<std::string_view, 6> institution_words = {"مستشفى", "مدرسة", "جامعة",
                                                                      "مصنع",   "كلية",  "معهد"};
inline constexpr std::array<std::string_view, 14> facility_words = {
    "سبيطار", "عيادة", "صيدلية", "مسجد", "جامع", "كنيسة", "مقبرة",
    "سوق",    "مطار",  "ميناء",  "محطة", "فندق", "رياض",  "حمام"};
inline constexpr std::array<std::string_view, 6> event_words = {"عيد",   "عرس",   "حفل",
                                                                "خطوبة", "مولود", "مولد"};
inline constexpr std::array<std::string_view, 5> name_clitics = {"و", "ال", "ل", "ف", "ب"};
inline constexpr std::array<std::string_view, 11> norp_prefixes = {
    "بال", "لال", "فال", "وال", "كال", "مال", "ال", "ل", "ف", "ب", "و"};
inline constexpr std::array<std::string_view, 11> place_prefixes = {
    "لل", "فال", "بال", "وال", "كال", "مال", "ال", "ل", "ف", "ب", "و"};
inline constexpr std::array<std::string_view, 9> org_modifier_words = {
    "العام", "الوطني", "الملكي", "المحلي", "الحكومي", "العسكري", "الجامعي", "المركزي", "الإقليمي"};
inline constexpr std::array<std::string_view, 3> name_connectors = {"بن", "بنت", "عبد"};
inline constexpr std::array<std::string_view, 6> location_prepositions = {"في", "من", "لل",
                                                                          "ف",  "ل",  "ب"};

}  // namespace ner_words

// The form a token is looked up under: the stem found by affix stripping when there
// is one, otherwise the token text.
inline std::string_view lookup_form(const TokenAnalysis& token) noexcept {
    return token.stem ? std::string_view(token.stem->matched_stem) : std::string_view(token.token);
}

// True when `word` is exactly one of `table`'s entries.
bool word_is_one_of(std::string_view word, ner_words::Table table) noexcept;

// True when `word` matches an entry e as e, "ال"+e, "و"+e, or when e is "ال"+word.
bool word_in_list(std::string_view word, ner_words::Table table) noexcept;

// word_in_list on the token text, or the token's stem equal to an entry.
bool token_in_list(const TokenAnalysis& token, ner_words::Table table) noexcept;

// A word or punctuation mark that ends the words taken after a trigger.
bool is_boundary_word(std::string_view text) noexcept;

bool is_title_token(const TokenAnalysis& token) noexcept;
// Text in the place-trigger or building table, or stem in the place-trigger table.
bool is_place_trigger(const TokenAnalysis& token) noexcept;
bool is_org_trigger(const TokenAnalysis& token) noexcept;
bool is_institution_word(std::string_view word) noexcept;
bool is_facility_token(const TokenAnalysis& token) noexcept;
bool is_event_token(const TokenAnalysis& token) noexcept;
// An organisation adjective, also in its feminine form and with or without article.
bool is_org_modifier(std::string_view word) noexcept;

// A first name, as text or lookup form, bare or after one of `name_clitics`. When the
// form is the text itself (no stem), the text is tested once.
bool is_person_name(const GazetteerNames& names, std::string_view text, std::string_view form);
bool is_person_name(std::string_view text, std::string_view form);

// A single-word place name, bare or after one of `place_prefixes` (the article may be
// put back after the prefix).
bool is_place_name(const GazetteerNames& names, std::string_view word);
bool is_place_name(std::string_view word);

// A nationality, language or religion word, bare or after one of `norp_prefixes`.
bool is_norp_word(const GazetteerGroups& groups, std::string_view word);
bool is_norp_word(std::string_view word);

// True when token i-1 exists and its text is exactly one of `location_prepositions`.
bool follows_location_preposition(std::span<const TokenAnalysis> tokens, std::size_t i) noexcept;

}  // namespace qalamor
