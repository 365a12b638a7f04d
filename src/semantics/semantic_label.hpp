// The fourteen labels of the semantic tagger ("PUNCT" included), kept as an
// enumeration inside the module and turned into text (to_text) only where a
// result is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/name_table.hpp"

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

inline constexpr std::size_t kSemanticLabelCount =
    static_cast<std::size_t>(SemanticLabel::ADDRESS) + 1;

inline constexpr Named<SemanticLabel> kSemanticLabelNames[] = {
    {SemanticLabel::PUNCT, "PUNCT"},       {SemanticLabel::EMAIL, "EMAIL"},
    {SemanticLabel::URL, "URL"},           {SemanticLabel::PHONE, "PHONE"},
    {SemanticLabel::PERCENT, "PERCENT"},   {SemanticLabel::DATE, "DATE"},
    {SemanticLabel::DECIMAL, "DECIMAL"},   {SemanticLabel::CARDINAL, "CARDINAL"},
    {SemanticLabel::TIME, "TIME"},         {SemanticLabel::MONEY, "MONEY"},
    {SemanticLabel::MEASURE, "MEASURE"},   {SemanticLabel::ORDINAL, "ORDINAL"},
    {SemanticLabel::FRACTION, "FRACTION"}, {SemanticLabel::ADDRESS, "ADDRESS"},
};
static_assert(names_every_value(kSemanticLabelNames, kSemanticLabelCount));

constexpr std::string_view to_text(SemanticLabel label) noexcept {
    return name_in(kSemanticLabelNames, label);
}

}  // namespace qalamor
