#include "ner/ner_refined.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <tuple>

#include "ner/ner_driver.hpp"
#include "ner/ner_resources.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {

namespace {

using Tokens = std::span<const NerToken>;
using Slots = std::span<NerSlot>;

constexpr std::string_view kArticle = "ال";
constexpr std::string_view kConjunction = "و";
constexpr std::string_view kDoubleLam = "لل";
// One-letter conjunctions and prepositions written onto the next word.
constexpr std::array<std::string_view, 5> kClitics = {"و", "ب", "ل", "ف", "ك"};

constexpr double kRuleConfidence = 0.85;
constexpr double kFollowerConfidence = 0.75;
constexpr double kListConfidence = 0.7;
constexpr std::size_t kLongestMultiWord = 6;
constexpr std::size_t kOrgFollowers = 3;
constexpr std::size_t kFamilyWords = 1;

// Grammar words the rules name: "one", the conjunction standing alone, and the
// fractions of an hour that follow "و" in a clock time.
constexpr std::array<std::string_view, 6> kOne = {"واحد", "وحدة", "واحدة", "wahd", "wa7d", "wahed"};
constexpr std::array<std::string_view, 5> kConjunctionWords = {"و", "w", "o", "ou", "wa"};
constexpr std::array<std::string_view, 12> kClockFractions = {
    "نص", "ربع", "قصم", "تلت", "ness", "nss", "nes", "nos", "rb3", "rbe3", "tlt", "tolt"};

// Facts that a word keeps when it is found only after an attached clitic.
constexpr std::uint64_t kThroughClitic = kEventNameFact | kEventHeadFact | kNumberWordFact |
                                         kPeriodWordFact | kPeriodAdjectiveFact | kWeekdayFact |
                                         kOrgHeadFact | kAmbiguousNameFact | kFirstNameFact |
                                         kPlaceDescriptorFact | kOrgDescriptorFact | kYearWordFact;
// Facts that a Latin word keeps after an attached article "l".
constexpr std::uint64_t kThroughLatinArticle = kLatinPlaceFact | kLatinGroupFact | kEventNameFact;

constexpr std::uint64_t kLatinNameFacts =
    kLatinPersonFact | kLatinPlaceFact | kLatinOrgFact | kLatinGroupFact | kEventNameFact;
constexpr std::uint32_t kGazetteerFacts =
    kPersonNameFact | kPlaceNameFact | kOrgNameFact | kNorpFact;

bool is_ascii_letter(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

template <std::size_t N>
bool one_of(std::string_view word, const std::array<std::string_view, N>& words) noexcept {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Whether `text` is written as a number: digits (ASCII or Arabic-Indic), with
// separators between them, and no letter ("2.5", "1,000", "١٩٥٦"; not "m3a").
bool is_number_shape(std::string_view text) noexcept {
    bool digit = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= '0' && c <= '9') {
            digit = true;
            continue;
        }
        if (c == '.' || c == ',' || c == ':' || c == '/' || c == '-') continue;
        // Arabic-Indic digits U+0660..U+0669 (D9 A0..D9 A9) and separators U+066B, U+066C.
        if (c == 0xD9 && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            if (d >= 0xA0 && d <= 0xA9) {
                digit = true;
                ++i;
                continue;
            }
            if (d == 0xAB || d == 0xAC) {
                ++i;
                continue;
            }
        }
        return false;
    }
    return digit;
}

// `word` with ASCII capitals lowered, in `out`.
void fold_into(std::string_view word, std::string& out) {
    out.assign(word);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

bool has_upper(std::string_view word) noexcept {
    return std::any_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The word after one attached clitic, or empty when there is none or too little
// is left to be a word.
std::string_view after_clitic(std::string_view word) noexcept {
    for (std::string_view clitic : kClitics) {
        if (word.size() >= clitic.size() + 4 && word.starts_with(clitic)) {
            return word.substr(clitic.size());
        }
    }
    return {};
}

// Numeric roots of the decades ("الثمانينات" is "ال" + "ثمان" + "ينات").
constexpr std::array<std::string_view, 14> kDecadeRoots = {"عشر",  "ثلاث", "تلات", "تلاث", "أربع",
                                                           "اربع", "ربع",  "خمس",  "ست",   "سبع",
                                                           "ثمان", "تمان", "تسع",  "ستت"};

// Whether a word without digits that ends like a decade really names one.
bool names_decade(std::string_view text) noexcept {
    std::string_view s = text;
    if (s.starts_with(kArticle)) s.remove_prefix(kArticle.size());
    for (std::string_view ending : {std::string_view("ينيات"), std::string_view("ينات")}) {
        if (s.ends_with(ending)) {
            s.remove_suffix(ending.size());
            return one_of(s, kDecadeRoots);
        }
    }
    return true;  // not shaped like a decade at all
}

bool is_number_label(const NerSlot& slot) noexcept {
    return has_label(slot, EntityType::CARDINAL) || has_label(slot, EntityType::DECIMAL);
}

bool is_seeded_number_label(const NerSlot& slot) noexcept {
    return is_number_label(slot) || has_label(slot, EntityType::ORDINAL) ||
           has_label(slot, EntityType::FRACTION);
}

bool counts(const NerToken& token, const NerSlot& slot) noexcept {
    return is_number_label(slot) || has_refined(token, kNumberWordFact) ||
           (token.refined & kDigitsFact) != 0;
}

// The extent [first, last] of the group of slot i: the run of slots with its
// label and group.
std::pair<std::size_t, std::size_t> group_extent(Slots slots, std::size_t i) noexcept {
    std::size_t first = i;
    std::size_t last = i;
    const auto same = [&](std::size_t k) {
        return slots[k].label == slots[i].label && slots[k].group == slots[i].group;
    };
    while (first > 0 && same(first - 1)) --first;
    while (last + 1 < slots.size() && same(last + 1)) ++last;
    return {first, last};
}

// Labels [from, to] with one new group, the first slot `first_confidence`.
void label_run(Slots slots, std::size_t from, std::size_t to, EntityType label,
               std::int32_t& next_group, double first_confidence = kRuleConfidence) {
    for (std::size_t k = from; k <= to; ++k) {
        label_slot(slots[k], label, k == from ? first_confidence : kFollowerConfidence, next_group);
    }
    ++next_group;
}

// Whether slot k may be taken over by a rule of numbers and dates.
bool free_or_number(const NerSlot& slot) noexcept {
    return is_unlabelled(slot) || is_seeded_number_label(slot) ||
           has_label(slot, EntityType::DATE) || has_label(slot, EntityType::TIME);
}

}  // namespace

RefinedIndex::RefinedIndex(const NerLists& lists) {
    const auto add_list = [&](RefinedList list, std::uint64_t bits) {
        for (std::string_view word : lists.refined_list(list)) add(word, bits);
    };
    add_list(RefinedList::latin_groups, kLatinGroupFact);
    add_list(RefinedList::ambiguous_person_names, kAmbiguousNameFact);
    add_list(RefinedList::person_cues, kPersonCueFact);
    add_list(RefinedList::weak_titles, kWeakTitleFact);
    add_list(RefinedList::org_heads, kOrgHeadFact);
    add_list(RefinedList::org_descriptors, kOrgDescriptorFact);
    add_list(RefinedList::place_descriptors, kPlaceDescriptorFact);
    add_list(RefinedList::number_words, kNumberWordFact);
    add_list(RefinedList::number_of_words, kNumberOfFact);
    add_list(RefinedList::money_units, kMoneyUnitFact);
    add_list(RefinedList::time_units, kTimeUnitFact);
    add_list(RefinedList::date_units, kDateUnitFact);
    add_list(RefinedList::day_words, kDayWordFact);
    add_list(RefinedList::weekdays, kWeekdayFact);
    add_list(RefinedList::year_words, kYearWordFact);
    add_list(RefinedList::period_words, kPeriodWordFact);
    add_list(RefinedList::period_modifiers, kPeriodModifierFact);
    add_list(RefinedList::period_adjectives, kPeriodAdjectiveFact);
    add_list(RefinedList::not_entities, kNotEntityFact);
    add_list(RefinedList::ambiguous_places, kAmbiguousPlaceFact);
    add_list(RefinedList::earth_cues, kEarthCueFact);
    add_list(RefinedList::earth_names, kEarthNameFact);
    add_list(RefinedList::first_names, kFirstNameFact);
    add_list(RefinedList::person_after_cues, kPersonAfterCueFact);
    add_list(RefinedList::person_cue_prepositions, kCuePrepositionFact);

    // Multi-word names: their heads (every leading part ending before a space)
    // as words, the whole names in the second map.
    const auto add_names = [&](const WordList& names, std::uint64_t single, std::uint64_t head,
                               bool latin_only) {
        for (std::string_view name : names) {
            if (name.empty() || (latin_only && !is_ascii_letter(name.front()))) continue;
            const std::string_view folded = fold(name);
            if (folded.find(' ') == std::string_view::npos) {
                add(folded, single);
                continue;
            }
            multi_[folded] |= single;
            for (std::size_t space = folded.find(' '); space != std::string_view::npos;
                 space = folded.find(' ', space + 1)) {
                add(folded.substr(0, space), head);
            }
        }
    };
    add_names(lists.refined_list(RefinedList::events), kEventNameFact, kEventHeadFact, false);
    add_names(lists.place_names, kLatinPlaceFact, kLatinNameHeadFact, true);
    add_names(lists.organisations, kLatinOrgFact, kLatinNameHeadFact, true);
    for (std::string_view name : lists.person_names) {
        if (!name.empty() && is_ascii_letter(name.front())) add(fold(name), kLatinPersonFact);
    }
    for (std::string_view word : lists.nationalities) {
        if (!word.empty() && is_ascii_letter(word.front())) add(fold(word), kLatinGroupFact);
    }
}

std::string_view RefinedIndex::fold(std::string_view word) {
    if (!has_upper(word)) return word;
    folded_.emplace_back();
    fold_into(word, folded_.back());
    return folded_.back();
}

std::size_t RefinedIndex::filter_bit(std::string_view word) noexcept {
    std::uint64_t head = 0;
    const std::size_t bytes = std::min<std::size_t>(word.size(), 8);
    std::memcpy(&head, word.data(), bytes);
    const std::uint64_t mixed =
        (head ^ (word.size() * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(mixed >> 48);  // the top 16 bits
}

void RefinedIndex::add(std::string_view word, std::uint64_t bits) {
    const std::string_view key = fold(word);
    const std::size_t bit = filter_bit(key);
    filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    words_[key] |= bits;
}

std::uint64_t RefinedIndex::lookup(std::string_view word) const {
    const std::size_t bit = filter_bit(word);
    if ((filter_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) return 0;
    const std::uint64_t* bits = words_.find(word);
    return bits ? *bits : 0;
}

std::uint64_t RefinedIndex::multi_word_facts(std::string_view joined) const {
    const std::uint64_t* bits = multi_.find(joined);
    return bits ? *bits : 0;
}

std::uint64_t RefinedIndex::facts_of(std::string_view text) const {
    if (text.empty()) return 0;
    std::uint64_t bits = 0;
    if (is_number_shape(text)) bits |= kDigitsFact;
    if (is_ascii_letter(text.front())) {
        bits |= kLatinFact;
        if (text.front() >= 'A' && text.front() <= 'Z') bits |= kCapitalFact;
        std::string folded;
        fold_into(text, folded);
        bits |= lookup(folded);
        // An attached article: "lbrazil", "l2islam".
        if (folded.size() > 4 && folded.front() == 'l') {
            bits |= lookup(std::string_view(folded).substr(1)) & kThroughLatinArticle;
        }
        if (one_of(std::string_view(folded), kConjunctionWords)) bits |= kConjunctionWordFact;
        if (one_of(std::string_view(folded), kClockFractions)) bits |= kClockFractionFact;
        if (one_of(std::string_view(folded), kOne)) bits |= kOneFact;
        return bits;
    }
    bits |= lookup(text);
    if (const std::string_view rest = after_clitic(text); !rest.empty()) {
        bits |= lookup(rest) & kThroughClitic;
        if (is_number_shape(rest)) bits |= kDigitsFact;  // "و2003"
    }
    if (text.starts_with(kArticle)) bits |= kArticleFact;
    if (one_of(text, kConjunctionWords)) bits |= kConjunctionWordFact;
    if (one_of(text, kClockFractions)) bits |= kClockFractionFact;
    if (one_of(text, kOne)) bits |= kOneFact;
    return bits;
}

void refine_token_facts(const NerKnowledge& ner, std::span<NerToken> tokens) {
    const RefinedIndex* index = ner.refined();
    if (index == nullptr) return;
    const NameSet& persons = ner.names().person_names;
    const std::size_t n = tokens.size();
    for (NerToken& token : tokens) token.refined = index->facts_of(token.text);

    for (std::size_t i = 0; i < n; ++i) {
        NerToken& token = tokens[i];
        if (!token.has(kPersonNameFact)) continue;
        // A first name is not reached through the article: "الهند" is no "هند".
        std::string_view bare = token.text;
        if (const std::string_view rest = after_clitic(bare); !rest.empty()) {
            if (rest.starts_with(kArticle)) bare = rest;
        }
        if (bare.starts_with(kArticle) && !persons.contains(bare)) {
            token.facts &= ~static_cast<std::uint32_t>(kPersonNameFact);
        }
    }
    // A first name that is also a common word is a name only with support: a cue
    // before it (directly or across a preposition), a title, a name or a connector
    // next to it, or a person's verb after it. So is a Latin-script first name in
    // lower case.
    const auto supported = [&](std::size_t i) {
        if (i > 0) {
            const NerToken& before = tokens[i - 1];
            if (has_refined(before, kPersonCueFact) || before.has(kTitleFact) ||
                before.has(kPersonNameFact) || before.has(kNameConnectorFact)) {
                return true;
            }
            if (i > 1 && has_refined(before, kCuePrepositionFact) &&
                has_refined(tokens[i - 2], kPersonCueFact)) {
                return true;
            }
        }
        if (i + 1 < n) {
            const NerToken& after = tokens[i + 1];
            if (after.has(kNameConnectorFact) || has_refined(after, kPersonAfterCueFact) ||
                (after.has(kPersonNameFact) && !has_refined(after, kAmbiguousNameFact))) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = 0; i < n; ++i) {
        NerToken& token = tokens[i];
        if (has_refined(token, kAmbiguousNameFact) && (token.refined & kLatinFact) == 0) {
            if (supported(i)) {
                token.facts |= kPersonNameFact;
            } else {
                token.facts &= ~static_cast<std::uint32_t>(kPersonNameFact);
            }
        }
        if (has_refined(token, kLatinPersonFact) && !has_refined(token, kCapitalFact) &&
            !supported(i)) {
            token.refined &= ~static_cast<std::uint64_t>(kLatinPersonFact);
        }
    }
    // A place that is also a common word needs a preposition of place or a place
    // noun before it.
    for (std::size_t i = 0; i < n; ++i) {
        NerToken& token = tokens[i];
        if (!token.has(kPlaceNameFact) || !has_refined(token, kAmbiguousPlaceFact)) continue;
        const bool cue = i > 0 && (tokens[i - 1].has(kLocationPrepositionFact) ||
                                   tokens[i - 1].has(kPlaceTriggerFact) ||
                                   has_refined(tokens[i - 1], kPlaceDescriptorFact));
        if (!cue) token.facts &= ~static_cast<std::uint32_t>(kPlaceNameFact);
    }
    for (std::size_t i = 0; i < n; ++i) {
        NerToken& token = tokens[i];
        // A title that is also a common word ("حاجة", "قائد") needs a name after it.
        if (token.has(kTitleFact) && has_refined(token, kWeakTitleFact) &&
            !(i + 1 < n && (tokens[i + 1].has(kPersonNameFact) ||
                            has_refined(tokens[i + 1], kLatinPersonFact)))) {
            token.facts &= ~static_cast<std::uint32_t>(kTitleFact);
        }
        // Latin-script organisations are written with a capital.
        if ((token.refined & kCapitalFact) == 0) {
            token.refined &= ~static_cast<std::uint64_t>(kLatinOrgFact);
        }
    }
}

namespace {

// Seeds that stand for no entity: ordinal adverbs ("أولا"), plural nouns the
// decade shape caught ("العينات"), and unit words with no number beside them.
void correct_seeds(Tokens tokens, Slots slots) {
    const std::size_t n = tokens.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (is_unlabelled(slots[i])) continue;
        const NerToken& token = tokens[i];
        const auto [first, last] = group_extent(slots, i);
        const bool alone = first == last;
        if (has_refined(token, kNotEntityFact) && alone) {
            clear_slot(slots[i]);
            continue;
        }
        if (!alone || has_refined(token, kDigitsFact)) continue;
        // "لواحد الحد" is "some", not Sunday.
        if (has_label(slots[i], EntityType::DATE) && has_refined(token, kWeekdayFact) && i > 0 &&
            tokens[i - 1].text.ends_with("واحد")) {
            clear_slot(slots[i]);
            continue;
        }
        if (has_label(slots[i], EntityType::DATE) && !names_decade(token.text)) {
            clear_slot(slots[i]);
            continue;
        }
        if (has_label(slots[i], EntityType::MEASURE) || has_label(slots[i], EntityType::TIME)) {
            const bool number_before = i > 0 && counts(tokens[i - 1], slots[i - 1]);
            const bool number_after = i + 1 < n && counts(tokens[i + 1], slots[i + 1]);
            if (!number_before && !number_after) clear_slot(slots[i]);
        }
    }
}

// Number words, "one" that counts ("واحد من"), and numbers with their units.
void number_rules(Tokens tokens, Slots slots, std::int32_t& next_group) {
    const std::size_t n = tokens.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_unlabelled(slots[i])) continue;
        const NerToken& token = tokens[i];
        const bool one_counts =
            has_refined(token, kOneFact) && i + 1 < n && has_refined(tokens[i + 1], kNumberOfFact);
        if (has_refined(token, kNumberWordFact) || one_counts) {
            label_slot(slots[i], EntityType::CARDINAL, kRuleConfidence, next_group);
            ++next_group;
        }
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!counts(tokens[i], slots[i])) continue;
        // The number's own run (a seeded number may span several tokens).
        std::size_t first = i;
        std::size_t last = i;
        if (!is_unlabelled(slots[i])) std::tie(first, last) = group_extent(slots, i);
        // A multiplier after the number joins it: "3.8 بليون", "20 ألف".
        bool multiplied = false;
        while (
            last + 1 < n && has_refined(tokens[last + 1], kNumberWordFact) &&
            free_or_number(slots[last + 1]) && group_extent(slots, last + 1).first == last + 1 &&
            (is_unlabelled(slots[last + 1]) || group_extent(slots, last + 1).second == last + 1)) {
            ++last;
            multiplied = true;
        }
        if (multiplied) label_run(slots, first, last, EntityType::CARDINAL, next_group);
        if (last + 1 >= n) break;
        const NerToken& unit = tokens[last + 1];
        std::optional<EntityType> label;
        std::size_t end = last + 1;
        if (has_refined(unit, kMoneyUnitFact)) {
            label = EntityType::MONEY;
        } else if (has_refined(unit, kTimeUnitFact)) {
            label = EntityType::TIME;
        } else if (has_refined(unit, kDateUnitFact)) {
            label = EntityType::DATE;
        } else if (has_refined(unit, kConjunctionWordFact) && last + 2 < n &&
                   has_refined(tokens[last + 2], kClockFractionFact)) {
            label = EntityType::TIME;  // "11 o ness"
            end = last + 2;
        }
        if (!label || !free_or_number(slots[last + 1])) {
            i = last;
            continue;
        }
        // A unit already part of a longer seeded span keeps it.
        if (!is_unlabelled(slots[last + 1]) && group_extent(slots, last + 1).second > last + 1) {
            i = last;
            continue;
        }
        label_run(slots, first, end, *label, next_group, kRuleConfidence);
        i = end;
    }
}

// "عام 1956", "سنة 2002 و2003": the year word and the years make one DATE.
void year_rule(Tokens tokens, Slots slots, std::int32_t& next_group) {
    const std::size_t n = tokens.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!has_refined(tokens[i], kYearWordFact) || !is_unlabelled(slots[i])) continue;
        if (!has_refined(tokens[i + 1], kDigitsFact) || !free_or_number(slots[i + 1])) continue;
        std::size_t end = i + 1;
        if (!is_unlabelled(slots[end])) end = std::max(end, group_extent(slots, end).second);
        // Another year after the conjunction, attached or standing alone.
        if (end + 1 < n && tokens[end + 1].text.starts_with(kConjunction) &&
            has_refined(tokens[end + 1], kDigitsFact) && free_or_number(slots[end + 1])) {
            ++end;
        }
        label_run(slots, i, end, EntityType::DATE, next_group);
        i = end;
    }
}

// Centuries and eras: "القرن الثالث عشر", "العصور الوسطى", "منتصف القرن التاسع عشر",
// "القرنين الخامس عشر والسادس عشر".
void period_rule(Tokens tokens, Slots slots, std::int32_t& next_group) {
    const std::size_t n = tokens.size();
    const auto adjective = [&](std::size_t j) {
        const NerToken& t = tokens[j];
        return free_or_number(slots[j]) &&
               (has_refined(t, kPeriodAdjectiveFact) || has_refined(t, kDigitsFact));
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!has_refined(tokens[i], kPeriodWordFact) || !free_or_number(slots[i])) continue;
        if (!adjective(i + 1)) continue;
        std::size_t end = i + 1;
        while (end + 1 < n && end + 1 <= i + 4 && adjective(end + 1)) ++end;
        std::size_t start = i;
        if (i > 0 && has_refined(tokens[i - 1], kPeriodModifierFact) &&
            is_unlabelled(slots[i - 1])) {
            start = i - 1;
        }
        label_run(slots, start, end, EntityType::DATE, next_group);
        i = end;
    }
}

// "سطح الأرض", "كوكب الأرض": the planet is a place.
void earth_rule(Tokens tokens, Slots slots, std::int32_t& next_group) {
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (has_refined(tokens[i], kEarthNameFact) && is_unlabelled(slots[i]) &&
            has_refined(tokens[i - 1], kEarthCueFact)) {
            label_run(slots, i, i, EntityType::LOC, next_group, kListConfidence);
        }
    }
}

// "نهار الجمعة", "nhar tlat": the day word and the weekday make one DATE.
void weekday_rule(Tokens tokens, Slots slots, std::int32_t& next_group) {
    const std::size_t n = tokens.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!has_refined(tokens[i], kDayWordFact) || !free_or_number(slots[i])) continue;
        if (!has_refined(tokens[i + 1], kWeekdayFact) || !free_or_number(slots[i + 1])) continue;
        if (!is_unlabelled(slots[i + 1]) && group_extent(slots, i + 1).second > i + 1) continue;
        label_run(slots, i, i + 1, EntityType::DATE, next_group);
        ++i;
    }
}

// The texts of tokens [i, i + m) joined by single spaces, Latin letters folded;
// the first token's text after its clitic when `strip_first`.
void join_folded(Tokens tokens, std::size_t i, std::size_t m, bool strip_first, std::string& out) {
    out.clear();
    std::string word;
    for (std::size_t k = i; k < i + m; ++k) {
        std::string_view text = tokens[k].text;
        if (k == i && strip_first) text = after_clitic(text);
        fold_into(text, word);
        if (k != i) out.push_back(' ');
        out.append(word);
    }
}

// Named events and multi-word Latin-script places and organisations, the longest
// name first. Events take over number and date labels ("الحرب العالمية الثانية").
void multi_word_rule(const RefinedIndex& index, Tokens tokens, Slots slots,
                     std::int32_t& next_group, bool events) {
    const std::size_t n = tokens.size();
    const std::uint64_t head_fact = events ? kEventHeadFact : kLatinNameHeadFact;
    std::string joined;
    for (std::size_t i = 0; i < n; ++i) {
        const NerToken& token = tokens[i];
        const auto takes = [&](std::size_t k) {
            return events ? free_or_number(slots[k]) : is_unlabelled(slots[k]);
        };
        if (!takes(i)) continue;
        std::size_t taken = 0;
        if ((token.refined & head_fact) != 0) {
            const std::size_t available = std::min(kLongestMultiWord, n - i);
            for (bool strip : {false, true}) {
                if (strip && after_clitic(token.text).empty()) break;
                for (std::size_t m = available; m >= 2 && taken == 0; --m) {
                    join_folded(tokens, i, m, strip, joined);
                    const std::uint64_t bits = index.multi_word_facts(joined);
                    if (bits == 0) continue;
                    bool free = true;
                    for (std::size_t k = i; k < i + m; ++k) free = free && takes(k);
                    if (!free) continue;
                    EntityType label = EntityType::EVENT;
                    if (!events) {
                        if ((bits & kLatinPlaceFact) != 0) {
                            label = EntityType::LOC;
                        } else if ((bits & kLatinOrgFact) != 0) {
                            label = EntityType::ORG;
                        } else {
                            continue;
                        }
                    } else if ((bits & kEventNameFact) == 0) {
                        continue;
                    }
                    label_run(slots, i, i + m - 1, label, next_group, kListConfidence);
                    taken = m;
                }
                if (taken != 0) break;
            }
        }
        if (taken == 0 && events && has_refined(token, kEventNameFact)) {
            // A one-word event takes over a lone seeded date ("رمضان").
            if (is_unlabelled(slots[i]) ||
                (has_label(slots[i], EntityType::DATE) && group_extent(slots, i).first == i &&
                 group_extent(slots, i).second == i)) {
                label_run(slots, i, i, EntityType::EVENT, next_group, kListConfidence);
                taken = 1;
            }
        }
        if (taken > 1) i += taken - 1;
    }
}

bool names_something(const NerToken& token) noexcept {
    return (token.facts & kGazetteerFacts) != 0 || (token.refined & kLatinNameFacts) != 0;
}

// An organisation head and the name after it: "جامعة محمد الخامس", "حزب الاستقلال",
// "الاتحاد الأوروبي". After a head with the article the name must begin with
// the article too (an adjective) or be a known name.
void org_head_rule(Tokens tokens, Slots slots, std::int32_t& next_group) {
    const std::size_t n = tokens.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const NerToken& head = tokens[i];
        if (!has_refined(head, kOrgHeadFact) || !is_unlabelled(slots[i])) continue;
        const auto takes = [&](std::size_t j) {
            const NerToken& t = tokens[j];
            if (!is_unlabelled(slots[j]) || t.has(kBoundaryFact) || has_refined(t, kOrgHeadFact) ||
                has_refined(t, kDigitsFact)) {
                return false;
            }
            return !t.has(kConjunctionStartFact) || names_something(t);
        };
        if (!takes(i + 1)) continue;
        const NerToken& first = tokens[i + 1];
        if (has_refined(head, kArticleFact) && !has_refined(first, kArticleFact) &&
            !names_something(first)) {
            continue;
        }
        std::size_t end = i + 1;
        // Later words begin with the article or are names; an ordinal joins the
        // name before it ("جامعة محمد الخامس").
        const auto later = [&](std::size_t j) {
            const NerToken& t = tokens[j];
            if (has_label(slots[j], EntityType::ORDINAL) && group_extent(slots, j).second == j &&
                has_refined(t, kArticleFact)) {
                return true;
            }
            return takes(j) && (has_refined(t, kArticleFact) || names_something(t));
        };
        while (end + 1 < n && end + 1 <= i + kOrgFollowers && later(end + 1)) ++end;
        label_run(slots, i, end, EntityType::ORG, next_group);
        i = end;
    }
}

// Latin-script names not found by the standard passes, in any case.
void latin_names_rule(Tokens tokens, Slots slots, std::int32_t& next_group) {
    const std::size_t n = tokens.size();
    for (std::size_t i = 0; i < n; ++i) {
        const NerToken& token = tokens[i];
        if (!is_unlabelled(slots[i]) || !has_refined(token, kLatinFact)) continue;
        std::optional<EntityType> label;
        if (has_refined(token, kLatinPlaceFact)) {
            label = EntityType::LOC;
        } else if (has_refined(token, kLatinGroupFact)) {
            label = EntityType::MISC;
        } else if (has_refined(token, kLatinOrgFact)) {
            label = EntityType::ORG;
        } else if (has_refined(token, kLatinPersonFact)) {
            label = EntityType::PERSON;
        }
        if (!label) continue;
        // Two first names in a row make one person, as in the Arabic script.
        if (*label == EntityType::PERSON && i > 0 && has_label(slots[i - 1], EntityType::PERSON) &&
            has_refined(tokens[i - 1], kLatinFact)) {
            label_slot(slots[i], EntityType::PERSON, kListConfidence, slots[i - 1].group);
            continue;
        }
        label_run(slots, i, i, *label, next_group, kListConfidence);
    }
}

bool begins_span_by_trigger(const NerToken& token) noexcept {
    return token.has(kPlaceTriggerFact) || token.has(kOrgTriggerFact) || token.has(kFacilityFact) ||
           has_refined(token, kOrgHeadFact);
}

// Spans made by a trigger word end before a follower that begins with the
// conjunction ("بلاد فارس وغيرهم"); a trigger left alone is given up. A generic
// place noun before a known place stays outside it ("مدينة برلين"), and with the
// article and no known place after it names none ("المدينة الداخلية"). A generic
// company noun stays outside the company's name.
void trim_trigger_spans(Tokens tokens, Slots slots) {
    const std::size_t n = tokens.size();
    std::size_t i = 0;
    while (i < n) {
        if (is_unlabelled(slots[i])) {
            ++i;
            continue;
        }
        const auto [first, last] = group_extent(slots, i);
        i = last + 1;
        const EntityType label = *slots[first].label;
        if (first == last && label == EntityType::FACILITY) {
            clear_slot(slots[first]);  // "من السوق", "فالسبيطار": no name
            continue;
        }
        if (first == last || !begins_span_by_trigger(tokens[first])) continue;
        if (label != EntityType::LOC && label != EntityType::ORG && label != EntityType::FACILITY) {
            continue;
        }
        std::size_t end = last;
        for (std::size_t k = first + 1; k <= last; ++k) {
            if (tokens[k].has(kConjunctionStartFact) && !names_something(tokens[k])) {
                end = k - 1;
                break;
            }
        }
        for (std::size_t k = end + 1; k <= last; ++k) clear_slot(slots[k]);
        if (end == first) {
            clear_slot(slots[first]);
            continue;
        }
        const NerToken& head = tokens[first];
        bool named = false;
        for (std::size_t k = first + 1; k <= end; ++k) {
            named = named ||
                    (tokens[k].facts & (kPersonNameFact | kPlaceNameFact | kOrgNameFact)) != 0 ||
                    (tokens[k].refined & (kLatinPersonFact | kLatinPlaceFact | kLatinOrgFact)) != 0;
        }
        // "الرقم 0", "المسجد الجديد": a trigger with the article and no name after it
        // is a common noun.
        if (has_refined(head, kArticleFact) && !named && !has_refined(head, kOrgHeadFact) &&
            (label == EntityType::FACILITY ||
             (label == EntityType::LOC && !has_refined(head, kPlaceDescriptorFact)))) {
            for (std::size_t k = first; k <= end; ++k) clear_slot(slots[k]);
            continue;
        }
        if (label == EntityType::LOC && has_refined(head, kPlaceDescriptorFact)) {
            bool known = false;
            for (std::size_t k = first + 1; k <= end; ++k) {
                known = known || tokens[k].has(kPlaceNameFact) ||
                        has_refined(tokens[k], kLatinPlaceFact);
            }
            bool common = true;  // every follower a word of the lexicon
            for (std::size_t k = first + 1; k <= end; ++k) {
                common = common && tokens[k].stemmed && tokens[k].facts == 0;
            }
            if (known) {
                clear_slot(slots[first]);
            } else if (has_refined(head, kArticleFact) || common) {
                for (std::size_t k = first; k <= end; ++k) clear_slot(slots[k]);
            }
        } else if (label == EntityType::ORG && has_refined(head, kOrgDescriptorFact)) {
            clear_slot(slots[first]);
            // Common words after the company's name are not part of it.
            std::size_t keep = end;
            while (keep > first + 1 && tokens[keep].stemmed && tokens[keep].facts == 0) --keep;
            for (std::size_t k = keep + 1; k <= end; ++k) clear_slot(slots[k]);
        }
    }
}

// A person found by a title ends at its last known name: the word after it is
// not part of the name ("الحاجة فاطمة جات"), unless a connector binds it
// ("الحاج عبد الله").
void trim_title_persons(Tokens tokens, Slots slots) {
    const std::size_t n = tokens.size();
    std::size_t i = 0;
    while (i < n) {
        if (!has_label(slots[i], EntityType::PERSON)) {
            ++i;
            continue;
        }
        const auto [first, last] = group_extent(slots, i);
        i = last + 1;
        if (!tokens[first].has(kTitleFact)) continue;
        std::size_t name = first;
        for (std::size_t k = first + 1; k <= last; ++k) {
            if (tokens[k].has(kPersonNameFact) || has_refined(tokens[k], kLatinPersonFact)) {
                name = k;
            }
        }
        if (name == first || name == last || tokens[name].has(kNameConnectorFact)) continue;
        for (std::size_t k = name + 1; k <= last; ++k) {
            if (tokens[k - 1].has(kNameConnectorFact)) break;
            clear_slot(slots[k]);
        }
    }
}

// A word the lexicon does not know, that nothing else claims, right after a
// first name is taken as the family name: "كارل لينيوس", "جيم موهر".
bool family_word(const NerToken& token) noexcept {
    if (token.stemmed || token.facts != 0) return false;
    const std::uint64_t refined = token.refined;
    if ((refined & (kDigitsFact | kArticleFact)) != 0) return false;
    if ((refined & ~static_cast<std::uint64_t>(kLatinFact | kCapitalFact | kFirstNameFact)) != 0) {
        return false;
    }
    if ((refined & kLatinFact) != 0 && (refined & kCapitalFact) == 0) return false;
    return unicode::code_point_count(token.text) >= 3;
}

void family_name_rule(Tokens tokens, Slots slots) {
    const std::size_t n = tokens.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!has_label(slots[i], EntityType::PERSON) || !is_unlabelled(slots[i + 1])) continue;
        if (!has_refined(tokens[i], kFirstNameFact)) continue;
        // A title already took the names after it.
        if (tokens[group_extent(slots, i).first].has(kTitleFact)) continue;
        // Only from the last token of the person's span.
        std::size_t j = i + 1;
        while (j < n && j <= i + kFamilyWords && is_unlabelled(slots[j]) &&
               family_word(tokens[j])) {
            label_slot(slots[j], EntityType::PERSON, kFollowerConfidence, slots[i].group);
            ++j;
        }
        i = j - 1;
    }
}

// "محمد بن علي": two persons joined by a connector are one.
void join_connected_names(Tokens tokens, Slots slots) {
    const std::size_t n = tokens.size();
    for (std::size_t i = 0; i + 2 < n; ++i) {
        if (!has_label(slots[i], EntityType::PERSON) || !is_unlabelled(slots[i + 1]) ||
            !tokens[i + 1].has(kNameConnectorFact) ||
            !has_label(slots[i + 2], EntityType::PERSON)) {
            continue;
        }
        const std::int32_t group = slots[i].group;
        const auto [first, last] = group_extent(slots, i + 2);
        label_slot(slots[i + 1], EntityType::PERSON, kFollowerConfidence, group);
        for (std::size_t k = first; k <= last; ++k) slots[k].group = group;
        i = last - 1;
    }
}

}  // namespace

namespace {

// The refined facts of any token, so that a pass whose words are absent is skipped.
std::uint64_t facts_present(Tokens tokens) noexcept {
    std::uint64_t present = 0;
    for (const NerToken& token : tokens) present |= token.refined;
    return present;
}

bool any_labelled(Slots slots) noexcept {
    return std::any_of(slots.begin(), slots.end(),
                       [](const NerSlot& slot) { return !is_unlabelled(slot); });
}

}  // namespace

void refined_passes_before(const NerKnowledge& ner, Tokens tokens, Slots slots,
                           std::int32_t& next_group) {
    const RefinedIndex& index = *ner.refined();
    const std::uint64_t present = facts_present(tokens);
    const auto has = [present](std::uint64_t facts) { return (present & facts) != 0; };
    const bool seeded = any_labelled(slots);
    if (seeded) correct_seeds(tokens, slots);
    if (seeded || has(kNumberWordFact | kOneFact | kDigitsFact)) {
        number_rules(tokens, slots, next_group);
    }
    if (has(kYearWordFact)) year_rule(tokens, slots, next_group);
    if (has(kPeriodWordFact)) period_rule(tokens, slots, next_group);
    if (has(kDayWordFact)) weekday_rule(tokens, slots, next_group);
    if (has(kEarthNameFact)) earth_rule(tokens, slots, next_group);
    if (has(kEventNameFact | kEventHeadFact)) {
        multi_word_rule(index, tokens, slots, next_group, true);
    }
    if (has(kLatinNameHeadFact)) multi_word_rule(index, tokens, slots, next_group, false);
    if (has(kOrgHeadFact)) org_head_rule(tokens, slots, next_group);
}

void refined_passes_after(Tokens tokens, Slots slots, std::int32_t& next_group) {
    const std::uint64_t present = facts_present(tokens);
    if (any_labelled(slots)) {
        trim_trigger_spans(tokens, slots);
        trim_title_persons(tokens, slots);
        if ((present & kFirstNameFact) != 0) family_name_rule(tokens, slots);
        join_connected_names(tokens, slots);
    }
    if ((present & kLatinFact) != 0) latin_names_rule(tokens, slots, next_group);
}

void trim_span_clitics(const NerKnowledge& ner, Tokens tokens, std::vector<EntitySpan>& spans) {
    const GazetteerNames& names = ner.names();
    const auto known_itself = [&](std::string_view word) {
        return names.person_names.contains(word) || names.place_names.contains(word) ||
               names.organisations.names.contains(word) || ner.groups().any_group.contains(word);
    };
    const auto known_rest = [&](std::string_view rest) {
        if (known_itself(rest)) return true;
        const std::uint32_t facts = token_facts(ner, rest, false, {});
        if ((facts & kGazetteerFacts) != 0) return true;
        const RefinedIndex* index = ner.refined();
        return index != nullptr &&
               (index->facts_of(rest) & (kEventNameFact | kEventHeadFact | kNumberWordFact |
                                         kPeriodWordFact | kOrgHeadFact | kYearWordFact)) != 0;
    };
    for (EntitySpan& span : spans) {
        if (span.token_indices.empty()) continue;
        const std::string_view text = tokens[span.token_indices.front()].text;
        if (text.empty() || is_ascii_letter(text.front()) || known_itself(text)) continue;
        std::size_t cut = 0;
        if (text.starts_with(kDoubleLam) && text.size() > kDoubleLam.size() + 4 &&
            known_rest(std::string(kArticle) + std::string(text.substr(kDoubleLam.size())))) {
            cut = kDoubleLam.size();
        } else if (const std::string_view rest = after_clitic(text);
                   !rest.empty() && known_rest(rest)) {
            cut = text.size() - rest.size();
        }
        if (cut == 0) continue;
        span.text.erase(0, cut);
        span.start += unicode::code_point_count(text.substr(0, cut));
    }
}

}  // namespace qalamor
