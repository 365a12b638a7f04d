/*
 * Builds the `Knowledge` that analysis reads from a set of sources: JSON and plain-text documents,
 * in-memory additions and an optional base. Parsing goes through DocumentReader, which turns each
 * fault into a "name:line:column: message" KnowledgeError. build_knowledge works in a fixed order.
 * Added documents are first turned into additions, then every addition is checked, and only then
 * are the lexicon, Arabizi dictionary, semantic vocabulary and recognizer lists assembled. A
 * replacing document or the base (given or standard) supplies each part, and the additions go on
 * top. Text that must outlive the sources is copied through `k.texts.keep`, so the built
 * structures can hold string views.
 */
#include "knowledge/build.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "resources/json_document.hpp"
#include "resources/ner_groups_data.hpp"
#include "unicode/utf8.hpp"
#include "unicode/utf8_check.hpp"

namespace qalamor {

namespace {

// The languages a lexicon reading may name.
constexpr std::array<std::string_view, 4> kLexiconLanguages = {"darija", "fr", "en", "es"};

// One message shared by read_word_map_document and build_knowledge, so a spaced Arabizi word is
// reported the same way from a document and from an addition.
constexpr std::string_view kArabiziWordSpaced = "an Arabizi word is one word, without spaces";

// The recognizer tells prefixes apart with one bit each in a 64-bit set; the
// article and the conjunction take two.
constexpr std::size_t kMaxNerPrefixes = 62;

// `text` in quotes, its control characters written as escapes (\n, \x00), so
// that a message is one line and keeps all of itself.
std::string quoted(std::string_view text) {
    // Bytes from 0x20 up are copied unchanged except DEL, which covers every byte of a multi-byte
    // UTF-8 sequence (all at least 0x80), so non-ASCII text stays readable in messages.
    std::string out = "'";
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte != 0x7f) {
            out.push_back(ch);
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\r') {
            out += "\\r";
        } else {
            // Two hex digits per byte: 0x01 gives "\x01" (high nibble 0, low nibble 1), and 0x7f
            // gives "\x7f".
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xf]);
        }
    }
    out.push_back('\'');
    return out;
}

// Reads one document, turning its faults into "name:line:column: message".
class DocumentReader {
  public:
    // Parses immediately, so a reader that exists always holds a parsed root; a JsonError is
    // rethrown as a KnowledgeError at the parser's offset. Only a reference to the document is
    // kept, so the document must outlive the reader.
    explicit DocumentReader(const KnowledgeDocument& document) : document_(document) {
        try {
            root_ = read_json_document(document.text);
        } catch (const JsonError& error) {
            fail_at(error.offset(), error.what());
        }
    }

    const JsonNode& root() const noexcept { return root_; }

    // The byte offset is turned into a line and column of the document text, and the document's
    // name prefixes the message.
    [[noreturn]] void fail_at(std::size_t offset, std::string_view message) const {
        const auto [line, column] = line_and_column(document_.text, offset);
        throw KnowledgeError(document_.name + ":" + std::to_string(line) + ":" +
                             std::to_string(column) + ": " + std::string(message));
    }

    [[noreturn]] void fail(const JsonNode& node, std::string_view message) const {
        fail_at(node.offset, message);
    }

    // Reports both kinds in the message, e.g. "the document must be a JSON object, found a array"
    // when the kinds differ.
    void expect(const JsonNode& node, JsonNode::Kind kind, std::string_view what) const {
        if (node.kind != kind) {
            fail(node, std::string(what) + " must be a JSON " + std::string(kind_name(kind)) +
                           ", found a " + std::string(kind_name(node.kind)));
        }
    }

    // Each item must be a JSON string that passes list_item_problem; the first bad item throws,
    // pointing at that item's position.
    std::vector<std::string> string_items(const JsonNode& node, std::string_view what) const {
        expect(node, JsonNode::Kind::array, what);
        std::vector<std::string> items;
        items.reserve(node.items.size());
        for (const JsonNode& item : node.items) {
            expect(item, JsonNode::Kind::string, "an item of " + std::string(what));
            if (auto problem = list_item_problem(item.string)) {
                fail(item, "the item " + quoted(item.string) + " of " + std::string(what) + ": " +
                               *problem);
            }
            items.push_back(item.string);
        }
        return items;
    }

    // The lists of a document that is an object of exactly `members`, in order.
    template <std::size_t N>
    std::array<std::vector<std::string>, N> groups(
        const std::array<std::string_view, N>& members) const {
        // Member names must match `members` exactly and in order. For members {"a", "b"}, a
        // document {"b": [], "a": []} fails, and so does {"a": []}, with the message listing 'a',
        // 'b'.
        expect(root_, JsonNode::Kind::object, "the document");
        bool same = root_.members.size() == N;
        for (std::size_t k = 0; same && k < N; ++k) same = root_.members[k].name == members[k];
        if (!same) {
            std::string names;
            // Builds "'a', 'b'": a separator goes before every name but the first.
            for (std::string_view m : members) names += (names.empty() ? "" : ", ") + quoted(m);
            fail(root_, "the document must have exactly the members " + names + ", in that order");
        }
        std::array<std::vector<std::string>, N> lists;
        for (std::size_t k = 0; k < N; ++k) {
            // Each list is described in its messages by its quoted member name.
            lists[k] = string_items(root_.members[k].value, quoted(members[k]));
        }
        return lists;
    }

  private:
    const KnowledgeDocument& document_;
    JsonNode root_;
};

// Why `reading` cannot be a lexicon reading, or nullopt.
std::optional<std::string> reading_problem(const LexiconReading& reading) {
    // `lang` must equal one of the four listed languages exactly; the comparison is
    // case-sensitive.
    bool known = false;
    for (std::string_view lang : kLexiconLanguages) known = known || reading.lang == lang;
    if (!known) {
        return "\"lang\" must be one of 'darija', 'fr', 'en', 'es', not " + quoted(reading.lang);
    }
    // The isfinite test is needed because NaN fails both range comparisons and would otherwise
    // pass; infinities are caught by it too.
    if (!std::isfinite(reading.prob) || reading.prob < 0.0 || reading.prob > 100.0) {
        return std::string("\"prob\" must be a number from 0 to 100");
    }
    if (reading.category.empty()) return std::string("\"category\" must not be empty");
    // An absent latin_word is allowed; a present but empty one is not.
    if (reading.latin_word && reading.latin_word->empty()) {
        return std::string("\"latin_word\" must not be empty (null when there is none)");
    }
    return std::nullopt;
}

std::optional<std::string> word_problem(std::string_view word) {
    // The UTF-8 check comes first because list_item_problem only looks at single bytes and passes
    // any byte from 0x80 up.
    if (unicode::find_utf8_error(word)) return "it is not valid UTF-8";
    return list_item_problem(word);
}

// Only A–Z are lowered; every other byte, including each byte of a multi-byte UTF-8 sequence, is
// left as it is.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

[[noreturn]] void item_fault(std::string_view list, std::size_t index, std::string_view item,
                             std::string_view problem) {
    // Positions are reported from one, so index 0 appears as "item 1".
    throw KnowledgeError(std::string(list) + " item " + std::to_string(index + 1) + " (" +
                         quoted(item) + "): " + std::string(problem));
}

// Null when no document has this kind; a second document of the same kind is an error naming both
// documents rather than one silently replacing the other.
const KnowledgeDocument* document_of(const KnowledgeSources& sources, DocumentKind kind) {
    const KnowledgeDocument* found = nullptr;
    for (const auto& [k, document] : sources.documents) {
        if (k != kind) continue;
        if (found != nullptr) {
            throw KnowledgeError(document.name + ": a second document of the same kind as " +
                                 found->name);
        }
        found = &document;
    }
    return found;
}

}  // namespace

// Checks bytes only. Tabs and line breaks fall under control characters, and the edge and
// double-space tests mean a valid item's words are separated by exactly one space, e.g. "a  b" is
// rejected.
std::optional<std::string> list_item_problem(std::string_view item) {
    if (item.empty()) return "it is empty";
    if (item.front() == ' ' || item.back() == ' ') return "it begins or ends with a space";
    for (std::size_t i = 0; i < item.size(); ++i) {
        const auto c = static_cast<unsigned char>(item[i]);
        if (c < 0x20 || c == 0x7F) return "it holds a line break or another control character";
        if (c == ' ' && i + 1 < item.size() && item[i + 1] == ' ') {
            return "it holds two spaces in a row (words are separated by one space)";
        }
    }
    return std::nullopt;
}

// The document is an object whose member names are the lexicon keys, kept in document order. Each
// value must be a non-empty array of reading objects with "lang", "prob" and "category" and an
// optional "latin_word"; any other member is an error.
LexiconEntries read_lexicon_document(const KnowledgeDocument& document) {
    const DocumentReader reader(document);
    const JsonNode& root = reader.root();
    reader.expect(root, JsonNode::Kind::object, "the document");
    LexiconEntries entries;
    entries.reserve(root.members.size());
    for (const auto& [key, value] : root.members) {
        if (auto problem = list_item_problem(key)) {
            reader.fail(value, "the key " + quoted(key) + ": " + *problem);
        }
        reader.expect(value, JsonNode::Kind::array, "the readings of " + quoted(key));
        if (value.items.empty()) reader.fail(value, "the key " + quoted(key) + " has no readings");
        std::vector<LexiconReading> readings;
        for (const JsonNode& entry : value.items) {
            reader.expect(entry, JsonNode::Kind::object, "a reading of " + quoted(key));
            const JsonNode* lang = nullptr;
            const JsonNode* latin = nullptr;
            const JsonNode* prob = nullptr;
            const JsonNode* category = nullptr;
            for (const auto& [member, member_value] : entry.members) {
                if (member == "lang") {
                    lang = &member_value;
                } else if (member == "latin_word") {
                    latin = &member_value;
                } else if (member == "prob") {
                    prob = &member_value;
                } else if (member == "category") {
                    category = &member_value;
                } else {
                    reader.fail(member_value, "a reading of " + quoted(key) +
                                                  " has the unknown member " + quoted(member));
                }
            }
            // The presence check must come before the dereferences below; a missing "latin_word"
            // is allowed and is not listed here.
            for (const auto& [node, name] : {std::pair{lang, "lang"}, std::pair{prob, "prob"},
                                             std::pair{category, "category"}}) {
                if (node == nullptr) {
                    reader.fail(entry, "a reading of " + quoted(key) + " lacks " + quoted(name));
                }
            }
            reader.expect(*lang, JsonNode::Kind::string, "\"lang\"");
            reader.expect(*category, JsonNode::Kind::string, "\"category\"");
            reader.expect(*prob, JsonNode::Kind::number, "\"prob\"");
            // A null latin_word is accepted and treated like an absent one, leaving
            // `reading.latin_word` empty.
            if (latin != nullptr && latin->kind != JsonNode::Kind::string &&
                latin->kind != JsonNode::Kind::null) {
                reader.fail(*latin, "\"latin_word\" must be a string or null, found a " +
                                        std::string(kind_name(latin->kind)));
            }
            LexiconReading reading;
            reading.lang = lang->string;
            if (latin != nullptr && latin->kind == JsonNode::Kind::string) {
                reading.latin_word = latin->string;
            }
            reading.prob = prob->number;
            reading.category = category->string;
            // The JSON kinds are checked above; this checks the values: language name, probability
            // range, non-empty category and latin_word.
            if (auto problem = reading_problem(reading)) {
                reader.fail(entry, "a reading of " + quoted(key) + ": " + *problem);
            }
            readings.push_back(std::move(reading));
        }
        entries.emplace_back(key, std::move(readings));
    }
    return entries;
}

// The document is an object mapping each word to a string; both sides must pass list_item_problem,
// and the word must not contain a space. Words are kept as written here; build_knowledge lowers
// only in-memory additions.
WordPairs read_word_map_document(const KnowledgeDocument& document) {
    const DocumentReader reader(document);
    const JsonNode& root = reader.root();
    reader.expect(root, JsonNode::Kind::object, "the document");
    WordPairs pairs;
    pairs.reserve(root.members.size());
    for (const auto& [word, value] : root.members) {
        reader.expect(value, JsonNode::Kind::string, "the value of " + quoted(word));
        for (std::string_view text : {std::string_view(word), std::string_view(value.string)}) {
            if (auto problem = list_item_problem(text)) {
                reader.fail(value, "the pair " + quoted(word) + ": " + quoted(value.string) + ": " +
                                       quoted(text) + ": " + *problem);
            }
        }
        // The documents read here add Arabizi words (build_knowledge checks
        // the same of every addition).
        if (word.find(' ') != std::string::npos) {
            reader.fail(value, "the pair " + quoted(word) + ": " + quoted(value.string) + ": " +
                                   std::string(kArabiziWordSpaced));
        }
        pairs.emplace_back(word, value.string);
    }
    return pairs;
}

// The document's top level must itself be an array of strings.
std::vector<std::string> read_word_list_document(const KnowledgeDocument& document) {
    const DocumentReader reader(document);
    return reader.string_items(reader.root(), "the document");
}

namespace {

// The items of a plain-text list with their line numbers, in order.
template <class Visit>
void for_each_list_item(const KnowledgeDocument& document, Visit&& visit) {
    // The whole text is checked for UTF-8 first, so a bad line is reported by line number alone
    // before any item is visited.
    const std::string_view text = document.text;
    if (const auto bad = unicode::find_utf8_error(text)) {
        throw KnowledgeError(document.name + ":" +
                             std::to_string(line_and_column(text, bad->offset).first) +
                             ": the line is not valid UTF-8");
    }
    std::size_t line = 0;
    // Each line ends at '\n' or at the end of the text. With a final '\n', `start` lands on
    // text.size() and the loop ends without an extra empty line: "a\n" yields only "a".
    for (std::size_t start = 0; start < text.size();) {
        ++line;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view item = text.substr(start, end - start);
        start = end + 1;
        // Lines ending in CRLF lose the '\r' before trimming.
        if (item.ends_with('\r')) item.remove_suffix(1);
        // A UTF-8 byte order mark is removed only at the start of the first line.
        if (line == 1 && item.starts_with("\xEF\xBB\xBF")) item.remove_prefix(3);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        // Blank lines and lines beginning with '#' after trimming are skipped but still counted,
        // so reported line numbers match the file.
        if (item.empty() || item.starts_with('#')) continue;
        if (auto problem = list_item_problem(item)) {
            throw KnowledgeError(document.name + ":" + std::to_string(line) + ": " + quoted(item) +
                                 ": " + *problem);
        }
        visit(item, line);
    }
}

}  // namespace

std::vector<std::string> read_text_list(const KnowledgeDocument& document) {
    std::vector<std::string> items;
    for_each_list_item(document,
                       [&](std::string_view item, std::size_t) { items.emplace_back(item); });
    return items;
}

// As above, but each item must also meet the rules of `list`; the error carries the item's line.
std::vector<std::string> read_text_list(const KnowledgeDocument& document, AddedList list) {
    std::vector<std::string> items;
    for_each_list_item(document, [&](std::string_view item, std::size_t line) {
        if (auto problem = added_item_problem(list, item)) {
            throw KnowledgeError(document.name + ":" + std::to_string(line) + ": " + quoted(item) +
                                 ": " + *problem);
        }
        items.emplace_back(item);
    });
    return items;
}

// Each item is checked for UTF-8, then for its word count. Because list_item_problem forbids edge
// and doubled spaces, words are the number of spaces plus one. A five-word place, e.g. "a b c d
// e", gets "it has 5 words; at most 4 are matched", while person names have no limit.
std::optional<std::string> added_item_problem(AddedList list, std::string_view item) {
    if (auto problem = word_problem(item)) return problem;
    // A place has at most four words, an organisation at most six, a
    // nationality word one.
    std::size_t most_words = SIZE_MAX;
    switch (list) {
        case AddedList::person_names:
            break;
        case AddedList::places:
            most_words = 4;
            break;
        case AddedList::organisations:
            most_words = 6;
            break;
        case AddedList::nationality_words:
            most_words = 1;
            break;
    }
    const auto words = 1 + static_cast<std::size_t>(std::count(item.begin(), item.end(), ' '));
    if (words <= most_words) return std::nullopt;
    // The one-word limit gets its own wording instead of "at most 1".
    if (most_words == 1) return "it must be one word";
    return "it has " + std::to_string(words) + " words; at most " + std::to_string(most_words) +
           " are matched";
}

// The nationality count is taken from the recognizer's `any_group`, not from a separate
// nationality list.
KnowledgeSizes sizes_of(const Knowledge& knowledge) {
    KnowledgeSizes sizes;
    sizes.lexicon_entries = knowledge.lexicon.size();
    sizes.arabizi_words = knowledge.arabizi.size();
    const GazetteerNames& names = knowledge.ner.names();
    sizes.person_names = names.person_names.size();
    sizes.places = names.place_names.size();
    sizes.organisations = names.organisations.names.size();
    sizes.nationality_words = knowledge.ner.groups().any_group.size();
    return sizes;
}

namespace {

// Only ASCII A–Z are folded; decode_next advances `pos` past each code point.
std::u32string folded_code_points(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = unicode::decode_next(text, pos);
        if (cp >= U'A' && cp <= U'Z') cp = cp - U'A' + U'a';
        out.push_back(cp);
    }
    return out;
}

// Levenshtein distance in one row. `diagonal` carries the previous row's value at j-1 before it is
// overwritten, and `above` saves row[j] for the next step. Example: "cat" against "cut" gives 1,
// one substitution.
std::size_t edit_distance(const std::u32string& a, const std::u32string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

// A candidate counts only when its distance is at most a third of the longer length. "lexicn"
// against "lexicon" has distance 1 and length 7, and 3 ≤ 7 accepts it; "ab" against "xy" has 6 > 2
// and is rejected. On a tie the earlier candidate stays, since an equal distance is skipped.
std::optional<std::string_view> nearest_name(std::string_view text,
                                             std::span<const std::string_view> candidates) {
    const std::u32string wanted = folded_code_points(text);
    std::optional<std::string_view> best;
    std::size_t best_distance = SIZE_MAX;
    for (std::string_view candidate : candidates) {
        const std::u32string name = folded_code_points(candidate);
        const std::size_t distance = edit_distance(wanted, name);
        const std::size_t longer = std::max(wanted.size(), name.size());
        if (distance * 3 > longer || distance >= best_distance) continue;
        best = candidate;
        best_distance = distance;
    }
    return best;
}

// Works in three phases: added documents become additions, every addition is checked, and then the
// parts are built. Any fault throws before a Knowledge is allocated.
std::shared_ptr<const Knowledge> build_knowledge(const KnowledgeSources& given) {
    // The added documents become additions first.
    KnowledgeSources sources_storage;
    // The sources are copied only when there are added documents to fold in; otherwise `given` is
    // used as it is.
    if (!given.added_documents.empty()) {
        sources_storage = given;
        KnowledgeSources& s = sources_storage;
        for (const auto& [kind, document] : given.added_documents) {
            switch (kind) {
                case DocumentKind::lexicon:
                    // Added documents' contents are appended to the in-memory additions, so they
                    // go through the same checks below as any other addition.
                    for (auto& entry : read_lexicon_document(document)) s.lexicon.push_back(entry);
                    break;
                case DocumentKind::arabizi_dictionary:
                    for (auto& pair : read_word_map_document(document)) s.arabizi.push_back(pair);
                    break;
                case DocumentKind::person_names:
                    for (auto& item : read_word_list_document(document))
                        s.person_names.push_back(item);
                    break;
                case DocumentKind::place_names:
                    for (auto& item : read_word_list_document(document)) s.places.push_back(item);
                    break;
                case DocumentKind::ner_groups: {
                    const auto groups = DocumentReader(document).groups(ner_group_names);
                    // All groups of an added group document (nationalities, languages, religions)
                    // go into `nationality_words`, so they all end up in the recognizer's
                    // nationalities list.
                    for (const auto& group : groups) {
                        s.nationality_words.insert(s.nationality_words.end(), group.begin(),
                                                   group.end());
                    }
                    break;
                }
                // These kinds may only replace a document, so adding them is an error.
                case DocumentKind::ner_words:
                case DocumentKind::semantic_words:
                    throw KnowledgeError(document.name +
                                         ": word tables replace their document; they are not "
                                         "added to");
            }
        }
        s.added_documents.clear();
    }
    const KnowledgeSources& sources = given.added_documents.empty() ? given : sources_storage;
    // Every addition is checked before anything is built.
    for (std::size_t i = 0; i < sources.lexicon.size(); ++i) {
        const auto& [key, readings] = sources.lexicon[i];
        if (auto problem = word_problem(key)) item_fault("lexicon", i, key, *problem);
        // A word found with no reading would be a record lookup never gives.
        if (readings.empty()) item_fault("lexicon", i, key, "it has no readings");
        for (const LexiconReading& reading : readings) {
            if (auto problem = reading_problem(reading)) item_fault("lexicon", i, key, *problem);
            if (reading.latin_word && unicode::find_utf8_error(*reading.latin_word)) {
                item_fault("lexicon", i, key, "\"latin_word\" is not valid UTF-8");
            }
            if (unicode::find_utf8_error(reading.category)) {
                item_fault("lexicon", i, key, "\"category\" is not valid UTF-8");
            }
        }
    }
    // Arabizi additions: the word must be valid, one word with no spaces, and its Arabic form
    // valid.
    for (std::size_t i = 0; i < sources.arabizi.size(); ++i) {
        const auto& [word, arabic] = sources.arabizi[i];
        if (auto problem = word_problem(word)) item_fault("arabizi", i, word, *problem);
        if (word.find(' ') != std::string::npos) item_fault("arabizi", i, word, kArabiziWordSpaced);
        if (auto problem = word_problem(arabic)) {
            item_fault("arabizi", i, word, "its Arabic form: " + *problem);
        }
    }
    struct NamedList {
        std::string_view name;
        const std::vector<std::string>* items;
        AddedList list;
    };
    const NamedList lists[] = {
        {"person_names", &sources.person_names, AddedList::person_names},
        {"places", &sources.places, AddedList::places},
        {"organisations", &sources.organisations, AddedList::organisations},
        {"nationality_words", &sources.nationality_words, AddedList::nationality_words},
    };
    // Refined lists are checked only as words, with no word-count limit per list.
    if (sources.refined_lists) {
        for (const std::vector<std::string>& list : *sources.refined_lists) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (auto problem = word_problem(list[i])) {
                    item_fault("refined recognizer words", i, list[i], *problem);
                }
            }
        }
    }
    // Each added list is checked with its own word limit, and faults are reported by the list's
    // name and one-based item position.
    for (const NamedList& list : lists) {
        for (std::size_t i = 0; i < list.items->size(); ++i) {
            const std::string& item = (*list.items)[i];
            if (auto problem = added_item_problem(list.list, item)) {
                item_fault(list.name, i, item, *problem);
            }
        }
    }

    auto knowledge = std::make_shared<Knowledge>();
    Knowledge& k = *knowledge;
    k.base = sources.base;
    // The given base, or the standard knowledge when none is given, supplies every part not
    // replaced by a document.
    const Knowledge& base = sources.base ? *sources.base : standard_knowledge();
    // Copies text into the new knowledge's own store and returns a view that lives as long as the
    // knowledge.
    const auto keep = [&k](std::string_view text) { return k.texts.keep(text); };

    // The lexicon: the given document's entries or the standard ones, then the
    // additions.
    {
        Lexicon lexicon;
        std::vector<Entry> converted;
        // `converted` is reused for every key and cleared first. Each reading's language, latin
        // word and category are kept before conversion, so the Entry views point into `k.texts`.
        const auto add = [&](std::string_view key, const std::vector<LexiconReading>& readings) {
            converted.clear();
            for (const LexiconReading& r : readings) {
                converted.push_back(Entry{language_label(keep(r.lang)),
                                          r.latin_word
                                              ? std::optional<std::string_view>(keep(*r.latin_word))
                                              : std::nullopt,
                                          r.prob, keep(r.category)});
            }
            lexicon.add(keep(key), converted);
        };
        // A lexicon document replaces the base lexicon entirely; otherwise the base's entries are
        // copied over as they are.
        if (const KnowledgeDocument* document = document_of(sources, DocumentKind::lexicon)) {
            for (const auto& [key, readings] : read_lexicon_document(*document)) add(key, readings);
        } else {
            const Lexicon& from = base.lexicon;
            lexicon.reserve(from.size() + sources.lexicon.size(), from.size() * 2);
            from.for_each([&](std::string_view key, std::span<const Entry> readings) {
                lexicon.add(key, readings);  // views into the base's texts, which live on
            });
        }
        // Additions come after the document's or the base's entries in either case.
        for (const auto& [key, readings] : sources.lexicon) add(key, readings);
        k.lexicon = std::move(lexicon);
    }

    // The Arabizi dictionary.
    {
        ArabiziDictionary dictionary;
        // Same shape as the lexicon: a dictionary document replaces the base's pairs, and the
        // base's pairs are otherwise added without keeping.
        if (const KnowledgeDocument* document =
                document_of(sources, DocumentKind::arabizi_dictionary)) {
            for (const auto& [word, arabic] : read_word_map_document(*document)) {
                dictionary.add(keep(word), keep(arabic));
            }
        } else {
            base.arabizi.for_each([&](std::string_view word, std::string_view arabic) {
                dictionary.add(word, arabic);
            });
        }
        // Only addition words are lowered to ASCII lower case; words from a document or the base
        // are added as written.
        for (const auto& [word, arabic] : sources.arabizi) {
            dictionary.add(keep(lower_ascii(word)), keep(arabic));
        }
        k.arabizi = std::move(dictionary);
        // The additions' own reader wins; otherwise the base's reader is carried over.
        k.arabizi_reader = sources.arabizi_reader ? sources.arabizi_reader : base.arabizi_reader;
    }

    // The semantic vocabulary.
    if (const KnowledgeDocument* document = document_of(sources, DocumentKind::semantic_words)) {
        const DocumentReader reader(*document);
        std::array<std::vector<std::string_view>, semantic_list_count> lists;
        const auto read = reader.groups(semantic_list_names);
        for (std::size_t g = 0; g < semantic_list_count; ++g) {
            for (const std::string& word : read[g]) lists[g].push_back(keep(word));
        }
        k.vocabulary = SemanticVocabulary(std::move(lists));
    } else if (base.vocabulary.embedded()) {
        k.vocabulary = SemanticVocabulary::embedded_document();
    } else {
        std::array<std::vector<std::string_view>, semantic_list_count> lists;
        for (std::size_t g = 0; g < semantic_list_count; ++g) {
            const auto list = base.vocabulary.list(static_cast<SemanticList>(g));
            lists[g].assign(list.begin(), list.end());
        }
        k.vocabulary = SemanticVocabulary(std::move(lists));
    }

    // The recognizer's lists.
    {
        // Starts from the base's lists; each document below replaces only the lists it covers.
        NerLists ner = base.ner.lists();
        const auto kept_all = [&](const std::vector<std::string>& items) {
            WordList out;
            out.reserve(items.size());
            for (const std::string& item : items) out.push_back(keep(item));
            return out;
        };
        if (const auto* document = document_of(sources, DocumentKind::person_names)) {
            ner.person_names = kept_all(read_word_list_document(*document));
        }
        if (const auto* document = document_of(sources, DocumentKind::place_names)) {
            ner.place_names = kept_all(read_word_list_document(*document));
        }
        // Only the nationalities, languages and religions groups are read from a replacing group
        // document.
        if (const auto* document = document_of(sources, DocumentKind::ner_groups)) {
            const auto groups = DocumentReader(*document).groups(ner_group_names);
            const auto group = [&](NerGroup g) {
                return kept_all(groups[static_cast<std::size_t>(g)]);
            };
            ner.nationalities = group(NerGroup::nationalities);
            ner.languages = group(NerGroup::languages);
            ner.religions = group(NerGroup::religions);
        }
        if (const auto* document = document_of(sources, DocumentKind::ner_words)) {
            const DocumentReader reader(*document);
            const auto tables = reader.groups(ner_table_names);
            for (std::size_t t = 0; t < ner_table_count; ++t) ner.tables[t] = kept_all(tables[t]);
            // Distinct prefixes are collected over the three prefix tables. The article and the
            // conjunction are skipped because they already have their own bits, and repeated
            // entries count once.
            std::vector<std::string_view> prefixes;
            for (NerTable t :
                 {NerTable::name_clitics, NerTable::place_prefixes, NerTable::norp_prefixes}) {
                for (std::string_view p : ner.table(t)) {
                    bool seen = p == "ال" || p == "و";
                    for (std::string_view q : prefixes) seen = seen || q == p;
                    if (!seen) prefixes.push_back(p);
                }
            }
            // The fault points at the document's root, as it concerns the tables together rather
            // than one entry.
            if (prefixes.size() > kMaxNerPrefixes) {
                reader.fail(reader.root(),
                            "'name_clitics', 'place_prefixes' and 'norp_prefixes' hold " +
                                std::to_string(prefixes.size()) +
                                " distinct prefixes; the recognizer tells at most " +
                                std::to_string(kMaxNerPrefixes) + " apart");
            }
        }
        // Person-name additions are split at spaces, and each word becomes a separate entry: "a b"
        // adds "a" and "b". Items cannot begin, end or double a space, so no empty piece appears,
        // and `start` passing the size ends the loop after the last word.
        for (const std::string& name : sources.person_names) {
            const std::string_view kept = keep(name);
            for (std::size_t start = 0; start <= kept.size();) {
                const std::size_t space = std::min(kept.find(' ', start), kept.size());
                ner.person_names.push_back(kept.substr(start, space - start));
                start = space + 1;
            }
        }
        // Places and organisations are kept whole, not split into words.
        for (const std::string& place : sources.places) ner.place_names.push_back(keep(place));
        for (const std::string& name : sources.organisations) {
            ner.organisations.push_back(keep(name));
        }
        for (const std::string& word : sources.nationality_words) {
            ner.nationalities.push_back(keep(word));
        }
        // Refined lists are taken only from the sources, kept into the new store, and mark the
        // recognizer's lists as refined.
        if (sources.refined_lists) {
            ner.refined = true;
            for (std::size_t l = 0; l < kRefinedListCount; ++l) {
                ner.refined_lists[l] = kept_all((*sources.refined_lists)[l]);
            }
        }
        k.ner = NerKnowledge(std::move(ner));
    }
    return knowledge;
}

}  // namespace qalamor
