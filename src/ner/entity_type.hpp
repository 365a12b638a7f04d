// The nineteen entity types of the recognizer, kept as an enumeration inside
// the module and turned into text (to_text) only where a result is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/name_table.hpp"
#include "semantics/semantic_label.hpp"

namespace qalamor {

enum class EntityType : std::uint8_t {
    // Copied from the semantic tags of the token analysis.
    TIME,
    DATE,
    MONEY,
    PHONE,
    EMAIL,
    MEASURE,
    DECIMAL,
    ORDINAL,
    PERCENT,
    ADDRESS,
    CARDINAL,
    FRACTION,
    URL,
    // Given by the rule passes.
    PERSON,
    LOC,
    ORG,
    FACILITY,
    EVENT,
    MISC,
};

inline constexpr std::size_t kEntityTypeCount = static_cast<std::size_t>(EntityType::MISC) + 1;

inline constexpr Named<EntityType> kEntityTypeNames[] = {
    {EntityType::TIME, "TIME"},         {EntityType::DATE, "DATE"},
    {EntityType::MONEY, "MONEY"},       {EntityType::PHONE, "PHONE"},
    {EntityType::EMAIL, "EMAIL"},       {EntityType::MEASURE, "MEASURE"},
    {EntityType::DECIMAL, "DECIMAL"},   {EntityType::ORDINAL, "ORDINAL"},
    {EntityType::PERCENT, "PERCENT"},   {EntityType::ADDRESS, "ADDRESS"},
    {EntityType::CARDINAL, "CARDINAL"}, {EntityType::FRACTION, "FRACTION"},
    {EntityType::URL, "URL"},           {EntityType::PERSON, "PERSON"},
    {EntityType::LOC, "LOC"},           {EntityType::ORG, "ORG"},
    {EntityType::FACILITY, "FACILITY"}, {EntityType::EVENT, "EVENT"},
    {EntityType::MISC, "MISC"},
};
static_assert(names_every_value(kEntityTypeNames, kEntityTypeCount));

constexpr std::string_view to_text(EntityType type) noexcept {
    return name_in(kEntityTypeNames, type);
}

// The entity type named exactly `text` (a label asked for by the caller), if any.
constexpr std::optional<EntityType> entity_type_named(std::string_view text) noexcept {
    return value_named(kEntityTypeNames, text);
}

// The entity type a semantic tag becomes, if any ("PUNCT" becomes none).
constexpr std::optional<EntityType> seeded_entity_type(SemanticLabel tag) noexcept {
    switch (tag) {
        case SemanticLabel::TIME:
            return EntityType::TIME;
        case SemanticLabel::DATE:
            return EntityType::DATE;
        case SemanticLabel::MONEY:
            return EntityType::MONEY;
        case SemanticLabel::PHONE:
            return EntityType::PHONE;
        case SemanticLabel::EMAIL:
            return EntityType::EMAIL;
        case SemanticLabel::MEASURE:
            return EntityType::MEASURE;
        case SemanticLabel::DECIMAL:
            return EntityType::DECIMAL;
        case SemanticLabel::ORDINAL:
            return EntityType::ORDINAL;
        case SemanticLabel::PERCENT:
            return EntityType::PERCENT;
        case SemanticLabel::ADDRESS:
            return EntityType::ADDRESS;
        case SemanticLabel::CARDINAL:
            return EntityType::CARDINAL;
        case SemanticLabel::FRACTION:
            return EntityType::FRACTION;
        case SemanticLabel::URL:
            return EntityType::URL;
        case SemanticLabel::PUNCT:
            break;
    }
    return std::nullopt;
}

}  // namespace qalamor
