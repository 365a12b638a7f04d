// The lexicon: Arabic-script words and expressions of Darija with their
// readings (language of origin, Latin source word, weight, category).
// The standard one is made from the embedded lexicon document, whose key hash
// table is generated at build time; others are filled with add().
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "resources/word_map.hpp"
#include "router/language.hpp"

namespace qalamor {

// One reading of a word. The strings point into embedded data that lives for
// the whole process, or into the store of the knowledge that holds the lexicon.
struct Entry {
    LanguageLabel lang;
    std::optional<std::string_view> latin_word;
    double prob;
    std::string_view category;
};

// Keys (views whose bytes outlive the lexicon) with their readings, all
// readings kept in one array. A lexicon made with add() indexes its keys in a
// WordMap; the embedded document's probes its generated hash table.
class Lexicon {
  public:
    Lexicon() = default;

    // The embedded document's lexicon: its readings converted in document
    // order, its keys left in the generated table.
    static Lexicon embedded_document();

    void reserve(std::size_t keys, std::size_t readings);

    // Adds `key` with its readings; a key added again keeps its last readings.
    // Not for the embedded document's lexicon.
    void add(std::string_view key, std::span<const Entry> readings);
    void add(std::string_view key, std::initializer_list<Entry> readings) {
        add(key, std::span<const Entry>(readings.begin(), readings.size()));
    }

    // The readings of `key` (exact bytes), or nullopt when it is not a key. A
    // key may have no readings.
    std::optional<std::span<const Entry>> find(std::string_view key) const noexcept;

    // The number of keys.
    std::size_t size() const noexcept;

    // Every key with its readings: in document order for the embedded
    // document's lexicon, in the order of first addition otherwise.
    template <class Visit>
    void for_each(Visit&& visit) const {
        if (embedded_) {
            for (std::size_t k = 0; k < embedded_size(); ++k) {
                const auto [key, first, count] = embedded_key(k);
                visit(key, std::span<const Entry>(readings_.data() + first, count));
            }
            return;
        }
        keys_.for_each([&](std::string_view key, const Readings& r) {
            visit(key, std::span<const Entry>(readings_.data() + r.first, r.count));
        });
    }

  private:
    struct EmbeddedKey {
        std::string_view key;
        std::uint32_t first;
        std::uint32_t count;
    };
    static std::size_t embedded_size() noexcept;
    static EmbeddedKey embedded_key(std::size_t k) noexcept;

    std::optional<std::span<const Entry>> find_embedded(std::string_view key) const noexcept;

    struct Readings {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    WordMap<Readings> keys_;
    std::vector<Entry> readings_;
    bool embedded_ = false;
};

// The readings of `key` (exact bytes), or nullopt.
inline std::optional<std::span<const Entry>> lexicon_find(const Lexicon& lex,
                                                          std::string_view key) noexcept {
    return lex.find(key);
}

}  // namespace qalamor
