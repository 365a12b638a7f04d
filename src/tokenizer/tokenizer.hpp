// The tokenizer: cuts a text into words, single punctuation marks and whole
// special tokens (e-mail and web addresses, Moroccan telephone numbers,
// decimals and clock times), with code-point offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qalamor {

struct Token {
    std::string text;           // exact substring of the input
    std::uint64_t char_offset;  // code-point index of the first character
    bool is_punct;              // single-character punctuation token
};

std::vector<Token> tokenize(std::string_view text);

// The same into `tokens` (emptied first), decoding the text into
// `code_points`: a caller that tokenizes text after text keeps the memory of
// both.
void tokenize_into(std::string_view text, std::vector<Token>& tokens, std::u32string& code_points);

// A token as the scan meets it: the same fields as Token, with the text a view
// into the text scanned, valid only while the callback that receives it runs.
struct TokenView {
    std::string_view text;
    std::uint64_t char_offset;
    bool is_punct;
};

// How many tokens for_each_token hands over at a time.
inline constexpr std::size_t kTokenBatch = 64;

using TokenBatchCallback = void (*)(void* context, std::span<const TokenView> tokens);

// The tokens of `text`, exactly those tokenize() returns, handed to
// `callback` in text order, in batches of up to kTokenBatch, instead of
// collected in one vector: a caller building its own form of each token
// keeps no copy of the whole sequence, and its work and the scan's alternate
// once per batch rather than once per token. An exception thrown by the
// callback ends the scan and passes to the caller.
void for_each_token(std::string_view text, void* context, TokenBatchCallback callback);

// The same with any callable taking `std::span<const TokenView>`.
template <class Visit>
void for_each_token(std::string_view text, Visit&& visit) {
    using Callable = std::remove_reference_t<Visit>;
    void* context = const_cast<void*>(static_cast<const void*>(std::addressof(visit)));
    for_each_token(text, context, [](void* context, std::span<const TokenView> tokens) {
        (*static_cast<Callable*>(context))(tokens);
    });
}

}  // namespace qalamor
