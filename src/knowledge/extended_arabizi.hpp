// The extended knowledge's reading of Arabizi: the conventions Moroccans
// write Darija by (short vowels unwritten, 3 7 9 8 5 2 and the digraphs, g as
// ڭ, capitals for the emphatic letters, the article and the clitics), with
// the choices the letters leave open settled by a list of known Arabic-script
// words; French, English and Spanish words in their own spelling are kept.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "normalize/arabizi.hpp"
#include "resources/word_map.hpp"

namespace qalamor {

struct ExtendedArabiziLists {
    // Known Arabic-script words, the preferred first: of two spellings that
    // fit a word equally well, the earlier one is written.
    std::vector<std::string_view> known_words;
    // Latin-script words, matched in lower case.
    std::vector<std::string_view> french;
    std::vector<std::string_view> english;
    std::vector<std::string_view> spanish;
};

// Words already read, with their readings: open-addressed slots over one
// buffer of text, emptied when full. Its owner locks it.
class ReadingCache {
  public:
    static std::uint64_t hash(std::string_view token) noexcept;
    // The reading of `token` (whose hash is `hash`), if it is here; valid
    // until the next insert.
    std::optional<std::string_view> find(std::string_view token, std::uint64_t hash) const;
    // Keeps the reading, unless the token or reading is too long to or the
    // token is here already.
    void insert(std::string_view token, std::uint64_t hash, std::string_view reading);

  private:
    // The slot that holds `token`, or else the empty slot that ends its probe.
    std::size_t probe(std::string_view token, std::uint64_t hash) const noexcept;

    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t offset = 0;      // into text_: the token, then its reading
        std::uint16_t token_size = 0;  // 0 for an empty slot
        std::uint16_t reading_size = 0;
    };
    std::vector<Slot> slots_;  // made at the first insert
    std::string text_;
    std::size_t size_ = 0;
};

class ExtendedArabizi final : public ArabiziReader {
  public:
    // The views of `lists` must outlive the reader.
    explicit ExtendedArabizi(const ExtendedArabiziLists& lists);

    Language read(std::string_view token, std::string& out) const override;
    Language foreign(std::string_view token) const override;

    // Whether `word` (Arabic script) is one of the known words.
    bool knows(std::string_view word) const;

    // The number of known words and of foreign words, for descriptions.
    std::size_t known_size() const noexcept { return candidates_.size(); }
    std::size_t foreign_size() const noexcept { return foreign_.size(); }

    // A known word as the search compares it: its letters without
    // diacritics and spaces (all in the Basic Multilingual Plane), kept
    // together with those of the other words of its skeleton, which letters
    // it holds, and its first and last letter (letter_bit's bit numbers).
    // Sixteen bytes, so that a skeleton's words take few cache lines.
    struct Candidate {
        std::uint64_t letter_set;  // one bit per letter (letter_bit)
        std::uint32_t offset;      // into the letters of all known words
        std::uint8_t size;
        std::uint8_t consonants;  // its letters in the skeleton
        std::uint8_t first;
        std::uint8_t last;
    };

    // The known words with this consonant skeleton, in list order.
    std::span<const Candidate> with_skeleton(std::u32string_view skeleton) const;
    // The same for a skeleton packed six bits a letter.
    std::span<const Candidate> with_packed_skeleton(std::uint64_t key) const;
    std::u16string_view letters_of(const Candidate& candidate) const noexcept {
        return std::u16string_view(letters_.data() + candidate.offset, candidate.size);
    }
    // Appends the word as it is written out (a name may have two words).
    void append_text(const Candidate& candidate, std::u32string& out) const;

  private:
    std::string read_word(std::string_view token) const;

    // The letters of every known word, one after another, each skeleton's
    // words together, then two zeros; candidates_ in the same order. A word
    // is written as its letters, but for the names of two words: their
    // candidates (in order) with the place of the space among the letters.
    std::u16string letters_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spaces_;
    std::vector<Candidate> candidates_;
    struct SkeletonHash {
        using is_transparent = void;
        std::size_t operator()(std::u32string_view s) const noexcept {
            // Skeletons are short: a multiply per letter hashes them well enough.
            std::uint64_t h = 0xcbf29ce484222325u;
            for (char32_t cp : s) h = (h ^ cp) * 0x100000001b3u;
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    // Consonant skeleton -> [first, last) of its words in candidates_: the
    // skeletons that pack into 64 bits (nearly all) in an open-addressed
    // table, so that finding one reads one slot; the others in a map.
    struct SkeletonSlot {
        std::uint64_t key = 0;  // the packed skeleton; 0 for an empty slot
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };
    std::vector<SkeletonSlot> skeleton_slots_;  // a power of two of them
    int skeleton_shift_ = 64;
    std::unordered_map<std::u32string, std::pair<std::uint32_t, std::uint32_t>, SkeletonHash,
                       std::equal_to<>>
        skeletons_;
    // The French, English and Spanish words in lower case, the first list
    // that has a word giving its language; the map views foreign_text_.
    std::string foreign_text_;
    WordMap<Language> foreign_;

    // Words already read, with their reading: the words of a text repeat
    // much, and reading one weighs several spellings.
    mutable std::mutex cache_mutex_;
    mutable ReadingCache cache_;
};

}  // namespace qalamor
