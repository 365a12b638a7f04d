// Fuzz target: the code-switching analysis. For any phrase the tokens are
// those of the phrase or of its Arabizi transliteration, in order; the spans
// cover them in order, one per run of one language, with texts and
// code-point bounds inside the analysed text; and the shares are the
// rounded percentages of the token counts, adding up to 100.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codeswitch/codeswitch.hpp"
#include "fuzz_support.hpp"
#include "knowledge/knowledge.hpp"
#include "normalize/arabizi.hpp"
#include "normalize/script.hpp"
#include "tokenizer/tokenizer.hpp"

namespace {

using namespace qalamor;

bool same_texts(const std::vector<Token>& tokens, const CodeSwitchResult& result) {
    if (tokens.size() != result.tokens.size()) return false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].text != result.tokens[i].token) return false;
    }
    return true;
}

double share(std::size_t count, std::size_t n) {
    return std::round(static_cast<double>(count) / static_cast<double>(n) * 100.0 * 100.0) / 100.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string storage;
    const std::string_view phrase = fuzz::text_input(data, size, storage);
    const CodeSwitchResult result = analyze_codeswitch(phrase, standard_knowledge());

    // The analysed text: the phrase, or its transliteration for Latin or
    // mixed script.
    std::string analysed(phrase);
    std::vector<Token> tokens = tokenize(analysed);
    if (!same_texts(tokens, result)) {
        const Script script = detect_script(phrase);
        FUZZ_CHECK(script == Script::latin || script == Script::mixed);
        analysed = arabizi_to_arabic(phrase, standard_knowledge().arabizi);
        tokens = tokenize(analysed);
        FUZZ_CHECK(same_texts(tokens, result));
    }
    const std::size_t length = fuzz::code_points(analysed);

    std::size_t counts[8] = {};
    for (std::size_t i = 0; i < result.tokens.size(); ++i) {
        const CodeSwitchToken& t = result.tokens[i];
        FUZZ_CHECK(t.index == i);
        const std::string_view lang = to_text(t.lang);
        FUZZ_CHECK(!lang.empty() && fuzz::valid_utf8(lang));
        if (t.lang.is(Language::unlisted)) FUZZ_CHECK(language_label(lang) == t.lang);
        if (t.latin) FUZZ_CHECK(fuzz::valid_utf8(*t.latin));
        FUZZ_CHECK(t.confidence >= 0.0 && t.confidence <= 1.0);
        // Unlisted languages count under "unknown", the last share.
        std::size_t slot = 7;
        for (std::size_t k = 0; k < 7; ++k) {
            if (t.lang.is(kNamedLanguages[k])) slot = k;
        }
        ++counts[slot];
    }

    std::size_t next = 0;
    for (std::size_t s = 0; s < result.spans.size(); ++s) {
        const CodeSwitchSpan& span = result.spans[s];
        FUZZ_CHECK(next < tokens.size());
        const std::size_t first = next;
        std::size_t last = first;
        while (last + 1 < tokens.size() && result.tokens[last + 1].lang == span.lang) ++last;
        FUZZ_CHECK(result.tokens[first].lang == span.lang);
        if (s > 0) FUZZ_CHECK(result.spans[s - 1].lang != span.lang);
        FUZZ_CHECK(span.start == tokens[first].char_offset);
        FUZZ_CHECK(span.end == tokens[last].char_offset + fuzz::code_points(tokens[last].text));
        FUZZ_CHECK(span.start < span.end && span.end <= length);
        FUZZ_CHECK(span.text ==
                   fuzz::joined(tokens, first, last, [](const Token& t) { return t.text; }));
        next = last + 1;
    }
    FUZZ_CHECK(next == tokens.size());

    const CodeSwitchStats& st = result.stats;
    const double values[8] = {st.darija, st.fr,    st.en,    st.es,
                              st.num,    st.punct, st.other, st.unknown};
    const std::size_t n = result.tokens.size();
    double sum = 0.0;
    for (std::size_t k = 0; k < 8; ++k) {
        FUZZ_CHECK(values[k] == (n == 0 ? 0.0 : share(counts[k], n)));
        sum += values[k];
    }
    if (n > 0) FUZZ_CHECK(std::fabs(sum - 100.0) <= 8 * 0.005 + 1e-9);
    return 0;
}
