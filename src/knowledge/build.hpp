// Knowledge made at run time: from documents in the formats of the embedded
// ones (each replacing its standard document), and from additions on top of
// them (lexicon entries, Arabizi words, person names, places, organisations,
// nationality words). Everything given is checked before anything is built: a fault is a
// KnowledgeError that names the document, line and column, or the list and
// the item, and leaves nothing behind.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "knowledge/knowledge.hpp"

namespace qalamor {

class KnowledgeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A document's name (for messages: usually its file name) and its bytes.
struct KnowledgeDocument {
    std::string name;
    std::string text;
};

// One reading of a lexicon entry, as a document or an addition gives it.
struct LexiconReading {
    std::string lang;
    std::optional<std::string> latin_word;
    double prob = 0.0;
    std::string category;
};

using LexiconEntries = std::vector<std::pair<std::string, std::vector<LexiconReading>>>;
using WordPairs = std::vector<std::pair<std::string, std::string>>;

// The kinds of document, as data/ holds them.
enum class DocumentKind {
    lexicon,             // master.json: word -> readings
    arabizi_dictionary,  // arabizi_dictionary.json: word -> Arabic-script form
    person_names,        // person_names.json: an array of names
    place_names,         // place_names.json: an array of names
    ner_groups,          // ner_groups.json: nationalities, languages, religions
    ner_words,           // ner_words.json: the recognizer's word tables
    semantic_words,      // semantic_words.json: the semantic tagger's word lists
};

struct KnowledgeSources {
    // The knowledge everything below changes or adds to; null for the
    // standard one.
    std::shared_ptr<const Knowledge> base;

    // Documents that replace the base's; a kind not given keeps the base's.
    std::vector<std::pair<DocumentKind, KnowledgeDocument>> documents;

    // Documents whose content is added on top (a lexicon, an Arabizi
    // dictionary, person or place names, nationality, language and religion
    // words), as if given as the additions below.
    std::vector<std::pair<DocumentKind, KnowledgeDocument>> added_documents;

    // Additions. A lexicon key added replaces the readings the key had; an
    // Arabizi word added replaces its form (Arabizi words are kept in lower
    // case, as the transliteration looks them up).
    LexiconEntries lexicon;
    WordPairs arabizi;
    std::vector<std::string> person_names;
    // A person name of several words teaches each of its words as a first
    // name (two first names in a row make one person). A place has at most
    // four words, an organisation at most six.
    std::vector<std::string> places;
    std::vector<std::string> organisations;
    std::vector<std::string> nationality_words;

    // The reading of Arabizi words outside the dictionary; null keeps the
    // base's.
    std::shared_ptr<const ArabiziReader> arabizi_reader;
    // The refined recognizer's word lists, by RefinedList (ner_resources.hpp);
    // given, they replace the base's and turn the refined recognizer on.
    std::optional<std::array<std::vector<std::string>, kRefinedListCount>> refined_lists;
};

// Readers of the documents, for front ends that take additions from files
// (they throw KnowledgeError naming the document, line and column).
LexiconEntries read_lexicon_document(const KnowledgeDocument& document);
WordPairs read_word_map_document(const KnowledgeDocument& document);
std::vector<std::string> read_word_list_document(const KnowledgeDocument& document);

// The lists of names and words that additions give (KnowledgeSources).
enum class AddedList { person_names, places, organisations, nationality_words };

// Why build_knowledge refuses `item` as an item of `list` (not UTF-8, empty,
// spaced wrongly, too many words), or nullopt.
std::optional<std::string> added_item_problem(AddedList list, std::string_view item);

// A plain-text list: one item per line (UTF-8, \n or \r\n line ends), blank
// lines and lines starting with "#" skipped, blanks at either end of a line
// removed. A fault throws KnowledgeError naming the document and the line.
std::vector<std::string> read_text_list(const KnowledgeDocument& document);
// The same for the items of `list`, each also checked as build_knowledge
// checks that list's items, so that a fault names the line.
std::vector<std::string> read_text_list(const KnowledgeDocument& document, AddedList list);

// The sizes of a knowledge, for front ends that describe it.
struct KnowledgeSizes {
    std::size_t lexicon_entries = 0;  // keys of the lexicon
    std::size_t arabizi_words = 0;
    std::size_t person_names = 0;  // distinct first names
    std::size_t places = 0;        // distinct place names
    std::size_t organisations = 0;
    std::size_t nationality_words = 0;  // distinct nationality, language and religion words
};
KnowledgeSizes sizes_of(const Knowledge& knowledge);

// The candidate nearest to `text` (fewest single-character edits, ignoring
// case, the first such in order), or nullopt when none is near enough to be a
// likely misspelling: at most a third of the longer text's characters differ.
std::optional<std::string_view> nearest_name(std::string_view text,
                                             std::span<const std::string_view> candidates);

// Why `item` cannot be a name, place or word of a list (empty, blank at
// either end, a line break or other control character, two spaces in a row),
// or nullopt when it can.
std::optional<std::string> list_item_problem(std::string_view item);

// Builds knowledge from `sources`; throws KnowledgeError (or std::bad_alloc).
std::shared_ptr<const Knowledge> build_knowledge(const KnowledgeSources& sources);

}  // namespace qalamor
