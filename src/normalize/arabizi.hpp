// Arabizi transliteration: Darija written in Latin letters and digits,
// rewritten in Arabic script through a dictionary of known words and a
// letter-by-letter table.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/word_map.hpp"
#include "router/language.hpp"
#include "tokenizer/tokenizer.hpp"

namespace qalamor {

// Arabizi word -> Arabic-script form: the embedded dictionary, read through
// its hash table generated at build time, or one filled with add(). Views
// point into embedded data or into the store of the knowledge that holds it.
class ArabiziDictionary {
  public:
    ArabiziDictionary() = default;

    // The embedded dictionary (it holds nothing of its own).
    static ArabiziDictionary embedded_document() noexcept;

    // Adds `word` with its Arabic-script form; a word added again keeps its
    // last form. Not for the embedded dictionary.
    void add(std::string_view word, std::string_view arabic) { words_[word] = arabic; }

    std::size_t size() const noexcept;
    // The Arabic-script form of `word` (exact bytes), or nullopt.
    std::optional<std::string_view> find(std::string_view word) const noexcept;

    // Every word with its form: in document order for the embedded
    // dictionary, in the order of first addition otherwise.
    template <class Visit>
    void for_each(Visit&& visit) const {
        if (!embedded_) {
            words_.for_each(visit);
            return;
        }
        for (std::size_t k = 0; k < size(); ++k) {
            const auto [word, arabic] = embedded_pair(k);
            visit(word, arabic);
        }
    }

  private:
    struct Pair {
        std::string_view word;
        std::string_view arabic;
    };
    static Pair embedded_pair(std::size_t k) noexcept;

    WordMap<std::string_view> words_;
    bool embedded_ = false;
};

// A reading of Arabizi that takes the place of the letter table: a knowledge
// may hold one (the extended knowledge does); without one, the letter table
// is used.
class ArabiziReader {
  public:
    ArabiziReader() = default;
    ArabiziReader(const ArabiziReader&) = delete;
    ArabiziReader& operator=(const ArabiziReader&) = delete;
    virtual ~ArabiziReader() = default;

    // How one word token as written (in any case), which is neither a
    // dictionary word nor a number or address, reads: Language::unknown with
    // `out` set to its Arabic-script form, or the language of a French,
    // English or Spanish word in its own spelling, which is kept as it is
    // (`out` is then left as it was).
    virtual Language read(std::string_view token, std::string& out) const = 0;
    // Language::fr, en or es when `token` is a French, English or Spanish
    // word in its own spelling, which is kept as it is; Language::unknown
    // otherwise.
    virtual Language foreign(std::string_view token) const = 0;
};

// Letter-by-letter rewriting of one (lowercased) token.
std::string transliterate_word(std::string_view token);

// Rewrites `text`, reading known words from `dictionary`.
std::string arabizi_to_arabic(std::string_view text, const ArabiziDictionary& dictionary);

// The same from the tokens of a text of `bytes` bytes that holds no ASCII
// capital (which are those of the lowercased text the function above cuts).
std::string arabizi_to_arabic(std::span<const Token> tokens, std::size_t bytes,
                              const ArabiziDictionary& dictionary);

// Rewrites `text` with `reader` in place of the letter table when it is not
// null: dictionary words (looked up in lower case), numbers, addresses and
// punctuation as above, foreign words kept, every other word read by `reader`.
std::string arabizi_to_arabic(std::string_view text, const ArabiziDictionary& dictionary,
                              const ArabiziReader* reader);

// The language of a French, English or Spanish word written with a hyphen
// or an apostrophe that the tokenizer splits (rendez-vous, aujourd'hui):
// tokens[i], a "-" or "'" right after it and the word right after that;
// Language::unknown when tokens[i] starts no such word.
Language foreign_compound(const std::vector<Token>& tokens, std::size_t i,
                          const ArabiziReader& reader);

// Tokens copied as they are instead of being transliterated: addresses and
// plain numbers.
bool keep_as_is(std::string_view token) noexcept;

// The Arabic form of a punctuation token (",", ";" and "?" have one).
std::string_view punctuation_piece(std::string_view token) noexcept;

}  // namespace qalamor
