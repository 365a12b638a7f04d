#include "ner/ner_resources.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "errors/internal_error.hpp"
#include "ner/ner_refined.hpp"
#include "resources/ner_groups_data.hpp"
#include "resources/person_names_data.hpp"
#include "resources/place_names_data.hpp"
#include "unicode/char_classes.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {

namespace {

constexpr std::string_view kArticle = "ال";
constexpr std::string_view kConjunction = "و";
constexpr std::string_view kTehMarbuta = "ة";

// The first eight bytes of a word (fewer when it is shorter), first byte lowest.
std::uint64_t head_of(std::string_view word) noexcept {
    std::uint64_t head = 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (word.size() >= 8) {
            std::memcpy(&head, word.data(), 8);  // the first byte lowest
            return head;
        }
    }
    const std::size_t n = word.size() < 8 ? word.size() : 8;
    for (std::size_t i = 0; i < n; ++i) {
        head |= static_cast<std::uint64_t>(static_cast<unsigned char>(word[i])) << (8 * i);
    }
    return head;
}

}  // namespace

namespace {

MultiWordNames multi_word_names(const WordList& list) {
    MultiWordNames out;
    out.names.reserve(list.size());
    out.names.insert(list.begin(), list.end());
    for (std::string_view name : out.names) {
        if (name.starts_with(kArticle)) out.without_article.insert(name.substr(kArticle.size()));
        for (std::size_t space = name.find(' '); space != std::string_view::npos;
             space = name.find(' ', space + 1)) {
            out.heads.insert(name.substr(0, space));
        }
    }
    return out;
}

GazetteerNames build_gazetteer_names(const WordList& persons, const WordList& places,
                                     const WordList& organisations) {
    GazetteerNames names;
    names.organisations = multi_word_names(organisations);
    names.person_names.reserve(persons.size());
    names.person_names.insert(persons.begin(), persons.end());
    names.place_names.reserve(places.size());
    names.place_names.insert(places.begin(), places.end());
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

GazetteerGroups build_gazetteer_groups(const NerLists& lists) {
    GazetteerGroups groups;
    const auto insert_all = [](NameSet& set, const WordList& list) {
        set.reserve(list.size());
        set.insert(list.begin(), list.end());
    };
    insert_all(groups.nationalities, lists.nationalities);
    insert_all(groups.languages, lists.languages);
    insert_all(groups.religions, lists.religions);
    groups.any_group.reserve(lists.nationalities.size() + lists.languages.size() +
                             lists.religions.size());
    for (const NameSet* set : {&groups.nationalities, &groups.languages, &groups.religions}) {
        groups.any_group.insert(set->begin(), set->end());
    }
    return groups;
}

WordList list_of(embedded::StringList list) {
    return WordList(list.begin(), list.end());
}

}  // namespace

NerLists embedded_ner_lists() {
    NerLists lists;
    lists.person_names = list_of(embedded::person_names);
    lists.place_names = list_of(embedded::place_names);
    const auto group = [](NerGroup g) {
        return list_of(embedded::ner_groups_lists[static_cast<std::size_t>(g)]);
    };
    lists.nationalities = group(NerGroup::nationalities);
    lists.languages = group(NerGroup::languages);
    lists.religions = group(NerGroup::religions);
    for (std::size_t k = 0; k < ner_table_count; ++k) {
        lists.tables[k] = list_of(embedded::ner_words_lists[k]);
    }
    return lists;
}

namespace {

// One bit per fixed word table: bit k for the table NerTable k.
constexpr std::uint32_t table_bit(NerTable table) noexcept {
    return std::uint32_t{1} << static_cast<unsigned>(table);
}
static_assert(ner_table_count <= 32, "one bit per table in a 32-bit set");

constexpr std::uint32_t kBoundary = table_bit(NerTable::boundary_words);
constexpr std::uint32_t kTitle = table_bit(NerTable::title_words);
constexpr std::uint32_t kPlaceTrigger = table_bit(NerTable::place_trigger_words);
constexpr std::uint32_t kBuilding = table_bit(NerTable::building_words);
constexpr std::uint32_t kOrgTrigger = table_bit(NerTable::org_trigger_words);
constexpr std::uint32_t kInstitution = table_bit(NerTable::institution_words);
constexpr std::uint32_t kFacility = table_bit(NerTable::facility_words);
constexpr std::uint32_t kEvent = table_bit(NerTable::event_words);
constexpr std::uint32_t kOrgModifier = table_bit(NerTable::org_modifier_words);
constexpr std::uint32_t kNameConnector = table_bit(NerTable::name_connectors);
constexpr std::uint32_t kLocationPreposition = table_bit(NerTable::location_prepositions);

// The Gazetteer sets a word belongs to.
enum NameBit : std::uint8_t {
    kPersonName = 1u << 0,
    kPlaceName = 1u << 1,
    kPlaceNameWithoutArticle = 1u << 2,
    kPlaceNameHead = 1u << 3,
    kGroupWord = 1u << 4,  // nationality, language or religion
    kOrgName = 1u << 5,
    kOrgNameWithoutArticle = 1u << 6,
    kOrgNameHead = 1u << 7,
};

// Everything the recognizer knows about one exact word: the fixed tables that
// hold it as an entry, the tables that hold "ال" followed by it, and its
// Gazetteer sets.
struct WordFacts {
    std::uint32_t entry = 0;
    std::uint32_t after_article = 0;
    std::uint8_t names = 0;
};

// Every word of the fixed tables and the Gazetteer with its facts, so that
// whatever the passes ask about one word form is a single probe; most words
// probed are in none of them, and a filter of one bit per (length, first
// bytes) class of the words turns most of those away before any hashing.
class WordIndex {
  public:
    WordIndex(const NerLists& lists, const GazetteerNames& names, const GazetteerGroups& groups) {
        for (std::size_t k = 0; k < ner_table_count; ++k) {
            const std::uint32_t bit = std::uint32_t{1} << k;
            for (std::string_view entry : lists.tables[k]) {
                facts_for(entry).entry |= bit;
                if (entry.starts_with(kArticle)) {
                    facts_for(entry.substr(kArticle.size())).after_article |= bit;
                }
            }
        }
        const auto mark = [this](const NameSet& set, NameBit bit) {
            for (std::string_view word : set) facts_for(word).names |= bit;
        };
        mark(names.person_names, kPersonName);
        mark(names.place_names, kPlaceName);
        mark(names.place_names_without_article, kPlaceNameWithoutArticle);
        mark(names.place_name_heads, kPlaceNameHead);
        mark(names.organisations.names, kOrgName);
        mark(names.organisations.without_article, kOrgNameWithoutArticle);
        mark(names.organisations.heads, kOrgNameHead);
        mark(groups.any_group, kGroupWord);
    }

    WordFacts find(std::string_view word) const {
        const std::size_t bit = filter_bit(word);
        if ((filter_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) return {};
        const WordFacts* facts = words_.find(word);
        return facts ? *facts : WordFacts{};
    }

  private:
    static constexpr std::size_t kFilterBits = std::size_t{1} << 14;

    static std::size_t filter_bit(std::string_view word) noexcept {
        const std::uint64_t mixed =
            (head_of(word) ^ (word.size() * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(mixed >> 50);  // the top 14 bits
    }

    WordFacts& facts_for(std::string_view word) {
        const std::size_t bit = filter_bit(word);
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
        return words_[word];
    }

    WordMap<WordFacts> words_;
    std::array<std::uint64_t, kFilterBits / 64> filter_{};
};

// What a prefix is removed for: the article and the conjunction of the table
// lookups, and the entries of name_clitics, place_prefixes and norp_prefixes.
enum PrefixRole : std::uint8_t {
    kTableArticle = 1u << 0,
    kTableConjunction = 1u << 1,
    kNameClitic = 1u << 2,
    kPlacePrefix = 1u << 3,
    kNorpPrefix = 1u << 4,
};

// Every distinct prefix of those roles, its bytes packed as by head_of so that a
// word's head decides each with one mask and compare (prefixes longer than eight
// bytes are compared in full).
class PrefixIndex {
  public:
    explicit PrefixIndex(const NerLists& lists) {
        add(kArticle, kTableArticle);
        add(kConjunction, kTableConjunction);
        for (std::string_view p : lists.table(NerTable::name_clitics)) add(p, kNameClitic);
        for (std::string_view p : lists.table(NerTable::place_prefixes)) add(p, kPlacePrefix);
        for (std::string_view p : lists.table(NerTable::norp_prefixes)) add(p, kNorpPrefix);
    }

    // Calls `visit(rest, roles)` for every prefix `word` starts with.
    template <class Visit>
    void each_rest(std::string_view word, Visit visit) const {
        const std::uint64_t head = head_of(word);
        std::uint64_t candidates = short_items_;
        if (word.size() >= 2) candidates |= buckets_[bucket_of(head)];
        for (; candidates != 0; candidates &= candidates - 1) {
            const Item& item = items_[static_cast<std::size_t>(std::countr_zero(candidates))];
            if (word.size() < item.text.size() || (head & item.mask) != item.packed) continue;
            if (item.text.size() > 8 && !word.starts_with(item.text)) continue;
            visit(word.substr(item.text.size()), item.roles);
        }
    }

  private:
    struct Item {
        std::string_view text;
        std::uint64_t packed;
        std::uint64_t mask;
        std::uint8_t roles;
    };

    static constexpr std::size_t kMaxItems = 64;  // one bit each in a candidate set
    static constexpr std::size_t kBuckets = 256;

    // The bucket of a word's first two bytes (the low 16 bits of its head).
    static std::size_t bucket_of(std::uint64_t head) noexcept {
        const std::uint32_t first_two = static_cast<std::uint32_t>(head & 0xFFFF);
        return static_cast<std::size_t>((first_two * 0x9E3779B1u) >> 24);
    }

    void add(std::string_view text, std::uint8_t role) {
        for (Item& item : items_) {
            if (item.text == text) {
                item.roles |= role;
                return;
            }
        }
        if (items_.size() == kMaxItems) throw InternalError("too many distinct NER prefixes");
        const std::uint64_t mask =
            text.size() >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * text.size())) - 1;
        const std::uint64_t bit = std::uint64_t{1} << items_.size();
        items_.push_back(Item{text, head_of(text), mask, role});
        if (text.size() < 2) {
            short_items_ |= bit;
        } else {
            buckets_[bucket_of(items_.back().packed)] |= bit;
        }
    }

    std::vector<Item> items_;
    // The candidate prefixes of a word: those under two bytes, and those whose
    // first two bytes fall in the word's bucket.
    std::uint64_t short_items_ = 0;
    std::array<std::uint64_t, kBuckets> buckets_{};
};

}  // namespace

struct NerKnowledge::Index {
    WordIndex words;
    PrefixIndex prefixes;

    WordFacts facts_of(std::string_view word) const { return words.find(word); }
};

NerKnowledge::NerKnowledge() : NerKnowledge(NerLists{}) {}

NerKnowledge::NerKnowledge(NerLists lists)
    : lists_(std::move(lists)),
      names_(build_gazetteer_names(lists_.person_names, lists_.place_names, lists_.organisations)),
      groups_(build_gazetteer_groups(lists_)),
      index_(std::make_unique<const Index>(
          Index{WordIndex(lists_, names_, groups_), PrefixIndex(lists_)})),
      refined_(lists_.refined ? std::make_unique<const RefinedIndex>(lists_) : nullptr) {}

NerKnowledge::NerKnowledge(NerKnowledge&&) noexcept = default;
NerKnowledge& NerKnowledge::operator=(NerKnowledge&&) noexcept = default;
NerKnowledge::~NerKnowledge() = default;

namespace {

using Index = NerKnowledge::Index;

// The answers about one word form, from its own probe and one probe for what
// follows each prefix it starts with.
struct FormFacts {
    std::uint32_t entry = 0;  // tables holding the form as an entry
    // The tables that word_in_list finds the form in: an entry e as e, "ال"+e or
    // "و"+e, or an entry that is "ال"+form.
    std::uint32_t listed = 0;
    std::uint8_t own_names = 0;  // the form's own Gazetteer sets
    bool person_name = false;    // a first name, bare or after one name clitic
    bool place_name = false;     // a place name, bare or after one place prefix
    bool org_name = false;       // an organisation name, bare or after one place prefix
    bool norp_word = false;      // a group word, bare or after one norp prefix
};

FormFacts form_facts(const Index& index, std::string_view word) {
    const WordFacts own = index.facts_of(word);
    FormFacts f;
    f.entry = own.entry;
    f.listed = own.entry | own.after_article;
    f.own_names = own.names;
    f.person_name = (own.names & kPersonName) != 0;
    f.place_name = (own.names & kPlaceName) != 0;
    f.org_name = (own.names & kOrgName) != 0;
    f.norp_word = (own.names & kGroupWord) != 0;
    index.prefixes.each_rest(word, [&](std::string_view rest, std::uint8_t roles) {
        const WordFacts r = index.facts_of(rest);
        if ((roles & (kTableArticle | kTableConjunction)) != 0) f.listed |= r.entry;
        if ((roles & kNameClitic) != 0 && (r.names & kPersonName) != 0) f.person_name = true;
        // "ال" + rest is a place name exactly when rest is one without its article.
        if ((roles & kPlacePrefix) != 0 &&
            (r.names & (kPlaceName | kPlaceNameWithoutArticle)) != 0) {
            f.place_name = true;
        }
        if ((roles & kPlacePrefix) != 0 && (r.names & (kOrgName | kOrgNameWithoutArticle)) != 0) {
            f.org_name = true;
        }
        if ((roles & kNorpPrefix) != 0 && (r.names & kGroupWord) != 0) f.norp_word = true;
    });
    return f;
}

bool is_boundary_text(std::string_view text, std::uint32_t entry) {
    if ((entry & kBoundary) != 0) return true;
    if (text == "أو" || text == kConjunction) return true;
    if (text.empty()) return false;
    std::size_t pos = 0;
    return is_punctuation(unicode::decode_next(text, pos));
}

// A token test of the fixed tables: word_in_list on the text for the tables
// `listed`, or the stem (when there is one) an entry of the tables `stem_held`.
bool listed_token(const FormFacts& text, const FormFacts* stem, std::uint32_t listed,
                  std::uint32_t stem_held) {
    return (text.listed & listed) != 0 || (stem && (stem->entry & stem_held) != 0);
}

}  // namespace

std::uint32_t token_facts(const NerKnowledge& ner, std::string_view text, bool stemmed,
                          std::string_view stem) {
    const Index& index = ner.index();
    const FormFacts own = form_facts(index, text);
    FormFacts stem_facts_storage;
    const FormFacts* stem_facts = nullptr;
    bool affixed = false;
    if (stemmed) {
        affixed = stem != text;
        stem_facts_storage = affixed ? form_facts(index, stem) : own;
        stem_facts = &stem_facts_storage;
    }
    // The lookup form: the stem when there is one, otherwise the text.
    const FormFacts& form = stem_facts ? *stem_facts : own;

    std::uint32_t facts = 0;
    if (is_boundary_text(text, own.entry)) facts |= kBoundaryFact;
    if ((own.entry & kNameConnector) != 0) facts |= kNameConnectorFact;
    if ((own.entry & kLocationPreposition) != 0) facts |= kLocationPrepositionFact;
    if (listed_token(own, stem_facts, kTitle, kTitle)) facts |= kTitleFact;
    if (listed_token(own, stem_facts, kPlaceTrigger | kBuilding, kPlaceTrigger)) {
        facts |= kPlaceTriggerFact;
    }
    if (listed_token(own, stem_facts, kOrgTrigger, kOrgTrigger)) facts |= kOrgTriggerFact;
    if (listed_token(own, stem_facts, kFacility | kInstitution, kFacility | kInstitution)) {
        facts |= kFacilityFact;
    }
    if (listed_token(own, stem_facts, kEvent, kEvent)) facts |= kEventFact;
    if (((own.listed | form.listed) & kInstitution) != 0) facts |= kInstitutionFact;
    if (own.person_name || form.person_name) facts |= kPersonNameFact;
    if (own.place_name || form.place_name) facts |= kPlaceNameFact;
    if ((own.own_names & kPlaceNameHead) != 0) facts |= kPlaceNameHeadFact;
    if (own.org_name || form.org_name) facts |= kOrgNameFact;
    if ((own.own_names & kOrgNameHead) != 0) facts |= kOrgNameHeadFact;
    if (own.norp_word || form.norp_word) facts |= kNorpFact;
    if (affixed) facts |= kAffixedFact;
    if (text.starts_with(kConjunction)) facts |= kConjunctionStartFact;
    return facts;
}

bool is_org_modifier(const NerKnowledge& ner, std::string_view word) {
    const Index& index = ner.index();
    const auto entry_of = [&](std::string_view w) {
        return (index.facts_of(w).entry & kOrgModifier) != 0;
    };
    if (entry_of(word)) return true;
    std::string_view s = word;
    if (s.ends_with(kTehMarbuta)) s.remove_suffix(kTehMarbuta.size());
    if (entry_of(s)) return true;
    if (s.starts_with(kArticle) && entry_of(s.substr(kArticle.size()))) return true;
    // An entry that is "ال" followed by s.
    return (index.facts_of(s).after_article & kOrgModifier) != 0;
}

}  // namespace qalamor
