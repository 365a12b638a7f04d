/*
 * Builds the extended knowledge and keeps it for the program's lifetime. make_extended copies the
 * embedded extended lists into a KnowledgeSources (person names, places and organisations in both
 * scripts, nationality words), and add_arabizi adds Arabizi words, Darija lexicon entries and a
 * reader for spellings outside the dictionary. It then attaches the refined recognizer's lists and
 * passes everything to build_knowledge. A static_assert keeps the embedded list order in step with
 * RefinedList.
 */
#include "knowledge/extended.hpp"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "knowledge/build.hpp"
#include "knowledge/extended_arabizi.hpp"
#include "resources/extended_arabizi_data.hpp"
#include "resources/extended_data.hpp"
#include "resources/extended_words_data.hpp"

namespace qalamor {

namespace {

// Copies one embedded list into owned strings, since KnowledgeSources holds std::string; the enum
// value indexes extended_lists.
std::vector<std::string> items(ExtendedList list) {
    const embedded::StringList& source = embedded::extended_lists[static_cast<std::size_t>(list)];
    return std::vector<std::string>(source.begin(), source.end());
}

// Returns a view over the embedded words without copying them.
std::span<const std::string_view> words(ExtendedWords list) {
    const embedded::StringList& source =
        embedded::extended_words_lists[static_cast<std::size_t>(list)];
    return {source.begin(), source.end()};
}

// The Arabizi part: the extended dictionary on top of the standard one, the
// Darija words as lexicon entries (where the standard lexicon has none), and
// the reader of the words outside the dictionary, which chooses among
// spellings by the known words.
void add_arabizi(KnowledgeSources& sources) {
    // known_words gathers views of every Arabic-script word the reader may match: extended forms,
    // Darija words, standard lexicon keys, names and places. The reader's constructor drops a word
    // whose letters it has already seen under the same skeleton.
    ExtendedArabiziLists lists;
    for (std::size_t k = 0; k < embedded::extended_arabizi_size; ++k) {
        const std::string_view word = embedded::extended_arabizi[k].key;
        const std::string_view arabic = embedded::extended_arabizi[k].value;
        sources.arabizi.emplace_back(word, arabic);
        lists.known_words.push_back(arabic);
    }
    const Lexicon& standard = standard_knowledge().lexicon;
    for (const auto& [list, category] : {std::pair{ExtendedWords::darija_verbs, "common_verbs"},
                                         std::pair{ExtendedWords::darija_words, "darija_words"}}) {
        for (std::string_view word : words(list)) {
            lists.known_words.push_back(word);
            // A word the standard lexicon already has keeps its standard readings, but it still
            // counts as known for the reader.
            if (standard.find(word)) continue;
            // Each new Darija word gets a single reading: language darija, probability 100, and
            // its list's category.
            sources.lexicon.emplace_back(
                std::string(word),
                std::vector<LexiconReading>{{"darija", std::nullopt, 100.0, category}});
        }
    }
    standard.for_each(
        [&](std::string_view key, std::span<const Entry>) { lists.known_words.push_back(key); });
    for (ExtendedWords list : {ExtendedWords::names, ExtendedWords::known_words}) {
        for (std::string_view word : words(list)) lists.known_words.push_back(word);
    }
    const NerLists& ner = standard_knowledge().ner.lists();
    lists.known_words.insert(lists.known_words.end(), ner.person_names.begin(),
                             ner.person_names.end());
    lists.known_words.insert(lists.known_words.end(), ner.place_names.begin(),
                             ner.place_names.end());
    for (ExtendedList list : {ExtendedList::person_names, ExtendedList::place_names}) {
        const embedded::StringList& names =
            embedded::extended_lists[static_cast<std::size_t>(list)];
        lists.known_words.insert(lists.known_words.end(), names.begin(), names.end());
    }
    const auto latin = [&](ExtendedWords list) {
        const auto items = words(list);
        return std::vector<std::string_view>(items.begin(), items.end());
    };
    lists.french = latin(ExtendedWords::french);
    lists.english = latin(ExtendedWords::english);
    lists.spanish = latin(ExtendedWords::spanish);
    // The reader is built before the article pass below, because that pass asks reader->knows
    // about the word after the article.
    auto reader = std::make_shared<const ExtendedArabizi>(lists);

    // The standard dictionary writes some words with the article "l" as a
    // bare lam or without it (l7lib: لحليب); where the word after it is
    // known, the extended dictionary writes the article in full.
    std::unordered_set<std::string_view> extended_words;
    for (std::size_t k = 0; k < embedded::extended_arabizi_size; ++k) {
        extended_words.insert(embedded::extended_arabizi[k].key);
    }
    constexpr std::string_view kLam = "\u0644";
    constexpr std::string_view kArticle = "\u0627\u0644";
    standard_knowledge().arabizi.for_each([&](std::string_view word, std::string_view arabic) {
        // Skips words of fewer than three letters, words not starting with l, and words the
        // extended dictionary already spells, so its own forms win.
        if (word.size() < 3 || word[0] != 'l' || extended_words.contains(word)) return;
        const char next = word[1];
        // An l followed by l, a vowel, w or y is not a bare article before a consonant, and a form
        // that already starts with the article needs no change.
        if (next == 'l' || next == 'a' || next == 'e' || next == 'i' || next == 'o' ||
            next == 'u' || next == 'y' || next == 'w' || arabic.starts_with(kArticle)) {
            return;
        }
        // Example: l7lib with form لحليب has its leading lam dropped, leaving حليب; if that word
        // is known, l7lib is added as الحليب.
        const std::string_view rest =
            arabic.starts_with(kLam) ? arabic.substr(kLam.size()) : arabic;
        if (!reader->knows(rest)) return;
        // These pairs come after the extended entries, and an added Arabizi word replaces its
        // earlier form.
        sources.arabizi.emplace_back(std::string(word), std::string(kArticle) + std::string(rest));
    });
    sources.arabizi_reader = std::move(reader);
}
// The refined recognizer's lists follow the gazetteer's in the document, in the
// order of RefinedList.
constexpr std::size_t kFirstRefined = static_cast<std::size_t>(ExtendedList::events);
// Checked at compile time: the refined lists run from events to the end of the document's lists,
// in RefinedList order. The index arithmetic in make_extended relies on this.
constexpr bool refined_lists_in_order() {
    if (extended_list_count != kFirstRefined + kRefinedListCount) return false;
    for (std::size_t l = 0; l < kRefinedListCount; ++l) {
        if (extended_list_names[kFirstRefined + l] != kRefinedListNames[l]) return false;
    }
    return true;
}
static_assert(refined_lists_in_order(), "data/extended.json's lists differ from RefinedList");

std::shared_ptr<const Knowledge> make_extended() {
    KnowledgeSources sources;
    // Each kind merges its Arabic-script and Latin lists into one addition.
    for (ExtendedList list : {ExtendedList::person_names, ExtendedList::person_names_latin}) {
        for (std::string& name : items(list)) sources.person_names.push_back(std::move(name));
    }
    for (ExtendedList list : {ExtendedList::place_names, ExtendedList::places_latin}) {
        for (std::string& place : items(list)) sources.places.push_back(std::move(place));
    }
    for (ExtendedList list : {ExtendedList::organisations, ExtendedList::organisations_latin}) {
        for (std::string& name : items(list)) sources.organisations.push_back(std::move(name));
    }
    sources.nationality_words = items(ExtendedList::nationality_words);
    add_arabizi(sources);
    std::array<std::vector<std::string>, kRefinedListCount> refined;
    for (std::size_t l = 0; l < kRefinedListCount; ++l) {
        // Refined list l is document list kFirstRefined + l, which the static_assert guarantees.
        refined[l] = items(static_cast<ExtendedList>(kFirstRefined + l));
    }
    // Giving refined lists replaces the base's lists and turns on the refined recognizer.
    sources.refined_lists = std::move(refined);
    return build_knowledge(sources);
}

}  // namespace

std::shared_ptr<const Knowledge> extended_knowledge() {
    // A function-local static: it is built once, even with concurrent callers, and if
    // make_extended throws, the next call tries again. Every caller shares the same Knowledge.
    static const std::shared_ptr<const Knowledge> knowledge = make_extended();
    return knowledge;
}

}  // namespace qalamor
