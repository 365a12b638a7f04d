// Tests of the result-record descriptions: every record visits its keys in
// the order of the written result, and every value is of a kind a writer
// knows (text, number, flag, labelled value, optional, list or record).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/knowledge.hpp"
#include "results/analyze.hpp"
#include "results/fields.hpp"

namespace qalamor {
namespace {

// Writes a record as "{key:value,...}" with values reduced to their kind:
// "s" text, "b" flag, "u" unsigned integer, "d" double, "null", a labelled
// value as its text, "[...]" a list and "{...}" a nested record.
struct Recorder {
    std::string out;

    // Each scalar callback drops its value and appends only a kind letter, so the expected strings
    // depend on the key order and value kinds, not on the sample data.
    void boolean(bool) { out += 'b'; }
    void integer(std::uint64_t) { out += 'u'; }
    void real(double) { out += 'd'; }
    void text(std::string_view) { out += 's'; }
    void null() { out += "null"; }
    // Labelled values go through to_text, so language and label enums show by their text, such as
    // fr, ber or CARDINAL.
    template <class T>
    void label(const T& v) {
        out += to_text(v);
    }
    // Works for any iterable; write_value sends each item back into this Recorder, so nested
    // records and optionals inside a list go through the same callbacks.
    template <class Items>
    void list(const Items& items) {
        out += '[';
        // The flag puts commas only between items, so an empty list comes out as "[]".
        bool first = true;
        for (const auto& item : items) {
            if (!first) out += ',';
            first = false;
            write_value(*this, item);
        }
        out += ']';
    }
    // for_each_field visits the keys in the order of the written result, and that order is what
    // the expected strings pin down.
    template <Record R>
    void record(const R& r) {
        out += '{';
        bool first = true;
        for_each_field(r, [&](FieldKey key, const auto& v) {
            if (!first) out += ',';
            first = false;
            out += to_text(key);
            out += ':';
            // Recursing through write_value is what makes an empty optional print as "null" and a
            // nested record print as "{...}".
            write_value(*this, v);
        });
        out += '}';
    }
};

template <Record R>
std::string recorded(const R& r) {
    Recorder recorder;
    recorder.record(r);
    return recorder.out;
}

// Fills every optional field, and gives the second entry a label outside the listed languages plus
// a missing latin word, so one record shows both a named label and a null; index and char_offset
// keep their defaults but are still written.
TokenAnalysis sample_analysis() {
    TokenAnalysis r;
    r.token = "كور";
    r.entries = {Entry{Language::fr, "court", 100.0, "adjectives_expressions"},
                 Entry{language_label("ber"), std::nullopt, 50.0, "x"}};
    r.stem = StemMatch{"كو", "ب", std::nullopt, true};
    r.semantic = SemanticLabel::CARDINAL;
    return r;
}

TEST(Fields, TokenAndNormalizeRecords) {
    EXPECT_EQ(recorded(Token{"a", 0, false}), "{text:s,is_punct:b,char_offset:u}");
    EXPECT_EQ(recorded(normalize("3lach", standard_knowledge().arabizi)),
              "{original:s,normalized:s,script:latin,method:arabizi_to_arabic}");
}

TEST(Fields, TokenAnalysisRecords) {
    const TokenAnalysis full = sample_analysis();
    EXPECT_EQ(recorded(full),
              "{token:s,index:u,char_offset:u,"
              "entries:[{lang:fr,latin_word:s,prob:d,category:s},"
              "{lang:ber,latin_word:null,prob:d,category:s}],"
              "stem:{matched_stem:s,stripped_prefix:s,stripped_suffix:null,normalized:b},"
              "semantic:CARDINAL,confidence:d}");
    // A default analysis still writes every key: its optionals print null, its entry list prints
    // [], and its numbers print u or d.
    const TokenAnalysis bare;
    EXPECT_EQ(recorded(bare),
              "{token:s,index:u,char_offset:u,entries:[],stem:null,semantic:null,confidence:d}");

    // The compact record keeps only token, index and a language; with no entries that language is
    // null.
    EXPECT_EQ(recorded(CompactRecord{full}), "{token:s,index:u,lang:fr}");
    EXPECT_EQ(recorded(CompactRecord{bare}), "{token:s,index:u,lang:null}");

    // The request holds "latin" twice and the unknown "nope"; the output keeps the requested
    // order, writes the first "latin" only and drops "nope".
    const std::vector<TokenField> fields =
        selected_fields({"category", "latin", "token", "latin", "nope", "lang", "semantic", "stem",
                         "entries", "confidence", "index", "char_offset"});
    EXPECT_EQ(recorded(SelectedFields{full, fields}),
              "{category:s,latin:s,token:s,lang:fr,semantic:CARDINAL,"
              "stem:{matched_stem:s,stripped_prefix:s,stripped_suffix:null,normalized:b},"
              "entries:[{lang:fr,latin_word:s,prob:d,category:s},"
              "{lang:ber,latin_word:null,prob:d,category:s}],"
              "confidence:d,index:u,char_offset:u}");
    // Fields that come from the entries (category, latin, lang) turn null when there are no
    // entries, while the token's own fields stay present.
    EXPECT_EQ(recorded(SelectedFields{bare, fields}),
              "{category:null,latin:null,token:s,lang:null,semantic:null,stem:null,entries:[],"
              "confidence:d,index:u,char_offset:u}");
}

TEST(Fields, RecognizerRecords) {
    NerResult result;
    // The span is built as text, type, indices, start, end and confidence, yet it is written with
    // start and end before token_indices, so the record description decides the key order, not the
    // order of construction.
    result.entities.push_back(EntitySpan{"فاس", EntityType::LOC, {3}, 0, 3, 0.7});
    result.tokens.push_back(NerTokenTag{"فاس", EntityType::LOC, 0});
    result.tokens.push_back(NerTokenTag{"و", std::nullopt, 1});
    EXPECT_EQ(recorded(result),
              "{entities:[{text:s,entity_type:LOC,start:u,end:u,token_indices:[u],confidence:d}],"
              "tokens:[{token:s,index:u,ner_tag:LOC},{token:s,index:u,ner_tag:null}]}");
}

TEST(Fields, CodeSwitchRecords) {
    CodeSwitchResult result;
    LanguageLabel berber = language_label("ber");
    result.spans.push_back(CodeSwitchSpan{"x", berber, 0, 1});
    result.tokens.push_back(CodeSwitchToken{"x", 0, Language::num, std::nullopt, 1.0});
    result.tokens.push_back(CodeSwitchToken{"y", 1, Language::fr, "oui", 1.0});
    // The stats record always writes its eight language keys, here even though the stats were left
    // at their default.
    EXPECT_EQ(recorded(result),
              "{spans:[{text:s,lang:ber,start:u,end:u}],"
              "tokens:[{token:s,index:u,lang:num,latin:null,confidence:d},"
              "{token:s,index:u,lang:fr,latin:s,confidence:d}],"
              "stats:{darija:d,fr:d,en:d,es:d,num:d,punct:d,other:d,unknown:d}}");
}

TEST(Fields, AnalyzeModes) {
    // Only the variant index of the result is checked: 0 full, 1 compact, 2 selected fields, 3
    // recognizer, 4 code switch.
    const auto mode_of = [](std::optional<std::string_view> mode) {
        return analyze_phrase("a , b", standard_knowledge(), mode, std::nullopt).index();
    };
    EXPECT_EQ(mode_of(std::nullopt), 0u);
    EXPECT_EQ(mode_of("compact"), 1u);
    EXPECT_EQ(mode_of("ner"), 3u);
    EXPECT_EQ(mode_of("codeswitch"), 4u);
    // Mode names must match exactly: empty, "full" and names in other letter cases all fall back
    // to the full result.
    for (std::string_view other : {"", "full", "NER", "Compact"}) EXPECT_EQ(mode_of(other), 0u);
    // Fields are used only by the token records.
    const std::vector<std::string> names = {"token"};
    EXPECT_EQ(analyze_phrase("a", standard_knowledge(), std::nullopt, names).index(), 2u);
    // When a mode is named it takes precedence over field names, so compact with fields is still
    // index 1.
    EXPECT_EQ(analyze_phrase("a", standard_knowledge(), "compact", names).index(), 1u);
}

TEST(Fields, LanguageLabelsKeepUnlistedText) {
    for (std::string_view named :
         {"darija", "fr", "en", "es", "num", "punct", "other", "unknown"}) {
        const LanguageLabel label = language_label(named);
        EXPECT_NE(label.language, Language::unlisted) << named;
        EXPECT_EQ(to_text(label), named);
    }
    // Text outside the eight names, including empty text, upper case and a trailing space, becomes
    // unlisted but keeps its exact text, which to_text gives back unchanged.
    for (std::string_view unlisted : {"ber", "", "FR", "darija "}) {
        const LanguageLabel label = language_label(unlisted);
        EXPECT_EQ(label.language, Language::unlisted);
        EXPECT_EQ(to_text(label), unlisted);
    }
    // Unlisted labels compare by their kept text: two different codes differ, while the same code
    // compares equal whether it came from a literal or an owned string.
    EXPECT_NE(language_label("ber"), language_label("amz"));
    const std::string owned = "ber";
    EXPECT_EQ(language_label("ber"), language_label(owned));
}

}  // namespace
}  // namespace qalamor
