// Fuzz target: the tokenizer. For any text, tokens come in text order, each
// is the exact stretch of the input at its offset, tokens never overlap, a
// punctuation token is one punctuation character, and every character left
// outside the tokens is one of the four separators.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.hpp"
#include "tokenizer/tokenizer.hpp"
#include "unicode/char_classes.hpp"

namespace {

bool is_separator(char32_t cp) {
    return cp == U' ' || cp == U'\t' || cp == U'\n' || cp == U'\r';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qalamor;
    std::string storage;
    const std::string_view text = fuzz::text_input(data, size, storage);
    std::u32string cps;
    fuzz::decode_strict(text, &cps);

    const std::vector<Token> tokens = tokenize(text);
    std::vector<bool> covered(cps.size(), false);
    std::uint64_t previous_end = 0;
    for (const Token& token : tokens) {
        std::u32string token_cps;
        FUZZ_CHECK(fuzz::decode_strict(token.text, &token_cps));
        FUZZ_CHECK(!token_cps.empty());
        FUZZ_CHECK(token.char_offset >= previous_end);
        FUZZ_CHECK(token.char_offset + token_cps.size() <= cps.size());
        FUZZ_CHECK(cps.compare(token.char_offset, token_cps.size(), token_cps) == 0);
        if (token.is_punct) {
            FUZZ_CHECK(token_cps.size() == 1);
            FUZZ_CHECK(is_punctuation(token_cps[0]));
        }
        for (std::size_t k = 0; k < token_cps.size(); ++k) covered[token.char_offset + k] = true;
        previous_end = token.char_offset + token_cps.size();
    }
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (!covered[i]) FUZZ_CHECK(is_separator(cps[i]));
    }
    return 0;
}
