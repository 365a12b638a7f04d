// The process-wide lexicon, built on first use from the embedded document.
#include "router/lexicon.hpp"

#include "resources/embedded.hpp"

namespace qalamor {
namespace {

Lexicon build_lexicon() {
    Lexicon lex;
    lex.words.reserve(embedded::lexicon_keys_size);
    for (std::size_t k = 0; k < embedded::lexicon_keys_size; ++k) {
        const embedded::LexiconKey& key = embedded::lexicon_keys[k];
        std::vector<Entry> entries;
        entries.reserve(key.count);
        for (std::size_t e = key.first; e < key.first + key.count; ++e) {
            const embedded::LexiconEntry& row = embedded::lexicon_entries[e];
            entries.push_back(Entry{
                language_label(row.lang),
                row.has_latin_word ? std::optional<std::string_view>(row.latin_word) : std::nullopt,
                row.prob,
                row.category,
            });
        }
        // A key given twice keeps its last readings.
        lex.words.insert_or_assign(key.key, std::move(entries));
    }
    return lex;
}

}  // namespace

const Lexicon& lexicon() {
    // Function-local static: a thread-safe one-time initialisation; a
    // concurrent first caller waits for the builder.
    static const Lexicon instance = build_lexicon();
    return instance;
}

const std::vector<Entry>* lexicon_find(const Lexicon& lex, std::string_view key) {
    const auto found = lex.words.find(key);
    return found == lex.words.end() ? nullptr : &found->second;
}

}  // namespace qalamor
