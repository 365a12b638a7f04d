/*
 * Rewrites Arabizi text (Latin letters and digits) into Arabic script, one token at a time.
 * Punctuation gets its Arabic form, dictionary words their stored form, and numbers and addresses
 * are copied. Every other word is rewritten letter by letter by transliterate_word, then passed
 * through collapse_repeats. TransliterationWriter joins the pieces with one space, except before a
 * piece that is a single punctuation character. When an ArabiziReader is given, it replaces the
 * letter table, and hyphen or apostrophe compounds it calls foreign are copied whole;
 * ArabiziDictionary::find reads either the embedded generated table or the WordMap filled by
 * add().
 */
#include "normalize/arabizi.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "normalize/arabic.hpp"
#include "resources/arabizi_dictionary_data.hpp"
#include "resources/word_map.hpp"
#include "tokenizer/special_shapes.hpp"
#include "tokenizer/tokenizer.hpp"
#include "unicode/char_classes.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {
namespace {

// One-character table, indexed by ASCII code; 0 means no entry. "x" is not
// here: it writes two letters and is handled on its own.
struct LetterTable {
    // Indexed by ASCII byte; entries left at 0 (such as 'p', '0', '1' or punctuation) mean the
    // character has no letter and is copied unchanged.
    char32_t letter[128] = {};

    constexpr LetterTable() {
        letter['2'] = 0x0621;  // hamza
        letter['3'] = 0x0639;  // ain
        letter['4'] = 0x0636;  // dad
        letter['5'] = 0x062E;  // khah
        letter['6'] = 0x0637;  // tah
        letter['7'] = 0x062D;  // hah
        letter['8'] = 0x0642;  // qaf
        letter['9'] = 0x0642;  // qaf
        letter['a'] = 0x0627;  // alef
        letter['b'] = 0x0628;  // beh
        letter['c'] = 0x0643;  // kaf
        letter['d'] = 0x062F;  // dal
        letter['e'] = 0x064A;  // yeh
        letter['f'] = 0x0641;  // feh
        letter['g'] = 0x0642;  // qaf
        letter['h'] = 0x0647;  // heh
        letter['i'] = 0x064A;  // yeh
        letter['j'] = 0x062C;  // jeem
        letter['k'] = 0x0643;  // kaf
        letter['l'] = 0x0644;  // lam
        letter['m'] = 0x0645;  // meem
        letter['n'] = 0x0646;  // noon
        letter['o'] = 0x0648;  // waw
        letter['q'] = 0x0642;  // qaf
        letter['r'] = 0x0631;  // reh
        letter['s'] = 0x0633;  // seen
        letter['t'] = 0x062A;  // teh
        letter['u'] = 0x0648;  // waw
        letter['v'] = 0x0641;  // feh
        letter['w'] = 0x0648;  // waw
        letter['y'] = 0x064A;  // yeh
        letter['z'] = 0x0632;  // zain
    }
};

constexpr LetterTable kLetters;
constexpr char32_t kShadda = 0x0651;

inline bool is_ascii(char ch) noexcept {
    return static_cast<unsigned char>(ch) < 0x80;
}

// Returning 0 for non-ASCII bytes keeps the index within the 128 entries, since a plain char above
// 0x7F may be negative.
inline char32_t letter_of(char ch) noexcept {
    return is_ascii(ch) ? kLetters.letter[static_cast<unsigned char>(ch)] : 0;
}

struct Digraph {
    char first;
    char second;
    char32_t letter;
};

constexpr Digraph kDigraphs[] = {
    {'k', 'h', 0x062E},  // khah
    {'s', 'h', 0x0634},  // sheen
    {'c', 'h', 0x0634},  // sheen
    {'g', 'h', 0x063A},  // ghain
    {'t', 'h', 0x062B},  // theh
    {'d', 'h', 0x0630},  // thal
    {'a', 'a', 0x0627},  // alef
    {'i', 'i', 0x064A},  // yeh
    {'e', 'e', 0x064A},  // yeh
    {'u', 'u', 0x0648},  // waw
    {'o', 'o', 0x0648},  // waw
    {'o', 'u', 0x0648},  // waw
};

// The letter of a two-character combination, or 0.
char32_t digraph(char a, char b) noexcept {
    // A linear scan of twelve entries; no pair appears twice, so the first match is the only one.
    for (const Digraph& d : kDigraphs) {
        if (d.first == a && d.second == b) return d.letter;
    }
    return 0;
}

// Two equal characters in a row that write one consonant with a shadda:
// "3" to "9" and the consonant letters, but not the vowels, "2" or "x".
inline bool doubles(char ch) noexcept {
    // For example "77" gives hah with a shadda and "ss" gives seen with a shadda; "pp" is not
    // doubled because 'p' has no letter.
    switch (ch) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
        case '2':
        case 'x':
            return false;
        default:
            return letter_of(ch) != 0;
    }
}

// A piece made of one punctuation character is attached to the text before it.
bool attaches(std::string_view piece) noexcept {
    // One code point takes at most four UTF-8 bytes, and `pos == piece.size()` requires exactly
    // one, so "،" (two bytes) attaches while ",," does not.
    if (piece.empty() || piece.size() > 4) return false;
    std::size_t pos = 0;
    const char32_t cp = unicode::decode_next(piece, pos);
    return pos == piece.size() && is_punctuation(cp);
}

}  // namespace

// Copied as is: a web address or email shape, all ASCII digits, or digits with a single decimal
// point.
bool keep_as_is(std::string_view token) noexcept {
    if (has_web_address_prefix(token) || has_email_shape(token)) return true;
    if (all_ascii_digits(token)) return true;
    const std::size_t dot = token.find('.');
    // One "." between two (possibly empty) runs of ASCII digits.
    return dot != std::string_view::npos && token.find('.', dot + 1) == std::string_view::npos &&
           all_ascii_digits(token.substr(0, dot)) && all_ascii_digits(token.substr(dot + 1));
}

// Other tokens come back as the same view, so the result lives as long as the token does.
std::string_view punctuation_piece(std::string_view token) noexcept {
    if (token == ",") return "\u060C";
    if (token == ";") return "\u061B";
    if (token == "?") return "\u061F";
    return token;
}

ArabiziDictionary ArabiziDictionary::embedded_document() noexcept {
    ArabiziDictionary dictionary;
    // The embedded dictionary leaves words_ empty; size, find and for_each all branch on this
    // flag.
    dictionary.embedded_ = true;
    return dictionary;
}

std::size_t ArabiziDictionary::size() const noexcept {
    return embedded_ ? embedded::arabizi_dictionary_size : words_.size();
}

// k must be below size(); for_each keeps to that bound.
ArabiziDictionary::Pair ArabiziDictionary::embedded_pair(std::size_t k) noexcept {
    return {embedded::arabizi_dictionary[k].key, embedded::arabizi_dictionary[k].value};
}

std::optional<std::string_view> ArabiziDictionary::find(std::string_view word) const noexcept {
    if (!embedded_) {
        const std::string_view* found = words_.find(word);
        if (found == nullptr) return std::nullopt;
        return *found;
    }
    // The table is rebuilt on each call from the generated arrays; the lambda gives it the key
    // stored at a candidate index.
    const GeneratedTable table{embedded::arabizi_dictionary_slots,
                               embedded::arabizi_dictionary_slots_size,
                               embedded::arabizi_dictionary_hashes};
    const std::uint32_t k =
        table.find(word, [](std::uint32_t i) { return embedded::arabizi_dictionary[i].key; });
    if (k == GeneratedTable::npos) return std::nullopt;
    return embedded::arabizi_dictionary[k].value;
}

std::string transliterate_word(std::string_view token) {
    std::u32string out;
    out.reserve(token.size() + 4);
    const std::size_t n = token.size();
    std::size_t i = 0;
    // The table entries are all ASCII, so pairs are looked at byte by byte and
    // any other character is decoded and copied.
    while (i < n) {
        const char ch = token[i];
        if (!is_ascii(ch)) {
            out.push_back(unicode::decode_next(token, i));
            continue;
        }
        // A double is tried before a digraph, so "hh" gives heh with a shadda; "aa" is not a
        // double and falls to the digraph, giving alef.
        if (i + 1 < n) {
            const char next = token[i + 1];
            if (ch == next && doubles(ch)) {
                out.push_back(letter_of(ch));
                out.push_back(kShadda);
                i += 2;
                continue;
            }
            if (const char32_t letter = digraph(ch, next); letter != 0) {
                out.push_back(letter);
                i += 2;
                continue;
            }
        }
        // 'x' is the only character that writes two letters: kaf then seen.
        if (ch == 'x') {
            out.push_back(0x0643);  // kaf
            out.push_back(0x0633);  // seen
        } else if (const char32_t letter = letter_of(ch); letter != 0) {
            out.push_back(letter);
        } else {
            // An ASCII character with no entry is copied as its own code point.
            out.push_back(static_cast<unsigned char>(ch));
        }
        ++i;
    }
    // Trace "aaa": the pair "aa" gives alef, the last "a" gives another alef, and collapse_repeats
    // merges the two into one and trims white space at the ends.
    return collapse_repeats(out);
}

namespace {

// Writes the transliteration of lowercased tokens, in text order, one after
// the other.
class TransliterationWriter {
  public:
    TransliterationWriter(const ArabiziDictionary& dictionary, std::size_t bytes)
        : dictionary_(dictionary) {
        // Each ASCII byte usually becomes a two-byte Arabic letter, hence twice the input size.
        out_.reserve(bytes * 2);
    }

    void add(std::string_view text, bool is_punct) {
        std::string_view piece;
        if (is_punct) {
            piece = punctuation_piece(text);
        } else if (const auto found = dictionary_.find(text)) {
            piece = *found;
        } else if (keep_as_is(text)) {
            piece = text;
        } else {
            // word_ is reused for each token; the piece is appended before the next add overwrites
            // it.
            word_ = transliterate_word(text);
            piece = word_;
        }
        // For example "salam ," ends with U+060C joined to the word with no space in between.
        if (!first_ && !attaches(piece)) out_.push_back(' ');
        out_.append(piece);
        first_ = false;
    }

    std::string take() { return std::move(out_); }

  private:
    const ArabiziDictionary& dictionary_;
    std::string out_;
    std::string word_;  // owns the current piece when it is transliterated
    bool first_ = true;
};

}  // namespace

std::string arabizi_to_arabic(std::string_view text, const ArabiziDictionary& dictionary) {
    if (text.empty()) return {};

    // Only ASCII capitals are lowered; other bytes, including multibyte UTF-8, are left alone.
    std::string lowered(text);
    for (char& ch : lowered) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }

    TransliterationWriter writer(dictionary, lowered.size());
    // The views point into `lowered`, which lives until the writer has copied every piece.
    for_each_token(lowered, [&](std::span<const TokenView> tokens) {
        for (const TokenView& token : tokens) writer.add(token.text, token.is_punct);
    });
    return writer.take();
}

std::string arabizi_to_arabic(std::span<const Token> tokens, std::size_t bytes,
                              const ArabiziDictionary& dictionary) {
    TransliterationWriter writer(dictionary, bytes);
    for (const Token& token : tokens) writer.add(token.text, token.is_punct);
    return writer.take();
}

namespace {

// foreign_compound over tokens or token views.
template <class T>
Language compound_language(std::span<const T> tokens, std::size_t i, const ArabiziReader& reader) {
    // A compound needs three tokens, at i, i+1 and i+2, and neither word may be a punctuation
    // token.
    if (i + 2 >= tokens.size() || tokens[i].is_punct || tokens[i + 2].is_punct) {
        return Language::unknown;
    }
    const std::string_view mark = tokens[i + 1].text;
    if (mark != "-" && mark != "'") return Language::unknown;
    // Offsets count code points: the mark must start where tokens[i] ends and the last word one
    // code point after it. For example "rendez" at 0 puts "-" at 6 and "vous" at 7, so "rendez -
    // vous" with spaces does not match.
    const std::uint64_t after = tokens[i].char_offset + unicode::code_point_count(tokens[i].text);
    if (tokens[i + 1].char_offset != after || tokens[i + 2].char_offset != after + 1) {
        return Language::unknown;
    }
    std::string joined(tokens[i].text);
    joined += mark;
    joined += tokens[i + 2].text;
    return reader.foreign(joined);
}

}  // namespace

Language foreign_compound(const std::vector<Token>& tokens, std::size_t i,
                          const ArabiziReader& reader) {
    return compound_language(std::span<const Token>(tokens), i, reader);
}

std::string arabizi_to_arabic(std::string_view text, const ArabiziDictionary& dictionary,
                              const ArabiziReader* reader) {
    // Without a reader this is the letter-table path, which lowercases the whole text before
    // tokenizing.
    if (reader == nullptr) return arabizi_to_arabic(text, dictionary);
    if (text.empty()) return {};

    // Views into `text`, which outlives them.
    std::vector<TokenView> views;
    // All views are gathered before the loop because the compound check looks two tokens ahead,
    // past the end of a batch.
    views.reserve(text.size() / 4 + 4);
    for_each_token(text, [&views](std::span<const TokenView> batch) {
        views.insert(views.end(), batch.begin(), batch.end());
    });
    const std::span<const TokenView> tokens(views);
    std::string out;
    out.reserve(text.size() * 2);
    std::string lowered;
    std::string word;  // owns the current piece when it is read
    bool first = true;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TokenView& token = tokens[i];
        std::string_view piece;
        // The three tokens are copied as written with nothing between them, and i skips the mark
        // and the second word.
        if (compound_language(tokens, i, *reader) != Language::unknown) {
            if (!first) out.push_back(' ');
            out.append(token.text);
            out.append(tokens[i + 1].text);
            out.append(tokens[i + 2].text);
            first = false;
            i += 2;
            continue;
        }
        // Only the dictionary lookup uses the lowered copy; keep_as_is and the reader see the
        // token in its own case.
        lowered.assign(token.text);
        for (char& ch : lowered) {
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        }
        if (token.is_punct) {
            piece = punctuation_piece(token.text);
        } else if (const auto found = dictionary.find(lowered)) {
            piece = *found;
        } else if (keep_as_is(token.text)) {
            piece = token.text;
        } else if (reader->read(token.text, word) == Language::unknown) {
            piece = word;
        } else {
            piece = token.text;
        }
        // The same attachment rule as TransliterationWriter::add: no space before a single
        // punctuation character.
        if (!first && !attaches(piece)) out.push_back(' ');
        out.append(piece);
        first = false;
    }
    return out;
}

}  // namespace qalamor
