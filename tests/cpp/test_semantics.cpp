// Tests of the semantic tagger: the word tables, the shape rules of one
// token, and the tagging pass over token sequences.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/knowledge.hpp"
#include "resources/semantic_words_data.hpp"
#include "semantics/semantic_label.hpp"
#include "semantics/shape.hpp"
#include "semantics/tagger.hpp"
#include "semantics/vocabulary.hpp"

namespace qalamor {
namespace {

// "-" for no label, otherwise the label text.
std::string render(const std::optional<SemanticLabel>& label) {
    // Both branches are built as std::string so the conditional operator has a single type and the
    // sequence overload below can append the result.
    return label ? std::string(to_text(*label)) : std::string("-");
}

// Joins one rendered label per token with single spaces, so a two-token tagging of "5 دراهم" as
// MONEY twice renders "MONEY MONEY", and an empty sequence renders as an empty string; this is the
// format of TagCase::expected.
std::string render(const SemanticLabels& labels) {
    std::string out;
    for (const auto& label : labels) {
        // The space goes before every label except the first, so the result has no leading or
        // trailing separator.
        if (!out.empty()) out += ' ';
        out += render(label);
    }
    return out;
}

// The source list of each list of the vocabulary.
const embedded::StringList& table_source(SemanticList list) {
    // The enum value is used directly as an index into embedded::semantic_words_lists, so this
    // relies on SemanticList enumerators being in the same order as those source lists.
    return embedded::semantic_words_lists[static_cast<std::size_t>(list)];
}

// A linear, byte-exact scan of one raw source list. It serves as a reference that does not depend
// on the vocabulary's own index. Duplicate entries do not matter because the first hit returns.
bool listed(SemanticList table, std::string_view word) {
    for (std::string_view entry : table_source(table)) {
        if (entry == word) return true;
    }
    return false;
}

// Token sequences are written with one space between tokens.
std::vector<std::string> split_tokens(std::string_view phrase) {
    // Splits on each single space: "5 دراهم" gives "5" then "دراهم". A trailing space adds no
    // empty token because the loop stops once the phrase is empty. Two spaces in a row would give
    // an empty token.
    std::vector<std::string> tokens;
    while (!phrase.empty()) {
        const std::size_t space = phrase.find(' ');
        tokens.emplace_back(phrase.substr(0, space));
        // The break must come after emplace_back so the last token is kept. Without it, space + 1
        // would wrap npos around to 0, and the loop would never advance.
        if (space == std::string_view::npos) break;
        phrase.remove_prefix(space + 1);
    }
    return tokens;
}

// ---------------------------------------------------------------------------
// Vocabulary

TEST(SemanticVocabulary, TablesHoldTheDistinctSourceWords) {
    // Each case pairs a table with the number of distinct words in its source list. The std::set
    // drops repeated source entries before counting, and each distinct word must then report that
    // table through classes(word).has.
    struct Case {
        SemanticList table;
        std::size_t distinct;
    };
    const Case cases[] = {
        {SemanticList::currency_words, 9},   {SemanticList::unit_words, 56},
        {SemanticList::duration_words, 13},  {SemanticList::day_part_words, 15},
        {SemanticList::day_part_phrases, 8}, {SemanticList::clock_hour_words, 21},
        {SemanticList::date_words, 59},      {SemanticList::period_words, 20},
        {SemanticList::weekday_words, 13},   {SemanticList::cardinal_words, 25},
        {SemanticList::ordinal_words, 62},   {SemanticList::fraction_words, 10},
        {SemanticList::address_words, 7},
    };
    const SemanticVocabulary& vocab = standard_knowledge().vocabulary;
    for (const Case& c : cases) {
        const embedded::StringList& source = table_source(c.table);
        const std::set<std::string_view> distinct(source.begin(), source.end());
        // Casting the table to int names the failing enumerator in the message.
        EXPECT_EQ(distinct.size(), c.distinct) << "table " << static_cast<int>(c.table);
        for (std::string_view word : distinct)
            EXPECT_TRUE(vocab.classes(word).has(c.table)) << word;
    }
}

// Membership is probed byte for byte. Tanween, hamza and tatweel variants are separate keys unless
// they are listed themselves. Entries with an inner space, such as "ذو الحجة", are single keys, so
// their first word alone is not a member. A word like "سنتيم" or "الرابعة" may belong to two
// tables at once.
TEST(SemanticVocabulary, MembershipIsByteExact) {
    struct Case {
        SemanticList table;
        std::string_view word;
        bool member;
    };
    const Case cases[] = {
        {SemanticList::day_part_words, "مساء", true},
        {SemanticList::day_part_words, "مساءا", false},  // extra final alif
        {SemanticList::day_part_words, "مساءً", true},    // tanween is its own entry
        {SemanticList::day_part_words, "ليلاً", true},
        {SemanticList::day_part_words, "ليلا", true},
        {SemanticList::day_part_words, "ظهرً", false},
        {SemanticList::ordinal_words, "أولاً", true},
        {SemanticList::ordinal_words, "اولا", false},  // hamza form differs
        {SemanticList::date_words, "أبريل", true},
        {SemanticList::date_words, "ابريل", true},
        {SemanticList::date_words, "أبريلـ", false},   // trailing tatweel
        {SemanticList::date_words, "ذو الحجة", true},  // entry with a space
        {SemanticList::date_words, "ذو", false},
        {SemanticList::unit_words, "ميلي أمبير", true},
        {SemanticList::unit_words, "كيلومتر مربع", true},
        {SemanticList::unit_words, "هكتار", true},
        {SemanticList::unit_words, "سنتيم", true},
        {SemanticList::currency_words, "سنتيم", true},
        {SemanticList::clock_hour_words, "التسعود", true},
        {SemanticList::duration_words, "ساعدين", true},
        {SemanticList::clock_hour_words, "الرابعة", true},
        {SemanticList::ordinal_words, "الرابعة", true},
        {SemanticList::weekday_words, "الاربعا", true},
        {SemanticList::date_words, "الاربعا", true},
        {SemanticList::day_part_phrases, "دلليل", true},
        {SemanticList::cardinal_words, "", false},
        {SemanticList::address_words, "زنقة ", false},  // no trimming
    };
    const SemanticVocabulary& vocab = standard_knowledge().vocabulary;
    for (const Case& c : cases) {
        // classes returns the whole set of tables for a word, and has asks about one of them.
        EXPECT_EQ(vocab.classes(c.word).has(c.table), c.member)
            << "table " << static_cast<int>(c.table) << " word " << c.word;
    }
}

// The tagger asks the combined class index; it must answer exactly what the
// source lists say, and know the words of the fixed lists.
TEST(SemanticVocabulary, ClassIndexAgreesWithTables) {
    // For every word of every source list, the class index must claim exactly the tables whose
    // source lists contain that word. Both a missing class and an extra class fail, because all
    // semantic_list_count tables are compared against listed.
    const SemanticVocabulary& vocab = standard_knowledge().vocabulary;
    for (std::size_t t = 0; t < semantic_list_count; ++t) {
        const auto table = static_cast<SemanticList>(t);
        for (std::string_view word : table_source(table)) {
            const WordClasses classes = vocab.classes(word);
            for (std::size_t u = 0; u < semantic_list_count; ++u) {
                const auto other = static_cast<SemanticList>(u);
                EXPECT_EQ(classes.has(other), listed(other, word)) << word << " in table " << u;
            }
        }
    }
    // For these lists only membership of the given words is checked. A list holding further words
    // would still pass here.
    struct Fixed {
        SemanticList list;
        std::vector<std::string_view> words;
    };
    const Fixed fixed[] = {
        {SemanticList::genitive_connectors, {"د", "ديال"}},
        {SemanticList::hour_nouns, {"الساعة", "الساعه"}},
        {SemanticList::middle_word, {"منتصف"}},
        {SemanticList::night_day_nouns, {"ليلة", "الليل", "النهار"}},
        {SemanticList::time_prepositions, {"ف", "مع", "من", "في", "فـ", "لـ", "إلى", "حتى"}},
        {SemanticList::and_fraction_words, {"ونص", "وربع", "وثلث", "وتلت", "وقسمين", "وونص"}},
        {SemanticList::percent_words, {"بالمئة", "بالميت"}},
    };
    for (const Fixed& f : fixed) {
        for (std::string_view word : f.words) {
            EXPECT_TRUE(vocab.classes(word).has(f.list)) << word;
        }
    }
    // These are cross-table facts: "الليل" is also a day-part word, "لـ" is a time preposition but
    // not a genitive connector, and both an unlisted word and the empty string have no class at
    // all.
    EXPECT_TRUE(vocab.classes("الليل").has(SemanticList::day_part_words));
    EXPECT_FALSE(vocab.classes("لـ").has(SemanticList::genitive_connectors));
    EXPECT_TRUE(vocab.classes("كلمة").empty());
    EXPECT_TRUE(vocab.classes("").empty());
}

// ---------------------------------------------------------------------------
// Shape rules

struct ShapeCase {
    std::string_view text;
    std::string_view expected;  // label text, or "-" for none
};

class ClassifyShape : public ::testing::TestWithParam<ShapeCase> {};

// classify_shape returns an optional label. The cases below pin down which rule wins when several
// could apply, for example "0812345678" falls through to CARDINAL instead of PHONE.
TEST_P(ClassifyShape, GivesTheFirstMatchingRule) {
    const ShapeCase& c = GetParam();
    EXPECT_EQ(render(classify_shape(c.text, standard_knowledge().vocabulary)), c.expected)
        << "text: \"" << c.text << '"';
}

// The empty string counts as PUNCT. "%" alone is PERCENT and "٫" alone is DECIMAL, so those rules
// take precedence over punctuation. "@", "#" and the mixed "!a" get no label.
INSTANTIATE_TEST_SUITE_P(Punctuation, ClassifyShape,
                         ::testing::Values(ShapeCase{"", "PUNCT"}, ShapeCase{"...", "PUNCT"},
                                           ShapeCase{"؟!", "PUNCT"}, ShapeCase{"«»", "PUNCT"},
                                           ShapeCase{"-/\\`'\"", "PUNCT"}, ShapeCase{"،؛", "PUNCT"},
                                           ShapeCase{"%", "PERCENT"}, ShapeCase{"٫", "DECIMAL"},
                                           ShapeCase{"@", "-"}, ShapeCase{"#", "-"},
                                           ShapeCase{"!a", "-"}));

INSTANTIATE_TEST_SUITE_P(
    AddressesAndPhones, ClassifyShape,
    ::testing::Values(ShapeCase{"a@b.c", "-"}, ShapeCase{"ab@c.example", "EMAIL"},
                      ShapeCase{"name@host", "-"}, ShapeCase{"x@.org", "EMAIL"},
                      ShapeCase{"www.x@y", "EMAIL"}, ShapeCase{"http://x", "URL"},
                      ShapeCase{"https://x", "URL"}, ShapeCase{"www.x", "URL"},
                      ShapeCase{"HTTP://x", "-"}, ShapeCase{"http:/", "-"},
                      ShapeCase{"0612345678", "PHONE"}, ShapeCase{"+212612345678", "PHONE"},
                      ShapeCase{"06 12 34 56 78", "PHONE"}, ShapeCase{"06-12-34-56-78", "PHONE"},
                      ShapeCase{"0812345678", "CARDINAL"}, ShapeCase{"612345678", "CARDINAL"},
                      ShapeCase{"06123456", "CARDINAL"}, ShapeCase{"06123456789012", "CARDINAL"},
                      ShapeCase{"0212612345", "CARDINAL"},    // digits start "02", not "212"
                      ShapeCase{"٠٦١٢٣٤٥٦٧٨", "CARDINAL"}));  // Arabic-Indic never a phone

// Both the ASCII "%" and "٪" suffix make PERCENT, as do the two listed words. The near-miss
// spelling and the tanween form do not.
INSTANTIATE_TEST_SUITE_P(Percentages, ClassifyShape,
                         ::testing::Values(ShapeCase{"50%", "PERCENT"}, ShapeCase{"٥٠٪", "PERCENT"},
                                           ShapeCase{"بالمئة", "PERCENT"},
                                           ShapeCase{"بالميت", "PERCENT"}, ShapeCase{"بالمية", "-"},
                                           ShapeCase{"بالمئةً", "-"}));

// A lone four-digit year is DATE only from 1800 to 2100 inclusive: 1799 and 2101 are CARDINAL. A
// range needs exactly two four-digit years joined by a hyphen, with outer white space (including a
// no-break space) trimmed. Extended Persian digits get no label, and neither does a letter before
// a digit.
INSTANTIATE_TEST_SUITE_P(
    Years, ClassifyShape,
    ::testing::Values(ShapeCase{"1999-2000", "DATE"}, ShapeCase{"١٩٩٩-٢٠٠٠", "DATE"},
                      ShapeCase{"2000-0000", "DATE"},           // second year not range-checked
                      ShapeCase{" 1999 - 2000\u00A0", "DATE"},  // white space trimmed
                      ShapeCase{"1999-20 00", "-"}, ShapeCase{"1700-1800", "-"},
                      ShapeCase{"1999-200", "-"}, ShapeCase{"1999-2000-2001", "-"},
                      ShapeCase{"2024", "DATE"}, ShapeCase{"٢٠٢٤", "DATE"},
                      ShapeCase{"1800", "DATE"}, ShapeCase{"2100", "DATE"},
                      ShapeCase{"1799", "CARDINAL"}, ShapeCase{"2101", "CARDINAL"},
                      ShapeCase{"12345", "CARDINAL"}, ShapeCase{"۲۰۲۴", "-"},  // extended digits
                      ShapeCase{"٩", "CARDINAL"}, ShapeCase{"ا٩", "-"}));

// There must be exactly one separator, "." or "٫", with ASCII and Arabic-Indic digits mixable and
// either side allowed to be empty. A comma is not a separator, and Persian extended digits fail.
INSTANTIATE_TEST_SUITE_P(
    Decimals, ClassifyShape,
    ::testing::Values(ShapeCase{"3.5", "DECIMAL"}, ShapeCase{"٣٫٥", "DECIMAL"},
                      ShapeCase{"2.٥", "DECIMAL"}, ShapeCase{"3.", "DECIMAL"},
                      ShapeCase{".5", "DECIMAL"}, ShapeCase{"1.2.3", "-"}, ShapeCase{"3,5", "-"},
                      ShapeCase{"3٫5.1", "-"},  // "٫" is the separator; "." is then a non-digit
                      ShapeCase{"۳.۵", "-"}));

// The hour must be 0 to 23 and the minutes 0 to 59, with leading zeros and "+" signs accepted in
// the bare form. Letters or "+" may follow the minutes, and then "10:059h" passes because 059 is
// 59. A seconds field, a missing minute, and "+" before a suffixed hour are rejected.
INSTANTIATE_TEST_SUITE_P(
    ClockTimes, ClassifyShape,
    ::testing::Values(ShapeCase{"10:30", "TIME"}, ShapeCase{"٠٩:٤٥", "TIME"},
                      ShapeCase{"0:0", "TIME"}, ShapeCase{"23:59", "TIME"},
                      ShapeCase{"+9:+5", "TIME"}, ShapeCase{"0000000000000000009:30", "TIME"},
                      ShapeCase{"24:00", "-"}, ShapeCase{"9:75", "-"}, ShapeCase{"9:", "-"},
                      ShapeCase{"99999999999:00", "-"}, ShapeCase{"10:30:45", "-"},
                      ShapeCase{"10:30h", "TIME"}, ShapeCase{"7:15ص", "TIME"},
                      ShapeCase{"10:30+", "TIME"}, ShapeCase{"١٠:٣+", "TIME"},
                      ShapeCase{"١٠:٣٠+", "TIME"}, ShapeCase{"10:059h", "TIME"},
                      ShapeCase{"10:h", "-"}, ShapeCase{"10:60h", "-"}, ShapeCase{"24:30h", "-"},
                      ShapeCase{"+10:30h", "-"}));  // no "+" in the hour of a suffixed time

// The decade form is "ينات" after digits, after "ال", or after "ال" plus digits, and "الينات"
// passes with no digit at all. Bare "ينات", "التسعين" and a leading Latin letter fail.
INSTANTIATE_TEST_SUITE_P(Decades, ClassifyShape,
                         ::testing::Values(ShapeCase{"التسعينات", "DATE"},
                                           ShapeCase{"90ينات", "DATE"},
                                           ShapeCase{"ال80ينات", "DATE"},
                                           ShapeCase{"٩٠ينات", "DATE"}, ShapeCase{"ينات", "-"},
                                           ShapeCase{"التسعين", "-"}, ShapeCase{"x90ينات", "-"},
                                           ShapeCase{"الينات", "DATE"},  // no digit needed
                                           ShapeCase{"الينا", "-"}));

// A glued form of digits, then "د", then a day-part word is TIME, and so is the "دلليل" phrase.
// Without the digits, with a letter before them, or without the "د", there is no label.
INSTANTIATE_TEST_SUITE_P(NumberWithDayPart, ClassifyShape,
                         ::testing::Values(ShapeCase{"8دالصباح", "TIME"},
                                           ShapeCase{"١٠دالليل", "TIME"},
                                           ShapeCase{"12دلليل", "TIME"}, ShapeCase{"دالصباح", "-"},
                                           ShapeCase{"a8دالصباح", "-"}, ShapeCase{"8الصباح", "-"},
                                           ShapeCase{"درهم", "-"}));

// ---------------------------------------------------------------------------
// Tagging pass

struct TagCase {
    std::string_view phrase;    // tokens separated by single spaces
    std::string_view expected;  // one label text or "-" per token
};

class TagSemantics : public ::testing::TestWithParam<TagCase> {};

// The owning strings are built first and the views point into them, so tokens must stay alive
// while tag_semantics reads views. The size check comes first so a length mismatch is reported
// before the rendered comparison.
TEST_P(TagSemantics, LabelsEveryToken) {
    const TagCase& c = GetParam();
    const std::vector<std::string> tokens = split_tokens(c.phrase);
    const std::vector<std::string_view> views(tokens.begin(), tokens.end());
    const SemanticLabels labels = tag_semantics(views, standard_knowledge().vocabulary);
    ASSERT_EQ(labels.size(), tokens.size());
    EXPECT_EQ(render(labels), c.expected) << "phrase: " << c.phrase;
}

// A currency word is MONEY on its own and also labels the number or number word before it. A
// preceding token whose shape already gave PHONE or PERCENT keeps that label.
INSTANTIATE_TEST_SUITE_P(MoneyAndMeasures, TagSemantics,
                         ::testing::Values(TagCase{"5 دراهم", "MONEY MONEY"},
                                           TagCase{"خمسة دراهم", "MONEY MONEY"},
                                           TagCase{"دراهم", "MONEY"}, TagCase{"سنتيم", "MONEY"},
                                           TagCase{"5 سنتيم", "MONEY MONEY"},
                                           TagCase{"3.5 كيلو", "MEASURE MEASURE"},
                                           TagCase{"نص كيلو", "FRACTION MEASURE"},
                                           TagCase{"0612345678 دراهم", "PHONE MONEY"},
                                           TagCase{"50% دراهم", "PERCENT MONEY"}));

// A duration word is TIME alone and pulls in a preceding number, decimal or fraction. After the
// unit word "كيلو", the unit keeps MEASURE.
INSTANTIATE_TEST_SUITE_P(Durations, TagSemantics,
                         ::testing::Values(TagCase{"2 ساعات", "TIME TIME"}, TagCase{"ساعة", "TIME"},
                                           TagCase{"نص ساعة", "TIME TIME"},
                                           TagCase{"1.5 ساعة", "TIME TIME"},
                                           TagCase{"خمسة دقايق", "TIME TIME"},
                                           TagCase{"كيلو ساعة", "MEASURE TIME"}));

// Number, connector and day part become TIME together. Without the number, the connector and day
// part stay unlabelled. A connector not followed by a day part leaves the number CARDINAL. A
// number directly before a day part suffices, while a day part alone gets nothing.
INSTANTIATE_TEST_SUITE_P(
    DayParts, TagSemantics,
    ::testing::Values(TagCase{"10 د الصباح", "TIME TIME TIME"},
                      TagCase{"10 ديال الليل", "TIME TIME TIME"}, TagCase{"ولد د الصباح", "- - -"},
                      TagCase{"د الصباح", "- -"}, TagCase{"10 د", "CARDINAL -"},
                      TagCase{"10 د ولد", "CARDINAL - -"}, TagCase{"8 دالصباح", "TIME TIME"},
                      TagCase{"دالصباح", "TIME"}, TagCase{"10 الصباح", "TIME TIME"},
                      TagCase{"3.5 الليل", "TIME TIME"}, TagCase{"الصباح", "-"},
                      TagCase{"8دالصباح", "TIME"}));

// "الساعة" is labelled only when a number shape follows, and a number word after it stays
// CARDINAL. "منتصف" needs a night noun after it. "الخمسة" or "الرابعة" is TIME alone, after a time
// preposition, or when "ونص" or a glued day part follows, but not after an ordinary word.
INSTANTIATE_TEST_SUITE_P(
    Hours, TagSemantics,
    ::testing::Values(
        TagCase{"الساعة 5", "TIME TIME"}, TagCase{"الساعه 10:30", "- TIME"}, TagCase{"الساعة", "-"},
        TagCase{"الساعة كبيرة", "- -"},
        TagCase{"الساعة خمسة", "- CARDINAL"},  // the number word is not yet labelled
        TagCase{"الساعة 5 دراهم", "TIME TIME MONEY"}, TagCase{"منتصف الليل", "TIME TIME"},
        TagCase{"منتصف ليلة", "TIME TIME"}, TagCase{"جا منتصف", "- -"},
        TagCase{"منتصف الصباح", "- -"}, TagCase{"مع الخمسة", "- TIME"},
        TagCase{"فـ الخمسة", "- TIME"}, TagCase{"الخمسة", "TIME"}, TagCase{"جا الخمسة", "- -"},
        TagCase{"جا الخمسة ونص", "- TIME TIME"}, TagCase{"جا الخمسة دالليل", "- TIME TIME"},
        TagCase{"جا الخمسة د الليل", "- TIME - -"}, TagCase{"جا الخمسة الصباح", "- TIME -"},
        TagCase{"3 ونص", "TIME TIME"}, TagCase{"ونص", "-"}, TagCase{"3 ونص ساعة", "TIME TIME TIME"},
        TagCase{"الرابعة", "TIME"}, TagCase{"جا الرابعة", "- -"}, TagCase{"مع الرابعة", "- TIME"}));

// A period word needs a number before it. Month and weekday names label themselves and pull in an
// integer or number word before them, but a decimal before a month keeps DECIMAL.
INSTANTIATE_TEST_SUITE_P(
    Dates, TagSemantics,
    ::testing::Values(TagCase{"5 سنين", "DATE DATE"}, TagCase{"سنين", "-"},
                      TagCase{"3.5 سنين", "DATE DATE"}, TagCase{"3 يناير", "DATE DATE"},
                      TagCase{"3.5 يناير", "DECIMAL DATE"}, TagCase{"الجمعة", "DATE"},
                      TagCase{"تلاتة يناير", "DATE DATE"}, TagCase{"2024 يناير", "DATE DATE"}));

// Single listed words take their table's label. "ذو" gets none because only "ذو الحجة" is listed.
// Mixed phrases show that the rules apply independently along one sequence.
INSTANTIATE_TEST_SUITE_P(SingleWords, TagSemantics,
                         ::testing::Values(TagCase{"زنقة", "ADDRESS"}, TagCase{"الأول", "ORDINAL"},
                                           TagCase{"ربع", "FRACTION"}, TagCase{"تلاتة", "CARDINAL"},
                                           TagCase{"ولد", "-"}, TagCase{"ذو", "-"},
                                           TagCase{"10 د الصباح 5 دراهم",
                                                   "TIME TIME TIME MONEY MONEY"},
                                           TagCase{"! 10:30 ساعة", "PUNCT TIME TIME"}));

// An empty token sequence yields an empty label sequence, not an error.
TEST(TagSemanticsEmpty, EmptySequenceGivesNoLabels) {
    EXPECT_TRUE(
        tag_semantics(std::vector<std::string_view>{}, standard_knowledge().vocabulary).empty());
}

}  // namespace
}  // namespace qalamor
