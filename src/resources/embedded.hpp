// Shapes of the JSON resources compiled into the module. The definitions are
// generated at build time by tools/embed_resource.py from the files in data/;
// each run-time structure (map, set or index) is built from them on first use
// by its own accessor (lexicon(), arabizi_dictionary(), vocabulary(),
// gazetteer_names(), gazetteer_groups()), which the stage that reads it calls
// itself. Only the lexicon is also taken as an argument, by the functions
// that are told which lexicon to consult.
#pragma once

#include <cstddef>
#include <string_view>

namespace qalamor::embedded {

// One member of a JSON object whose values are strings.
struct StringPair {
    std::string_view key;
    std::string_view value;
};

// One reading of the lexicon; `latin_word` is meaningful only when
// `has_latin_word` is set (JSON null otherwise).
struct LexiconEntry {
    std::string_view lang;
    std::string_view latin_word;
    bool has_latin_word;
    double prob;
    std::string_view category;
};

// One lexicon key with its readings: entries [first, first + count).
struct LexiconKey {
    std::string_view key;
    std::size_t first;
    std::size_t count;
};

// A JSON array of strings.
struct StringList {
    const std::string_view* items;
    std::size_t size;

    const std::string_view* begin() const noexcept { return items; }
    const std::string_view* end() const noexcept { return items + size; }
};

// data/arabizi_dictionary.json, in document order.
extern const StringPair arabizi_dictionary[];
extern const std::size_t arabizi_dictionary_size;

// data/master.json, in document order.
extern const LexiconKey lexicon_keys[];
extern const std::size_t lexicon_keys_size;
extern const LexiconEntry lexicon_entries[];
extern const std::size_t lexicon_entries_size;

}  // namespace qalamor::embedded
