// The nineteen entity types of the recognizer, kept as an enumeration inside
// the module and turned into text (to_text) only where a result is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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

constexpr std::string_view to_text(EntityType type) noexcept {
    switch (type) {
        case EntityType::TIME:
            return "TIME";
        case EntityType::DATE:
            return "DATE";
        case EntityType::MONEY:
            return "MONEY";
        case EntityType::PHONE:
            return "PHONE";
        case EntityType::EMAIL:
            return "EMAIL";
        case EntityType::MEASURE:
            return "MEASURE";
        case EntityType::DECIMAL:
            return "DECIMAL";
        case EntityType::ORDINAL:
            return "ORDINAL";
        case EntityType::PERCENT:
            return "PERCENT";
        case EntityType::ADDRESS:
            return "ADDRESS";
        case EntityType::CARDINAL:
            return "CARDINAL";
        case EntityType::FRACTION:
            return "FRACTION";
        case EntityType::URL:
            return "URL";
        case EntityType::PERSON:
            return "PERSON";
        case EntityType::LOC:
            return "LOC";
        case EntityType::ORG:
            return "ORG";
        case EntityType::FACILITY:
            return "FACILITY";
        case EntityType::EVENT:
            return "EVENT";
        case EntityType::MISC:
            return "MISC";
    }
    return "";
}

// The entity type named exactly `text` (a label asked for by the caller), if any.
constexpr std::optional<EntityType> entity_type_named(std::string_view text) noexcept {
    for (std::size_t k = 0; k < kEntityTypeCount; ++k) {
        const auto type = static_cast<EntityType>(k);
        if (to_text(type) == text) return type;
    }
    return std::nullopt;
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
