// Fuzz target: the extended knowledge, whose reader writes Arabizi the way
// Moroccans spell it. For any phrase the transliteration is valid UTF-8 and
// the same when the phrase is read again (from the reader's memory of the
// words it has read) and when its words are read one at a time; the
// normalized text is the transliteration for a Latin-script phrase; the
// code-switching tokens and spans are valid UTF-8, the spans in order, and
// the shares add up to 100; and the recognizer's result keeps the
// invariants of ner_checks.hpp.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codeswitch/codeswitch.hpp"
#include "fuzz_support.hpp"
#include "knowledge/extended.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/ner_driver.hpp"
#include "ner_checks.hpp"
#include "normalize/arabizi.hpp"
#include "normalize/combined.hpp"
#include "normalize/script.hpp"
#include "tokenizer/tokenizer.hpp"

namespace {

using namespace qalamor;

void check_transliteration(std::string_view phrase, const Knowledge& knowledge) {
    const ArabiziReader* reader = knowledge.arabizi_reader.get();
    const std::string first = arabizi_to_arabic(phrase, knowledge.arabizi, reader);
    FUZZ_CHECK(fuzz::valid_utf8(first));
    FUZZ_CHECK(arabizi_to_arabic(phrase, knowledge.arabizi, reader) == first);
    if (detect_script(phrase) == Script::latin) {
        const NormalizeResult normalized = normalize(phrase, knowledge.arabizi, reader);
        FUZZ_CHECK(normalized.normalized == first);
    }
    for (const Token& token : tokenize(phrase)) {
        if (token.is_punct) continue;
        const std::string word = arabizi_to_arabic(token.text, knowledge.arabizi, reader);
        FUZZ_CHECK(fuzz::valid_utf8(word));
        FUZZ_CHECK(arabizi_to_arabic(token.text, knowledge.arabizi, reader) == word);
    }
}

void check_codeswitch(std::string_view phrase, const Knowledge& knowledge) {
    const CodeSwitchResult result = analyze_codeswitch(phrase, knowledge);
    for (std::size_t i = 0; i < result.tokens.size(); ++i) {
        const CodeSwitchToken& t = result.tokens[i];
        FUZZ_CHECK(t.index == i);
        FUZZ_CHECK(fuzz::valid_utf8(t.token));
        if (t.latin) FUZZ_CHECK(fuzz::valid_utf8(*t.latin));
        FUZZ_CHECK(t.confidence >= 0.0 && t.confidence <= 1.0);
    }
    FUZZ_CHECK(result.spans.size() <= result.tokens.size());
    std::uint64_t after = 0;
    for (const CodeSwitchSpan& span : result.spans) {
        FUZZ_CHECK(fuzz::valid_utf8(span.text));
        FUZZ_CHECK(span.start >= after && span.start < span.end);
        after = span.end;
    }
    const CodeSwitchStats& st = result.stats;
    const double values[8] = {st.darija, st.fr,    st.en,    st.es,
                              st.num,    st.punct, st.other, st.unknown};
    double sum = 0.0;
    for (const double value : values) {
        FUZZ_CHECK(value >= 0.0 && value <= 100.0);
        sum += value;
    }
    if (!result.tokens.empty()) FUZZ_CHECK(std::fabs(sum - 100.0) <= 8 * 0.005 + 1e-9);
}

void check_ner(std::string_view phrase, const Knowledge& knowledge) {
    const std::optional<std::vector<std::string>> no_filter;
    fuzz::check_ner(tokenize(phrase), fuzz::code_points(phrase), NerConfig{}, no_filter,
                    run_ner(phrase, knowledge, NerConfig{}, no_filter), fuzz::Edges::inside_tokens);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string storage;
    const std::string_view phrase = fuzz::text_input(data, size, storage);
    const Knowledge& knowledge = *extended_knowledge();
    check_transliteration(phrase, knowledge);
    check_codeswitch(phrase, knowledge);
    check_ner(phrase, knowledge);
    return 0;
}
