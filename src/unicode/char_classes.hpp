// The character classes the text stages share: the punctuation marks of the
// tokenizer, ASCII and Arabic-Indic digits and the Arabic range. The
// tokenizer, the token shape rules, the Arabizi transliteration, script
// detection and the recognizer all ask these, so they agree on every character.
#pragma once

#include <cstddef>
#include <string_view>

namespace qalamor {

// The 23 punctuation characters of the tokenizer.
constexpr bool is_punctuation(char32_t cp) noexcept {
    switch (cp) {
        case U'!':
        case U'"':
        case U'\'':
        case U'(':
        case U')':
        case U',':
        case U'-':
        case U'.':
        case U'/':
        case U':':
        case U';':
        case U'?':
        case U'[':
        case U'\\':
        case U']':
        case U'`':
        case U'{':
        case U'}':
        case 0x00AB:  // «
        case 0x00BB:  // »
        case 0x060C:  // Arabic comma
        case 0x061B:  // Arabic semicolon
        case 0x061F:  // Arabic question mark
            return true;
        default:
            return false;
    }
}

constexpr bool is_ascii_digit(char32_t cp) noexcept {
    return cp >= U'0' && cp <= U'9';
}

// U+0660..U+0669; the Extended Arabic-Indic digits (U+06F0..) are not among them.
constexpr bool is_arabic_indic_digit(char32_t cp) noexcept {
    return cp >= 0x0660 && cp <= 0x0669;
}

// A digit of a number: ASCII or Arabic-Indic.
constexpr bool is_digit(char32_t cp) noexcept {
    return is_ascii_digit(cp) || is_arabic_indic_digit(cp);
}

// The value of a digit; Arabic-Indic U+0660 + k counts as ASCII "0" + k.
constexpr unsigned digit_value(char32_t cp) noexcept {
    return cp <= U'9' ? static_cast<unsigned>(cp - U'0') : static_cast<unsigned>(cp - 0x0660);
}

// Every byte is an ASCII digit; the empty text passes.
constexpr bool all_ascii_digits(std::string_view text) noexcept {
    for (char ch : text) {
        if (!is_ascii_digit(static_cast<unsigned char>(ch))) return false;
    }
    return true;
}

// U+0600..U+06FF, U+0750..U+077F, U+08A0..U+08FF, U+FB50..U+FDFF, U+FE70..U+FEFF.
constexpr bool is_arabic_code_point(char32_t cp) noexcept {
    return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) ||
           (cp >= 0x08A0 && cp <= 0x08FF) || (cp >= 0xFB50 && cp <= 0xFDFF) ||
           (cp >= 0xFE70 && cp <= 0xFEFF);
}

}  // namespace qalamor
