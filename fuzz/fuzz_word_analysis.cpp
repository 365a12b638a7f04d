// Fuzz target: the word analysis, with every combination of its two
// switches. For any word the record keeps the word as its token, its
// confidence is one of the five outcomes, and a stem match names a lexicon
// key whose readings are the ones returned, with affixes taken from the word.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.hpp"
#include "knowledge/knowledge.hpp"
#include "router/lexicon.hpp"
#include "router/word_analysis.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qalamor;
    std::string storage;
    const std::string_view word = fuzz::text_input(data, size, storage);
    const Lexicon& lex = standard_knowledge().lexicon;

    for (int switches = 0; switches < 4; ++switches) {
        const bool disable_lexicon = (switches & 1) != 0;
        const bool disable_morphology = (switches & 2) != 0;
        const TokenAnalysis r = analyze_word(lex, word, disable_lexicon, disable_morphology);
        FUZZ_CHECK(r.token == word);
        FUZZ_CHECK(r.index == 0 && r.char_offset == 0 && !r.semantic);
        const double c = r.confidence;
        FUZZ_CHECK(c == 1.0 || c == 0.95 || c == 0.85 || c == 0.7 || c == 0.0);
        FUZZ_CHECK((c == 0.0) == r.entries.empty());
        if (disable_lexicon) FUZZ_CHECK(c == 0.0);
        if (disable_morphology) FUZZ_CHECK(!r.stem);
        const auto direct = lexicon_find(lex, word);
        if (c == 1.0) {
            FUZZ_CHECK(!r.stem);
            FUZZ_CHECK(direct && direct->size() == r.entries.size());
        } else if (c > 0.0) {
            FUZZ_CHECK(!direct);
            FUZZ_CHECK(r.stem.has_value());
            const StemMatch& stem = *r.stem;
            const auto found = lexicon_find(lex, stem.matched_stem);
            FUZZ_CHECK(found && found->size() == r.entries.size());
            FUZZ_CHECK(stem.normalized == (c == 0.95));
            FUZZ_CHECK(stem.normalized == (!stem.stripped_prefix && !stem.stripped_suffix));
            if (stem.stripped_prefix) FUZZ_CHECK(word.starts_with(*stem.stripped_prefix));
            if (stem.stripped_suffix) FUZZ_CHECK(word.ends_with(*stem.stripped_suffix));
            FUZZ_CHECK(fuzz::valid_utf8(stem.matched_stem));
        } else {
            FUZZ_CHECK(!r.stem);
        }
    }
    return 0;
}
