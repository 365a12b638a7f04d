// Code-switching analysis: choice between the phrase and its Arabizi
// transliteration, the language of each token, spans and shares.
#include "codeswitch/codeswitch.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "knowledge/knowledge.hpp"
#include "normalize/arabizi.hpp"
#include "normalize/script.hpp"
#include "router/router.hpp"
#include "router/word_analysis.hpp"
#include "tokenizer/tokenizer.hpp"
#include "unicode/char_classes.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {
namespace {

// The transliteration is preferred without Arabizi digits only when it knows
// at least this share of the tokens ...
constexpr double kTransliteratedMinRatio = 0.5;
// ... and the phrase as written knows less than this share.
constexpr double kWrittenMaxRatio = 0.2;

constexpr double kNumericConfidence = 1.0;
constexpr double kUnknownConfidence = 0.0;
constexpr double kUnlistedArabicConfidence = 0.5;
// A word found in a French, English or Spanish word list.
constexpr double kForeignWordConfidence = 0.9;

// Digits that stand for Arabic letters in Arabizi ("0" and "1" do not).
bool has_arabizi_digit(std::string_view text) noexcept {
    for (char c : text) {
        if (c >= '2' && c <= '9') return true;
    }
    return false;
}

// The language of a token from its lexicon readings alone.
LanguageLabel entry_language(const TokenAnalysis& r, bool arabic) noexcept {
    const std::vector<Entry>& entries = r.entries;
    if (entries.empty()) return arabic ? Language::darija : Language::unknown;
    if (entries.size() == 1 || !arabic) return entries.front().lang;
    for (const Entry& entry : entries) {
        if (entry.lang.is(Language::darija)) return Language::darija;
    }
    return entries.front().lang;
}

// The language decided by the semantic tag first, then by the entries.
LanguageLabel token_lang(const TokenAnalysis& r, bool arabic) noexcept {
    if (r.semantic) {
        switch (*r.semantic) {
            case SemanticLabel::PUNCT:
                return Language::punct;
            case SemanticLabel::URL:
            case SemanticLabel::EMAIL:
            case SemanticLabel::PHONE:
                return Language::other;
            case SemanticLabel::CARDINAL:
            case SemanticLabel::DECIMAL:
            case SemanticLabel::FRACTION:
            case SemanticLabel::ORDINAL:
            case SemanticLabel::PERCENT:
                return Language::num;
            case SemanticLabel::MONEY:
                return r.entries.empty() ? Language::num : r.entries.front().lang;
            case SemanticLabel::TIME:
            case SemanticLabel::DATE:
            case SemanticLabel::MEASURE:
            case SemanticLabel::ADDRESS:
                return r.entries.empty() ? Language::darija : r.entries.front().lang;
        }
    }
    return entry_language(r, arabic);
}

// Fills everything of a token but its text. `arabic` says whether the word
// analysed is in Arabic script.
void set_language(const TokenAnalysis& r, CodeSwitchToken& out, bool arabic) {
    out.index = r.index;
    out.lang = token_lang(r, arabic);
    if (!r.entries.empty()) out.latin = r.entries.front().latin_word;

    if (out.lang.is(Language::num) || out.lang.is(Language::punct) ||
        out.lang.is(Language::other)) {
        out.confidence = kNumericConfidence;
    } else if (out.lang.is(Language::unknown)) {
        out.confidence = kUnknownConfidence;
    } else if (!r.entries.empty()) {
        out.confidence = r.confidence;
    } else if (out.lang.is(Language::darija) && arabic) {
        out.confidence = kUnlistedArabicConfidence;
    } else {
        out.confidence = kUnknownConfidence;
    }
}

// count / n as a percentage with two decimals, halves away from zero.
double share(std::size_t count, std::size_t n) noexcept {
    const double raw = static_cast<double>(count) / static_cast<double>(n) * 100.0 * 100.0;
    return std::round(raw) / 100.0;
}

CodeSwitchStats statistics(const std::vector<CodeSwitchToken>& tokens) noexcept {
    CodeSwitchStats stats;
    const std::size_t n = tokens.size();
    if (n == 0) return stats;

    // One count per language; an unlisted language counts as unknown.
    std::array<std::size_t, static_cast<std::size_t>(Language::unlisted) + 1> counts{};
    for (const CodeSwitchToken& token : tokens)
        ++counts[static_cast<std::size_t>(token.lang.language)];
    const auto count = [&](Language language) {
        return counts[static_cast<std::size_t>(language)];
    };
    stats.darija = share(count(Language::darija), n);
    stats.fr = share(count(Language::fr), n);
    stats.en = share(count(Language::en), n);
    stats.es = share(count(Language::es), n);
    stats.num = share(count(Language::num), n);
    stats.punct = share(count(Language::punct), n);
    stats.other = share(count(Language::other), n);
    stats.unknown = share(count(Language::unknown) + count(Language::unlisted), n);
    return stats;
}

// What the lexicon lookup behind route_tokens finds for each token: 0
// nothing, 1 a key with readings, 2 a key without any.
std::vector<std::uint8_t> lexicon_hits(const std::vector<Token>& tokens, const Lexicon& lex) {
    std::vector<std::uint8_t> hits;
    hits.reserve(tokens.size());
    std::string buffer;
    for (const Token& token : tokens) {
        buffer.clear();
        const WordMatch match = match_word(lex, token.text, false, false, buffer);
        hits.push_back(match.how == WordMatch::How::none ? 0 : match.entries.empty() ? 2 : 1);
    }
    return hits;
}

// known_ratio of the records of the tokens the hits are those of: the share
// with readings.
double hit_ratio(const std::vector<std::uint8_t>& hits) noexcept {
    std::size_t known = 0;
    for (const std::uint8_t hit : hits) known += hit == 1;
    const std::size_t divisor = hits.empty() ? 1 : hits.size();
    return static_cast<double>(known) / static_cast<double>(divisor);
}

}  // namespace

bool has_arabic(std::string_view text) noexcept {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        if (is_arabic_code_point(unicode::decode_next(text, pos))) return true;
    }
    return false;
}

double known_ratio(std::span<const TokenAnalysis> records) noexcept {
    std::size_t known = 0;
    for (const TokenAnalysis& r : records) known += !r.entries.empty();
    const std::size_t divisor = records.empty() ? 1 : records.size();
    return static_cast<double>(known) / static_cast<double>(divisor);
}

CodeSwitchToken token_language(const TokenAnalysis& record) {
    CodeSwitchToken out;
    out.token = record.token;
    set_language(record, out, has_arabic(record.token));
    return out;
}

namespace {

// How a token of a phrase read word by word was analysed: through its
// Arabic-script reading, or kept as a foreign word.
struct WordReading {
    bool arabic = false;
    Language foreign = Language::unknown;
};

// The result of `records`; `readings`, when not null, holds one reading per
// record (the records then carry the words as written).
CodeSwitchResult build_result(std::vector<TokenAnalysis>&& records,
                              const std::vector<WordReading>* readings) {
    CodeSwitchResult result;
    const std::size_t n = records.size();
    result.tokens.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        TokenAnalysis& r = records[i];
        CodeSwitchToken& token = result.tokens.emplace_back();
        if (readings == nullptr) {
            set_language(r, token, has_arabic(r.token));
        } else if (const WordReading& reading = (*readings)[i];
                   reading.foreign != Language::unknown) {
            token.index = r.index;
            token.lang = reading.foreign;
            token.confidence = kForeignWordConfidence;
        } else {
            set_language(r, token, reading.arabic);
        }
        token.token = std::move(r.token);
    }

    const std::vector<CodeSwitchToken>& tokens = result.tokens;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        std::size_t bytes = tokens[i].token.size();
        while (j + 1 < n && tokens[j + 1].lang == tokens[i].lang) {
            ++j;
            bytes += 1 + tokens[j].token.size();
        }
        CodeSwitchSpan& span = result.spans.emplace_back();
        span.text.reserve(bytes);
        span.text += tokens[i].token;
        for (std::size_t k = i + 1; k <= j; ++k) {
            span.text += ' ';
            span.text += tokens[k].token;
        }
        span.lang = tokens[i].lang;
        span.start = records[i].char_offset;
        span.end = records[j].char_offset + unicode::code_point_count(tokens[j].token);
        i = j + 1;
    }

    result.stats = statistics(tokens);
    return result;
}

// The analysis of a phrase read word by word by `knowledge`'s Arabizi
// reader: each Latin-script word is analysed through its Arabic-script
// reading, or kept as a French, English or Spanish word; the tokens keep
// their text and code-point offsets as written.
CodeSwitchResult read_by_words(std::string_view phrase, const Knowledge& knowledge,
                               const ArabiziReader& reader) {
    const std::vector<Token> tokens = tokenize(phrase);
    std::vector<WordReading> readings(tokens.size());
    // The words read, one after the other with a space between, and where
    // each starts (in code points) in that text.
    std::string read;
    std::vector<std::uint64_t> starts;
    starts.reserve(tokens.size());
    std::uint64_t chars = 0;
    std::string lowered;
    std::string word;
    std::size_t compound_end = 0;  // the tokens before this one are a foreign compound's
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        std::string_view piece = token.text;
        if (i >= compound_end) {
            if (const Language foreign = foreign_compound(tokens, i, reader);
                foreign != Language::unknown) {
                for (std::size_t k = i; k < i + 3; ++k) readings[k].foreign = foreign;
                compound_end = i + 3;
            }
        }
        if (i < compound_end) {
            // Kept as written.
        } else if (!token.is_punct && !has_arabic(token.text) && !keep_as_is(token.text)) {
            lowered.assign(token.text);
            for (char& ch : lowered) {
                if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            }
            if (const auto found = knowledge.arabizi.find(lowered)) {
                piece = *found;
            } else if (const Language foreign = reader.read(token.text, word);
                       foreign != Language::unknown) {
                readings[i].foreign = foreign;
            } else {
                piece = word;
            }
        }
        readings[i].arabic = i >= compound_end && has_arabic(piece);
        if (i > 0) {
            read.push_back(' ');
            ++chars;
        }
        starts.push_back(chars);
        read.append(piece);
        chars += unicode::code_point_count(piece);
    }

    std::vector<TokenAnalysis> routed =
        route_phrase(read, knowledge.lexicon, knowledge.vocabulary, NerConfig{});
    // One record per token of the phrase: the first record of the words it
    // was read as (a dictionary form may have several), with the token's text
    // and offset.
    std::vector<TokenAnalysis> records;
    records.reserve(tokens.size());
    std::vector<WordReading> kept;
    kept.reserve(tokens.size());
    std::size_t next = 0;
    bool taken = false;  // whether token `next` has its record
    for (TokenAnalysis& r : routed) {
        while (next + 1 < tokens.size() && starts[next + 1] <= r.char_offset) {
            ++next;
            taken = false;
        }
        if (taken || next >= tokens.size()) continue;  // a later word of the same reading
        taken = true;
        r.token = tokens[next].text;
        r.char_offset = tokens[next].char_offset;
        r.index = records.size();
        records.push_back(std::move(r));
        kept.push_back(readings[next]);
    }
    return build_result(std::move(records), &kept);
}

}  // namespace

CodeSwitchResult codeswitch_result(std::vector<TokenAnalysis>&& records) {
    return build_result(std::move(records), nullptr);
}

CodeSwitchResult analyze_codeswitch(std::string_view phrase, const Knowledge& knowledge) {
    const Lexicon& lex = knowledge.lexicon;
    const SemanticVocabulary& vocab = knowledge.vocabulary;
    const NerConfig config{};
    const Script script = detect_script(phrase);
    if (knowledge.arabizi_reader && (script == Script::latin || script == Script::mixed)) {
        return read_by_words(phrase, knowledge, *knowledge.arabizi_reader);
    }
    if (script != Script::latin && script != Script::mixed) {
        return codeswitch_result(route_phrase(phrase, lex, vocab, config));
    }

    // Both readings are weighed by how many of their tokens the lexicon
    // knows; only the one kept is analysed in full.
    const bool digit_letters = has_arabizi_digit(phrase);
    const std::vector<Token> written = tokenize(phrase);
    // Without capitals the transliteration cuts the very same tokens.
    const bool lowercase =
        std::none_of(phrase.begin(), phrase.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    const std::vector<Token> transliterated =
        tokenize(lowercase ? arabizi_to_arabic(written, phrase.size(), knowledge.arabizi)
                           : arabizi_to_arabic(phrase, knowledge.arabizi));
    const std::vector<std::uint8_t> written_hits = lexicon_hits(written, lex);
    const std::vector<std::uint8_t> transliterated_hits = lexicon_hits(transliterated, lex);
    const double ra = hit_ratio(written_hits);
    const double rb = hit_ratio(transliterated_hits);
    const bool use_transliteration =
        rb > ra && (digit_letters || (rb >= kTransliteratedMinRatio && ra < kWrittenMaxRatio));
    if (use_transliteration) {
        return codeswitch_result(
            route_tokens(transliterated, lex, vocab, config, transliterated_hits));
    }
    return codeswitch_result(route_tokens(written, lex, vocab, config, written_hits));
}

}  // namespace qalamor
