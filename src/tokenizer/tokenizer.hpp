// The tokenizer: cuts a text into words, single punctuation marks and whole
// special tokens (e-mail and web addresses, Moroccan telephone numbers,
// decimals and clock times), with code-point offsets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qalamor {

struct Token {
    std::string text;           // exact substring of the input
    std::uint64_t char_offset;  // code-point index of the first character
    bool is_punct;              // single-character punctuation token
};

std::vector<Token> tokenize(std::string_view text);

}  // namespace qalamor
