// The process-wide lexicon, built on first use from the embedded document.
#include "router/lexicon.hpp"

#include <cstdint>

#include "resources/embedded.hpp"

namespace qalamor {

void Lexicon::reserve(std::size_t keys, std::size_t readings) {
    keys_.reserve(keys);
    readings_.reserve(readings);
}

void Lexicon::add(std::string_view key, std::span<const Entry> readings) {
    Readings& slot = keys_[key];
    slot.first = static_cast<std::uint32_t>(readings_.size());
    slot.count = static_cast<std::uint32_t>(readings.size());
    readings_.insert(readings_.end(), readings.begin(), readings.end());
}

std::optional<std::span<const Entry>> Lexicon::find(std::string_view key) const noexcept {
    const Readings* found = keys_.find(key);
    if (found == nullptr) return std::nullopt;
    return std::span<const Entry>(readings_.data() + found->first, found->count);
}

namespace {

std::string_view text(embedded::TextRef ref) noexcept {
    return embedded::text_of(embedded::lexicon_text, ref);
}

Lexicon build_lexicon() {
    Lexicon lex;
    lex.reserve(embedded::lexicon_keys_size, embedded::lexicon_entries_size);
    std::vector<Entry> readings;
    // Every distinct text is stored once, so equal languages have equal
    // places in the text: the label of the last one read is kept rather than
    // looked up again for each reading (most readings share one language).
    embedded::TextRef last_lang{UINT32_MAX, 0};
    LanguageLabel last_label;
    const auto label_of = [&](embedded::TextRef lang) {
        if (lang.offset != last_lang.offset || lang.size != last_lang.size) {
            last_lang = lang;
            last_label = language_label(text(lang));
        }
        return last_label;
    };
    for (std::size_t k = 0; k < embedded::lexicon_keys_size; ++k) {
        const embedded::LexiconKey& key = embedded::lexicon_keys[k];
        readings.clear();
        for (std::size_t e = key.first; e < key.first + key.count; ++e) {
            const embedded::LexiconEntry& row = embedded::lexicon_entries[e];
            readings.push_back(Entry{
                label_of(row.lang),
                row.has_latin_word ? std::optional<std::string_view>(text(row.latin_word))
                                   : std::nullopt,
                row.prob,
                text(row.category),
            });
        }
        // A key given twice keeps its last readings.
        lex.add(text(key.key), readings);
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

}  // namespace qalamor
