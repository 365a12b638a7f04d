#include "ner/ner_resources.hpp"

#include <cstdint>
#include <iterator>
#include <vector>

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

// The first eight bytes of a word (fewer when it is shorter), first byte lowest.
std::uint64_t head_of(std::string_view word) noexcept {
    std::uint64_t head = 0;
    const std::size_t n = word.size() < 8 ? word.size() : 8;
    for (std::size_t i = 0; i < n; ++i) {
        head |= static_cast<std::uint64_t>(static_cast<unsigned char>(word[i])) << (8 * i);
    }
    return head;
}

// A prefix table with each entry's bytes packed as by head_of, so that a
// word's head decides each entry with one mask and compare. Entries longer
// than eight bytes are compared in full.
class PrefixTable {
  public:
    explicit PrefixTable(ner_words::Table table) {
        for (std::string_view entry : table) {
            const std::uint64_t mask = entry.size() >= 8
                                           ? ~std::uint64_t{0}
                                           : (std::uint64_t{1} << (8 * entry.size())) - 1;
            items_.push_back(Item{entry, head_of(entry), mask});
        }
    }

    // Calls `test(rest)` for every entry `word` starts with, in table order,
    // until one returns true.
    template <class Test>
    bool any_rest(std::string_view word, Test test) const {
        const std::uint64_t head = head_of(word);
        for (const Item& item : items_) {
            if (word.size() < item.text.size() || (head & item.mask) != item.packed) continue;
            if (item.text.size() > 8 && !word.starts_with(item.text)) continue;
            if (test(word.substr(item.text.size()))) return true;
        }
        return false;
    }

  private:
    struct Item {
        std::string_view text;
        std::uint64_t packed;
        std::uint64_t mask;
    };
    std::vector<Item> items_;
};

const PrefixTable& name_clitic_table() {
    static const PrefixTable table(ner_words::name_clitics);
    return table;
}

const PrefixTable& place_prefix_table() {
    static const PrefixTable table(ner_words::place_prefixes);
    return table;
}

const PrefixTable& norp_prefix_table() {
    static const PrefixTable table(ner_words::norp_prefixes);
    return table;
}

// A bare first name, or one after a single clitic.
bool is_name_form(const NameSet& persons, std::string_view word) {
    if (persons.contains(word)) return true;
    return name_clitic_table().any_rest(
        word, [&](std::string_view rest) { return persons.contains(rest); });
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

namespace {

// The fixed word tables, one bit each in the index below (in the order of
// TableBit).
constexpr const ner_words::Table* kTables[] = {
    &ner_words::boundary_words,  &ner_words::title_words,           &ner_words::place_trigger_words,
    &ner_words::building_words,  &ner_words::org_trigger_words,     &ner_words::institution_words,
    &ner_words::facility_words,  &ner_words::event_words,           &ner_words::name_clitics,
    &ner_words::norp_prefixes,   &ner_words::place_prefixes,        &ner_words::org_modifier_words,
    &ner_words::name_connectors, &ner_words::location_prepositions,
};

enum TableBit : std::uint32_t {
    kBoundary = 1u << 0,
    kTitle = 1u << 1,
    kPlaceTrigger = 1u << 2,
    kBuilding = 1u << 3,
    kOrgTrigger = 1u << 4,
    kInstitution = 1u << 5,
    kFacility = 1u << 6,
    kEvent = 1u << 7,
    kOrgModifier = 1u << 11,
    kLocationPreposition = 1u << 13,
};
static_assert(std::size(kTables) == 14);

// For a word: the tables that hold it as an entry, and the tables that hold
// "ال" followed by it.
struct TableBits {
    std::uint32_t entry = 0;
    std::uint32_t after_article = 0;
};

// Every entry of the fixed tables (and every entry that starts with the
// article, without it) with its table bits: the membership tests of
// word_is_one_of and word_in_list become one to three probes instead of a
// scan of the table.
const WordMap<TableBits>& table_index() {
    static const WordMap<TableBits> index = [] {
        WordMap<TableBits> built;
        for (std::size_t k = 0; k < std::size(kTables); ++k) {
            const std::uint32_t bit = std::uint32_t{1} << k;
            for (std::string_view entry : *kTables[k]) {
                built[entry].entry |= bit;
                if (entry.starts_with(kArticle)) {
                    built[entry.substr(kArticle.size())].after_article |= bit;
                }
            }
        }
        return built;
    }();
    return index;
}

// The bit of one of the fixed tables, or 0 for another list.
std::uint32_t table_bit(ner_words::Table table) noexcept {
    for (std::size_t k = 0; k < std::size(kTables); ++k) {
        if (kTables[k]->items == table.items && kTables[k]->size == table.size) {
            return std::uint32_t{1} << k;
        }
    }
    return 0;
}

TableBits bits_of(std::string_view word) {
    const TableBits* bits = table_index().find(word);
    return bits ? *bits : TableBits{};
}

// The tables that word_in_list finds `word` in: an entry e as e, "ال"+e or
// "و"+e, or an entry that is "ال"+word.
std::uint32_t tables_listing(std::string_view word) {
    const TableBits own = bits_of(word);
    std::uint32_t bits = own.entry | own.after_article;
    if (word.starts_with(kArticle)) bits |= bits_of(word.substr(kArticle.size())).entry;
    if (word.starts_with(kConjunction)) bits |= bits_of(word.substr(kConjunction.size())).entry;
    return bits;
}

// word_in_list on the token text for the tables `listed`, or its stem an
// entry of the tables `stem_held`.
bool token_listed(const TokenAnalysis& token, std::uint32_t listed, std::uint32_t stem_held) {
    return (tables_listing(token.token) & listed) != 0 ||
           (token.stem && (bits_of(token.stem->matched_stem).entry & stem_held) != 0);
}

}  // namespace

bool word_is_one_of(std::string_view word, ner_words::Table table) {
    if (const std::uint32_t bit = table_bit(table)) return (bits_of(word).entry & bit) != 0;
    for (std::string_view entry : table) {
        if (word == entry) return true;
    }
    return false;
}

bool word_in_list(std::string_view word, ner_words::Table table) {
    if (const std::uint32_t bit = table_bit(table)) return (tables_listing(word) & bit) != 0;
    for (std::string_view entry : table) {
        if (word == entry || is_prefixed(word, kArticle, entry) ||
            is_prefixed(word, kConjunction, entry) || is_prefixed(entry, kArticle, word)) {
            return true;
        }
    }
    return false;
}

bool token_in_list(const TokenAnalysis& token, ner_words::Table table) {
    return word_in_list(token.token, table) ||
           (token.stem && word_is_one_of(token.stem->matched_stem, table));
}

bool is_boundary_word(std::string_view text) {
    if ((bits_of(text).entry & kBoundary) != 0) return true;
    if (text == "أو" || text == kConjunction) return true;
    if (text.empty()) return false;
    std::size_t pos = 0;
    return is_punctuation(unicode::decode_next(text, pos));
}

bool is_title_token(const TokenAnalysis& token) {
    return token_listed(token, kTitle, kTitle);
}

bool is_place_trigger(const TokenAnalysis& token) {
    return token_listed(token, kPlaceTrigger | kBuilding, kPlaceTrigger);
}

bool is_org_trigger(const TokenAnalysis& token) {
    return token_listed(token, kOrgTrigger, kOrgTrigger);
}

bool is_institution_word(std::string_view word) {
    return (tables_listing(word) & kInstitution) != 0;
}

bool is_facility_token(const TokenAnalysis& token) {
    return token_listed(token, kFacility | kInstitution, kFacility | kInstitution);
}

bool is_event_token(const TokenAnalysis& token) {
    return token_listed(token, kEvent, kEvent);
}

bool is_org_modifier(std::string_view word) {
    const auto entry_of = [](std::string_view w) { return (bits_of(w).entry & kOrgModifier) != 0; };
    if (entry_of(word)) return true;
    std::string_view s = word;
    if (s.ends_with(kTehMarbuta)) s.remove_suffix(kTehMarbuta.size());
    if (entry_of(s)) return true;
    if (s.starts_with(kArticle) && entry_of(s.substr(kArticle.size()))) return true;
    // An entry that is "ال" followed by s.
    return (bits_of(s).after_article & kOrgModifier) != 0;
}

bool is_person_name(std::string_view text, std::string_view form) {
    const NameSet& persons = gazetteer_names().person_names;
    return is_name_form(persons, text) || (form != text && is_name_form(persons, form));
}

bool is_place_name(std::string_view word) {
    const GazetteerNames& names = gazetteer_names();
    if (names.place_names.contains(word)) return true;
    return place_prefix_table().any_rest(word, [&](std::string_view rest) {
        // "ال" + rest is a place name exactly when rest is one without its article.
        return names.place_names.contains(rest) || names.place_names_without_article.contains(rest);
    });
}

bool is_norp_word(std::string_view word) {
    const NameSet& words = gazetteer_groups().any_group;
    if (words.contains(word)) return true;
    return norp_prefix_table().any_rest(
        word, [&](std::string_view rest) { return words.contains(rest); });
}

bool follows_location_preposition(std::span<const TokenAnalysis> tokens, std::size_t i) {
    return i != 0 && i <= tokens.size() &&
           (bits_of(tokens[i - 1].token).entry & kLocationPreposition) != 0;
}

}  // namespace qalamor
