// The fourteen labels of the semantic tagger ("PUNCT" included), kept as an
// enumeration inside the module and turned into text (to_text) only where a
// result is written.
#pragma once

#include <cstdint>
#include <string_view>

namespace qalamor {

enum class SemanticLabel : std::uint8_t {
    PUNCT,
    EMAIL,
    URL,
    PHONE,
    PERCENT,
    DATE,
    DECIMAL,
    CARDINAL,
    TIME,
    MONEY,
    MEASURE,
    ORDINAL,
    FRACTION,
    ADDRESS,
};

constexpr std::string_view to_text(SemanticLabel label) noexcept {
    switch (label) {
        case SemanticLabel::PUNCT:
            return "PUNCT";
        case SemanticLabel::EMAIL:
            return "EMAIL";
        case SemanticLabel::URL:
            return "URL";
        case SemanticLabel::PHONE:
            return "PHONE";
        case SemanticLabel::PERCENT:
            return "PERCENT";
        case SemanticLabel::DATE:
            return "DATE";
        case SemanticLabel::DECIMAL:
            return "DECIMAL";
        case SemanticLabel::CARDINAL:
            return "CARDINAL";
        case SemanticLabel::TIME:
            return "TIME";
        case SemanticLabel::MONEY:
            return "MONEY";
        case SemanticLabel::MEASURE:
            return "MEASURE";
        case SemanticLabel::ORDINAL:
            return "ORDINAL";
        case SemanticLabel::FRACTION:
            return "FRACTION";
        case SemanticLabel::ADDRESS:
            return "ADDRESS";
    }
    return "";
}

}  // namespace qalamor
