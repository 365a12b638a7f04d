// Tests of knowledge made at run time: the strict reading of documents (every
// fault named by document, line and column), additions checked item by item,
// additions taking effect through the same rules as the standard lists, and
// the standard knowledge left as it was.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "codeswitch/codeswitch.hpp"
#include "knowledge/build.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/ner_driver.hpp"
#include "normalize/arabizi.hpp"
#include "resources/json_document.hpp"

namespace qalamor {
namespace {

// Returns the KnowledgeError message, or "no error" when building succeeds, so an accepted bad
// case shows up as a readable mismatch; other exception types pass through and fail the test.
std::string error_of(const KnowledgeSources& sources) {
    try {
        (void)build_knowledge(sources);
    } catch (const KnowledgeError& error) {
        return error.what();
    }
    return "no error";
}

// The single document is always named doc.json, which is why the expected messages begin with
// "doc.json:".
KnowledgeSources with_document(DocumentKind kind, std::string text) {
    KnowledgeSources sources;
    sources.documents.push_back({kind, KnowledgeDocument{"doc.json", std::move(text)}});
    return sources;
}

// Entities of `phrase` as "TYPE:text" strings.
std::vector<std::string> entities(const Knowledge& k, std::string_view phrase) {
    std::vector<std::string> out;
    // Default recognizer settings and no label filter, so every entity found is listed in order.
    for (const EntitySpan& e : run_ner(phrase, k, NerConfig{}, std::nullopt).entities) {
        out.push_back(std::string(to_text(e.entity_type)) + ":" + e.text);
    }
    return out;
}

TEST(JsonDocument, ReadsStrictJson) {
    // The surrogate-pair escape has to come out as one code point, and -2.5e1 has to read as
    // -25.0.
    const JsonNode root =
        read_json_document(R"( {"a": [1, -2.5e1, true, null], "b": "\u0645\ud83d\ude00\n"} )");
    ASSERT_EQ(root.kind, JsonNode::Kind::object);
    ASSERT_EQ(root.members.size(), 2u);
    EXPECT_EQ(root.members[0].value.items[1].number, -25.0);
    EXPECT_EQ(root.members[1].value.string, "م\U0001F600\n");
    // The offset is a byte count from the very start, leading space included: the value's opening
    // quote is at 37, after the 32 bytes of ` {"a": [1, -2.5e1, true, null], ` and the 5 bytes of
    // `"b": `.
    EXPECT_EQ(root.members[1].value.offset, 37u);
}

TEST(JsonDocument, FaultsAndTheirPlaces) {
    struct Case {
        std::string_view text;
        std::size_t offset;
        std::string_view message;
    };
    // Each offset is the byte where reading stopped. In "[1,]" it is 3, the ']' that stands where
    // a value was due. For the repeated member it is 9, the quote of the second "a". For the lone
    // surrogate it is 2, the backslash. For the unterminated string it is 5, the end of the text.
    const Case cases[] = {
        {"", 0, "Expecting value"},
        {"[1,]", 3, "Expecting value"},
        {"{\"a\": 1, \"a\": 2}", 9, "the member 'a' occurs twice"},
        {"[\"\\ud800\"]", 2, "lone surrogate escape in a string"},
        {"[1e999]", 1, "number out of range"},
        {"[01]", 2, "Expecting ',' delimiter"},
        {"[\"a\tb\"]", 3, "Invalid control character in a string"},
        {"\xEF\xBB\xBF[]", 0, "the document starts with a byte-order mark"},
        {"[\"\xC0\xAF\"]", 2, "the document is not valid UTF-8"},
        {"[] []", 3, "unexpected text after the JSON document"},
        {"[\"abc", 5, "Unterminated string"},
        {"{\"a\" 1}", 5, "Expecting ':' delimiter"},
        {"tru", 0, "Expecting value"},
    };
    // Every case has to throw JsonError; ADD_FAILURE records an accepted text and the loop goes on
    // to the next case.
    for (const Case& c : cases) {
        try {
            (void)read_json_document(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const JsonError& error) {
            EXPECT_EQ(error.what(), c.message) << c.text;
            EXPECT_EQ(error.offset(), c.offset) << c.text;
        }
    }
    // Deep nesting is refused, not a stack overflow.
    EXPECT_THROW((void)read_json_document(std::string(100000, '[')), JsonError);
}

TEST(KnowledgeDocuments, FaultsNameDocumentLineAndColumn) {
    struct Case {
        DocumentKind kind;
        std::string text;
        std::string message;
    };
    // Positions are line:column, both counted from 1, and columns count code points, not bytes. In
    // the second case the three-letter name fills columns 3 to 5, so the quote of the spaced item
    // sits at 9. In the lexicon cases 11 is the '{' of the reading and 10 is the '[' of the
    // arabizi value.
    const Case cases[] = {
        {DocumentKind::person_names, "[\"علي\",\n 5]",
         "doc.json:2:2: an item of the document must be a JSON string, found a number"},
        {DocumentKind::person_names, "[\"علي\", \" حسن\"]",
         "doc.json:1:9: the item ' حسن' of the document: it begins or ends with a space"},
        {DocumentKind::place_names, "{}",
         "doc.json:1:1: the document must be a JSON array, found a object"},
        {DocumentKind::lexicon, "{\"بزاف\": [{\"lang\": \"darija\", \"prob\": 100}]}",
         "doc.json:1:11: a reading of 'بزاف' lacks 'category'"},
        {DocumentKind::lexicon,
         "{\"بزاف\": [{\"lang\": \"darja\", \"prob\": 100, \"category\": \"x\"}]}",
         "doc.json:1:11: a reading of 'بزاف': \"lang\" must be one of 'darija', 'fr', 'en', "
         "'es', not 'darja'"},
        {DocumentKind::lexicon,
         "{\"بزاف\": [{\"lang\": \"fr\", \"prob\": 100, \"category\": \"x\", \"latin\": 1}]}",
         "doc.json:1:65: a reading of 'بزاف' has the unknown member 'latin'"},
        {DocumentKind::lexicon,
         "{\"بزاف\": [{\"lang\": \"fr\", \"prob\": 300, \"category\": \"x\"}]}",
         "doc.json:1:11: a reading of 'بزاف': \"prob\" must be a number from 0 to 100"},
        {DocumentKind::arabizi_dictionary, "{\"bzaf\": [\"بزاف\"]}",
         "doc.json:1:10: the value of 'bzaf' must be a JSON string, found a array"},
        {DocumentKind::ner_groups, "{\"nationalities\": [], \"religions\": [], \"languages\": []}",
         "doc.json:1:1: the document must have exactly the members 'nationalities', "
         "'languages', 'religions', in that order"},
        {DocumentKind::semantic_words, "[]",
         "doc.json:1:1: the document must be a JSON object, found a array"},
        {DocumentKind::person_names, "[\"a\"", "doc.json:1:5: Expecting ',' delimiter"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(with_document(c.kind, c.text)), c.message);

    // A second document of a kind already given is refused, and the message names the second one
    // first.
    KnowledgeSources twice = with_document(DocumentKind::place_names, "[]");
    twice.documents.push_back({DocumentKind::place_names, KnowledgeDocument{"other.json", "[]"}});
    EXPECT_EQ(error_of(twice), "other.json: a second document of the same kind as doc.json");
}

// Builds a ner_words document with all fourteen tables empty except name_clitics, which gets the
// 70 items "p0" to "p69". The message counts the distinct prefixes of the three prefix tables
// together against the limit of 62.
TEST(KnowledgeDocuments, TooManyRecognizerPrefixesIsAnError) {
    std::string tables = "{";
    const char* names[] = {"boundary_words",  "title_words",          "place_trigger_words",
                           "building_words",  "org_trigger_words",    "institution_words",
                           "facility_words",  "event_words",          "name_clitics",
                           "norp_prefixes",   "place_prefixes",       "org_modifier_words",
                           "name_connectors", "location_prepositions"};
    for (const char* name : names) {
        // The separator is added only once something follows the opening brace, so the first table
        // gets none.
        tables += std::string(tables.size() > 1 ? ", " : "") + "\"" + name + "\": [";
        if (std::string_view(name) == "name_clitics") {
            for (int i = 0; i < 70; ++i) tables += (i ? ", \"p" : "\"p") + std::to_string(i) + "\"";
        }
        tables += "]";
    }
    tables += "}";
    EXPECT_EQ(error_of(with_document(DocumentKind::ner_words, tables)),
              "doc.json:1:1: 'name_clitics', 'place_prefixes' and 'norp_prefixes' hold 70 "
              "distinct prefixes; the recognizer tells at most 62 apart");
}

// Items are numbered from 1 within their list. A control character appears escaped in the message,
// so the quoted item reads 'Casa\nblanca'.
TEST(KnowledgeAdditions, BadItemsAreNamed) {
    struct Case {
        KnowledgeSources sources;
        std::string message;
    };
    std::vector<Case> cases;
    {
        KnowledgeSources s;
        s.person_names = {"سعيدة", ""};
        cases.push_back({s, "person_names item 2 (''): it is empty"});
    }
    {
        KnowledgeSources s;
        s.places = {"Casa\nblanca"};
        cases.push_back({s,
                         "places item 1 ('Casa\\nblanca'): it holds a line break or another "
                         "control character"});
    }
    {
        KnowledgeSources s;
        s.nationality_words = {"\xff"};
        cases.push_back({s, "nationality_words item 1 ('\xff'): it is not valid UTF-8"});
    }
    {
        KnowledgeSources s;
        s.arabizi = {{"bzaf bzaf", "بزاف"}};
        cases.push_back({s,
                         "arabizi item 1 ('bzaf bzaf'): an Arabizi word is one word, without "
                         "spaces"});
    }
    {
        KnowledgeSources s;
        s.lexicon = {{"طوموبيل", {LexiconReading{"french", "automobile", 100.0, "nouns"}}}};
        cases.push_back({s,
                         "lexicon item 1 ('طوموبيل'): \"lang\" must be one of 'darija', "
                         "'fr', 'en', 'es', not 'french'"});
    }
    {
        KnowledgeSources s;
        // The two-word place passes, so only the five-word item, over the four-word match limit,
        // is named.
        s.places = {"سيدي بنور", "a b c d e"};
        cases.push_back({s, "places item 2 ('a b c d e'): it has 5 words; at most 4 are matched"});
    }
    {
        KnowledgeSources s;
        s.nationality_words = {"الكندي الجديد"};
        cases.push_back({s, "nationality_words item 1 ('الكندي الجديد'): it must be one word"});
    }
    for (const Case& c : cases) EXPECT_EQ(error_of(c.sources), c.message);
}

TEST(KnowledgeAdditions, TaughtOrganisationsAndNamesOfSeveralWords) {
    KnowledgeSources sources;
    sources.organisations = {"الرجاء", "الاتحاد الأوروبي", "Maroc Telecom"};
    sources.person_names = {"Fatima Zahra"};
    const auto taught = build_knowledge(sources);
    EXPECT_EQ(entities(*taught, "ماتش الرجاء و الاتحاد الأوروبي"),
              (std::vector<std::string>{"ORG:الرجاء", "ORG:الاتحاد الأوروبي"}));
    // After a prefix, and with the article put back after it.
    EXPECT_EQ(entities(*taught, "مشجع للرجاء"), (std::vector<std::string>{"ORG:للرجاء"}));
    EXPECT_EQ(entities(*taught, "خدام ف Maroc Telecom"),
              (std::vector<std::string>{"ORG:Maroc Telecom"}));
    EXPECT_EQ(entities(*taught, "شفت Fatima Zahra"),
              (std::vector<std::string>{"PERSON:Fatima Zahra"}));
    // The standard knowledge has no organisations, so the same phrase gives no entity there.
    EXPECT_EQ(entities(standard_knowledge(), "ماتش الرجاء"), std::vector<std::string>{});
}

TEST(KnowledgeAdditions, TaughtWordsWorkThroughTheRules) {
    KnowledgeSources sources;
    sources.person_names = {"سعيدة", "Simo"};
    sources.places = {"تمارة", "عين السبع"};
    sources.nationality_words = {"الهولندي"};
    sources.arabizi = {{"TbarkLah", "تبارك الله"}};
    sources.lexicon = {{"بزاف", {LexiconReading{"es", std::nullopt, 100.0, "test"}}},
                       {"قلمور", {LexiconReading{"fr", "calamar", 100.0, "nouns"}}}};
    const auto taught = build_knowledge(sources);
    const Knowledge& standard = standard_knowledge();

    // A name with its clitic, a place after its prefix, a two-word place.
    EXPECT_EQ(entities(*taught, "مشات وسعيدة لتمارة"),
              (std::vector<std::string>{"PERSON:وسعيدة", "LOC:لتمارة"}));
    EXPECT_EQ(entities(*taught, "ساكن ف عين السبع"), (std::vector<std::string>{"LOC:عين السبع"}));
    EXPECT_EQ(entities(*taught, "الهولندي جا"), (std::vector<std::string>{"MISC:الهولندي"}));
    // Taught names reach only the knowledge built from them; the standard knowledge still finds
    // nothing here.
    EXPECT_EQ(entities(standard, "مشات وسعيدة لتمارة"), std::vector<std::string>{});
    // The standard lists are still there.
    EXPECT_EQ(entities(*taught, "محمد ف فاس"),
              (std::vector<std::string>{"PERSON:محمد", "LOC:فاس"}));

    // Arabizi words are looked up in lower case.
    EXPECT_EQ(arabizi_to_arabic("TBARKLAH bzaf", taught->arabizi), "تبارك الله بزاف");
    // Without the taught dictionary the same word does not turn into the taught Arabic.
    EXPECT_NE(arabizi_to_arabic("tbarklah", standard.arabizi), "تبارك الله");

    // A taught key replaces the readings; others keep theirs.
    const auto readings = taught->lexicon.find("بزاف");
    ASSERT_TRUE(readings.has_value());
    ASSERT_EQ(readings->size(), 1u);
    EXPECT_EQ((*readings)[0].lang, Language::es);
    // Only one key is new, because the other replaces an existing entry, so the lexicon grows by
    // exactly one.
    EXPECT_EQ(taught->lexicon.size(), standard.lexicon.size() + 1);
    // The taught lexicon also reaches the code-switch analysis, not just lookups.
    EXPECT_EQ(analyze_codeswitch("قلمور", *taught).tokens.at(0).lang, Language::fr);
    const auto standard_readings = standard.lexicon.find("بزاف");
    ASSERT_TRUE(standard_readings.has_value());
    EXPECT_EQ((*standard_readings)[0].lang, Language::darija);
}

TEST(KnowledgeAdditions, RefinedListsTurnTheRefinedRecognizerOn) {
    // The lists alone decide: a small set shows each rule with its own words.
    KnowledgeSources sources;
    // One list for each RefinedList value, indexed by the enum cast to size_t; lists that are not
    // set stay empty.
    std::array<std::vector<std::string>, kRefinedListCount> lists;
    const auto list = [&](RefinedList l) -> std::vector<std::string>& {
        return lists[static_cast<std::size_t>(l)];
    };
    list(RefinedList::money_units) = {"dh"};
    list(RefinedList::year_words) = {"عام"};
    list(RefinedList::events) = {"المسيرة الخضراء"};
    list(RefinedList::ambiguous_person_names) = {"حسن"};
    list(RefinedList::person_cues) = {"مع"};
    sources.refined_lists = lists;
    const auto refined = build_knowledge(sources);
    // The refined recognizer exists only when refined lists are given; the standard knowledge has
    // none.
    ASSERT_NE(refined->ner.refined(), nullptr);
    EXPECT_EQ(standard_knowledge().ner.refined(), nullptr);

    EXPECT_EQ(entities(*refined, "khlst 50 dh"), (std::vector<std::string>{"MONEY:50 dh"}));
    EXPECT_EQ(entities(*refined, "عام 1975 كانت المسيرة الخضراء"),
              (std::vector<std::string>{"DATE:عام 1975", "EVENT:المسيرة الخضراء"}));
    // "حسن" of the standard names needs its cue now.
    EXPECT_EQ(entities(*refined, "حسن من هادشي"), std::vector<std::string>{});
    // An ambiguous name is accepted once a cue word from person_cues comes before it.
    EXPECT_EQ(entities(*refined, "مشيت مع حسن"), (std::vector<std::string>{"PERSON:حسن"}));
    EXPECT_EQ(entities(standard_knowledge(), "حسن من هادشي"),
              (std::vector<std::string>{"PERSON:حسن"}));

    // Knowledge built on top keeps the lists; other knowledge never has them.
    KnowledgeSources on_top;
    // Building on a base carries over the base's refined recognizer together with its lists.
    on_top.base = refined;
    on_top.person_names = {"تاشفين"};
    EXPECT_NE(build_knowledge(on_top)->ner.refined(), nullptr);
    KnowledgeSources taught;
    taught.person_names = {"تاشفين"};
    EXPECT_EQ(build_knowledge(taught)->ner.refined(), nullptr);

    // Their items are checked as the other lists' are.
    list(RefinedList::weekdays) = {"tnin", "bad  item"};
    sources.refined_lists = lists;
    // The failing item is named by its position in its list, and the message uses one shared name
    // for the refined lists.
    EXPECT_EQ(error_of(sources),
              "refined recognizer words item 2 ('bad  item'): it holds two spaces in a row "
              "(words are separated by one space)");
}

// A document given in documents replaces the standard one of its kind: محمد is no longer a name
// and the dictionary holds only the one word.
TEST(KnowledgeDocuments, ReplaceTheirStandardDocument) {
    KnowledgeSources sources = with_document(DocumentKind::person_names, "[\"Ghita\"]");
    sources.documents.push_back(
        {DocumentKind::arabizi_dictionary, KnowledgeDocument{"a.json", "{\"salam\": \"سلام\"}"}});
    const auto k = build_knowledge(sources);
    EXPECT_EQ(entities(*k, "Ghita w محمد"), (std::vector<std::string>{"PERSON:Ghita"}));
    EXPECT_EQ(k->arabizi.size(), 1u);
    EXPECT_EQ(arabizi_to_arabic("salam", k->arabizi), "سلام");
}

}  // namespace
}  // namespace qalamor

namespace qalamor {
namespace {

TEST(KnowledgeTextLists, ItemsCommentsAndFaults) {
    // The byte-order mark, CRLF endings, blank lines and lines starting with '#' are skipped, and
    // surrounding spaces are trimmed, while the single space inside "Fatima Zahra" is kept.
    const KnowledgeDocument good{
        "names.txt", "\xEF\xBB\xBF# first names\r\nسعيدة\r\n\n  Ghita \n#x\nFatima Zahra"};
    EXPECT_EQ(read_text_list(good), (std::vector<std::string>{"سعيدة", "Ghita", "Fatima Zahra"}));
    const std::pair<std::string, std::string> bad[] = {
        {"a\nb  c\n",
         "names.txt:2: 'b  c': it holds two spaces in a row (words are separated by "
         "one space)"},
        {"a\n\nb\x01\n",
         "names.txt:3: 'b\\x01': it holds a line break or another control character"},
        {"a\n\xff\n", "names.txt:2: the line is not valid UTF-8"},
    };
    for (const auto& [text, message] : bad) {
        try {
            (void)read_text_list(KnowledgeDocument{"names.txt", text});
            ADD_FAILURE() << "accepted: " << text;
        } catch (const KnowledgeError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

TEST(KnowledgeSizes, StandardAndAdded) {
    // The sizes of the built-in lists, which other tests also rely on.
    const KnowledgeSizes standard = sizes_of(standard_knowledge());
    EXPECT_EQ(standard.lexicon_entries, 2187u);
    EXPECT_EQ(standard.arabizi_words, 427u);
    EXPECT_EQ(standard.person_names, 50u);
    EXPECT_EQ(standard.places, 67u);
    EXPECT_EQ(standard.organisations, 0u);

    KnowledgeSources sources;
    // Added documents extend the standard lists instead of replacing them. A place already listed
    // is not counted twice, so two places give 67 + 1 = 68.
    sources.added_documents.push_back(
        {DocumentKind::place_names, KnowledgeDocument{"p.json", "[\"تمارة\", \"فاس\"]"}});
    sources.added_documents.push_back({DocumentKind::arabizi_dictionary,
                                       KnowledgeDocument{"a.json", "{\"tbarklah\": \"تبارك\"}"}});
    const KnowledgeSizes added = sizes_of(*build_knowledge(sources));
    EXPECT_EQ(added.places, 68u);  // فاس was there already
    EXPECT_EQ(added.arabizi_words, 428u);

    KnowledgeSources bad;
    bad.added_documents.push_back(
        {DocumentKind::place_names, KnowledgeDocument{"p.json", "[\"تمارة\",\n \"\"]"}});
    // Faults in added documents carry the same file:line:column position as those in replacing
    // documents.
    EXPECT_EQ(error_of(bad), "p.json:2:2: the item '' of the document: it is empty");
}

// A near miss gets a suggestion: a missing letter (PERSN, DAT) or a difference in letter case
// (person). A longer different word, an unrelated word and empty text get none.
TEST(NearestName, SuggestsLikelyMisspellingsOnly) {
    const std::string_view labels[] = {"PERSON", "LOC", "ORG", "DATE", "TIME"};
    EXPECT_EQ(nearest_name("PERSN", labels), std::optional<std::string_view>("PERSON"));
    EXPECT_EQ(nearest_name("person", labels), std::optional<std::string_view>("PERSON"));
    EXPECT_EQ(nearest_name("LOCATION", labels), std::nullopt);
    EXPECT_EQ(nearest_name("xyz", labels), std::nullopt);
    EXPECT_EQ(nearest_name("DAT", labels), std::optional<std::string_view>("DATE"));
    EXPECT_EQ(nearest_name("", labels), std::nullopt);
}

}  // namespace
}  // namespace qalamor
