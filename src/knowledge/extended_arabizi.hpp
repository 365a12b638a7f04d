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
    std::size_t known_size() const noexcept { return known_.size(); }
    std::size_t foreign_size() const noexcept { return foreign_.size(); }

    // The known words (their letters without diacritics) with this consonant
    // skeleton, as indexes, in list order.
    std::span<const std::uint32_t> with_skeleton(std::u32string_view skeleton) const;
    const std::u32string& known_letters(std::uint32_t k) const noexcept {
        return known_[k].letters;
    }
    // The word as it is written out (a name may have two words).
    const std::u32string& known_text(std::uint32_t k) const noexcept { return known_[k].text; }

  private:
    std::string read_word(std::string_view token) const;

    struct Known {
        std::u32string letters;  // without diacritics and spaces
        std::u32string text;     // without diacritics
    };

    std::vector<Known> known_;
    // Consonant skeleton -> indexes into known_, in list order.
    struct SkeletonHash {
        using is_transparent = void;
        std::size_t operator()(std::u32string_view s) const noexcept {
            return std::hash<std::u32string_view>{}(s);
        }
    };
    std::unordered_map<std::u32string, std::vector<std::uint32_t>, SkeletonHash, std::equal_to<>>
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
