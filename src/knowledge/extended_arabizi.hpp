// The extended knowledge's reading of Arabizi: the conventions Moroccans
// write Darija by (short vowels unwritten, 3 7 9 8 5 2 and the digraphs, g as
// ڭ, capitals for the emphatic letters, the article and the clitics), with
// the choices the letters leave open settled by a list of known Arabic-script
// words; French, English and Spanish words in their own spelling are kept.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "normalize/arabizi.hpp"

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

class ExtendedArabizi final : public ArabiziReader {
  public:
    // The views of `lists` must outlive the reader.
    explicit ExtendedArabizi(const ExtendedArabiziLists& lists);

    std::string word(std::string_view token) const override;
    Language foreign(std::string_view token) const override;

    // Whether `word` (Arabic script) is one of the known words.
    bool knows(std::string_view word) const;

    // The number of known words and of foreign words, for descriptions.
    std::size_t known_size() const noexcept { return texts_.size(); }
    std::size_t foreign_size() const noexcept { return foreign_.size(); }

    // A known word as the search compares it: its letters without
    // diacritics and spaces, kept together with those of the other words of
    // its skeleton, and which letters it holds.
    struct Candidate {
        std::uint64_t letter_set;  // one bit per letter (letter_bit)
        std::uint32_t offset;      // into the letters of all known words
        std::uint32_t size;
        std::uint32_t consonants;  // its letters in the skeleton
        std::uint32_t known;       // index of the word as written
    };

    // The known words with this consonant skeleton, in list order.
    std::span<const Candidate> with_skeleton(std::u32string_view skeleton) const;
    std::u32string_view letters_of(const Candidate& candidate) const noexcept {
        return std::u32string_view(letters_.data() + candidate.offset, candidate.size);
    }
    // The word as it is written out (a name may have two words).
    const std::u32string& known_text(std::uint32_t k) const noexcept { return texts_[k]; }

  private:
    std::string read_word(std::string_view token) const;

    // The known words as written, without diacritics.
    std::vector<std::u32string> texts_;
    // The letters of every known word, one after another, each skeleton's
    // words together; candidates_ in the same order.
    std::u32string letters_;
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
    // Consonant skeleton -> [first, last) of its words in candidates_.
    std::unordered_map<std::u32string, std::pair<std::uint32_t, std::uint32_t>, SkeletonHash,
                       std::equal_to<>>
        skeletons_;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, Language, TextHash, std::equal_to<>> foreign_;

    // Words already read, with their reading: the words of a text repeat
    // much, and reading one weighs several spellings. Emptied when full.
    mutable std::mutex cache_mutex_;
    mutable std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> cache_;
};

}  // namespace qalamor
