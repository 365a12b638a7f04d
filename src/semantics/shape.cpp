#include "semantics/shape.hpp"

#include <cstdint>
#include <utility>

#include "semantics/vocabulary.hpp"
#include "tokenizer/special_shapes.hpp"
#include "unicode/char_classes.hpp"
#include "unicode/properties.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {

namespace {

using unicode::decode_next;

constexpr std::string_view kArticle = "ال";
constexpr std::string_view kDecadeEnding = "ينات";
constexpr std::string_view kArabicPercent = "٪";           // U+066A
constexpr std::string_view kArabicDecimalSeparator = "٫";  // U+066B

constexpr std::uint64_t kMaxWhole = 4294967295u;

// What one pass over a token's bytes tells: whether it holds a digit and
// whether it holds an "@". Works on bytes: an Arabic-Indic digit is the
// two-byte sequence D9 A0 to D9 A9, and in valid UTF-8 a D9 byte always
// starts a character.
struct ByteFacts {
    bool digit = false;
    bool at_sign = false;
};

ByteFacts byte_facts(std::string_view text) {
    ByteFacts facts;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            facts.digit |= is_ascii_digit(byte);
            facts.at_sign |= byte == '@';
        } else if (byte == 0xD9 && i + 1 < size) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            facts.digit |= next >= 0xA0 && next <= 0xA9;
        }
    }
    return facts;
}

bool all_punctuation(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!is_punctuation(decode_next(text, pos))) return false;
    }
    return true;
}

// Every code point is a digit; the empty text passes.
bool all_digits(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!is_digit(decode_next(text, pos))) return false;
    }
    return true;
}

// Splits at the one occurrence of `sep`; fails unless there are exactly two
// pieces (empty pieces allowed).
std::optional<std::pair<std::string_view, std::string_view>> split_in_two(std::string_view text,
                                                                          std::string_view sep) {
    const std::size_t at = text.find(sep);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t rest = at + sep.size();
    if (text.find(sep, rest) != std::string_view::npos) return std::nullopt;
    return std::pair{text.substr(0, at), text.substr(rest)};
}

// Parses the digit-normalised text as an unsigned 32-bit whole number: an
// optional single "+" (when allowed) and one or more digits, nothing else.
std::optional<std::uint32_t> parse_whole(std::string_view text, bool allow_plus) {
    std::size_t pos = 0;
    if (allow_plus && !text.empty() && text.front() == '+') pos = 1;
    if (pos == text.size()) return std::nullopt;
    std::uint64_t value = 0;
    while (pos < text.size()) {
        const char32_t cp = decode_next(text, pos);
        if (!is_digit(cp)) return std::nullopt;
        value = value * 10 + digit_value(cp);
        if (value > kMaxWhole) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// A number of exactly four digits; with `trim`, white space at both ends is
// ignored first.
std::optional<unsigned> four_digit_number(std::string_view text, bool trim) {
    unsigned count = 0;
    unsigned value = 0;
    bool after_trailing_space = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = decode_next(text, pos);
        if (trim && unicode::is_white_space(cp)) {
            if (count > 0) after_trailing_space = true;
            continue;
        }
        if (after_trailing_space || !is_digit(cp) || ++count > 4) return std::nullopt;
        value = value * 10 + digit_value(cp);
    }
    if (count != 4) return std::nullopt;
    return value;
}

constexpr bool is_year(unsigned value) {
    return value >= 1800 && value <= 2100;
}

// Digit run at the start of `text`: its byte length, and its value capped
// just above the 32-bit range.
struct DigitRun {
    std::size_t bytes = 0;
    std::uint64_t value = 0;
};

DigitRun leading_digits(std::string_view text) {
    DigitRun run;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const char32_t cp = decode_next(text, next);
        if (!is_digit(cp)) break;
        if (run.value <= kMaxWhole) run.value = run.value * 10 + digit_value(cp);
        pos = next;
    }
    run.bytes = pos;
    return run;
}

bool is_phone_number(std::string_view text) {
    if (text.empty() || (text.front() != '+' && text.front() != '0')) return false;
    char first[3] = {};
    std::size_t count = 0;
    for (char c : text) {
        if (!is_ascii_digit(static_cast<unsigned char>(c))) continue;
        if (count < 3) first[count] = c;
        ++count;
    }
    if (count < kPhoneMinDigits || count > kPhoneMaxDigits) return false;
    return has_moroccan_phone_prefix(std::string_view(first, 3));
}

bool is_percentage(std::string_view text, const SemanticVocabulary& vocab) {
    if (text.empty()) return false;
    if (text.back() == '%' || text.ends_with(kArabicPercent)) return true;
    for (std::string_view word : vocab.list(SemanticList::percent_words)) {
        if (text == word) return true;
    }
    return false;
}

bool is_year_range(std::string_view text) {
    const auto pieces = split_in_two(text, "-");
    if (!pieces) return false;
    const auto first = four_digit_number(pieces->first, true);
    return first && is_year(*first) && four_digit_number(pieces->second, true);
}

bool is_decimal(std::string_view text) {
    std::string_view sep;
    if (text.find(kArabicDecimalSeparator) != std::string_view::npos) {
        sep = kArabicDecimalSeparator;
    } else if (text.find('.') != std::string_view::npos) {
        sep = ".";
    } else {
        return false;
    }
    const auto pieces = split_in_two(text, sep);
    return pieces && all_digits(pieces->first) && all_digits(pieces->second);
}

bool is_clock_time(std::string_view text) {
    const auto pieces = split_in_two(text, ":");
    if (!pieces) return false;
    const auto hour = parse_whole(pieces->first, true);
    if (!hour || *hour >= 24) return false;
    const auto minute = parse_whole(pieces->second, true);
    return minute && *minute < 60;
}

// The rule is meant for texts of more than three characters; both forms it
// accepts ("ال...ينات", digits + "ينات") are at least five characters long,
// so that bound needs no separate count.
bool is_decade(std::string_view text) {
    const bool has_article = text.starts_with(kArticle);
    if (has_article && text.ends_with(kDecadeEnding)) return true;
    const std::string_view word = has_article ? text.substr(kArticle.size()) : text;
    const DigitRun run = leading_digits(word);
    return run.bytes > 0 && word.substr(run.bytes).starts_with(kDecadeEnding);
}

// "10:30h", "7:15ص": a valid hour and minute with something after the minute
// digits.
bool is_clock_time_with_suffix(std::string_view text) {
    const auto pieces = split_in_two(text, ":");
    if (!pieces) return false;
    const auto hour = parse_whole(pieces->first, false);
    if (!hour || *hour >= 24) return false;
    const std::string_view minute = pieces->second;
    const DigitRun run = leading_digits(minute);
    return run.bytes > 0 && run.value <= 59 && run.bytes < minute.size();
}

// "8دالصباح", "١٠دالليل": digits fused with a day-part phrase.
bool is_number_with_day_part(std::string_view text, const SemanticVocabulary& vocab) {
    for (std::string_view phrase : vocab.list(SemanticList::day_part_phrases)) {
        if (text.size() > phrase.size() && text.ends_with(phrase) &&
            all_digits(text.substr(0, text.size() - phrase.size()))) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<SemanticLabel> classify_shape(std::string_view text,
                                            const SemanticVocabulary& vocab) {
    if (all_punctuation(text)) return SemanticLabel::PUNCT;
    const ByteFacts facts = byte_facts(text);
    if (facts.at_sign && has_email_shape(text)) return SemanticLabel::EMAIL;
    if (!text.empty() && (text.front() == 'h' || text.front() == 'w') &&
        has_web_address_prefix(text)) {
        return SemanticLabel::URL;
    }
    // Most words hold no digit; of the rules below only the percentage, the
    // decimal ("٫" alone) and the decade with the article ("التسعينات") can
    // match such a text, so the others are skipped for it.
    if (!facts.digit) {
        if (is_percentage(text, vocab)) return SemanticLabel::PERCENT;
        // Without digits a decimal is a separator alone, and a decade the
        // article form.
        if (text == kArabicDecimalSeparator || text == ".") return SemanticLabel::DECIMAL;
        if (text.starts_with(kArticle) && text.ends_with(kDecadeEnding)) return SemanticLabel::DATE;
        return std::nullopt;
    }
    if (is_phone_number(text)) return SemanticLabel::PHONE;
    if (is_percentage(text, vocab)) return SemanticLabel::PERCENT;
    if (is_year_range(text)) return SemanticLabel::DATE;
    if (is_decimal(text)) return SemanticLabel::DECIMAL;
    if (const auto year = four_digit_number(text, false); year && is_year(*year)) {
        return SemanticLabel::DATE;
    }
    if (!text.empty() && all_digits(text)) return SemanticLabel::CARDINAL;
    if (is_clock_time(text)) return SemanticLabel::TIME;
    if (is_decade(text)) return SemanticLabel::DATE;
    if (is_clock_time_with_suffix(text)) return SemanticLabel::TIME;
    if (is_number_with_day_part(text, vocab)) return SemanticLabel::TIME;
    return std::nullopt;
}

}  // namespace qalamor
