// Shapes of the JSON resources compiled into the module. The definitions are
// generated at build time by tools/embed_resource.py from the files in data/,
// each declared in its generated header resources/NAME_data.hpp;
// the standard knowledge (knowledge/knowledge.hpp) is made from them on first
// use (the hash tables of the lexicon, the Arabizi dictionary and the semantic
// vocabulary come ready-made: of the lexicon, only its readings are converted)
// and handed to every stage by its caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qalamor::embedded {

// One member of a JSON object whose values are strings.
struct StringPair {
    std::string_view key;
    std::string_view value;
};

// A text of an embedded character array: `size` bytes from `offset`. The
// large tables hold these rather than pointers, so that loading the module
// has no pointer to relocate per text.
struct TextRef {
    std::uint32_t offset;
    std::uint32_t size;
};

inline std::string_view text_of(const char* blob, TextRef ref) noexcept {
    return {blob + ref.offset, ref.size};
}

// One reading of the lexicon, its texts in lexicon_text; `latin_word` is
// meaningful only when `has_latin_word` is set (JSON null otherwise).
struct LexiconEntry {
    TextRef lang;
    TextRef latin_word;
    bool has_latin_word;
    double prob;
    TextRef category;
};

// One lexicon key (in lexicon_text) with its readings: entries
// [first, first + count).
struct LexiconKey {
    TextRef key;
    std::uint32_t first;
    std::uint32_t count;
};

// A word of a generated word index (its text in the index's character array)
// with one bit per word list that holds it.
struct WordBits {
    TextRef word;
    std::uint32_t bits;
};

// A JSON array of strings.
struct StringList {
    const std::string_view* items;
    std::size_t size;

    const std::string_view* begin() const noexcept { return items; }
    const std::string_view* end() const noexcept { return items + size; }
};

}  // namespace qalamor::embedded
