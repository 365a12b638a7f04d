// Combined normalization: picks Arabic normalization, Arabizi
// transliteration, both, or nothing by the script of the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "normalize/script.hpp"

namespace qalamor {

// Which normalization was applied.
enum class NormalizeMethod : std::uint8_t { normalize_arabic, arabizi_to_arabic, mixed, none };

// "normalize_arabic", "arabizi_to_arabic", "mixed" or "none".
constexpr std::string_view to_text(NormalizeMethod method) noexcept {
    switch (method) {
        case NormalizeMethod::normalize_arabic:
            return "normalize_arabic";
        case NormalizeMethod::arabizi_to_arabic:
            return "arabizi_to_arabic";
        case NormalizeMethod::mixed:
            return "mixed";
        case NormalizeMethod::none:
            return "none";
    }
    return "";
}

struct NormalizeResult {
    std::string_view original;  // the text given, viewed: it must outlive the result
    std::string normalized;
    Script script = Script::unknown;
    NormalizeMethod method = NormalizeMethod::none;
};

class ArabiziDictionary;

// Normalizes `text` by its script, transliterating Latin letters with the
// words of `dictionary`.
NormalizeResult normalize(std::string_view text, const ArabiziDictionary& dictionary);

}  // namespace qalamor
