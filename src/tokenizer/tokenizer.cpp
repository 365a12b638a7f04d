#include "tokenizer/tokenizer.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tokenizer/special_shapes.hpp"
#include "unicode/char_classes.hpp"
#include "unicode/properties.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {
namespace {

using unicode::is_alphabetic;
using unicode::is_numeric_category;
using unicode::is_white_space;

// Only these four characters split words; other white space is a word character.
constexpr bool is_separator(char32_t cp) noexcept {
    return cp == U' ' || cp == U'\t' || cp == U'\n' || cp == U'\r';
}

constexpr std::array<bool, 128> word_end_table() noexcept {
    std::array<bool, 128> table{};
    for (char32_t cp = 0; cp < 128; ++cp) table[cp] = is_separator(cp) || is_punctuation(cp);
    return table;
}

constexpr std::array<bool, 128> kWordEnds = word_end_table();

// is_separator(cp) || is_punctuation(cp), with one test for most characters:
// past ASCII only «, » and the Arabic comma (U+060C), semicolon (U+061B) and
// question mark (U+061F) end a run of word characters.
constexpr bool ends_word(char32_t cp) noexcept {
    if (cp < 0x80) return kWordEnds[cp];
    const char32_t arabic = cp - 0x060C;
    return (cp | 0x10) == 0xBB || (arabic < 0x14 && ((0x88001u >> arabic) & 1) != 0);
}

constexpr bool ends_word_agrees(char32_t first, char32_t last) noexcept {
    for (char32_t cp = first; cp < last; ++cp) {
        if (ends_word(cp) != (is_separator(cp) || is_punctuation(cp))) return false;
    }
    return true;
}
static_assert(ends_word_agrees(0, 0x1000) && ends_word_agrees(0xFB00, 0x10000));

inline bool is_ascii_letter(char32_t cp) noexcept {
    return (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z');
}

inline bool is_letter(char32_t cp) noexcept {
    return is_ascii_letter(cp) || (cp >= 0xAA && is_alphabetic(cp));
}

inline bool is_alphanumeric(char32_t cp) noexcept {
    return is_alphabetic(cp) || is_numeric_category(cp);
}

// Characters dropped from the end of a web address.
inline bool is_address_trailer(char32_t cp) noexcept {
    switch (cp) {
        case U'!':
        case U',':
        case U'.':
        case U':':
        case U';':
        case U'?':
        case 0x060C:
        case 0x061B:
        case 0x061F:
            return true;
        default:
            return false;
    }
}

inline bool ends_address_scan(char32_t cp) noexcept {
    return is_white_space(cp) || is_punctuation(cp);
}

inline std::size_t utf8_length(char32_t cp) noexcept {
    if (cp < 0x80) return 1;
    if (cp < 0x800) return 2;
    if (cp < 0x10000) return 3;
    return 4;
}

// Length in code points of the e-mail address starting at i, or 0.
std::size_t email_length(std::u32string_view c, std::size_t i) noexcept {
    const std::size_t n = c.size();
    // The local part: the non-space, non-punctuation stretch must hold an "@"
    // after i. An empty stretch (white space or punctuation at i) is rejected
    // before anything is scanned.
    if (ends_address_scan(c[i])) return 0;
    std::size_t k = i + 1;
    while (k < n && c[k] != U'@' && !ends_address_scan(c[k])) ++k;
    if (k >= n || c[k] != U'@') return 0;
    if (k + 1 >= n) return 0;
    // First "." after the "@"; anything else that ends an address fails.
    std::size_t d = k + 1;
    while (d < n && c[d] != U'.' && !ends_address_scan(c[d])) ++d;
    if (d >= n || c[d] != U'.') return 0;
    if (d + 1 >= n || !is_letter(c[d + 1])) return 0;
    // The domain: alphanumerics, and each "." that a letter follows.
    std::size_t e = d + 1;
    while (e < n) {
        if (is_alphanumeric(c[e])) {
            ++e;
        } else if (c[e] == U'.' && e + 1 < n && is_letter(c[e + 1])) {
            ++e;
        } else {
            break;
        }
    }
    std::size_t at_signs = 0;
    for (std::size_t j = i; j < e; ++j) at_signs += (c[j] == U'@');
    return at_signs == 1 ? e - i : 0;
}

// c[i..] starts with the ASCII text `prefix`.
bool starts_with(std::u32string_view c, std::size_t i, std::string_view prefix) noexcept {
    if (c.size() - i < prefix.size()) return false;
    for (std::size_t k = 0; k < prefix.size(); ++k) {
        if (c[i + k] != static_cast<char32_t>(prefix[k])) return false;
    }
    return true;
}

// Up to the first white space, less any address trailers at the end.
std::size_t url_length(std::u32string_view c, std::size_t i) noexcept {
    std::size_t e = i;
    while (e < c.size() && !is_white_space(c[e])) ++e;
    while (e > i && is_address_trailer(c[e - 1])) --e;
    return e - i;
}

// Length in code points of the web address starting at i, or 0.
std::size_t web_length(std::u32string_view c, std::size_t i) noexcept {
    if (c[i] != U'h' && c[i] != U'w') return 0;  // every prefix starts with one of these
    if (starts_with(c, i, kHttpPrefix) || starts_with(c, i, kHttpsPrefix)) return url_length(c, i);
    if (!starts_with(c, i, kWwwPrefix)) return 0;
    const std::size_t n = c.size();
    if (i + kWwwPrefix.size() >= n) return 0;
    // A second "." must come before white space, other punctuation or the end.
    // Checked before measuring so that a failed candidate costs only its stretch.
    std::size_t j = i + kWwwPrefix.size();
    while (j < n && c[j] != U'.' && !ends_address_scan(c[j])) ++j;
    if (j >= n || c[j] != U'.') return 0;
    const std::size_t length = url_length(c, i);
    return length >= 5 ? length : 0;
}

// Length in code points of the Moroccan telephone number starting at i, or 0.
std::size_t phone_length(std::u32string_view c, std::size_t i) noexcept {
    const std::size_t n = c.size();
    if (!(c[i] == U'0' || (c[i] == U'+' && i + 1 < n && is_ascii_digit(c[i + 1])))) return 0;

    char digits[kPhoneMaxDigits + 1];
    std::size_t count = 0;
    if (c[i] == U'0') digits[count++] = '0';
    std::size_t j = i + 1;
    for (; j < n; ++j) {
        const char32_t cp = c[j];
        if (is_ascii_digit(cp)) {
            // More than 13 digits can never be accepted; stop scanning early.
            if (count == kPhoneMaxDigits) return 0;
            digits[count++] = static_cast<char>(cp);
        } else if (cp != U' ' && cp != U'(' && cp != U')' && cp != U'-') {
            break;
        }
    }
    while (j > i + 1 && (c[j - 1] == U'-' || c[j - 1] == U' ')) --j;

    if (count < kPhoneMinDigits) return 0;
    return has_moroccan_phone_prefix(std::string_view(digits, count)) ? j - i : 0;
}

// "." between two digits stays inside the word.
inline bool decimal_rule(std::u32string_view c, std::size_t i) noexcept {
    return i > 0 && i + 1 < c.size() && is_digit(c[i - 1]) && is_digit(c[i + 1]);
}

// ":" between a run of one or two digits and another such run, neither run
// touching a further letter or number, stays inside the word.
bool clock_rule(std::u32string_view c, std::size_t i) noexcept {
    const std::size_t n = c.size();
    if (i == 0 || i + 1 >= n || !is_digit(c[i - 1]) || !is_digit(c[i + 1])) return false;
    std::size_t s = i - 1;
    while (s > 0 && is_digit(c[s - 1])) --s;
    if (i - s > 2 || (s > 0 && is_alphanumeric(c[s - 1]))) return false;
    std::size_t e = i + 1;
    while (e < n && is_digit(c[e])) ++e;
    if (e - (i + 1) > 2 || (e < n && is_alphanumeric(c[e]))) return false;
    return true;
}

// Decodes `text` into `out`. Returns false if some byte sequence was malformed
// (decoded as U+FFFD with a byte length that no longer matches the input).
// Runs of ASCII and of two-byte characters are decoded eight bytes at a time,
// and single ASCII and two-byte characters in line.
bool decode_checked(std::string_view text, std::u32string& out) {
    // Every code point takes at least one byte, malformed ones included (each
    // U+FFFD stands for one byte or more): the output never outgrows this.
    const std::size_t size = text.size();
    out.resize(size);
    char32_t* const dst = out.data();
    std::size_t written = 0;
    bool exact = true;
    std::size_t pos = 0;
    const char* bytes = text.data();
    while (pos < size) {
        const auto lead = static_cast<unsigned char>(bytes[pos]);
        if (lead < 0x80) {
            if (pos + 8 <= size && unicode::eight_ascii_bytes(bytes + pos)) {
                for (std::size_t k = 0; k < 8; ++k)
                    dst[written + k] = static_cast<unsigned char>(bytes[pos + k]);
                pos += 8;
                written += 8;
                continue;
            }
            dst[written++] = lead;
            ++pos;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (pos + 8 <= size && unicode::four_two_byte_sequences(bytes + pos)) {
                for (std::size_t k = 0; k < 4; ++k) {
                    const auto first = static_cast<unsigned char>(bytes[pos + 2 * k]);
                    const auto next = static_cast<unsigned char>(bytes[pos + 2 * k + 1]);
                    dst[written + k] = (static_cast<char32_t>(first & 0x1F) << 6) | (next & 0x3F);
                }
                pos += 8;
                written += 4;
                continue;
            }
            if (pos + 1 < size) {
                const auto next = static_cast<unsigned char>(bytes[pos + 1]);
                if ((next & 0xC0) == 0x80) {
                    dst[written++] = (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
                    pos += 2;
                    continue;
                }
            }
        }
        const std::size_t before = pos;
        const char32_t cp = unicode::decode_next(text, pos);
        exact &= (pos - before == utf8_length(cp));
        dst[written++] = cp;
    }
    out.resize(written);
    return exact;
}

// The scan proper: `emit(TokenView)` once per token, in text order. `text` is
// the UTF-8 form of exactly the code points `c`, so a token's bytes can be cut
// out of `text` by tracking the byte position.
template <class Emit>
void scan(std::string_view text, std::u32string_view c, Emit&& emit) {
    const std::size_t n = c.size();

    // The word being built is always the contiguous run c[word_start..i), so
    // it is kept as a start position and cut out of the text once on flush.
    bool in_word = false;
    std::size_t word_start = 0;
    std::size_t word_byte = 0;
    std::size_t byte = 0;  // byte offset of c[i] in text

    auto flush = [&] {
        if (!in_word) return;
        emit(TokenView{text.substr(word_byte, byte - word_byte), word_start, false});
        in_word = false;
    };

    // An e-mail address holds an "@": without one, no word start is tried as one.
    // (In UTF-8, and in the repaired form of malformed text, the byte of "@"
    // stands for that character only.)
    const bool has_at_sign = text.find('@') != std::string_view::npos;

    std::size_t i = 0;
    while (i < n) {
        if (!in_word) {
            // Every web address starts with "h" or "w", every telephone
            // number with "0" or "+": other starts skip the calls.
            const char32_t first = c[i];
            std::size_t length = has_at_sign ? email_length(c, i) : 0;
            if (length == 0 && (first == U'h' || first == U'w')) length = web_length(c, i);
            if (length == 0 && (first == U'0' || first == U'+')) length = phone_length(c, i);
            if (length != 0) {
                std::size_t bytes = 0;
                for (std::size_t j = i; j < i + length; ++j) bytes += utf8_length(c[j]);
                emit(TokenView{text.substr(byte, bytes), i, false});
                i += length;
                byte += bytes;
                continue;
            }
        }

        const char32_t cp = c[i];
        const std::size_t cp_bytes = utf8_length(cp);
        if (is_separator(cp)) {
            flush();
        } else if (is_punctuation(cp) && !(cp == U'.' && decimal_rule(c, i)) &&
                   !(cp == U':' && clock_rule(c, i))) {
            flush();
            emit(TokenView{text.substr(byte, cp_bytes), i, true});
        } else {
            if (!in_word) {
                in_word = true;
                word_start = i;
                word_byte = byte;
            }
            // The rest of the word up to the next separator or punctuation mark,
            // which the loop above then handles.
            byte += cp_bytes;
            ++i;
            while (i < n && !ends_word(c[i])) {
                byte += utf8_length(c[i]);
                ++i;
            }
            continue;
        }
        byte += cp_bytes;
        ++i;
    }
    flush();
}

// Decodes `text` and scans it; `start(n)` learns the number of code points
// before the first token is emitted, and `finish()` runs after the last one,
// while the text the tokens view is still there.
template <class Start, class Emit, class Finish>
void decode_and_scan(std::string_view text, std::u32string& c, Start&& start, Emit&& emit,
                     Finish&& finish) {
    if (text.empty()) return;
    const bool exact = decode_checked(text, c);
    start(c.size());
    if (exact) {
        scan(text, c, emit);
        finish();
        return;
    }
    // Malformed input (never produced by our callers): tokenize its repaired
    // form so that every token is still a substring of the text scanned.
    const std::string repaired = unicode::encode(c);
    scan(repaired, c, emit);
    finish();
}

}  // namespace

std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::u32string code_points;
    tokenize_into(text, tokens, code_points);
    return tokens;
}

void tokenize_into(std::string_view text, std::vector<Token>& tokens, std::u32string& code_points) {
    tokens.clear();
    decode_and_scan(
        text, code_points,
        [&tokens](std::size_t n) {
            // About one token per four code points, but a long text made of
            // few tokens must not reserve memory in proportion to its length.
            constexpr std::size_t kMaxReserved = 4096;
            tokens.reserve(std::min(n / 4 + 1, kMaxReserved));
        },
        [&tokens](const TokenView& token) {
            Token& made = tokens.emplace_back();
            made.text.assign(token.text);
            made.char_offset = token.char_offset;
            made.is_punct = token.is_punct;
        },
        [] {});
}

void for_each_token(std::string_view text, void* context, TokenBatchCallback callback) {
    std::array<TokenView, kTokenBatch> batch;
    std::size_t count = 0;
    // The views point into the text scanned, which decode_and_scan keeps
    // alive only while it runs: the last batch is handed over inside it.
    std::u32string code_points;
    decode_and_scan(
        text, code_points, [](std::size_t) {},
        [&](const TokenView& token) {
            batch[count++] = token;
            if (count == batch.size()) {
                count = 0;
                callback(context, std::span<const TokenView>(batch));
            }
        },
        [&] {
            if (count != 0) callback(context, std::span<const TokenView>(batch.data(), count));
        });
}

}  // namespace qalamor
