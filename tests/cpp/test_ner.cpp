// Tests of the named-entity recognizer over hand-made token records with the
// standard knowledge: the facts worked out for a token, the Gazetteer, single
// rule passes on slots, the whole recognizer (seeding, pass order, span
// building) and the label filter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/internal_error.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/ner_driver.hpp"
#include "ner/ner_resources.hpp"
#include "ner/ner_rules.hpp"
#include "ner/ner_slots.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {
namespace {

using L = SemanticLabel;

// One hand-made token: its text, the router's semantic tag and the stem found by
// affix stripping (empty for none).
struct W {
    // Words are hand-made records: the semantic tag stands in for the router's tag, and an empty
    // stem means affix stripping found nothing.
    std::string_view text;
    std::optional<SemanticLabel> sem = std::nullopt;
    std::string_view stem = {};
};

// All tests share the recognizer knowledge of the standard knowledge.
const NerKnowledge& ner() {
    return standard_knowledge().ner;
}

// The facts of a token with this text and stem (empty for none).
std::uint32_t facts(std::string_view text, std::string_view stem = {}) {
    // An empty stem is passed on as "no stem", so the stem check is skipped.
    return token_facts(ner(), text, !stem.empty(), stem);
}

bool has(std::string_view text, NerFact fact, std::string_view stem = {}) {
    return (facts(text, stem) & fact) != 0;
}

// The tokens of words separated by one space and their recognizer records, as
// the router and ner_tokens would make them; the records view the tokens' texts.
struct Phrase {
    // The records hold views of the tokens' texts, so the tokens must outlive the records and must
    // not be moved one by one.
    std::vector<Token> tokens;
    std::vector<NerToken> records;
};

Phrase make_tokens(const std::vector<W>& words) {
    Phrase phrase;
    phrase.tokens.reserve(words.size());
    std::uint64_t offset = 0;
    for (const W& word : words) {
        phrase.tokens.push_back(Token{std::string(word.text), offset, false});
        // Offsets count code points plus one for the single space, so after "زنقة" (4 code points)
        // the next token starts at 5.
        offset += unicode::code_point_count(word.text) + 1;
    }
    // Records are made only after every token is in place, because a later push_back could move
    // the texts they view.
    for (std::size_t i = 0; i < words.size(); ++i) {
        NerToken record;
        record.text = phrase.tokens[i].text;
        // The form is the stem when one is given and the text otherwise, matching how facts are
        // worked out just below.
        record.form = words[i].stem.empty() ? record.text : words[i].stem;
        record.semantic = words[i].sem;
        record.index = i;
        record.char_offset = phrase.tokens[i].char_offset;
        record.facts = facts(record.text, words[i].stem);
        phrase.records.push_back(record);
    }
    return phrase;
}

// Taken by value, so the records and the tokens they view travel together into the call.
NerResult recognize(Phrase phrase, const NerConfig& config) {
    return recognize_entities(ner(), phrase.records, config, phrase.tokens);
}

// ---------------------------------------------------------------------------
// Token facts and Gazetteer

struct TokenFactCase {
    const char* what;
    NerFact fact;
    std::string_view text;
    std::string_view stem;
    bool expected;
};

TEST(NerPredicates, TokenTestsUseTheFourFormsAndTheStem) {
    // The cases show that one leading conjunction may be removed, that the article is optional on
    // a listed entry, and that two prefixes are not removed. The stem is checked for organisation,
    // facility and place nouns but not for building words.
    const TokenFactCase cases[] = {
        {"title as listed", kTitleFact, "الحاج", {}, true},
        {"conjunction before bare entry", kTitleFact, "وحاج", {}, true},
        {"conjunction before entry with article", kTitleFact, "والحاج", {}, true},
        {"only one prefix is removed", kTitleFact, "للحاج", {}, false},
        {"entry written without its article", kTitleFact, "أستاذ", {}, true},
        {"article before bare entry", kOrgTriggerFact, "الشركة", {}, true},
        {"conjunction plus article is two prefixes", kOrgTriggerFact, "والشركة", {}, false},
        {"organisation through the stem", kOrgTriggerFact, "بالشركة", "شركة", true},
        {"building word through the text", kPlaceTriggerFact, "باب", {}, true},
        {"building word with article", kPlaceTriggerFact, "الباب", {}, true},
        {"stem is not compared with building words", kPlaceTriggerFact, "ببابو", "باب", false},
        {"stem is compared with place nouns", kPlaceTriggerFact, "فزنقة", "زنقة", true},
        {"facility word", kFacilityFact, "سبيطار", {}, true},
        {"institution counts as facility", kFacilityFact, "المدرسة", {}, true},
        {"facility through the stem", kFacilityFact, "فالسبيطار", "سبيطار", true},
        {"event word with conjunction", kEventFact, "والعرس", {}, false},
        {"event word with article", kEventFact, "العرس", {}, true},
        {"ordinary word", kEventFact, "محمد", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(has(c.text, c.fact, c.stem), c.expected) << c.what << ": " << c.text;
    }
}

TEST(NerPredicates, BoundaryWords) {
    // Both listed words and punctuation marks count; empty text never does, and "-x" counts
    // because of its first character.
    const std::pair<std::string_view, bool> cases[] = {
        {"في", true}, {"ديالها", true}, {"و", true},     {"أو", true},  {"", false},
        {"؟", true},  {"«", true},      {"»", true},     {"،", true},   {"؛", true},
        {"-x", true}, {".", true},      {"\\", true},    {"`", true},   {"#", false},
        {"%", false}, {"5", false},     {"محمد", false}, {"فين", true}, {"والو", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(has(text, kBoundaryFact), expected) << text;
    }
}

TEST(NerPredicates, BoundaryCharactersAreTheFirstCharacterOnly) {
    // The 23 marks that make a boundary, each also with a word after it.
    const std::string_view marks[] = {"!", "\"", "'", "(", ")", ",", "-", ".", "/", ":", ";", "?",
                                      "[", "\\", "]", "`", "{", "}", "«", "»", "،", "؛", "؟"};
    for (std::string_view mark : marks) {
        EXPECT_TRUE(has(mark, kBoundaryFact)) << mark;
        EXPECT_TRUE(has(std::string(mark) + "محمد", kBoundaryFact)) << mark;
    }
    // Other ASCII symbols, and marks that only come later in the text, are not.
    const std::string_view others[] = {"#", "$", "%", "&",     "*",   "+",      "<",
                                       "=", ">", "^", "_",     "|",   "~",      "@",
                                       "0", "٣", "a", "محمد!", "x-y", "\u00a0", "…"};
    for (std::string_view text : others) EXPECT_FALSE(has(text, kBoundaryFact)) << text;
}

TEST(NerPredicates, OrgModifierForms) {
    // The article and the feminine ending are both optional on a modifier, while a lone ending and
    // empty text are not modifiers.
    const std::pair<std::string_view, bool> cases[] = {
        {"الوطني", true},    {"الوطنية", true}, {"وطنية", true}, {"وطني", true},
        {"العامة", true},    {"عامة", true},    {"عام", true},   {"الالعام", true},
        {"الإقليمية", true}, {"محمد", false},   {"ة", false},    {"", false},
    };
    for (const auto& [word, expected] : cases)
        EXPECT_EQ(is_org_modifier(ner(), word), expected) << word;
}

TEST(NerPredicates, PersonNames) {
    struct Case {
        std::string_view text, form;
        bool expected;
    };
    // With a stem, the stem alone decides, so even "xyz" with the stem محمد counts. Without one, a
    // single clitic is accepted, but an article prefix is refused unless the name itself begins
    // with the article.
    const Case cases[] = {
        {"محمد", "محمد", true},      {"بمحمد", "بمحمد", true},   {"وعلي", "وعلي", true},
        {"xyz", "محمد", true},       {"بمحمدو", "محمد", true},   {"بالمحمد", "بالمحمد", false},
        {"للمحمد", "للمحمد", false}, {"الحسين", "الحسين", true}, {"الحسن", "الحسن", true},
    };
    // The form is the stem when it differs from the text.
    const auto person = [](std::string_view text, std::string_view form) {
        return has(text, kPersonNameFact, form == text ? std::string_view{} : form);
    };
    for (const auto& c : cases) EXPECT_EQ(person(c.text, c.form), c.expected) << c.text;
    EXPECT_FALSE(person("", ""));
}

TEST(NerPredicates, PlaceNames) {
    // The cases fix which prefixed forms of a listed place count and which bare or differently
    // prefixed forms do not.
    const std::pair<std::string_view, bool> cases[] = {
        {"فاس", true},     {"بالرباط", true}, {"فالرباط", true}, {"لرباط", true},
        {"والرباط", true}, {"للمغرب", true},  {"وفاس", true},    {"رباط", false},
        {"الدار", false},  {"مغرب", false},   {"الفاس", true},   {"كرباط", false},
    };
    for (const auto& [word, expected] : cases)
        EXPECT_EQ(has(word, kPlaceNameFact), expected) << word;
}

TEST(NerPredicates, NorpWords) {
    const std::pair<std::string_view, bool> cases[] = {
        {"العربية", true},  {"بالعربية", true}, {"للعربية", false},  {"المغربي", true},
        {"بالمغربي", true}, {"والمغربي", true}, {"مغربي", false},    {"كالمغربي", false},
        {"كالمسلم", true},  {"مسلم", true},     {"والمسيحية", true}, {"للمغربي", false},
    };
    for (const auto& [word, expected] : cases) EXPECT_EQ(has(word, kNorpFact), expected) << word;
}

TEST(NerPredicates, LocationPrepositions) {
    // Only whole prepositions count; "فين" is not taken as "في" plus a letter.
    const std::pair<std::string_view, bool> cases[] = {
        {"في", true}, {"لل", true}, {"فين", false}, {"سبيطار", false}, {"", false},
    };
    for (const auto& [word, expected] : cases) {
        EXPECT_EQ(has(word, kLocationPrepositionFact), expected) << word;
    }
}

TEST(NerGazetteer, EmbeddedListsAndDuplicates) {
    const GazetteerNames& names = ner().names();
    const GazetteerGroups& groups = ner().groups();
    EXPECT_EQ(names.person_names.size(), 50u);
    EXPECT_EQ(names.place_names.size(), 67u);
    EXPECT_EQ(groups.nationalities.size(), 30u);
    EXPECT_EQ(groups.languages.size(), 18u);
    EXPECT_EQ(groups.religions.size(), 6u);
    // Places of several words are kept whole as single entries.
    for (std::string_view multi :
         {"الدار البيضاء", "بني ملال", "سيدي سليمان", "سيدي قاسم", "الفقيه بن صالح"}) {
        EXPECT_TRUE(names.place_names.contains(multi)) << multi;
    }

    NerLists lists;
    // Repeated names collapse, so three items with one repeat leave two names.
    lists.person_names = {"علي", "علي", "حسن"};
    EXPECT_EQ(NerKnowledge(lists).names().person_names.size(), 2u);
}

// ---------------------------------------------------------------------------
// Single passes on slots

struct SlotExpect {
    std::optional<EntityType> label;
    double confidence;
    std::int32_t group;
};
// The state of an untouched slot: no label, confidence 0 and group -1.
const SlotExpect kNone{std::nullopt, 0.0, -1};

using Pass = void (*)(const NerKnowledge&, std::span<const NerToken>, std::span<NerSlot>,
                      std::int32_t&);

struct PassCase {
    const char* what;
    Pass pass;
    std::vector<W> words;
    std::vector<SlotExpect> slots;
    // Each pass takes the next free group by reference, so this value shows how many groups the
    // seeding and the pass together used.
    std::int32_t next_group;  // after the pass
};

TEST(NerPasses, SlotsAndGroupCounter) {
    using enum EntityType;
    // Followers of a trigger get a lower confidence than the trigger (0.75 against 0.85, 0.8
    // against 0.9). A rule that gives up puts the counter back, as the organisation case ends at
    // 0. When a rule takes over seeded tokens, the group already on them is kept, so the taken
    // cardinals end up in the title's group 2.
    const PassCase cases[] = {
        {"place noun with two followers",
         place_trigger_rule,
         {{"زنقة"}, {"محمد"}, {"علي"}},
         {{LOC, 0.85, 0}, {LOC, 0.75, 0}, {LOC, 0.75, 0}},
         1},
        {"address trigger keeps its seeded group, number joins",
         place_trigger_rule,
         {{"رقم", L::ADDRESS}, {"12", L::CARDINAL}},
         {{LOC, 0.85, 0}, {LOC, 0.75, 0}},
         3},
        {"lone address trigger loses its label",
         place_trigger_rule,
         {{"رقم", L::ADDRESS}},
         {kNone},
         1},
        {"given-up organisation leaves the counter",
         org_trigger_rule,
         {{"شركة"}, {"في"}},
         {kNone, kNone},
         0},
        {"title with connectors only is dropped",
         title_person_rule,
         {{"الحاج"}, {"بن"}, {"بن"}, {"بنت"}, {"عبد"}},
         {kNone, kNone, kNone, kNone, kNone},
         0},
        {"title, name, connector, name",
         title_person_rule,
         {{"الحاج"}, {"محمد"}, {"بن"}, {"علي"}},
         {{PERSON, 0.9, 0}, {PERSON, 0.8, 0}, {PERSON, 0.8, 0}, {PERSON, 0.8, 0}},
         1},
        {"trailing connector leaves the person",
         title_person_rule,
         {{"الحاج"}, {"محمد"}, {"بن"}},
         {{PERSON, 0.9, 0}, {PERSON, 0.8, 0}, kNone},
         1},
        {"title takes over a cardinal and keeps its own group",
         title_person_rule,
         {{"سيدي"}, {"5", L::CARDINAL}, {"6", L::CARDINAL}},
         {{PERSON, 0.9, 2}, {PERSON, 0.8, 2}, {PERSON, 0.8, 2}},
         3},
        {"lone facility after a location preposition stands",
         facility_rule,
         {{"في"}, {"سبيطار"}},
         {kNone, {FACILITY, 0.85, 0}},
         1},
        {"institution with modifier turns into an organisation",
         facility_rule,
         {{"مدرسة"}, {"الوطنية"}},
         {{ORG, 0.85, 0}, {ORG, 0.75, 0}},
         1},
        {"second name joins, third opens a new person",
         person_gazetteer_rule,
         {{"محمد"}, {"علي"}, {"حسن"}},
         {{PERSON, 0.7, 0}, {PERSON, 0.7, 0}, {PERSON, 0.7, 1}},
         2},
        {"every nationality word is its own entity",
         norp_rule,
         {{"المغربي"}, {"المسلم"}},
         {{MISC, 0.8, 0}, {MISC, 0.8, 1}},
         2},
    };
    // Semantic seeding always runs before the single pass, as the whole recognizer does, so seeded
    // labels and groups are already in the slots.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Phrase phrase = make_tokens(c.words);
        std::vector<NerSlot> slots(phrase.records.size());
        std::int32_t next_group = 0;
        seed_semantic_entities(phrase.records, slots, next_group);
        c.pass(ner(), phrase.records, slots, next_group);
        ASSERT_EQ(slots.size(), c.slots.size());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            EXPECT_EQ(slots[i].label, c.slots[i].label) << "slot " << i;
            EXPECT_DOUBLE_EQ(slots[i].confidence, c.slots[i].confidence) << "slot " << i;
            EXPECT_EQ(slots[i].group, c.slots[i].group) << "slot " << i;
        }
        EXPECT_EQ(next_group, c.next_group);
    }
}

TEST(NerPasses, MismatchedSlotsAreAnInternalError) {
    // Two tokens against one slot: every pass and build_spans must throw InternalError instead of
    // reading past the slots.
    const Phrase phrase = make_tokens({{"زنقة"}, {"محمد"}});
    const std::span<const NerToken> tokens = phrase.records;
    std::vector<NerSlot> slots(1);
    std::int32_t next_group = 0;
    const Pass passes[] = {title_person_rule,    place_trigger_rule, org_trigger_rule,
                           facility_rule,        event_rule,         person_gazetteer_rule,
                           place_gazetteer_rule, norp_rule};
    for (Pass pass : passes) EXPECT_THROW(pass(ner(), tokens, slots, next_group), InternalError);
    EXPECT_THROW(build_spans(tokens, slots), InternalError);
}

// ---------------------------------------------------------------------------
// The whole recognizer

struct EntityExpect {
    EntityType type;
    // An inclusive range of token indices, expanded into the full index list when compared.
    std::size_t first;
    std::size_t last;
    double confidence;
};

struct RecognizerCase {
    const char* what;
    std::vector<W> words;
    std::vector<EntityExpect> entities;
};

void expect_entities(const NerResult& result, const std::vector<EntityExpect>& expected) {
    ASSERT_EQ(result.entities.size(), expected.size());
    for (std::size_t e = 0; e < expected.size(); ++e) {
        const EntitySpan& span = result.entities[e];
        const EntityExpect& want = expected[e];
        EXPECT_EQ(span.entity_type, want.type) << "entity " << e;
        std::vector<std::uint64_t> indices;
        for (std::size_t k = want.first; k <= want.last; ++k) indices.push_back(k);
        EXPECT_EQ(span.token_indices, indices) << "entity " << e;
        EXPECT_DOUBLE_EQ(span.confidence, want.confidence) << "entity " << e;
    }
}

TEST(NerRecognizer, EntitiesFromSeedsAndPasses) {
    using enum EntityType;
    // Seeded labels carry 0.95, trigger rules 0.85, titled persons 0.9, nationality words 0.8 and
    // gazetteer names and places 0.7. In these cases a span carries the confidence of its trigger,
    // not that of its followers.
    const RecognizerCase cases[] = {
        {"empty", {}, {}},
        {"neighbouring cardinals join",
         {{"3", L::CARDINAL}, {"4", L::CARDINAL}},
         {{CARDINAL, 0, 1, 0.95}}},
        {"cardinal next to date stays apart",
         {{"3", L::CARDINAL}, {"يناير", L::DATE}},
         {{CARDINAL, 0, 0, 0.95}, {DATE, 1, 1, 0.95}}},
        {"punctuation is never an entity", {{"!", L::PUNCT}, {"?", L::PUNCT}}, {}},
        // Place nouns.
        {"place noun with names", {{"زنقة"}, {"محمد"}, {"علي"}}, {{LOC, 0, 2, 0.85}}},
        {"ordinal stops the place",
         {{"زنقة"}, {"محمد"}, {"الخامس", L::ORDINAL}},
         {{LOC, 0, 1, 0.85}, {ORDINAL, 2, 2, 0.95}}},
        {"address and number", {{"رقم", L::ADDRESS}, {"12", L::CARDINAL}}, {{LOC, 0, 1, 0.85}}},
        {"place noun at the end", {{"مشيت"}, {"زنقة", L::ADDRESS}}, {}},
        {"place noun before a boundary", {{"زنقة"}, {"في"}, {"الدار"}}, {}},
        {"place noun before punctuation", {{"زنقة"}, {"،", L::PUNCT}}, {}},
        {"place noun before another", {{"زنقة"}, {"شارع"}}, {}},
        {"three followers at most",
         {{"شارع"}, {"طويل"}, {"قديم"}, {"واسع"}, {"نقي"}},
         {{LOC, 0, 3, 0.85}}},
        // Organisations, facilities, events.
        {"lone organisation noun", {{"شركة"}}, {}},
        {"organisation noun before a labelled word",
         {{"شركة"}, {"5", L::CARDINAL}},
         {{CARDINAL, 1, 1, 0.95}}},
        {"organisation takes two words",
         {{"وزارة"}, {"الصحة"}, {"العمومية"}, {"الجديدة"}},
         {{ORG, 0, 2, 0.85}, {LOC, 3, 3, 0.7}}},
        {"lone facility noun", {{"مشيت"}, {"سبيطار"}}, {}},
        {"facility after a location preposition", {{"في"}, {"سبيطار"}}, {{FACILITY, 1, 1, 0.85}}},
        {"affixed facility stands alone",
         {{"مشيت"}, {"فالسبيطار", std::nullopt, "سبيطار"}},
         {{FACILITY, 1, 1, 0.85}}},
        {"school with modifier is an organisation", {{"مدرسة"}, {"الوطنية"}}, {{ORG, 0, 1, 0.85}}},
        {"school with article and modifier", {{"المدرسة"}, {"الوطنية"}}, {{ORG, 0, 1, 0.85}}},
        {"school with a name stays a facility",
         {{"مدرسة"}, {"ابن"}, {"خلدون"}},
         {{FACILITY, 0, 2, 0.85}}},
        {"market is no institution", {{"سوق"}, {"الوطني"}}, {{FACILITY, 0, 1, 0.85}}},
        {"facility follower refused only by organisation nouns",
         {{"مسجد"}, {"سوق"}},
         {{FACILITY, 0, 1, 0.85}}},
        {"a stem equal to the text is no affix",
         {{"مشيت"}, {"سبيطار", std::nullopt, "سبيطار"}},
         {}},
        {"institution found through its stem",
         {{"فالمدرسة", std::nullopt, "مدرسة"}, {"الوطنية"}},
         {{ORG, 0, 1, 0.85}}},
        {"modifier found through the follower's stem",
         {{"مدرسة"}, {"بالوطنية", std::nullopt, "وطنية"}},
         {{ORG, 0, 1, 0.85}}},
        {"organisation noun refuses another as follower",
         {{"شركة"}, {"بنك"}, {"المغرب"}},
         {{ORG, 1, 2, 0.85}}},
        {"event noun refuses another as follower",
         {{"عرس"}, {"عيد"}, {"الفطر"}},
         {{EVENT, 1, 2, 0.85}}},
        {"place noun with another seeded label is left alone",
         {{"زنقة", L::DATE}, {"الزرقا"}},
         {{DATE, 0, 0, 0.95}}},
        {"event before person names", {{"عرس"}, {"خالد"}}, {{EVENT, 0, 1, 0.85}}},
        // Persons.
        {"title, names and connector",
         {{"الحاج"}, {"محمد"}, {"بن"}, {"علي"}},
         {{PERSON, 0, 3, 0.9}}},
        {"third name after a title is a new person",
         {{"الحاج"}, {"محمد"}, {"أمين"}, {"رشيد"}},
         {{PERSON, 0, 2, 0.9}, {PERSON, 3, 3, 0.7}}},
        {"ordinal after a title joins",
         {{"مولاي"}, {"الحسن"}, {"الثاني", L::ORDINAL}},
         {{PERSON, 0, 2, 0.9}}},
        {"lone title", {{"الحاج"}}, {}},
        {"title before a boundary", {{"الحاج"}, {"في"}, {"الدار"}}, {}},
        {"title before a connector only", {{"الحاج"}, {"بن"}}, {}},
        {"title before money",
         {{"الحاج"}, {"100", L::MONEY}, {"درهم", L::MONEY}},
         {{MONEY, 1, 2, 0.95}}},
        {"title before percent", {{"الحاج"}, {"5%", L::PERCENT}}, {{PERCENT, 1, 1, 0.95}}},
        {"title before another title", {{"الحاج"}, {"سيدي"}, {"محمد"}}, {{PERSON, 1, 2, 0.9}}},
        {"two names", {{"محمد"}, {"علي"}}, {{PERSON, 0, 1, 0.7}}},
        {"conjunction starts a new person",
         {{"محمد"}, {"وعلي"}},
         {{PERSON, 0, 0, 0.7}, {PERSON, 1, 1, 0.7}}},
        {"names pair up", {{"محمد"}, {"علي"}, {"حسن"}}, {{PERSON, 0, 1, 0.7}, {PERSON, 2, 2, 0.7}}},
        {"name with a clitic", {{"بمحمد"}}, {{PERSON, 0, 0, 0.7}}},
        // Places and nationality words.
        {"single places",
         {{"فاس"}, {"و"}, {"بالرباط"}, {"و"}, {"للمغرب"}},
         {{LOC, 0, 0, 0.7}, {LOC, 2, 2, 0.7}, {LOC, 4, 4, 0.7}}},
        {"two-word place", {{"مشيت"}, {"الدار"}, {"البيضاء"}}, {{LOC, 1, 2, 0.7}}},
        {"three-word place before another word",
         {{"الفقيه"}, {"بن"}, {"صالح"}, {"زوينة"}},
         {{LOC, 0, 2, 0.7}}},
        {"title rule takes a place that starts with a title",
         {{"سيدي"}, {"قاسم"}},
         {{PERSON, 0, 1, 0.9}}},
        {"neighbouring places stay apart",
         {{"فاس"}, {"الجديدة"}},
         {{LOC, 0, 0, 0.7}, {LOC, 1, 1, 0.7}}},
        {"labelled token breaks a multi-word place",
         {{"الدار"}, {"البيضاء", L::DATE}},
         {{DATE, 1, 1, 0.95}}},
        {"nationality", {{"المغربي"}}, {{MISC, 0, 0, 0.8}}},
        {"religion", {{"مسلم"}}, {{MISC, 0, 0, 0.8}}},
        {"neighbouring nationality words stay apart",
         {{"المغربي"}, {"المسلم"}},
         {{MISC, 0, 0, 0.8}, {MISC, 1, 1, 0.8}}},
        {"nationality with conjunction", {{"والمغربي"}}, {{MISC, 0, 0, 0.8}}},
        // Gazetteer words found only through the stem.
        {"place through the stem", {{"فاسها", std::nullopt, "فاس"}}, {{LOC, 0, 0, 0.7}}},
        {"nationality through the stem",
         {{"مغربيتو", std::nullopt, "المغربي"}},
         {{MISC, 0, 0, 0.8}}},
        {"name through the stem", {{"محمدها", std::nullopt, "محمد"}}, {{PERSON, 0, 0, 0.7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_entities(recognize(make_tokens(c.words), NerConfig{}), c.entities);
    }
}

TEST(NerRecognizer, DisabledTriggersKeepOnlySeeds) {
    NerConfig config;
    config.disable_ner_triggers = true;
    // With the triggers off, titles, names and places give nothing; only the seeded cardinal
    // remains, and punctuation is never an entity.
    const auto result = recognize(
        make_tokens({{"الحاج"}, {"محمد"}, {"في"}, {"فاس"}, {"5", L::CARDINAL}, {"!", L::PUNCT}}),
        config);
    expect_entities(result, {{EntityType::CARDINAL, 4, 4, 0.95}});
}

TEST(NerRecognizer, SpanTextOffsetsAndTokenTags) {
    // Tokens separated by two spaces and a line break in the phrase.
    Phrase phrase = make_tokens({{"مشيت"}, {"الدار"}, {"البيضاء"}});
    // The offsets are moved to stand for extra whitespace, while the span text still joins the
    // token texts with a single space.
    phrase.records[1].char_offset = 6;
    phrase.records[2].char_offset = 14;
    const NerResult result = recognize(std::move(phrase), NerConfig{});
    ASSERT_EQ(result.entities.size(), 1u);
    const EntitySpan& span = result.entities[0];
    EXPECT_EQ(span.text, "الدار البيضاء");
    EXPECT_EQ(span.start, 6u);
    // The end is the last token's offset plus its code points: 14 + 7 = 21.
    EXPECT_EQ(span.end, 21u);  // "البيضاء" has seven code points

    ASSERT_EQ(result.tokens.size(), 3u);
    EXPECT_EQ(result.tokens[0].token, "مشيت");
    EXPECT_EQ(result.tokens[0].label, std::nullopt);
    EXPECT_EQ(result.tokens[0].index, 0u);
    EXPECT_EQ(result.tokens[2].token, "البيضاء");
    EXPECT_EQ(result.tokens[2].label, EntityType::LOC);
    EXPECT_EQ(result.tokens[2].index, 2u);
}

TEST(NerRecognizer, SpanBuildingSplitsGroupsAndFoldsConfidence) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Phrase phrase = make_tokens({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
    const std::span<const NerToken> tokens = phrase.records;
    std::vector<NerSlot> slots(5);
    // Slots 0 and 1 share label and group, so they make one span. Slot 2 has the same label but
    // another group, and slot 3 another label but the same group, so each makes its own span. Slot
    // 4 stays unlabelled and makes no span.
    label_slot(slots[0], EntityType::LOC, nan, 0);
    label_slot(slots[1], EntityType::LOC, 0.75, 0);
    label_slot(slots[2], EntityType::LOC, 0.7, 1);   // same label, other group
    label_slot(slots[3], EntityType::MISC, nan, 1);  // other label, same group
    const auto spans = build_spans(tokens, slots);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].token_indices, (std::vector<std::uint64_t>{0, 1}));
    // The NaN slot is passed over and the span takes 0.75 from its other slot.
    EXPECT_DOUBLE_EQ(spans[0].confidence, 0.75);
    EXPECT_EQ(spans[1].token_indices, (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(spans[2].text, "d");
    // A span whose only confidence is NaN reports 0.0, not NaN.
    EXPECT_EQ(spans[2].confidence, 0.0);
    EXPECT_FALSE(std::isnan(spans[2].confidence));
}

TEST(NerRecognizer, LabelFilter) {
    const auto run = [] {
        return recognize(make_tokens({{"محمد"}, {"في"}, {"فاس"}, {"5", L::CARDINAL}}), NerConfig{});
    };
    struct Case {
        const char* what;
        std::vector<std::string_view> labels;
        std::vector<EntityType> entity_types;
        std::vector<std::optional<EntityType>> tags;
    };
    using enum EntityType;
    // Labels match by exact, case-sensitive name. Entities keep their phrase order whatever the
    // list order, and the tags of removed entities are cleared as well.
    const Case cases[] = {
        {"empty list removes everything",
         {},
         {},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"persons only", {"PERSON"}, {PERSON}, {PERSON, std::nullopt, std::nullopt, std::nullopt}},
        {"two types",
         {"CARDINAL", "LOC"},
         {LOC, CARDINAL},
         {std::nullopt, std::nullopt, LOC, CARDINAL}},
        {"unknown and differently cased labels match nothing",
         {"FOO", "person"},
         {},
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The binding passes owned strings.
        const std::vector<std::string> owned(c.labels.begin(), c.labels.end());
        NerResult result = run();
        filter_ner_result(result, owned);
        std::vector<EntityType> types;
        for (const auto& span : result.entities) types.push_back(span.entity_type);
        EXPECT_EQ(types, c.entity_types);
        std::vector<std::optional<EntityType>> tags;
        for (const auto& tag : result.tokens) tags.push_back(tag.label);
        EXPECT_EQ(tags, c.tags);
    }
}

}  // namespace
}  // namespace qalamor
