// Tests of the word analysis (direct lookup, clitic stripping, teh-marbuta
// variant) and of the token analysis pipeline, over small hand-made lexicons
// so that every candidate and every switch can be observed.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "knowledge/knowledge.hpp"
#include "resources/master_data.hpp"
#include "resources/word_map.hpp"
#include "router/lexicon.hpp"
#include "router/records.hpp"
#include "router/router.hpp"
#include "router/word_analysis.hpp"
#include "semantics/semantic_label.hpp"

namespace qalamor {
namespace {

// The tagger's word tables: the standard ones.
const SemanticVocabulary& vocab() {
    return standard_knowledge().vocabulary;
}

Entry darija(std::string_view category) {
    return Entry{Language::darija, std::nullopt, 100.0, category};
}

// The keys the cases below rely on, with readings shaped like the shipped ones.
Lexicon base_lexicon() {
    Lexicon lex;
    lex.add("بزاف", {
                        Entry{Language::darija, std::nullopt, 33.33, "slang_fillers"},
                        Entry{Language::darija, std::nullopt, 33.33, "common_descriptions"},
                        Entry{Language::darija, std::nullopt, 33.33, "functional_grammar"},
                    });
    lex.add("ليه", {darija("functional_grammar")});
    lex.add("دار", {Entry{Language::darija, std::nullopt, 50.0, "home_household"},
                    Entry{Language::darija, std::nullopt, 50.0, "common_verbs"}});
    lex.add("لا", {darija("functional_grammar")});
    lex.add("كور", {Entry{Language::fr, "court", 100.0, "adjectives_expressions"}});
    lex.add("ب", {darija("functional_grammar")});
    return lex;
}

// The base lexicon plus keys whose single reading names the key itself in its
// category, so that the entries copied tell which key matched.
Lexicon lexicon_with(const std::vector<std::string_view>& extra_keys) {
    Lexicon lex = base_lexicon();
    for (std::string_view key : extra_keys) lex.add(key, {darija(key)});
    return lex;
}

void expect_same_entries(std::span<const Entry> got, std::optional<std::span<const Entry>> found) {
    ASSERT_TRUE(found.has_value());
    const std::span<const Entry> want = *found;
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].lang, want[i].lang) << "entry " << i;
        EXPECT_EQ(got[i].latin_word, want[i].latin_word) << "entry " << i;
        EXPECT_EQ(got[i].prob, want[i].prob) << "entry " << i;
        EXPECT_EQ(got[i].category, want[i].category) << "entry " << i;
    }
}

// ---------------------------------------------------------------------------
// analyze_word

struct WordCase {
    std::string_view word;
    std::vector<std::string_view> extra_keys;  // added to the base lexicon
    double confidence;
    std::optional<std::string_view> matched_stem;  // nullopt: no stem record
    std::optional<std::string_view> prefix;
    std::optional<std::string_view> suffix;
    bool normalized;
    std::optional<std::string_view> entries_of;  // key whose readings are copied
};

std::ostream& operator<<(std::ostream& os, const WordCase& c) {
    return os << "word \"" << c.word << "\"";
}

class AnalyzeWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(AnalyzeWord, FindsTheExpectedStem) {
    const WordCase& c = GetParam();
    const Lexicon lex = lexicon_with(c.extra_keys);
    const TokenAnalysis record = analyze_word(lex, c.word, false, false);

    EXPECT_EQ(record.token, c.word);
    EXPECT_EQ(record.confidence, c.confidence);
    EXPECT_FALSE(record.semantic.has_value());
    EXPECT_EQ(record.index, 0u);
    EXPECT_EQ(record.char_offset, 0u);

    if (c.entries_of) {
        expect_same_entries(record.entries, lex.find(*c.entries_of));
    } else {
        EXPECT_TRUE(record.entries.empty());
    }
    if (!c.matched_stem) {
        EXPECT_FALSE(record.stem.has_value());
        return;
    }
    ASSERT_TRUE(record.stem.has_value());
    EXPECT_EQ(record.stem->matched_stem, *c.matched_stem);
    EXPECT_EQ(record.stem->stripped_prefix, c.prefix);
    EXPECT_EQ(record.stem->stripped_suffix, c.suffix);
    EXPECT_EQ(record.stem->normalized, c.normalized);
}

constexpr std::nullopt_t none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    ConfidenceLevels, AnalyzeWord,
    ::testing::Values(
        // The word itself is a key: no stem record, readings in stored order.
        WordCase{"بزاف", {}, 1.0, none, none, none, false, "بزاف"},
        // The teh-marbuta variant alone.
        WordCase{"لية", {}, 0.95, "ليه", none, none, true, "ليه"},
        // One prefix, one suffix.
        WordCase{"الدار", {}, 0.85, "دار", "ال", none, false, "دار"},
        WordCase{"داري", {}, 0.85, "دار", none, "ي", false, "دار"},
        WordCase{"ولا", {}, 0.85, "لا", "و", none, false, "لا"},
        // Second pass: prefix with variant, prefix with suffix, suffix with variant.
        WordCase{"كلية", {}, 0.7, "ليه", "ك", none, false, "ليه"},
        WordCase{"الكوري", {}, 0.7, "كور", "ال", "ي", false, "كور"},
        WordCase{"ولاش", {}, 0.7, "لا", "و", "ش", false, "لا"},
        WordCase{"ليةك", {}, 0.7, "ليه", none, "ك", false, "ليه"},
        // "ك" stripped as a prefix and as a suffix of the same word.
        WordCase{"كدارك", {}, 0.7, "دار", "ك", "ك", false, "دار"},
        // No match.
        WordCase{"", {}, 0.0, none, none, none, false, none},
        WordCase{"salam", {}, 0.0, none, none, none, false, none}));

// A stem keeps at least two characters (code points, not bytes); the variant
// alone has no length condition; a second-pass rest needs three characters.
INSTANTIATE_TEST_SUITE_P(
    LengthLimits, AnalyzeWord,
    ::testing::Values(
        WordCase{"وب", {}, 0.0, none, none, none, false, none},
        WordCase{"بي", {}, 0.0, none, none, none, false, none},
        WordCase{"ة", {"ه"}, 0.95, "ه", none, none, true, "ه"},
        // prefix "ك" leaves "لة": two characters, too short for its variant
        WordCase{"كلة", {"له"}, 0.0, none, none, none, false, none},
        // suffix "ك" leaves "ية": two characters, too short for its variant
        WordCase{"يةك", {"يه"}, 0.0, none, none, none, false, none},
        // What is left after an Arabic clitic may be one-byte or four-byte
        // characters: its length still counts characters.
        WordCase{"الab", {"ab"}, 0.85, "ab", "ال", none, false, "ab"},
        WordCase{"الa", {"a"}, 0.0, none, none, none, false, none},
        WordCase{"ال🙂", {"🙂"}, 0.0, none, none, none, false, none},
        WordCase{"🙂🙂ي", {"🙂🙂"}, 0.85, "🙂🙂", none, "ي", false, "🙂🙂"},
        WordCase{"الabي", {"ab"}, 0.7, "ab", "ال", "ي", false, "ab"},
        WordCase{"الaي", {"a"}, 0.0, none, none, none, false, none},
        WordCase{"🙂🙂ةي", {"🙂🙂ه"}, 0.7, "🙂🙂ه", none, "ي", false, "🙂🙂ه"},
        WordCase{"🙂ةي", {"🙂ه"}, 0.0, none, none, none, false, none}));

// Only a final teh marbuta is replaced, and only that one.
INSTANTIATE_TEST_SUITE_P(
    TehMarbutaAtTheEnd, AnalyzeWord,
    ::testing::Values(WordCase{"ةلا", {"هلا"}, 0.0, none, none, none, false, none},
                      WordCase{"ليةة", {"ليهه"}, 0.0, none, none, none, false, none},
                      WordCase{"ليةة", {"ليةه"}, 0.95, "ليةه", none, none, true, "ليةه"}));

// When several candidates are keys, the order of the candidates decides.
INSTANTIATE_TEST_SUITE_P(
    CandidateOrder, AnalyzeWord,
    ::testing::Values(
        // Longer prefix rows come before the one-letter rows they start with.
        WordCase{"والدار", {"الدار"}, 0.85, "دار", "وال", none, false, "دار"},
        WordCase{"فالدار", {"الدار"}, 0.85, "دار", "فال", none, false, "دار"},
        WordCase{"للدار", {"لدار"}, 0.85, "دار", "لل", none, false, "دار"},
        // The variant comes before the prefixes, the prefixes before the suffixes.
        WordCase{"بلية", {"بليه", "لية"}, 0.95, "بليه", none, none, true, "بليه"},
        WordCase{"بداري", {"داري", "بدار"}, 0.85, "داري", "ب", none, false, "داري"},
        // The first pass wins over the second.
        WordCase{"الكوري", {"كوري"}, 0.85, "كوري", "ال", none, false, "كوري"},
        // Second pass: prefix rows in table order, then prefix with suffix before
        // suffix with variant.
        WordCase{"والكورة", {"كوره", "الكوره"}, 0.7, "كوره", "وال", none, false, "كوره"},
        WordCase{"بليةك", {"لية", "بليه"}, 0.7, "لية", "ب", "ك", false, "لية"}));

TEST(AnalyzeWordSwitches, LexiconOffGivesNoMatchForAKey) {
    const Lexicon lex = base_lexicon();
    for (bool morphology_off : {false, true}) {
        const TokenAnalysis record = analyze_word(lex, "بزاف", true, morphology_off);
        EXPECT_EQ(record.token, "بزاف");
        EXPECT_TRUE(record.entries.empty());
        EXPECT_FALSE(record.stem.has_value());
        EXPECT_EQ(record.confidence, 0.0);
    }
}

TEST(AnalyzeWordSwitches, MorphologyOffKeepsOnlyTheDirectLookup) {
    const Lexicon lex = base_lexicon();
    const TokenAnalysis direct = analyze_word(lex, "بزاف", false, true);
    EXPECT_EQ(direct.confidence, 1.0);
    expect_same_entries(direct.entries, lex.find("بزاف"));

    for (std::string_view word : {"الدار", "لية", "كلية"}) {
        const TokenAnalysis record = analyze_word(lex, word, false, true);
        EXPECT_TRUE(record.entries.empty()) << word;
        EXPECT_FALSE(record.stem.has_value()) << word;
        EXPECT_EQ(record.confidence, 0.0) << word;
    }
}

// ---------------------------------------------------------------------------
// route_phrase

// The base lexicon plus words the semantic tagger also labels.
Lexicon router_lexicon() {
    Lexicon lex = base_lexicon();
    lex.add("تلاتة", {darija("numbers_quantities")});
    lex.add("دراهم", {darija("money_commerce")});
    lex.add("ساعه", {darija("time_weather")});  // the variant of "ساعة"
    return lex;
}

NerConfig config_with(bool lexicon_off, bool morphology_off, bool semantic_off, bool temporal_off) {
    NerConfig config;
    config.disable_lexicon = lexicon_off;
    config.disable_morphology = morphology_off;
    config.disable_semantic = semantic_off;
    config.disable_temporal = temporal_off;
    return config;
}

const NerConfig kDefault = config_with(false, false, false, false);
const NerConfig kLexiconOff = config_with(true, false, false, false);
const NerConfig kMorphologyOff = config_with(false, true, false, false);
const NerConfig kSemanticOff = config_with(false, false, true, false);
const NerConfig kTemporalOff = config_with(false, false, false, true);

struct Expected {
    std::string_view semantic;  // "-" for none
    double confidence;
};

struct RouteCase {
    std::string_view phrase;
    NerConfig config;
    std::vector<Expected> tokens;
};

std::ostream& operator<<(std::ostream& os, const RouteCase& c) {
    return os << "phrase \"" << c.phrase << "\" lexicon_off=" << c.config.disable_lexicon
              << " morphology_off=" << c.config.disable_morphology
              << " semantic_off=" << c.config.disable_semantic
              << " temporal_off=" << c.config.disable_temporal;
}

class RoutePhrase : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RoutePhrase, LabelsAndConfidences) {
    const RouteCase& c = GetParam();
    const Lexicon lex = router_lexicon();
    const std::vector<TokenAnalysis> records = route_phrase(c.phrase, lex, vocab(), c.config);
    ASSERT_EQ(records.size(), c.tokens.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TokenAnalysis& record = records[i];
        const std::string_view semantic =
            record.semantic ? to_text(*record.semantic) : std::string_view("-");
        EXPECT_EQ(record.index, i);
        EXPECT_EQ(semantic, c.tokens[i].semantic) << "token " << i << " \"" << record.token << "\"";
        EXPECT_EQ(record.confidence, c.tokens[i].confidence)
            << "token " << i << " \"" << record.token << "\"";
        if (c.config.disable_lexicon) {
            EXPECT_TRUE(record.entries.empty());
            EXPECT_FALSE(record.stem.has_value());
        }
    }
}

// The recognizer's routing gives every token the stem and label route_phrase gives it.
void expect_same_routing(std::string_view phrase, const Lexicon& lex, const NerConfig& config) {
    const std::vector<TokenAnalysis> records = route_phrase(phrase, lex, vocab(), config);
    const RoutedPhrase routed = route_phrase_stems(phrase, lex, vocab(), config);
    ASSERT_EQ(routed.tokens.size(), records.size()) << phrase;
    ASSERT_EQ(routed.words.size(), records.size()) << phrase;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TokenAnalysis& record = records[i];
        const RoutedWord& word = routed.words[i];
        EXPECT_EQ(routed.tokens[i].text, record.token) << phrase << " token " << i;
        EXPECT_EQ(routed.tokens[i].char_offset, record.char_offset) << phrase << " token " << i;
        EXPECT_EQ(word.semantic, record.semantic) << phrase << " token " << i;
        ASSERT_EQ(word.stemmed, record.stem.has_value()) << phrase << " token " << i;
        if (word.stemmed) {
            EXPECT_EQ(word.stem, record.stem->matched_stem) << phrase << " token " << i;
        }
    }
}

TEST_P(RoutePhrase, StemRoutingAgrees) {
    expect_same_routing(GetParam().phrase, router_lexicon(), GetParam().config);
}

// Teh-marbuta variants are the stems no token text holds: many of them in one phrase
// (alone, after a prefix, before a suffix), each kept apart from the others.
TEST(RoutePhraseStems, VariantStemsOutliveTheirWords) {
    Lexicon lex = router_lexicon();
    lex.add("مدينه", {darija("places")});
    std::string phrase;
    for (int k = 0; k < 40; ++k) phrase += k % 2 ? " ساعة بمدينة الدار" : " مدينة بساعة ساعةها";
    expect_same_routing(phrase, lex, kDefault);
    const RoutedPhrase routed = route_phrase_stems(phrase, lex, vocab(), kDefault);
    for (std::size_t i = 0; i < routed.words.size(); ++i) {
        ASSERT_TRUE(routed.words[i].stemmed) << routed.tokens[i].text;
        const std::string_view text = routed.tokens[i].text;
        EXPECT_EQ(routed.words[i].stem, text.find("ساع") != std::string_view::npos    ? "ساعه"
                                        : text.find("مدين") != std::string_view::npos ? "مدينه"
                                                                                      : "دار");
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllSwitchesOff, RoutePhrase,
    ::testing::Values(RouteCase{"", kDefault, {}}, RouteCase{" \t\r\n ", kDefault, {}},
                      // A label raises only a confidence of exactly 0.0; punctuation keeps
                      // "PUNCT" and its confidence.
                      RouteCase{"!", kDefault, {{"PUNCT", 0.0}}},
                      RouteCase{"15", kDefault, {{"CARDINAL", 0.6}}},
                      RouteCase{"تلاتة", kDefault, {{"CARDINAL", 1.0}}},
                      RouteCase{"5 دراهم", kDefault, {{"MONEY", 0.6}, {"MONEY", 1.0}}},
                      RouteCase{"ساعة", kDefault, {{"TIME", 0.95}}},
                      RouteCase{"بزاف 15 ، الدار",
                                kDefault,
                                {{"-", 1.0}, {"CARDINAL", 0.6}, {"PUNCT", 0.0}, {"-", 0.85}}}));

INSTANTIATE_TEST_SUITE_P(
    SemanticOff, RoutePhrase,
    ::testing::Values(RouteCase{"15 !", kSemanticOff, {{"-", 0.0}, {"PUNCT", 0.0}}},
                      RouteCase{"تلاتة", kSemanticOff, {{"-", 1.0}}},
                      RouteCase{"5 دراهم", kSemanticOff, {{"-", 0.0}, {"-", 1.0}}}));

// TIME and DATE are dropped after the whole pass ran, so a token the pass
// relabelled as TIME or DATE does not fall back to its earlier label.
INSTANTIATE_TEST_SUITE_P(
    TemporalOff, RoutePhrase,
    ::testing::Values(RouteCase{"10:30", kTemporalOff, {{"-", 0.0}}},
                      RouteCase{"2024", kTemporalOff, {{"-", 0.0}}},
                      RouteCase{"الجمعة", kTemporalOff, {{"-", 0.0}}},
                      RouteCase{"3 يناير", kTemporalOff, {{"-", 0.0}, {"-", 0.0}}},
                      RouteCase{"3.5 يناير", kTemporalOff, {{"DECIMAL", 0.6}, {"-", 0.0}}},
                      RouteCase{"نص ساعة", kTemporalOff, {{"-", 0.0}, {"-", 0.95}}},
                      RouteCase{"10 د الصباح", kTemporalOff, {{"-", 0.0}, {"-", 0.0}, {"-", 0.0}}},
                      RouteCase{"5 دراهم", kTemporalOff, {{"MONEY", 0.6}, {"MONEY", 1.0}}},
                      RouteCase{"3.5 كيلو", kTemporalOff, {{"MEASURE", 0.6}, {"MEASURE", 0.6}}},
                      RouteCase{"15 ربع زنقة",
                                kTemporalOff,
                                {{"CARDINAL", 0.6}, {"FRACTION", 0.6}, {"ADDRESS", 0.6}}},
                      RouteCase{"10:30 !", kTemporalOff, {{"-", 0.0}, {"PUNCT", 0.0}}}));

// With the lexicon off every labelled token gets 0.6, lexicon words included.
INSTANTIATE_TEST_SUITE_P(
    LexiconOff, RoutePhrase,
    ::testing::Values(RouteCase{"بزاف 15", kLexiconOff, {{"-", 0.0}, {"CARDINAL", 0.6}}},
                      RouteCase{"تلاتة", kLexiconOff, {{"CARDINAL", 0.6}}},
                      RouteCase{"5 دراهم", kLexiconOff, {{"MONEY", 0.6}, {"MONEY", 0.6}}},
                      RouteCase{"ساعة الدار", kLexiconOff, {{"TIME", 0.6}, {"-", 0.0}}},
                      RouteCase{"!", kLexiconOff, {{"PUNCT", 0.0}}}));

INSTANTIATE_TEST_SUITE_P(
    MorphologyOff, RoutePhrase,
    ::testing::Values(RouteCase{"بزاف الدار", kMorphologyOff, {{"-", 1.0}, {"-", 0.0}}},
                      RouteCase{"ساعة", kMorphologyOff, {{"TIME", 0.6}}},
                      RouteCase{"5 دراهم", kMorphologyOff, {{"MONEY", 0.6}, {"MONEY", 1.0}}}));

TEST(RoutePhraseRecords, IndexAndOffsetsCountTokensAndCodePoints) {
    const Lexicon lex = router_lexicon();
    const std::vector<TokenAnalysis> records = route_phrase("بزاف  الدار!", lex, vocab(), kDefault);
    ASSERT_EQ(records.size(), 3u);
    const std::string_view tokens[] = {"بزاف", "الدار", "!"};
    const std::uint64_t offsets[] = {0, 6, 11};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].token, tokens[i]);
        EXPECT_EQ(records[i].index, i);
        EXPECT_EQ(records[i].char_offset, offsets[i]);
    }
    // The word analysis fields come through unchanged.
    expect_same_entries(records[0].entries, lex.find("بزاف"));
    EXPECT_FALSE(records[0].stem.has_value());
    expect_same_entries(records[1].entries, lex.find("دار"));
    ASSERT_TRUE(records[1].stem.has_value());
    EXPECT_EQ(records[1].stem->matched_stem, "دار");
    EXPECT_EQ(records[1].stem->stripped_prefix, std::optional<std::string>("ال"));
    EXPECT_TRUE(records[2].entries.empty());
    EXPECT_FALSE(records[2].stem.has_value());
}

TEST(RoutePhraseRecords, UsesTheLexiconItIsGiven) {
    Lexicon lex;
    lex.add("!", {darija("slang_fillers")});
    lex.add("qalamor", {Entry{Language::en, "qalamor", 50.0, "technology_digital"}});
    const std::vector<TokenAnalysis> records = route_phrase("qalamor!", lex, vocab(), kDefault);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].confidence, 1.0);
    expect_same_entries(records[0].entries, lex.find("qalamor"));
    // A punctuation mark that is a key keeps its lexicon match and its tag.
    ASSERT_TRUE(records[1].semantic.has_value());
    EXPECT_EQ(*records[1].semantic, SemanticLabel::PUNCT);
    EXPECT_EQ(records[1].confidence, 1.0);
}

// The standard lexicon probes a hash table laid out by the resource
// generator: its hash must be word_hash bit for bit, and every key must read
// back exactly its own readings (a missed key would be a silent miss).
TEST(EmbeddedLexicon, EveryKeyReadsBackItsReadings) {
    const Lexicon& lex = standard_knowledge().lexicon;
    ASSERT_GT(embedded::lexicon_keys_size, 0u);
    for (std::size_t k = 0; k < embedded::lexicon_keys_size; ++k) {
        const embedded::LexiconKey& row = embedded::lexicon_keys[k];
        const std::string_view key = embedded::text_of(embedded::lexicon_text, row.key);
        EXPECT_EQ(word_hash(key), embedded::lexicon_hashes[k]) << key;
        const auto found = lex.find(key);
        ASSERT_TRUE(found.has_value()) << key;
        ASSERT_EQ(found->size(), row.count) << key;
        for (std::size_t e = 0; e < row.count; ++e) {
            const embedded::LexiconEntry& want = embedded::lexicon_entries[row.first + e];
            const Entry& got = (*found)[e];
            EXPECT_EQ(got.prob, want.prob) << key;
            EXPECT_EQ(got.category, embedded::text_of(embedded::lexicon_text, want.category));
            EXPECT_EQ(got.latin_word.has_value(), want.has_latin_word) << key;
            if (want.has_latin_word) {
                EXPECT_EQ(*got.latin_word,
                          embedded::text_of(embedded::lexicon_text, want.latin_word));
            }
        }
    }
    EXPECT_FALSE(lex.find("").has_value());
    EXPECT_FALSE(lex.find("xyzxyz").has_value());
}

}  // namespace
}  // namespace qalamor
