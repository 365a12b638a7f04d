// The lexicon: the embedded document's, and those filled by add().
#include "router/lexicon.hpp"

#include <cstdint>
#include <iterator>

#include "resources/master_data.hpp"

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
    if (embedded_) return find_embedded(key);
    const Readings* found = keys_.find(key);
    if (found == nullptr) return std::nullopt;
    return std::span<const Entry>(readings_.data() + found->first, found->count);
}

namespace {

std::string_view text(embedded::TextRef ref) noexcept {
    return embedded::text_of(embedded::lexicon_text, ref);
}

}  // namespace

Lexicon Lexicon::embedded_document() {
    Lexicon lex;
    lex.embedded_ = true;
    // Readings are stored in document order, so a key's readings keep the
    // indices [first, first + count) of the embedded entries.
    lex.readings_.reserve(embedded::lexicon_entries_size);
    // Every distinct text is stored once, so equal languages have equal
    // places in the text: the label of each place is looked up once and
    // kept in a small table (a handful of languages recur throughout).
    struct Known {
        std::uint32_t offset;
        std::uint32_t size;
        LanguageLabel label;
    };
    Known known[8];
    std::size_t known_count = 0;
    const auto label_of = [&](embedded::TextRef lang) {
        for (std::size_t i = 0; i < known_count; ++i) {
            if (known[i].offset == lang.offset && known[i].size == lang.size) {
                return known[i].label;
            }
        }
        const LanguageLabel label = language_label(text(lang));
        if (known_count < std::size(known))
            known[known_count++] = Known{lang.offset, lang.size, label};
        return label;
    };
    for (std::size_t e = 0; e < embedded::lexicon_entries_size; ++e) {
        const embedded::LexiconEntry& row = embedded::lexicon_entries[e];
        lex.readings_.push_back(Entry{
            label_of(row.lang),
            row.has_latin_word ? std::optional<std::string_view>(text(row.latin_word))
                               : std::nullopt,
            row.prob,
            text(row.category),
        });
    }
    return lex;
}

std::size_t Lexicon::size() const noexcept {
    return embedded_ ? embedded::lexicon_keys_size : keys_.size();
}

std::size_t Lexicon::embedded_size() noexcept {
    return embedded::lexicon_keys_size;
}

Lexicon::EmbeddedKey Lexicon::embedded_key(std::size_t k) noexcept {
    const embedded::LexiconKey& row = embedded::lexicon_keys[k];
    return {text(row.key), row.first, row.count};
}

std::optional<std::span<const Entry>> Lexicon::find_embedded(std::string_view key) const noexcept {
    const GeneratedTable table{embedded::lexicon_slots, embedded::lexicon_slots_size,
                               embedded::lexicon_hashes};
    const std::uint32_t k =
        table.find(key, [](std::uint32_t i) { return text(embedded::lexicon_keys[i].key); });
    if (k == GeneratedTable::npos) return std::nullopt;
    const embedded::LexiconKey& row = embedded::lexicon_keys[k];
    return std::span<const Entry>(readings_.data() + row.first, row.count);
}

}  // namespace qalamor
