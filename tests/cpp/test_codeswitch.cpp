// Tests of the code-switching analysis: the language rules of one token, the
// choice between a phrase and its Arabizi transliteration, spans and shares,
// over a small hand-made lexicon so that every known word is visible here.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "codeswitch/codeswitch.hpp"
#include "knowledge/knowledge.hpp"
#include "router/lexicon.hpp"
#include "router/records.hpp"
#include "semantics/semantic_label.hpp"

namespace qalamor {
namespace {

Entry reading(std::string_view lang, std::optional<std::string_view> latin = std::nullopt) {
    return Entry{language_label(lang), latin, 100.0, "test"};
}

// Arabic-script Darija words that the transliteration of common Arabizi
// words produces, a French loan word, a Berber word, and one Latin key.
const Knowledge& test_knowledge() {
    static const Knowledge knowledge{
        nullptr,
        TextStore{},
        [] {
            Lexicon l;
            for (std::string_view word : {"علاش", "واش", "لاباس", "بزاف", "مزيان"}) {
                l.add(word, {reading("darija")});
            }
            l.add("كور", {reading("fr", "court")});
            l.add("تانميرت", {reading("ber", "tanmirt")});
            l.add("ok", {reading("en", "okay")});
            return l;
        }(),
        ArabiziDictionary::embedded_document(),
        SemanticVocabulary::embedded_document(),
        NerKnowledge{},
        nullptr};
    return knowledge;
}

std::vector<std::string> token_texts(const CodeSwitchResult& result) {
    std::vector<std::string> texts;
    for (const CodeSwitchToken& t : result.tokens) texts.push_back(t.token);
    return texts;
}

// ---------------------------------------------------------------------------
// token_language

struct TokenCase {
    std::string_view name;
    std::string_view token;
    std::vector<Entry> entries;
    std::optional<SemanticLabel> semantic;
    double record_confidence;
    std::string_view lang;
    std::optional<std::string_view> latin;
    double confidence;
};

std::ostream& operator<<(std::ostream& os, const TokenCase& c) {
    return os << c.name;
}

class TokenLanguage : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenLanguage, DecidesLanguageLatinAndConfidence) {
    const TokenCase& c = GetParam();
    TokenAnalysis record;
    record.token = std::string(c.token);
    record.entries = c.entries;
    record.semantic = c.semantic;
    record.index = 7;
    record.confidence = c.record_confidence;

    const CodeSwitchToken got = token_language(record);
    EXPECT_EQ(got.token, c.token);
    EXPECT_EQ(got.index, 7u);
    EXPECT_EQ(to_text(got.lang), c.lang);
    EXPECT_EQ(got.latin, c.latin);
    EXPECT_DOUBLE_EQ(got.confidence, c.confidence);
}

using SL = SemanticLabel;

INSTANTIATE_TEST_SUITE_P(
    CodeSwitch, TokenLanguage,
    ::testing::Values(
        TokenCase{"punct", ",", {}, SL::PUNCT, 0.0, "punct", std::nullopt, 1.0},
        TokenCase{"url", "www.site.ma", {}, SL::URL, 0.6, "other", std::nullopt, 1.0},
        TokenCase{"phone", "0612345678", {}, SL::PHONE, 0.6, "other", std::nullopt, 1.0},
        TokenCase{"cardinal", "15", {}, SL::CARDINAL, 0.6, "num", std::nullopt, 1.0},
        TokenCase{"percent", "50%", {}, SL::PERCENT, 0.6, "num", std::nullopt, 1.0},
        // A numeric tag wins over the token's entries, but the Latin word is kept.
        TokenCase{"ordinal_with_entry",
                  "تالت",
                  {reading("darija", "talt")},
                  SL::ORDINAL,
                  1.0,
                  "num",
                  "talt",
                  1.0},
        TokenCase{"money_without_entry", "100dh", {}, SL::MONEY, 0.6, "num", std::nullopt, 1.0},
        TokenCase{
            "money_with_entry", "أورو", {reading("fr", "euro")}, SL::MONEY, 1.0, "fr", "euro", 1.0},
        // A clock time has no Arabic letter: Darija, but with no confidence.
        TokenCase{"time_without_entry", "10:30", {}, SL::TIME, 0.6, "darija", std::nullopt, 0.0},
        TokenCase{"measure_arabic", "كيلو", {}, SL::MEASURE, 0.6, "darija", std::nullopt, 0.5},
        TokenCase{
            "date_with_entry", "لونيس", {reading("es")}, SL::DATE, 0.85, "es", std::nullopt, 0.85},
        TokenCase{
            "address_without_entry", "زنقة", {}, SL::ADDRESS, 0.6, "darija", std::nullopt, 0.5},
        TokenCase{
            "arabic_not_in_lexicon", "كتاب", {}, std::nullopt, 0.0, "darija", std::nullopt, 0.5},
        TokenCase{
            "latin_not_in_lexicon", "hello", {}, std::nullopt, 0.0, "unknown", std::nullopt, 0.0},
        TokenCase{
            "one_entry", "كور", {reading("fr", "court")}, std::nullopt, 0.85, "fr", "court", 0.85},
        TokenCase{"entry_without_latin",
                  "واش",
                  {reading("darija")},
                  std::nullopt,
                  1.0,
                  "darija",
                  std::nullopt,
                  1.0},
        // Two entries: Darija wins only when the token is written in Arabic script.
        TokenCase{"two_entries_arabic",
                  "فيرمة",
                  {reading("fr", "ferme"), reading("darija")},
                  std::nullopt,
                  0.95,
                  "darija",
                  "ferme",
                  0.95},
        TokenCase{"two_entries_latin",
                  "ferma",
                  {reading("fr", "ferme"), reading("darija")},
                  std::nullopt,
                  1.0,
                  "fr",
                  "ferme",
                  1.0},
        TokenCase{"two_entries_no_darija",
                  "بار",
                  {reading("fr", "bar"), reading("en", "bar")},
                  std::nullopt,
                  1.0,
                  "fr",
                  "bar",
                  1.0},
        TokenCase{"one_darija_entry_of_many_latin",
                  "cafe",
                  {reading("en"), reading("darija")},
                  std::nullopt,
                  1.0,
                  "en",
                  std::nullopt,
                  1.0},
        // A language outside the four lexicon languages is carried over as is.
        TokenCase{"other_entry_language",
                  "تانميرت",
                  {reading("ber", "tanmirt")},
                  std::nullopt,
                  1.0,
                  "ber",
                  "tanmirt",
                  1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Choice between the phrase and its transliteration

struct ChoiceCase {
    std::string_view name;
    std::string_view phrase;
    std::vector<std::string> tokens;  // the tokens of the analysis kept
};

std::ostream& operator<<(std::ostream& os, const ChoiceCase& c) {
    return os << c.name;
}

class CodeSwitchChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(CodeSwitchChoice, KeepsTheExpectedReading) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(token_texts(analyze_codeswitch(c.phrase, test_knowledge())), c.tokens);
}

INSTANTIATE_TEST_SUITE_P(
    CodeSwitch, CodeSwitchChoice,
    ::testing::Values(
        // Nothing known either way: equal ratios keep the phrase.
        ChoiceCase{"english", "hello world how are you", {"hello", "world", "how", "are", "you"}},
        // An Arabizi digit: a better reading is taken even below one half.
        ChoiceCase{"digit_low_ratio", "3lach hello my friend", {"علاش", "هيلّو", "مي", "فريند"}},
        ChoiceCase{"no_digit_low_ratio", "wach hello my friend", {"wach", "hello", "my", "friend"}},
        ChoiceCase{"no_digit_half", "wach hello", {"واش", "هيلّو"}},
        ChoiceCase{"no_digit_two_thirds", "wach labas hello", {"واش", "لاباس", "هيلّو"}},
        // As written, one fifth is known: not below the bound.
        ChoiceCase{"no_digit_written_fifth",
                   "ok wach labas bzaf mzyan",
                   {"ok", "wach", "labas", "bzaf", "mzyan"}},
        ChoiceCase{"digit_written_fifth",
                   "ok 3lach labas bzaf mzyan",
                   {"وك", "علاش", "لاباس", "بزاف", "مزيان"}},
        ChoiceCase{"equal_ratios_with_digit", "ok 3lach", {"ok", "3lach"}},
        // "0" and "1" do not stand for letters.
        ChoiceCase{"digit_one", "wach hello my 1", {"wach", "hello", "my", "1"}},
        ChoiceCase{"digit_two", "wach hello my 2", {"واش", "هيلّو", "مي", "2"}},
        ChoiceCase{"mixed_no_digit", "wach مزيان", {"wach", "مزيان"}},
        ChoiceCase{"mixed_digit", "3lach مزيان", {"علاش", "مزيان"}},
        // Arabic script is never transliterated, whatever the reading would give.
        ChoiceCase{"arabic_script",
                   "مزيان بزاف لاباس علاش مزيان بزاف 3lach",
                   {"مزيان", "بزاف", "لاباس", "علاش", "مزيان", "بزاف", "3lach"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Spans

struct SpanWant {
    std::string text;
    std::string_view lang;
    std::uint64_t start;
    std::uint64_t end;
};

struct SpanCase {
    std::string_view name;
    std::string_view phrase;
    std::vector<SpanWant> spans;
};

std::ostream& operator<<(std::ostream& os, const SpanCase& c) {
    return os << c.name;
}

class CodeSwitchSpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(CodeSwitchSpans, GroupsRunsOfOneLanguage) {
    const SpanCase& c = GetParam();
    const CodeSwitchResult result = analyze_codeswitch(c.phrase, test_knowledge());
    ASSERT_EQ(result.spans.size(), c.spans.size());
    for (std::size_t i = 0; i < c.spans.size(); ++i) {
        const CodeSwitchSpan& got = result.spans[i];
        EXPECT_EQ(got.text, c.spans[i].text) << "span " << i;
        EXPECT_EQ(to_text(got.lang), c.spans[i].lang) << "span " << i;
        EXPECT_EQ(got.start, c.spans[i].start) << "span " << i;
        EXPECT_EQ(got.end, c.spans[i].end) << "span " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    CodeSwitch, CodeSwitchSpans,
    ::testing::Values(
        // No smoothing: punctuation between two Darija words makes three spans.
        SpanCase{"punct_splits",
                 "علاش, مزيان",
                 {{"علاش", "darija", 0, 4}, {",", "punct", 4, 5}, {"مزيان", "darija", 6, 11}}},
        // One space between the texts whatever separated them; end of the last token.
        SpanCase{"same_language_joined", "كور   كور", {{"كور كور", "fr", 0, 9}}},
        // Offsets refer to the transliteration ("3lach" is five characters, "علاش" four).
        SpanCase{"offsets_in_transliteration", "3lach wach", {{"علاش واش", "darija", 0, 8}}},
        // The transliterated English word is in Arabic script: unlisted Darija.
        SpanCase{"transliterated_punct",
                 "3lach, hello",
                 {{"علاش", "darija", 0, 4}, {"،", "punct", 4, 5}, {"هيلّو", "darija", 6, 11}}},
        SpanCase{"other_language_label",
                 "تانميرت كور",
                 {{"تانميرت", "ber", 0, 7}, {"كور", "fr", 8, 11}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Statistics

struct StatsCase {
    std::string_view name;
    std::string phrase;
    CodeSwitchStats want;
};

std::ostream& operator<<(std::ostream& os, const StatsCase& c) {
    return os << c.name;
}

std::string repeated(std::string_view head, std::string_view word, int times) {
    std::string s(head);
    for (int i = 0; i < times; ++i) {
        s += ' ';
        s += word;
    }
    return s;
}

class CodeSwitchStatistics : public ::testing::TestWithParam<StatsCase> {};

TEST_P(CodeSwitchStatistics, GivesSharesWithTwoDecimals) {
    const StatsCase& c = GetParam();
    const CodeSwitchStats got = analyze_codeswitch(c.phrase, test_knowledge()).stats;
    // Exact comparison: the shares are rounded the same way they are expected.
    EXPECT_EQ(got.darija, c.want.darija);
    EXPECT_EQ(got.fr, c.want.fr);
    EXPECT_EQ(got.en, c.want.en);
    EXPECT_EQ(got.es, c.want.es);
    EXPECT_EQ(got.num, c.want.num);
    EXPECT_EQ(got.punct, c.want.punct);
    EXPECT_EQ(got.other, c.want.other);
    EXPECT_EQ(got.unknown, c.want.unknown);
}

//                         darija  fr     en     es    num    punct  other  unknown
INSTANTIATE_TEST_SUITE_P(
    CodeSwitch, CodeSwitchStatistics,
    ::testing::Values(
        StatsCase{"empty", "", {0, 0, 0, 0, 0, 0, 0, 0}},
        StatsCase{"one_of_seven", repeated("كور", "علاش", 6), {85.71, 14.29, 0, 0, 0, 0, 0, 0}},
        StatsCase{"thirds", "كور علاش علاش", {66.67, 33.33, 0, 0, 0, 0, 0, 0}},
        // 1/32 is 312.5 hundredths: the half goes up, away from zero.
        StatsCase{
            "half_away_from_zero", repeated("كور", "علاش", 31), {96.88, 3.13, 0, 0, 0, 0, 0, 0}},
        StatsCase{"num_punct_other", "علاش 15 ! test@mail.ma", {25, 0, 0, 0, 25, 25, 25, 0}},
        // A language outside the counted ones goes to "unknown".
        StatsCase{"other_language", "تانميرت كور", {0, 50, 0, 0, 0, 0, 0, 50}},
        StatsCase{"english_and_latin_key", "ok hello", {0, 0, 50, 0, 0, 0, 0, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Whole results

TEST(CodeSwitchResult, EmptyPhraseGivesEmptyResult) {
    const CodeSwitchResult result = analyze_codeswitch("", test_knowledge());
    EXPECT_TRUE(result.spans.empty());
    EXPECT_TRUE(result.tokens.empty());
}

TEST(CodeSwitchResult, EnglishPhraseStaysUnknown) {
    const CodeSwitchResult result = analyze_codeswitch("hello my  friend", test_knowledge());
    ASSERT_EQ(result.tokens.size(), 3u);
    for (std::size_t i = 0; i < result.tokens.size(); ++i) {
        const CodeSwitchToken& t = result.tokens[i];
        EXPECT_EQ(t.index, i);
        EXPECT_EQ(to_text(t.lang), "unknown");
        EXPECT_EQ(t.latin, std::nullopt);
        EXPECT_EQ(t.confidence, 0.0);
    }
    ASSERT_EQ(result.spans.size(), 1u);
    EXPECT_EQ(result.spans[0].text, "hello my friend");
    EXPECT_EQ(result.spans[0].start, 0u);
    EXPECT_EQ(result.spans[0].end, 16u);
    EXPECT_EQ(result.stats.unknown, 100.0);
}

TEST(CodeSwitchResult, WrittenReadingKeepsEntryAndTagDecisions) {
    // "ok" is known as written (1/3); the transliteration knows only "علاش"
    // (1/3 too), so the phrase as written is kept.
    const CodeSwitchResult result = analyze_codeswitch("ok 3lach 15", test_knowledge());
    ASSERT_EQ(result.tokens.size(), 3u);
    EXPECT_EQ(to_text(result.tokens[0].lang), "en");
    EXPECT_EQ(result.tokens[0].latin, "okay");
    EXPECT_EQ(result.tokens[0].confidence, 1.0);
    EXPECT_EQ(to_text(result.tokens[1].lang), "unknown");
    EXPECT_EQ(to_text(result.tokens[2].lang), "num");
    EXPECT_EQ(result.tokens[2].confidence, 1.0);
}

}  // namespace
}  // namespace qalamor
